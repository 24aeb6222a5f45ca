/*
 * Checks the Theme's style texts and helpers on live widgets, by pixels, fonts, sizes and
 * positions. The functions that return a style text are tried by setting that text on a widget;
 * those that act on a widget or on the application are called directly and their effect is read
 * back. The table style is put on the application once before the suite's first test and stays for
 * the rest, so tables take it up without a call of their own. Pointer and keyboard focus are
 * shared as well, and a test that looks at a resting control first sends both elsewhere.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#include "qt_support/colour_checks.h"

namespace pos {
namespace {

using namespace test;  // colour checks

// Each call draws the widget anew, so it reads the state at that moment. The position counts from
// the widget's own corner, not from its window's.
QColor pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

// Away from every window, so a window shown next is not under the pointer
// from the start (the toolkit would then never tell it the pointer left).
void park_pointer() {
    QCursor::setPos(3000, 3000);
    QCoreApplication::processEvents();
}

class ThemeTest : public ::testing::Test {
  protected:
    // Runs once for the suite, not before each test. A sheet on the application reaches every
    // widget, including those created later.
    static void SetUpTestSuite() { Theme::apply_table_style(*qApp); }
};

// The expected look of one kind. For "outline" the fill is null, so white from the host is
// expected inside and ACCENT on the edge column.
struct ButtonCase {
    const char* kind;
    const char* fill;  // nullptr: transparent (the host's white shows)
    const char* hover;
    const char* text;
    const char* frame;  // nullptr: no frame
};

// "no-such-kind" and "Success" both expect the primary look: an unknown kind falls back to it, and
// the kind's name is matched with its case.
TEST_F(ThemeTest, ButtonStylesDrawTheirKindsColours) {
    const ButtonCase cases[] = {
        {"primary", Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr},
        {"accent", Theme::ACCENT, Theme::ACCENT_HOVER, "#ffffff", nullptr},
        {"success", Theme::SUCCESS, Theme::SUCCESS_HOVER, "#ffffff", nullptr},
        {"danger", Theme::DANGER, Theme::DANGER_HOVER, "#ffffff", nullptr},
        {"warning", Theme::WARNING, Theme::WARNING_HOVER, "#ffffff", nullptr},
        {"secondary", "#e2e8f0", "#cbd5e1", Theme::TEXT_PRIMARY, nullptr},
        {"outline", nullptr, Theme::BG_ACCENT, Theme::ACCENT, Theme::ACCENT},
        {"no-such-kind", Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr},
        {"", Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr},
        {"Success", Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget host;
        // Only the host is named by the selector, so the white does not pass on to the button and
        // a transparent fill can be told from a painted one.
        host.setStyleSheet(QStringLiteral("QWidget#host { background-color: #ffffff; }"));
        host.setObjectName(QStringLiteral("host"));
        host.setAttribute(Qt::WA_StyledBackground, true);
        host.resize(200, 60);
        auto* button = new QPushButton(QStringLiteral("WWWWWW"), &host);
        button->setStyleSheet(Theme::get_button_style(QString::fromLatin1(c.kind)));
        button->setGeometry(10, 10, 180, 40);
        park_pointer();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        const char* fill = c.fill ? c.fill : "#ffffff";
        const QImage normal = host.grab().toImage();
        // The button starts at x 10 and is 40 high from y 10. Column 16 in row 30 is thus six
        // pixels inside it at mid height, and column 10 is its edge.
        EXPECT_TRUE(colour_is(normal.pixelColor(10 + 6, 30), fill));
        EXPECT_TRUE(colour_is(normal.pixelColor(10, 30), c.frame ? c.frame : fill));
        EXPECT_TRUE(image_has_colour(normal.copy(40, 15, 120, 30), hex(c.text), 24))
            << "text colour " << c.text << " not drawn";

        QTest::mouseMove(button, QPoint(90, 20));
        QCoreApplication::processEvents();
        const QImage hovered = host.grab().toImage();
        // The same pixel as in the resting picture, so a different colour comes from the pointer
        // alone.
        EXPECT_TRUE(colour_is(hovered.pixelColor(10 + 6, 30), c.hover));
    }
}

// The border has the same colour under the pointer and with the focus, so each cause is tried
// without the other. The heights must agree as well, or an entry and a drop-down side by side
// would not line up.
TEST_F(ThemeTest, EntryAndDropDownSheetsGiveTheInputHeightAndFrame) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* entry = new QLineEdit(&host);
    entry->setStyleSheet(Theme::get_input_style());
    auto* combo = new QComboBox(&host);
    combo->addItems({QStringLiteral("Unidad"), QStringLiteral("Kilogramo")});
    combo->setStyleSheet(Theme::get_combo_style());
    layout->addWidget(entry);
    layout->addWidget(combo);
    host.resize(300, 120);
    park_pointer();
    host.show();
    QCoreApplication::processEvents();

    // The hint is the height the sheet alone leads to, padding and frame included; height() below
    // is what the layout then gave the entry.
    EXPECT_EQ(entry->sizeHint().height(), Theme::INPUT_HEIGHT);
    EXPECT_EQ(combo->sizeHint().height(), Theme::INPUT_HEIGHT);
    EXPECT_EQ(entry->height(), Theme::INPUT_HEIGHT);

    const int mid = entry->height() / 2;
    // On showing, the entry may receive the focus as the first control, and that would already
    // change its border. Focus and pointer both go to the drop-down so that the resting colour can
    // be read.
    combo->setFocus();
    QTest::mouseMove(combo, QPoint(20, 10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(pixel(entry, 0, mid), Theme::INPUT_BORDER_COLOR))
        << "focus " << entry->hasFocus() << ", under the pointer " << entry->underMouse();
    // Four pixels in, past the border, the entry shows INPUT_FG_COLOR as its fill.
    EXPECT_TRUE(colour_is(pixel(entry, 4, mid), Theme::INPUT_FG_COLOR));
    QTest::mouseMove(entry, QPoint(50, mid));
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(pixel(entry, 0, mid), Theme::INPUT_BORDER_HOVER)) << "under the pointer";
    // The pointer leaves the entry before it gets the focus; otherwise the border could still be
    // coloured by the pointer.
    QTest::mouseMove(combo, QPoint(20, 10));
    entry->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(pixel(entry, 0, mid), Theme::INPUT_BORDER_HOVER)) << "with the focus";

    // The arrow button sits at the right end in ACCENT; the text area is white.
    EXPECT_TRUE(
        colour_is(pixel(combo, combo->width() - 4, combo->height() / 2 - 8), Theme::ACCENT));
    EXPECT_TRUE(colour_is(pixel(combo, 4, combo->height() / 2), Theme::INPUT_FG_COLOR));
}

// The entry is never shown, so all of this has to be in place when the call returns and may not
// wait for the first paint. Equal minimum and maximum fix the height.
TEST_F(ThemeTest, ApplyInputStyleFixesHeightFontAndHintColour) {
    QLineEdit entry;
    Theme::apply_input_style(&entry);
    EXPECT_EQ(entry.minimumHeight(), Theme::INPUT_HEIGHT);
    EXPECT_EQ(entry.maximumHeight(), Theme::INPUT_HEIGHT);
    EXPECT_EQ(entry.font().family(), QLatin1String(Theme::FONT_FAMILY));
    EXPECT_EQ(entry.font().pointSize(), Theme::FONT_SIZE_NORMAL);
    EXPECT_EQ(entry.palette().color(QPalette::PlaceholderText), hex(Theme::TEXT_MUTED));
}

// The styles give colours and shape; a control keeps the size and weight
// its screen sets (the login button's bold 14, the rate entry's 16), and one
// that names none shows the program's FONT_FAMILY 13.
TEST_F(ThemeTest, StyledControlsKeepTheFontTheirScreenGives) {
    // Fonts are given in both orders: big_button gets its font before the sheet, entry and combo
    // after their style. Neither order may lose it.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* plain_button = new QPushButton(QStringLiteral("Plain"), &host);
    plain_button->setStyleSheet(Theme::get_button_style(QStringLiteral("accent")));
    auto* big_button = new QPushButton(QStringLiteral("Big"), &host);
    big_button->setFont(Theme::font(14, true));
    big_button->setStyleSheet(Theme::get_button_style(QStringLiteral("warning")));
    auto* entry = new QLineEdit(&host);
    Theme::apply_input_style(entry);
    entry->setFont(Theme::font(16));
    auto* combo = new QComboBox(&host);
    Theme::apply_combo_style(combo);
    combo->setFont(Theme::font(15, true));
    // The pointers have different types, so the list names their common base; the compiler could
    // not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{plain_button, big_button, entry, combo})
        layout->addWidget(w);
    // Sheets are applied to the widgets by the time they are shown, and a rule that set a font
    // would override theirs then. The fonts are therefore read afterwards.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    struct Expected {
        QWidget* widget;
        int size;
        bool bold;
    };
    for (const Expected& e :
         {Expected{plain_button, Theme::FONT_SIZE_NORMAL, false}, Expected{big_button, 14, true},
          Expected{entry, 16, false}, Expected{combo, 15, true}}) {
        SCOPED_TRACE(e.widget->metaObject()->className());
        EXPECT_EQ(e.widget->font().family(), QLatin1String(Theme::FONT_FAMILY));
        EXPECT_EQ(e.widget->font().pointSize(), e.size);
        EXPECT_EQ(e.widget->font().bold(), e.bold);
    }
}

// Builds a table with two columns; row 2, for example, holds "P-2" and "Producto 2". A view does
// not own its model, so the model gets the same parent and both are deleted with it. The items
// belong to the model.
QTableView* make_table(QWidget* parent, int rows) {
    auto* model = new QStandardItemModel(rows, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nombre")});
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("P-%1").arg(r)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("Producto %1").arg(r)));
    }
    auto* table = new QTableView(parent);
    table->setModel(model);
    return table;
}

// Two equal tables differ only in the height set before showing: the one without a choice gets 40,
// the other keeps its 25.
TEST_F(ThemeTest, TablesGetRowHeightFortyUnlessTheScreenChoseOne) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QTableView* plain = make_table(&host, 3);
    QTableView* custom = make_table(&host, 3);
    custom->verticalHeader()->setDefaultSectionSize(25);
    layout->addWidget(plain);
    layout->addWidget(custom);
    host.resize(400, 400);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(plain->rowHeight(0), 40);
    EXPECT_EQ(plain->rowHeight(2), 40);
    EXPECT_EQ(custom->rowHeight(0), 25);
    EXPECT_EQ(plain->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(plain->font().family(), QLatin1String(Theme::FONT_FAMILY));
    EXPECT_EQ(plain->font().pointSize(), 11);

    // A screen that resets its header later puts the height back explicitly.
    QTableView late;
    // This table is never shown, so configure_table has to set the height itself, at once.
    Theme::configure_table(&late);
    EXPECT_EQ(late.verticalHeader()->defaultSectionSize(), 40);
}

// Row 1 is selected and row 0 is not, so one picture of the cells gives both colours to compare.
TEST_F(ThemeTest, TableColoursForRowsHeadingsAndSelection) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    QTableView* table = make_table(&host, 3);
    // Without the row numbers and the grid, the points read below lie on plain cell background.
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    layout->addWidget(table);
    host.resize(400, 300);
    host.show();
    table->selectRow(1);
    // Three rows of 40 pixels end at y 120, so at y 200 the pointer is below them and neither a
    // cell nor the heading is hovered.
    QTest::mouseMove(table->viewport(), QPoint(5, 200));
    QCoreApplication::processEvents();

    QHeaderView* heading = table->horizontalHeader();
    EXPECT_TRUE(colour_is(pixel(heading, 3, 3), Theme::PRIMARY));
    EXPECT_TRUE(image_has_colour(heading->grab().toImage(), QColor(Qt::white), 24));
    // With 10 pixels above and 10 below, the heading needs at least 31.
    EXPECT_GE(heading->height(), 11 + 2 * 10) << "10 pixels of space around the heading text";
    QTest::mouseMove(heading, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(pixel(heading, 3, 3), Theme::PRIMARY_HOVER))
        << "heading under the pointer";

    QWidget* cells = table->viewport();
    // Three pixels before the right end of the second column, beyond the short text, counted in
    // the coordinates of the viewport that is grabbed.
    const int x = table->columnViewportPosition(1) + table->columnWidth(1) - 3;
    EXPECT_TRUE(colour_is(pixel(cells, x, table->rowViewportPosition(0) + 5), Theme::BG_SECONDARY));
    EXPECT_TRUE(colour_is(pixel(cells, x, table->rowViewportPosition(1) + 5), Theme::ACCENT));
}

// Sixty rows of 40 pixels need 2400, far more than the 300 of the window, so the vertical bar has
// to appear.
TEST_F(ThemeTest, ScrollBarsHaveArrowsAtBothEndsAndTheThumbBetween) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QTableView* table = make_table(&host, 60);
    layout->addWidget(table);
    host.resize(300, 300);
    host.show();
    QCoreApplication::processEvents();

    QScrollBar* bar = table->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar's own function for filling this option is protected, so the fields are copied by
    // hand. Range, value and page step decide where the thumb lies and how long it is.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    // Asks the bar's own style, sheet included, where it places a part. SubLine is the upper arrow
    // and AddLine the lower one.
    auto rect = [&](QStyle::SubControl sc) {
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar);
    };
    const QRect up = rect(QStyle::SC_ScrollBarSubLine);
    const QRect down = rect(QStyle::SC_ScrollBarAddLine);
    const QRect thumb = rect(QStyle::SC_ScrollBarSlider);
    // A part the style leaves out has an empty rectangle, and comparing its edges would say
    // nothing.
    ASSERT_FALSE(up.isEmpty());
    ASSERT_FALSE(down.isEmpty());
    EXPECT_EQ(up.top(), 0);
    // The bottom of a QRect is its last row and not the one after it, hence the 1 taken off the
    // height.
    EXPECT_EQ(down.bottom(), bar->height() - 1);
    EXPECT_GE(thumb.top(), up.bottom());
    EXPECT_LE(thumb.bottom(), down.top());
}

// One card style as a plain function pointer, which fits the Theme's static functions. frame_width
// is the number of pixel columns that must have the frame's colour.
struct CardCase {
    const char* name;
    void (*apply)(QWidget*);
    const char* frame;
    int frame_width;
};

TEST_F(ThemeTest, CardStylesFrameTheWidgetButNotItsChildren) {
    const CardCase cases[] = {
        {"card", &Theme::apply_card_style, Theme::BORDER, Theme::BORDER_WIDTH},
        {"shadow card", &Theme::apply_shadow_card, Theme::ACCENT, 2},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget card;  // a plain widget: the fill must show all the same
        card.resize(200, 120);
        auto* child = new QLabel(QStringLiteral("x"), &card);
        child->setGeometry(60, 40, 60, 30);
        // Applied when the child already exists, so a rule that reached descendants would show on
        // it.
        c.apply(&card);
        card.show();
        const QImage image = card.grab().toImage();
        // Walks in from the left edge; for the shadow card columns 0 and 1 must be ACCENT, and
        // column 4 is then read as fill.
        for (int i = 0; i < c.frame_width; ++i) {
            EXPECT_TRUE(colour_is(image.pixelColor(i, 60), c.frame)) << "frame pixel " << i;
        }
        EXPECT_TRUE(colour_is(image.pixelColor(c.frame_width + 2, 60), Theme::BG_SECONDARY));
        // The child label carries no frame of its own.
        EXPECT_TRUE(colour_is(image.pixelColor(60, 55), Theme::BG_SECONDARY));
        // The child covers x 60 to 119, so this is its last column and the check above its first;
        // a frame of its own would show at both.
        EXPECT_TRUE(colour_is(image.pixelColor(119, 55), Theme::BG_SECONDARY));
    }
}

// direct is a child of the header, nested a grandchild inside box. The font of nested is noted
// first and must be the same at the end, also after showing, when sheets have been applied.
TEST_F(ThemeTest, HeaderStyleReachesOnlyLabelsDirectlyInside) {
    QWidget header;
    auto* direct = new QLabel(QStringLiteral("Inventario"), &header);
    auto* box = new QWidget(&header);
    auto* nested = new QLabel(QStringLiteral("otro"), box);
    const QFont nested_before = nested->font();
    Theme::apply_header_style(&header);

    EXPECT_TRUE(direct->font().bold());
    EXPECT_EQ(direct->font().pointSize(), 24);
    EXPECT_EQ(direct->font().family(), QLatin1String(Theme::FONT_FAMILY));
    header.resize(300, 60);
    direct->setGeometry(0, 0, 300, 60);
    header.show();
    EXPECT_TRUE(image_has_colour(direct->grab().toImage(), hex(Theme::PRIMARY), 10));
    EXPECT_EQ(nested->font(), nested_before);
}

// Halves are whole-number divisions, so an odd size is rounded down: 401 by 301 gives 200 and 150,
// the same corner as 400 by 300. On a 1920 by 1080 screen at (0, 0) that corner is (760, 390).
TEST_F(ThemeTest, CenterWindowUsesHalfScreenMinusHalfSizeRoundedDown) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->geometry();
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{400, 300}, Size{401, 301}, Size{1, 1}, Size{250, 99}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("pendiente")));
        Theme::center_window(&window, s.w, s.h);
        window.show();
        QCoreApplication::processEvents();
        const int x = g.x() + g.width() / 2 - s.w / 2;
        const int y = g.y() + g.height() / 2 - s.h / 2;
        EXPECT_EQ(window.pos(), QPoint(x, y));
        // The label in the layout gives the window a smallest size, so 1 by 1 cannot be reached.
        // The position is checked for every size, the size itself only where the content leaves
        // room for it.
        if (s.w >= window.minimumSizeHint().width() && s.h >= window.minimumSizeHint().height()) {
            EXPECT_EQ(window.size(), QSize(s.w, s.h));
        }
    }
    // The documented example: 400 x 300 on the screen at hand.
    QWidget window;
    Theme::center_window(&window, 400, 300);
    EXPECT_EQ(window.pos(), QPoint(g.width() / 2 - 200, g.height() / 2 - 150));
}

// A window asked larger than the screen's free area is made to fit it, with
// room for its title bar, and kept on it; one side too large keeps the other.
TEST_F(ThemeTest, CenterWindowFitsAWindowTooLargeForTheScreenOnIt) {
    // The free area leaves out what the desktop reserves, such as a task bar, and may be smaller
    // than the screen.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Size {
        int w, h;
    };
    // Both sides too large, then only the height filling the area, then only the width.
    for (const Size s : {Size{room.width() + 500, room.height() + 300}, Size{400, room.height()},
                         Size{room.width(), 300}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        QWidget window;
        Theme::center_window(&window, s.w, s.h);
        window.show();
        QCoreApplication::processEvents();
        // frameGeometry includes the title bar and borders, so the whole window with its frame has
        // to fit, not just its content.
        EXPECT_TRUE(room.contains(window.frameGeometry()));
        EXPECT_GE(window.y() - room.y(), 30) << "room for a title bar";
        if (s.w < room.width()) EXPECT_EQ(window.width(), s.w);
        if (s.h < room.height() / 2) EXPECT_EQ(window.height(), s.h);
        // Limits the shrinking: in a free area of 1920 by 1080 the first case asks for 2420 by
        // 1380 and must still get at least 1900 by 1020.
        EXPECT_GE(window.width(), std::min(s.w, room.width() - 20));
        EXPECT_GE(window.height(), std::min(s.h, room.height() - 60));
    }
}

TEST_F(ThemeTest, FontsRegisterMontserratRegularAndBold) {
    // Fatal, because the checks on families and styles below depend on the fonts being registered.
    ASSERT_TRUE(Theme::register_fonts());
    EXPECT_TRUE(Theme::fonts_registered());
    EXPECT_TRUE(QFontDatabase::families().contains(QLatin1String(Theme::FONT_FAMILY)));
    const QStringList styles = QFontDatabase::styles(QLatin1String(Theme::FONT_FAMILY));
    EXPECT_TRUE(styles.contains(QLatin1String("Regular"))) << styles.join(u',').toStdString();
    EXPECT_TRUE(styles.contains(QLatin1String("Bold"))) << styles.join(u',').toStdString();

    struct FontCase {
        int size;
        bool bold, italic;
    };
    for (const FontCase c :
         {FontCase{13, false, false}, FontCase{22, true, false}, FontCase{11, false, true}}) {
        const QFont f = Theme::font(c.size, c.bold, c.italic);
        // A QFont only repeats what was asked for; QFontInfo tells what was really found. A
        // missing family would be replaced silently and show up only here.
        const QFontInfo info(f);
        EXPECT_EQ(info.family(), QLatin1String(Theme::FONT_FAMILY));
        EXPECT_EQ(info.pointSize(), c.size);
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(info.italic(), c.italic);
    }
    // A second call (the shell restarts its look after a reconnect) is harmless.
    EXPECT_TRUE(Theme::register_fonts());
}

// The answer is a path, and an empty one means not found: nothing is made up for a folder that
// does not exist.
TEST(ResourceFolder, FindsTheProgramsFoldersAndNothingElse) {
    EXPECT_FALSE(find_resource_folder(QStringLiteral("resources/fonts")).isEmpty());
    EXPECT_FALSE(find_resource_folder(QStringLiteral("assets")).isEmpty());
    EXPECT_TRUE(find_resource_folder(QStringLiteral("no/such/folder-velmora")).isEmpty());
}

}  // namespace
}  // namespace pos
