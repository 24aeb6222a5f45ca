// Renders the shared widgets to PNG files so a person can compare them with
// the intended look. VELMORA_UI_RENDER_DIR keeps the files; otherwise they go
// to a temporary folder that is removed afterwards.

#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"
#include "ui/app_icon.h"
#include "ui/icon_renderer.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

using namespace test;  // the probe and colour checks

// The widget tests build a page in Theme's styles, turn it into one picture with save(), and then
// check colours at places in that picture rather than asking the widgets about themselves. Fonts
// and the table style are set up once for the suite, before a test makes a widget; the output
// folder is chosen anew for each test. A probe finds a widget by its place in its window, so it
// must be given the same window that was grabbed. The icon test needs no window: it reads the
// pixmap directly and then checks how the assets folder is chosen.
class RenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Theme::register_fonts();
        // Set on the application and not on one table, which is why TableWithScrollBar makes no
        // styling call of its own.
        Theme::apply_table_style(*qApp);
    }

    void SetUp() override {
        const QByteArray keep = qgetenv("VELMORA_UI_RENDER_DIR");
        // An unset variable and one set to nothing both read as empty, so either way the temporary
        // folder is used.
        out_ = keep.isEmpty() ? temp_.path() : QString::fromLocal8Bit(keep);
        // Makes missing parent folders too and accepts a folder that is already there. A folder
        // that could not be made shows up as a failed image.save() later.
        QDir().mkpath(out_);
    }

    // Shows the widget and writes its picture; the picture, for the checks
    // of what is drawn where.
    QImage save(QWidget* widget, const QString& name) {
        widget->show();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and
        // this one returns the picture.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        // Lets queued layout and paint events run, so the grab has the final positions that the
        // probes work out with mapTo().
        QCoreApplication::processEvents();
        // The grab takes in the child widgets, and a position in the window is used as the same
        // pixel in the picture. That holds while the device pixel ratio is 1.
        const QImage image = widget->grab().toImage();
        const QString path = out_ + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        // A missing file has size 0, so this also catches a picture that never reached the disk.
        EXPECT_GT(QFileInfo(path).size(), 500) << path.toStdString();
        return image;
    }

    // Each test has its own fixture object, so each gets its own folder, removed when that test
    // ends.
    QTemporaryDir temp_;
    QString out_;
};

TEST_F(RenderTest, ButtonsEntriesAndCards) {
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // The selector limits the background to the page itself. A rule without one would reach the
    // children as well and could hide their own fills.
    page.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(Theme::BG_PRIMARY));
    auto* layout = new QVBoxLayout(&page);
    auto* buttons = new QHBoxLayout;
    struct Kind {
        const char* kind;
        const char* fill;  // the outline has none: the page shows
        const char* text;
        // Filled in by the loop that makes the buttons and read again once the picture is taken.
        QPushButton* button = nullptr;
    };
    // The order matters: the frame check below takes the outline button as kinds[6], so a kind put
    // in before it moves that index.
    Kind kinds[] = {
        {"primary", Theme::PRIMARY, "#ffffff"},
        {"accent", Theme::ACCENT, "#ffffff"},
        {"success", Theme::SUCCESS, "#ffffff"},
        {"danger", Theme::DANGER, "#ffffff"},
        {"warning", Theme::WARNING, "#ffffff"},
        {"secondary", "#e2e8f0", Theme::TEXT_PRIMARY},
        {"outline", Theme::BG_PRIMARY, Theme::ACCENT},
    };
    // By reference, so that the button is stored in the table itself and not in a copy.
    for (Kind& k : kinds) {
        k.button = new QPushButton(QString::fromLatin1(k.kind));
        k.button->setStyleSheet(Theme::get_button_style(QString::fromLatin1(k.kind)));
        k.button->setFont(Theme::font(Theme::FONT_SIZE_NORMAL, true));
        buttons->addWidget(k.button);
    }
    // The buttons had no parent until now. Joining the page's layout makes them its children, so
    // the page deletes them and their place in it can be mapped.
    layout->addLayout(buttons);
    auto* entry = new QLineEdit;
    entry->setPlaceholderText(QStringLiteral("Buscar producto..."));
    Theme::apply_input_style(entry);
    layout->addWidget(entry);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Unidad"), QStringLiteral("Kilogramo")});
    Theme::apply_combo_style(combo);
    layout->addWidget(combo);
    auto* cards = new QHBoxLayout;
    auto* card = new QFrame;
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    auto* card_text = new QLabel(QStringLiteral("Ventas de hoy"));
    card_layout->addWidget(card_text);
    auto* shadow = new QFrame;
    Theme::apply_shadow_card(shadow);
    auto* shadow_layout = new QVBoxLayout(shadow);
    auto* shadow_text = new QLabel(QStringLiteral("Destacado"));
    shadow_layout->addWidget(shadow_text);
    cards->addWidget(card);
    cards->addWidget(shadow);
    layout->addLayout(cards);
    auto* header = new QWidget;
    auto* header_layout = new QHBoxLayout(header);
    auto* title = new QLabel(QStringLiteral("Inventario"), header);
    header_layout->addWidget(title);
    Theme::apply_header_style(header);
    layout->addWidget(header);
    page.resize(820, 330);
    const QImage image = save(&page, QStringLiteral("styles"));

    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        const PixelProbe drawn(image, &page, k.button);
        EXPECT_TRUE(colour_is(drawn.fill(), k.fill));
        // The label is the kind's own name, so every button has letters to read the ink from.
        EXPECT_TRUE(ink_is(drawn, k.text));
    }
    const PixelProbe outline(image, &page, kinds[6].button);
    // Halfway down the left edge, away from the corners and the text, so the pixel read belongs to
    // the frame.
    EXPECT_TRUE(colour_is(image.pixelColor(outline.area().left(), outline.area().center().y()),
                          Theme::ACCENT))
        << "the outline's frame";
    // The entry shows its hint on white; the drop-down its choice, with the
    // ACCENT arrow box at its right end.
    const PixelProbe input(image, &page, entry);
    EXPECT_TRUE(colour_is(input.fill(), Theme::INPUT_FG_COLOR));
    // Counts the drawn pixels only; the colour of the hint is left unchecked.
    EXPECT_GT(input.ink_pixels(), 100) << "no hint drawn";
    // A plain rectangle instead of the widget, so the text part and the arrow box can be probed
    // apart.
    const QRect box(combo->mapTo(&page, QPoint(0, 0)), combo->size());
    // Leaves out the last 30 pixels: a box 800 wide is read over its first 770. The ACCENT arrow
    // box would otherwise mix with the colours of the text.
    const PixelProbe choice(image, box.adjusted(0, 0, -30, 0));
    EXPECT_TRUE(colour_is(choice.fill(), Theme::INPUT_FG_COLOR));
    EXPECT_TRUE(ink_is(choice, Theme::TEXT_PRIMARY));
    // The other part: the left edge moves right by the width less 30, so a box 800 wide starts at
    // 770 and 30 pixels remain.
    EXPECT_TRUE(colour_is(PixelProbe(image, box.adjusted(box.width() - 30, 0, 0, 0)).fill(),
                          Theme::ACCENT));
    // Both cards are white with their words on them; the plain card has the
    // faint frame, the highlighted one the ACCENT one.
    for (QFrame* c : {card, shadow}) {
        const PixelProbe surface(image, &page, c);
        EXPECT_TRUE(colour_is(surface.fill(), Theme::BG_SECONDARY));
    }
    // The labels are probed and not the cards, so a card's frame cannot be counted as text.
    for (QLabel* words : {card_text, shadow_text})
        EXPECT_GT(PixelProbe(image, &page, words).ink_pixels(), 100) << "no text drawn";
    const QRect plain(card->mapTo(&page, QPoint(0, 0)), card->size());
    EXPECT_TRUE(colour_is(image.pixelColor(plain.left(), plain.center().y()), Theme::BORDER));
    const QRect marked(shadow->mapTo(&page, QPoint(0, 0)), shadow->size());
    EXPECT_TRUE(colour_is(image.pixelColor(marked.left(), marked.center().y()), Theme::ACCENT));
    // The header leaves the page's colour and writes its title in PRIMARY.
    const PixelProbe heading(image, &page, title);
    EXPECT_TRUE(colour_is(heading.fill(), Theme::BG_PRIMARY));
    EXPECT_TRUE(ink_is(heading, Theme::PRIMARY));
}

TEST_F(RenderTest, TableWithScrollBar) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // The page owns the model, and the model owns the items given to setItem(), so nothing here is
    // deleted by hand.
    auto* model = new QStandardItemModel(30, 3, &page);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Precio")});
    // Thirty rows in a page 320 pixels high would have to be under 11 pixels each to fit, so the
    // vertical scroll bar has to appear.
    for (int r = 0; r < 30; ++r) {
        // The number is padded with zeros to four digits: row 7 becomes P-0007.
        model->setItem(r, 0,
                       new QStandardItem(QStringLiteral("P-%1").arg(r, 4, 10, QLatin1Char('0'))));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("Harina PAN %1").arg(r)));
        model->setItem(r, 2, new QStandardItem(QStringLiteral("$ 1.50")));
    }
    auto* table = new QTableView;
    table->setModel(model);
    table->horizontalHeader()->setStretchLastSection(true);
    // Selecting takes the whole row, so the cell in column 1 that the probe reads is selected too.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table);
    page.resize(500, 320);
    // Rows count from zero, so this is the third one. Row 1 stays unselected and serves as the
    // ordinary row in the checks.
    table->selectRow(2);
    const QImage image = save(&page, QStringLiteral("table"));

    // PRIMARY headings in white; white rows in TEXT_PRIMARY, the selected
    // one ACCENT in white; the scroll bar's BG_ACCENT track with its handle.
    const PixelProbe heading(image, &page, table->horizontalHeader());
    EXPECT_TRUE(colour_is(heading.fill(), Theme::PRIMARY));
    EXPECT_TRUE(ink_is(heading, "#ffffff"));
    // visualRect() answers in the viewport's coordinates, which start below the headings, so the
    // corner is mapped to the page before the picture is read. The row must be scrolled into view;
    // rows 1 and 2 are, as the table is still at its top.
    const auto row = [&](int r) {
        const QRect cell = table->visualRect(model->index(r, 1));
        return PixelProbe(image,
                          QRect(table->viewport()->mapTo(&page, cell.topLeft()), cell.size()));
    };
    EXPECT_TRUE(colour_is(row(1).fill(), Theme::BG_SECONDARY));
    EXPECT_TRUE(ink_is(row(1), Theme::TEXT_PRIMARY));
    EXPECT_TRUE(colour_is(row(2).fill(), Theme::ACCENT));
    EXPECT_TRUE(ink_is(row(2), "#ffffff"));
    const PixelProbe bar(image, &page, table->verticalScrollBar());
    // A hidden bar still has a geometry that can be probed, so being on show is checked
    // separately.
    EXPECT_TRUE(table->verticalScrollBar()->isVisible());
    EXPECT_TRUE(colour_is(bar.fill(), Theme::BG_ACCENT));
    EXPECT_TRUE(bar.shows(hex(Theme::BORDER_STRONG), 2)) << "no handle drawn";
}

TEST_F(RenderTest, ToastsEmptyStateAndScrollFrame) {
    QWidget window;
    window.setObjectName(QStringLiteral("page"));
    window.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(Theme::BG_PRIMARY));
    IconRenderer renderer;
    auto* layout = new QHBoxLayout(&window);
    auto* left = new QFrame;
    // The factory is put on the parent before EmptyState is built, so it is already in place while
    // the constructor runs.
    set_icon_factory(left, &renderer);
    auto* left_layout = new QVBoxLayout(left);
    auto* empty = new EmptyState(left);
    left_layout->addWidget(empty);
    // The same stretch as the scrolled frame gets below, so the two sides share the spare width
    // equally.
    layout->addWidget(left, 1);
    auto* scroll = new NativeScrollableFrame(&window);
    // The rows belong in the inner widget, the part that scrolls, and not in the frame around it.
    auto* rows = new QVBoxLayout(scroll->inner);
    std::vector<QFrame*> cards;
    // In a window 500 pixels high, twenty cards would have 25 pixels each with gaps and margins
    // included. That is too little for a framed label, so the list overflows and needs its bar.
    for (int i = 0; i < 20; ++i) {
        auto* row = new QFrame;
        Theme::apply_card_style(row);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->addWidget(new QLabel(QStringLiteral("Mesa %1").arg(i + 1)));
        rows->addWidget(row);
        cards.push_back(row);
    }
    layout->addWidget(scroll, 1);
    window.resize(900, 500);
    // The window has its size and layout before the toasts are made on it. The second show()
    // inside save() changes nothing for a window already on show.
    window.show();
    auto* success = show_toast(&window, QStringLiteral("Producto guardado correctamente"),
                               QStringLiteral("success"));
    auto* danger = new ToastNotification(&window, QStringLiteral("Stock insuficiente"),
                                         QStringLiteral("danger"));
    // The toasts are lifted by 0, 80, 160 and 240 pixels in turn. All four must be uncovered in
    // the one picture, or a probe would read its neighbour's colours.
    danger->move(danger->x(), danger->y() - 80);
    auto* warning = new ToastNotification(
        &window, QStringLiteral("Caja cerrada: ábrela antes de vender"), QStringLiteral("warning"));
    warning->move(warning->x(), warning->y() - 160);
    // No kind is given, and the table below expects the INFO colours, so the default is checked as
    // well.
    auto* info = show_toast(&window, QStringLiteral("Tasa actualizada"));
    info->move(info->x(), info->y() - 240);
    const QImage image = save(&window, QStringLiteral("widgets"));

    // Each toast: its pale fill, its frame and its message in its own ink.
    const struct {
        ToastNotification* toast;
        const char* fill;
        const char* frame;
        const char* text;
    } toasts[] = {
        {success, Theme::TOAST_SUCCESS_BG, Theme::SUCCESS, Theme::TOAST_SUCCESS_TEXT},
        {danger, Theme::TOAST_DANGER_BG, Theme::DANGER, Theme::TOAST_DANGER_TEXT},
        {warning, Theme::TOAST_WARNING_BG, Theme::WARNING, Theme::TOAST_WARNING_TEXT},
        {info, Theme::TOAST_INFO_BG, Theme::INFO, Theme::TOAST_INFO_TEXT},
    };
    for (const auto& t : toasts) {
        SCOPED_TRACE(t.text);
        const PixelProbe toast(image, &window, t.toast);
        EXPECT_TRUE(colour_is(toast.fill(), t.fill));
        EXPECT_TRUE(
            colour_is(image.pixelColor(toast.area().left(), toast.area().center().y()), t.frame));
        // Found by object name, so renaming toast_message in the widget breaks this lookup.
        const PixelProbe message(image, &window, t.toast->findChild<QLabel*>("toast_message"));
        // The label has to let the toast's fill through; a background of its own would fail here.
        EXPECT_TRUE(colour_is(message.fill(), t.fill));
        EXPECT_TRUE(ink_is(message, t.text));
    }
    // The empty state on the page's colour: the muted icon, the title and
    // the secondary subtitle.
    const struct {
        const char* name;
        const char* ink;
    } parts[] = {{"empty_icon", Theme::TEXT_MUTED},
                 {"empty_title", Theme::TEXT_PRIMARY},
                 {"empty_subtitle", Theme::TEXT_SECONDARY}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        const PixelProbe part(image, &window, empty->findChild<QLabel*>(p.name));
        EXPECT_TRUE(colour_is(part.fill(), Theme::BG_PRIMARY));
        EXPECT_TRUE(ink_is(part, p.ink));
    }
    // The scrolled rows are white cards with their text; the bar is on show.
    const PixelProbe first(image, &window, cards.front());
    EXPECT_TRUE(colour_is(first.fill(), Theme::BG_SECONDARY));
    EXPECT_GT(first.ink_pixels(), 50) << "no text drawn";
    const PixelProbe bar(image, &window, scroll->canvas()->verticalScrollBar());
    EXPECT_TRUE(colour_is(bar.fill(), Theme::BG_ACCENT));
    EXPECT_TRUE(bar.shows(hex(Theme::BORDER_STRONG), 2)) << "no handle drawn";
}

TEST_F(RenderTest, ApplicationIcon) {
    const QIcon icon = app_icon();
    ASSERT_FALSE(icon.isNull());
    const QPixmap pixmap = icon.pixmap(128, 128);
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    // The mark's own colours: the PRIMARY square and the ACCENT receipt.
    bool primary = false, accent = false;
    // Runs over the picture's own size, since QIcon may hand back a pixmap smaller than the one
    // asked for.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison is exact, alpha included, so the blended pixels along an edge do not
            // count; one solid pixel of the colour is enough.
            primary |= c == QColor(QLatin1String(Theme::PRIMARY));
            accent |= c == QColor(QLatin1String(Theme::ACCENT));
        }
    }
    EXPECT_TRUE(primary);
    EXPECT_TRUE(accent);
    ASSERT_TRUE(pixmap.save(out_ + QStringLiteral("/app_icon.png")));

    // A folder named by the environment wins, even when it holds no icon.
    QTemporaryDir empty;
    qputenv("VELMORA_ASSETS_DIR", empty.path().toLocal8Bit());
    EXPECT_EQ(assets_dir(), empty.path());
    EXPECT_TRUE(app_icon().isNull());
    // Cleared so that later tests in this process do not look in the empty folder. The check that
    // follows also shows that the folder is looked up again and not remembered from the call
    // above.
    qunsetenv("VELMORA_ASSETS_DIR");
    EXPECT_NE(assets_dir(), empty.path());
}

}  // namespace
}  // namespace pos
