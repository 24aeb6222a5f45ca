/*
 * Draws real widgets that carry a StyleRole and judges the outcome by the pixels. A test puts
 * widgets on a host of known colour, gives them a role, shows the host and grabs it as an image;
 * single points, cut-out areas and a PixelProbe over the widget are then compared with the Theme's
 * colours. Tests of the pointer's effect move it, let the events run and grab again, as an image
 * never follows later changes. The pointer and the application's style sheet belong to the whole
 * process and outlive a test, so the pointer is parked before the first picture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

using namespace test;  // colour checks and the pixel probe

// Away from every window, so a widget shown next is not under the pointer.
void park_pointer() {
    // The pointer may still rest where an earlier test moved it. Running the events at once lets a
    // widget learn that the pointer left before anything new is shown.
    QCursor::setPos(3000, 3000);
    QCoreApplication::processEvents();
}

// Shows the widget and returns its picture, children included. The tests grab the host and not the
// styled widget, because only the host's picture has the backdrop behind a widget without fill.
// Literal pixel positions equal widget positions as long as the device pixel ratio is 1.
QImage shown(QWidget& widget) {
    widget.show();
    // EXPECT and not ASSERT: a fatal check returns without a value, which a function that returns
    // an image cannot do.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Polishing, layout and hover changes still in the queue are settled here, so the grab shows
    // the final look.
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// A known backdrop, so "no fill" shows as the host's colour.
constexpr const char* BACKDROP = "#ff00ff";

// The sheet selects by object name, so the name and the selector must stay the same word. A bare
// background rule would pass on to the children and hide whether a role paints a fill itself.
void set_backdrop(QWidget& host, int width, int height) {
    host.setObjectName(QStringLiteral("role_host"));
    host.setStyleSheet(QStringLiteral("QWidget#role_host { background: %1; }").arg(BACKDROP));
    host.resize(width, height);
}

// A new fixture is made for each test, so no widget or role carries over. Tests that loop over
// several roles make a host of their own in each round instead of collecting children on host_.
class RoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_backdrop(host_, 220, 100);
        park_pointer();
    }
    // Parent of what a test creates with new: the children are deleted along with it, so the tests
    // never delete them.
    QWidget host_;
};

// One row of the surface table. The card role, for example, expects BG_SECONDARY in the middle and
// BORDER on its outermost pixel column.
struct SurfaceCase {
    StyleRole role;
    const char* fill;
    const char* frame;  // nullptr: no frame (the edge pixel shows the fill)
};

// The box covers x 20 to 179 and y 10 to 69 of the host. So (100, 40) is its middle, (20, 40) its
// first column, where a frame would be, and (10, 40) is still host, ten pixels to the left of it.
TEST_F(RoleTest, SurfaceRolesPaintTheirFillAndFrame) {
    const SurfaceCase cases[] = {
        {StyleRole::page, Theme::BG_PRIMARY, nullptr},
        {StyleRole::surface, Theme::BG_SECONDARY, nullptr},
        {StyleRole::sunken, Theme::BG_ACCENT, nullptr},
        {StyleRole::card, Theme::BG_SECONDARY, Theme::BORDER},
        {StyleRole::shadow_card, Theme::BG_SECONDARY, Theme::ACCENT},
        {StyleRole::sunken_card, Theme::BG_ACCENT, Theme::BORDER},
        {StyleRole::bar, Theme::BG_PRIMARY, Theme::BORDER},
        {StyleRole::segmented, Theme::BG_ACCENT, Theme::BORDER},
        {StyleRole::tab, Theme::BG_ACCENT, Theme::BORDER},
        {StyleRole::current_tab, Theme::PRIMARY, Theme::PRIMARY},
        {StyleRole::inset, Theme::BG_ACCENT, nullptr},
        {StyleRole::separator, Theme::BORDER, nullptr},
        {StyleRole::strong_separator, Theme::BORDER_STRONG, nullptr},
        {StyleRole::panel, Theme::BG_PRIMARY, Theme::BORDER},
        {StyleRole::banner, Theme::PRIMARY, nullptr},
        {StyleRole::tile, Theme::BG_ACCENT, Theme::BORDER},
    };
    for (const SurfaceCase& c : cases) {
        // The role's name is added to a failure inside the loop; without it the message would not
        // tell which row failed.
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        QWidget host;
        set_backdrop(host, 200, 80);
        auto* box = new QWidget(&host);  // a plain QWidget paints its role unaided
        box->setGeometry(20, 10, 160, 60);
        Theme::set_role(box, c.role);
        const QImage image = shown(host);
        EXPECT_TRUE(colour_is(image.pixelColor(100, 40), c.fill));
        // A row without a frame expects the fill right up to the edge, so a frame that appears
        // where none belongs fails here too.
        EXPECT_TRUE(colour_is(image.pixelColor(20, 40), c.frame ? c.frame : c.fill));
        EXPECT_TRUE(colour_is(image.pixelColor(10, 40), BACKDROP)) << "nothing outside";
        EXPECT_TRUE(colour_is(PixelProbe(image, &host, box).fill(), c.fill)) << "over all of it";
    }
}

// The bar is 40 pixels high from y 0, so row 39 is its last and carries the line. Row 0 and column
// 0 must have the fill, which rules out a frame on all four sides.
TEST_F(RoleTest, UnderlinedBarHasOnlyTheBottomLine) {
    auto* bar = new QWidget(&host_);
    bar->setGeometry(0, 0, 220, 40);
    Theme::set_role(bar, StyleRole::underlined_bar);
    const QImage image = shown(host_);
    // x 110 is the middle of the 220 pixel width, away from both ends of the line.
    EXPECT_TRUE(colour_is(image.pixelColor(110, 39), Theme::BORDER));
    EXPECT_TRUE(colour_is(image.pixelColor(110, 0), Theme::BG_PRIMARY));
    EXPECT_TRUE(colour_is(image.pixelColor(0, 20), Theme::BG_PRIMARY));
}

TEST_F(RoleTest, TextRolesColourTheTextAndLeaveTheBackdrop) {
    const std::pair<StyleRole, const char*> cases[] = {
        {StyleRole::primary_label, Theme::PRIMARY},
        {StyleRole::text_label, Theme::TEXT_PRIMARY},
        {StyleRole::secondary_label, Theme::TEXT_SECONDARY},
        {StyleRole::muted_label, Theme::TEXT_MUTED},
        {StyleRole::accent_label, Theme::ACCENT},
        {StyleRole::success_label, Theme::SUCCESS},
        {StyleRole::danger_label, Theme::DANGER},
        {StyleRole::warning_label, Theme::WARNING},
        {StyleRole::info_label, Theme::INFO},
        {StyleRole::inverse_label, "#ffffff"},
        {StyleRole::inverse_secondary_label, "#E0E0E0"},
    };
    // Each role is drawn on a fresh host, so the colour found can only come from the label of this
    // round.
    for (const auto& [role, colour] : cases) {
        SCOPED_TRACE(Theme::role_name(role).toStdString());
        QWidget host;
        set_backdrop(host, 220, 60);
        // Smoothed letter edges are a blend of text and backdrop; only the inside of a stroke has
        // the pure colour. Wide bold letters at size 20 have enough of it to be found.
        auto* label = new QLabel(QStringLiteral("WWWWWW"), &host);
        label->setFont(Theme::font(20, true));
        label->setGeometry(0, 0, 220, 60);
        Theme::set_role(label, role);
        const QImage image = shown(host);
        EXPECT_TRUE(image_has_colour(image, hex(colour), 12));
        // (218, 2) lies in the label's top right corner, but outside its letters: a label centres
        // its text vertically, and this one is 60 pixels high.
        EXPECT_TRUE(colour_is(image.pixelColor(218, 2), BACKDROP)) << "no fill of its own";
        const PixelProbe text(image, &host, label);
        EXPECT_TRUE(colour_is(text.fill(), BACKDROP));
        EXPECT_TRUE(ink_is(text, colour)) << "the letters are the role's colour";
        // The role gives the colour only: the screen's font holds.
        EXPECT_EQ(label->font().pointSize(), 20);
        EXPECT_TRUE(label->font().bold());
    }
}

// Covers a role set again after the first paint. Style sheet rules that select by a property are
// not matched anew just because the property changes, so set_role has to bring about the new look
// as well as store the name.
TEST_F(RoleTest, ChangingTheRoleOfAShownWidgetRestylesIt) {
    auto* label = new QLabel(QStringLiteral("WWWWWW"), &host_);
    label->setFont(Theme::font(20, true));
    label->setGeometry(0, 0, 220, 60);
    Theme::set_role(label, StyleRole::success_label);
    QImage image = shown(host_);
    // Fatal on purpose: if SUCCESS was never drawn, its absence after the change would prove
    // nothing.
    ASSERT_TRUE(image_has_colour(image, hex(Theme::SUCCESS), 12));

    Theme::set_role(label, StyleRole::danger_label);
    QCoreApplication::processEvents();
    image = host_.grab().toImage();
    EXPECT_TRUE(image_has_colour(image, hex(Theme::DANGER), 12));
    // The old colour must be gone altogether, not merely joined by the new one.
    EXPECT_FALSE(image_has_colour(image, hex(Theme::SUCCESS), 12));
    EXPECT_TRUE(ink_is(PixelProbe(image, &host_, label), Theme::DANGER));
    // The role can be read back as text from the dynamic property "role", under the same word as
    // the enumerator.
    EXPECT_EQ(label->property("role").toString(), QStringLiteral("danger_label"));
}

// The card fills the host from (0, 0), so positions inside the card are also positions in the
// host. The child starts at x 60 and y 30, which makes (60, 50) a point in its first column.
TEST_F(RoleTest, ARoleReachesItsWidgetButNotItsChildren) {
    auto* card = new QWidget(&host_);
    card->setGeometry(0, 0, 220, 100);
    Theme::set_role(card, StyleRole::card);
    auto* child = new QWidget(card);
    // Allows the child to paint whatever a sheet gives it. If the card's rule reached it, the
    // frame would really be drawn and the check below would see it.
    child->setAttribute(Qt::WA_StyledBackground, true);
    child->setGeometry(60, 30, 100, 40);
    const QImage image = shown(host_);
    EXPECT_TRUE(colour_is(image.pixelColor(0, 50), Theme::BORDER));
    // A child with the card's frame would draw it at its own left edge.
    EXPECT_TRUE(colour_is(image.pixelColor(60, 50), Theme::BG_SECONDARY));
}

// Installs the sheet, keeps the application's text, then does again what screens do repeatedly:
// apply the base style and set a role. The text must be unchanged, as a sheet that grew on each
// call would also restyle every widget each time.
TEST_F(RoleTest, TheBaseSheetIsInstalledOnce) {
    Theme::apply_base_style(*qApp);
    const QString sheet = qApp->styleSheet();
    // Contains and not equals: the application's sheet may hold other rules besides the base ones.
    EXPECT_TRUE(sheet.contains(Theme::base_style_sheet()));
    Theme::apply_base_style(*qApp);
    Theme::set_role(new QLabel(&host_), StyleRole::muted_label);
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

// The buttons cover x 0 to 99 and x 110 to 209. The points at 5 and 115 are therefore the same
// place in each, five pixels in from the left, and differ only by the checked state.
TEST_F(RoleTest, SegmentButtonsShowTheCheckedOne) {
    auto* on = new QPushButton(QStringLiteral("Contado"), &host_);
    auto* off = new QPushButton(QStringLiteral("Crédito"), &host_);
    for (QPushButton* b : {on, off}) {
        // Must come before setChecked below: Qt ignores that call on a button that is not
        // checkable, and both buttons would look unchecked.
        b->setCheckable(true);
        Theme::set_role(b, StyleRole::segment_button);
    }
    on->setChecked(true);
    on->setGeometry(0, 0, 100, 40);
    off->setGeometry(110, 0, 100, 40);
    const QImage image = shown(host_);
    EXPECT_TRUE(colour_is(image.pixelColor(5, 20), Theme::ACCENT));
    EXPECT_TRUE(colour_is(image.pixelColor(115, 20), BACKDROP)) << "unchecked: no fill";
    EXPECT_TRUE(colour_is(PixelProbe(image, &host_, on).fill(), Theme::ACCENT));
    EXPECT_TRUE(colour_is(PixelProbe(image, &host_, off).fill(), BACKDROP));
    // A button that drew nothing at all would also show the backdrop; counting the text's pixels
    // rules that out.
    EXPECT_GT(PixelProbe(image, &host_, off).ink_pixels(), 50) << "its text is drawn";
}

// The entry lies at y 0 to 39 and the button at y 50 to 89. Points on the left edge would show a
// frame, points further in a fill; both must be backdrop.
TEST_F(RoleTest, BareEntryAndFlatButtonDrawNoFrame) {
    auto* entry = new QLineEdit(QStringLiteral("WWW"), &host_);
    entry->setGeometry(0, 0, 220, 40);
    Theme::set_role(entry, StyleRole::bare_entry);
    auto* flat = new QPushButton(&host_);
    flat->setGeometry(0, 50, 40, 40);
    Theme::set_role(flat, StyleRole::flat_button);
    const QImage image = shown(host_);
    EXPECT_TRUE(colour_is(image.pixelColor(0, 20), BACKDROP));
    EXPECT_TRUE(colour_is(image.pixelColor(200, 20), BACKDROP));
    // Text in an entry starts at the left, so the first 100 pixels are enough to find its colour.
    EXPECT_TRUE(image_has_colour(image.copy(0, 0, 100, 40), hex(Theme::TEXT_PRIMARY), 12));
    EXPECT_TRUE(colour_is(image.pixelColor(0, 70), BACKDROP));
    EXPECT_TRUE(colour_is(image.pixelColor(20, 70), BACKDROP));
    entry->clearFocus();  // the caret is drawn inverted: green on this backdrop
    // A second picture is needed because the first may hold the caret. The button did not change
    // in between, so its check can still use the first.
    const PixelProbe typed(host_.grab().toImage(), &host_, entry);
    EXPECT_TRUE(colour_is(typed.fill(), BACKDROP));
    EXPECT_TRUE(ink_is(typed, Theme::TEXT_PRIMARY));
    EXPECT_TRUE(colour_is(PixelProbe(image, &host_, flat).fill(), BACKDROP));
}

// One row per role: the fill at rest and the one under the pointer. outline_tool_button, for
// example, shows the backdrop first and BG_ACCENT once the pointer is on it.
struct HoverCase {
    StyleRole role;
    const char* fill;   // nullptr: no fill (the backdrop shows)
    const char* hover;  // the fill under the pointer
};

// Two pictures per role, one before and one after the pointer moves onto the button. The same
// point is read in both, so a changed colour can only come from the hover state.
TEST_F(RoleTest, SmallAndMenuButtonsChangeTheirFillUnderThePointer) {
    const HoverCase cases[] = {
        {StyleRole::tool_button, Theme::BG_ACCENT, Theme::BORDER},
        {StyleRole::outline_tool_button, nullptr, Theme::BG_ACCENT},
        {StyleRole::danger_tool_button, Theme::DANGER, Theme::DANGER_HOVER},
        {StyleRole::danger_icon_button, nullptr, Theme::ALERT_DANGER_BG},
        {StyleRole::nav_button, nullptr, Theme::BG_ACCENT},
        {StyleRole::current_nav_button, Theme::PRIMARY, Theme::PRIMARY_HOVER},
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        QWidget host;
        set_backdrop(host, 220, 60);
        auto* b = new QPushButton(QStringLiteral("W"), &host);
        b->setGeometry(10, 10, 200, 40);
        Theme::set_role(b, c.role);
        // Needed in each round: the round before left the pointer on its button, and this window
        // may open in the same place and start out hovered.
        park_pointer();
        QImage image = shown(host);
        // The button sits at (10, 10), so its own point (150, 20) is (160, 30) in the host's
        // picture.
        const QPoint inside(10 + 150, 10 + 20);  // clear of the text and the corners
        EXPECT_TRUE(colour_is(image.pixelColor(inside), c.fill ? c.fill : BACKDROP));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host, b).fill(), c.fill ? c.fill : BACKDROP));
        // The position counts from the button's corner, not the host's. It is the same spot as the
        // one read; a grab draws widgets only, so the pointer does not cover it.
        QTest::mouseMove(b, QPoint(150, 20));
        QCoreApplication::processEvents();
        image = host.grab().toImage();
        EXPECT_TRUE(colour_is(image.pixelColor(inside), c.hover));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host, b).fill(), c.hover));
    }
}

// Here the role goes in through make_button instead of set_role. Its options are named fields:
// those left out keep their defaults, and those given must follow the order of declaration.
TEST_F(RoleTest, MutedFlatButtonDrawsMutedTextWithoutFill) {
    QPushButton* pencil = Theme::make_button(
        &host_,
        {.text = QStringLiteral("WWW"), .role = StyleRole::muted_flat_button, .font_size = 16});
    pencil->setGeometry(0, 0, 100, 40);
    const QImage image = shown(host_);
    EXPECT_TRUE(image_has_colour(image.copy(0, 0, 100, 40), hex(Theme::TEXT_MUTED), 12));
    // (95, 38) is close to the bottom right corner of the 100 by 40 button, below the letters.
    EXPECT_TRUE(colour_is(image.pixelColor(95, 38), BACKDROP)) << "no fill";
    const PixelProbe drawn(image, &host_, pencil);
    EXPECT_TRUE(colour_is(drawn.fill(), BACKDROP));
    EXPECT_TRUE(ink_is(drawn, Theme::TEXT_MUTED));
}

// The only change under the pointer is in the letters. At rest DANGER must be absent, as otherwise
// finding it after the move would prove nothing.
TEST_F(RoleTest, MutedDangerButtonTurnsItsTextDangerUnderThePointer) {
    auto* b = new QPushButton(QStringLiteral("WWWW"), &host_);
    b->setFont(Theme::font(20, true));
    b->setGeometry(0, 0, 220, 60);
    Theme::set_role(b, StyleRole::muted_danger_button);
    QImage image = shown(host_);
    EXPECT_TRUE(image_has_colour(image, hex(Theme::TEXT_MUTED), 12));
    EXPECT_FALSE(image_has_colour(image, hex(Theme::DANGER), 12));
    EXPECT_TRUE(ink_is(PixelProbe(image, &host_, b), Theme::TEXT_MUTED));
    QTest::mouseMove(b, QPoint(110, 30));
    QCoreApplication::processEvents();
    image = host_.grab().toImage();
    EXPECT_TRUE(image_has_colour(image, hex(Theme::DANGER), 12));
    EXPECT_TRUE(colour_is(image.pixelColor(2, 2), BACKDROP)) << "still no fill";
    const PixelProbe hovered(image, &host_, b);
    EXPECT_TRUE(colour_is(hovered.fill(), BACKDROP));
    EXPECT_TRUE(ink_is(hovered, Theme::DANGER));
}

// Compares the box before and after checking; for the password entry it asks the style for its
// mask character instead of reading pixels.
TEST_F(RoleTest, CheckBoxFillsItsBoxWhenCheckedAndPasswordsShowStars) {
    auto* box = new QCheckBox(QStringLiteral("Recordar"), &host_);
    box->setGeometry(0, 0, 220, 30);
    Theme::set_role(box, StyleRole::check_box);
    auto* entry = new QLineEdit(&host_);
    entry->setEchoMode(QLineEdit::Password);
    Theme::set_role(entry, StyleRole::password_entry);
    // Only the showing matters here, as it makes the sheets take effect; the picture is not used.
    shown(host_);
    // Takes a new picture on each call, so the answer follows the current state. It grabs the box
    // and not the host, which leaves out the entry that overlaps it: neither a layout nor
    // setGeometry moves the entry away from the corner.
    auto has_accent = [&] {
        return image_has_colour(box->grab().toImage(), hex(Theme::ACCENT), 6);
    };
    EXPECT_FALSE(has_accent());
    box->setChecked(true);
    EXPECT_TRUE(has_accent());
    // The hint is a character code in an int, which is why the star is converted before the
    // comparison.
    EXPECT_EQ(entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, entry),
              int('*'));
}

// Read along the middle row, y 22 of 45: columns 0 and 1 are frame, column 6 is already inside and
// must show the host.
TEST_F(RoleTest, GhostButtonIsAFrameWithoutFill) {
    auto* back = new QPushButton(QStringLiteral("Anterior"), &host_);
    back->setGeometry(0, 0, 160, 45);
    Theme::set_role(back, StyleRole::ghost_button);
    const QImage image = shown(host_);
    EXPECT_TRUE(colour_is(image.pixelColor(0, 22), Theme::BORDER));
    EXPECT_TRUE(colour_is(image.pixelColor(1, 22), Theme::BORDER)) << "the frame is 2 px";
    EXPECT_TRUE(colour_is(image.pixelColor(6, 22), BACKDROP));
    EXPECT_TRUE(image_has_colour(image.copy(0, 0, 160, 45), hex(Theme::TEXT_SECONDARY), 12));
    const PixelProbe ghost(image, &host_, back, 4);
    EXPECT_TRUE(colour_is(ghost.fill(), BACKDROP));
    EXPECT_TRUE(ink_is(ghost, Theme::TEXT_SECONDARY));
}

// The first tab added becomes current by itself. Choosing the second shows that the PRIMARY look
// follows the selection and not the position.
TEST_F(RoleTest, TabViewShowsTheSelectedTabInPrimary) {
    QWidget host;
    set_backdrop(host, 400, 200);
    auto* tabs = new QTabWidget(&host);
    tabs->setGeometry(0, 0, 400, 200);
    // The tab widget takes over the page, so the page is deleted with it.
    tabs->addTab(new QWidget, QStringLiteral("1. Uno"));
    tabs->addTab(new QWidget, QStringLiteral("2. Dos"));
    Theme::set_role(tabs, StyleRole::tab_view);
    tabs->setCurrentIndex(1);
    const QImage image = shown(host);
    QTabBar* bar = tabs->tabBar();
    // Just inside each tab's left edge, clear of its text and corners.
    auto edge = [&](int index) {
        const QRect r = bar->tabRect(index);
        return image.pixelColor(bar->mapTo(&host, QPoint(r.left() + 4, r.center().y())));
    };
    EXPECT_TRUE(colour_is(edge(1), Theme::PRIMARY));
    EXPECT_TRUE(colour_is(edge(0), Theme::BG_ACCENT));
    const QRect selected(bar->mapTo(&host, bar->tabRect(1).topLeft()), bar->tabRect(1).size());
    EXPECT_TRUE(image_has_colour(image.copy(selected), QColor(Qt::white), 12))
        << "the selected tab's text is not white";
    // Six pixels are cut from each side, so the tab's edges and corners do not count towards fill
    // or ink.
    const PixelProbe current(image, selected.adjusted(6, 6, -6, -6));
    EXPECT_TRUE(colour_is(current.fill(), Theme::PRIMARY));
    EXPECT_TRUE(ink_is(current, "#ffffff"));
    // A point in the pane below the tabs; neither the pane nor the page on it may cover the host.
    EXPECT_TRUE(colour_is(image.pixelColor(200, 150), BACKDROP)) << "the pane has a fill";
}

// --- make_button ------------------------------------------------------------

TEST_F(RoleTest, MakeButtonBuildsTheButtonItPromises) {
    // Gives every option that is checked below: name, font size and both measures. The hover and
    // disabled looks belong to the role.
    QPushButton* b = Theme::make_button(&host_, {.text = QStringLiteral("GUARDAR"),
                                                 .role = StyleRole::success_button,
                                                 .object_name = "btn_guardar",
                                                 .font_size = 15,
                                                 .width = 200,
                                                 .height = 45});
    ASSERT_EQ(b->parent(), &host_);
    EXPECT_EQ(host_.findChild<QPushButton*>(QStringLiteral("btn_guardar")), b);
    EXPECT_EQ(b->text(), QStringLiteral("GUARDAR"));
    EXPECT_EQ(b->font().family(), QLatin1String(Theme::FONT_FAMILY));
    EXPECT_EQ(b->font().pointSize(), 15);
    EXPECT_TRUE(b->font().bold());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    // In a dialog, Enter presses a focused button that is auto-default; these buttons must not
    // take the key that way.
    EXPECT_FALSE(b->autoDefault());
    // Equal minimum and maximum make the size fixed, so a layout can neither stretch nor squeeze
    // the button. That is also why moving it is enough before it is shown.
    EXPECT_EQ(b->minimumSize(), QSize(200, 45));
    EXPECT_EQ(b->maximumSize(), QSize(200, 45));

    b->move(10, 10);
    QImage image = shown(host_);
    // Four pixels below the button's top edge, above the letters, so only the fill is read.
    EXPECT_TRUE(colour_is(image.pixelColor(10 + 100, 10 + 4), Theme::SUCCESS));
    EXPECT_TRUE(image_has_colour(image.copy(30, 15, 160, 35), QColor(Qt::white), 24));
    const PixelProbe drawn(image, &host_, b);
    EXPECT_TRUE(colour_is(drawn.fill(), Theme::SUCCESS));
    EXPECT_TRUE(ink_is(drawn, "#ffffff"));
    QTest::mouseMove(b, QPoint(100, 20));
    QCoreApplication::processEvents();
    image = host_.grab().toImage();
    EXPECT_TRUE(colour_is(image.pixelColor(10 + 100, 10 + 4), Theme::SUCCESS_HOVER));
    // The pointer is still on the button, so the disabled fill has to win over the hover fill.
    b->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(host_.grab().toImage().pixelColor(10 + 100, 10 + 4), Theme::BORDER));
}

// The kind roles draw what get_button_style draws for the same kind.
TEST_F(RoleTest, ButtonRolesMatchTheButtonStyles) {
    // kind is the word get_button_style takes, role its counterpart. A null fill is not checked,
    // since this host has no set backdrop and its colour depends on the palette.
    const struct {
        StyleRole role;
        const char* kind;
        const char* fill;  // nullptr: none (the host shows)
        const char* text;
    } cases[] = {
        {StyleRole::primary_button, "primary", Theme::PRIMARY, "#ffffff"},
        {StyleRole::accent_button, "accent", Theme::ACCENT, "#ffffff"},
        {StyleRole::success_button, "success", Theme::SUCCESS, "#ffffff"},
        {StyleRole::danger_button, "danger", Theme::DANGER, "#ffffff"},
        {StyleRole::warning_button, "warning", Theme::WARNING, "#ffffff"},
        {StyleRole::secondary_button, "secondary", "#e2e8f0", Theme::TEXT_PRIMARY},
        {StyleRole::outline_button, "outline", nullptr, Theme::ACCENT},
        {StyleRole::light_success_button, "light_success", Theme::SUCCESS_LIGHT, "#ffffff"},
    };
    for (const auto& [role, kind, fill, text] : cases) {
        SCOPED_TRACE(kind);
        QWidget host;
        host.resize(420, 60);
        QPushButton* by_role =
            Theme::make_button(&host, {.text = QStringLiteral("WWW"), .role = role});
        auto* by_sheet = new QPushButton(QStringLiteral("WWW"), &host);
        // The style text leaves the font to the caller, so the second button needs the first one's
        // font; otherwise the letters alone would make the pictures differ.
        by_sheet->setFont(by_role->font());
        by_sheet->setStyleSheet(Theme::get_button_style(QLatin1String(kind)));
        // Both must be the same size: images of different sizes are never equal.
        by_role->setGeometry(10, 10, 180, 40);
        by_sheet->setGeometry(210, 10, 180, 40);
        const QImage image = shown(host);
        EXPECT_EQ(by_role->grab().toImage(), by_sheet->grab().toImage());
        const PixelProbe drawn(image, &host, by_role, 3);
        if (fill) EXPECT_TRUE(colour_is(drawn.fill(), fill));
        EXPECT_TRUE(ink_is(drawn, text));
        // Equal hints show that padding and frame take the same room, which the fixed geometry
        // above would hide.
        EXPECT_EQ(by_role->sizeHint(), by_sheet->sizeHint());
        QTest::mouseMove(by_role, QPoint(90, 20));
        QCoreApplication::processEvents();
        // Has to be taken before the pointer goes to the other button. After that move the first
        // one is at rest again, which the last check uses to show that hovering changed it.
        const QImage role_hovered = by_role->grab().toImage();
        QTest::mouseMove(by_sheet, QPoint(90, 20));
        QCoreApplication::processEvents();
        EXPECT_EQ(role_hovered, by_sheet->grab().toImage()) << "under the pointer";
        EXPECT_NE(role_hovered, by_role->grab().toImage()) << "the hover shows";
    }
}

TEST_F(RoleTest, MakeLabelGivesFontAndRole) {
    QLabel* label = make_label(&host_, QStringLiteral("WWWW"), StyleRole::warning_label, 18, true);
    EXPECT_EQ(label->parent(), &host_);
    EXPECT_EQ(label->text(), QStringLiteral("WWWW"));
    EXPECT_EQ(label->font().pointSize(), 18);
    EXPECT_TRUE(label->font().bold());
    // No layout sizes the label, so it takes the size of its text before it is drawn.
    label->adjustSize();
    shown(host_);
    EXPECT_TRUE(image_has_colour(label->grab().toImage(), hex(Theme::WARNING), 12));
    EXPECT_TRUE(ink_is(PixelProbe(host_.grab().toImage(), &host_, label), Theme::WARNING));
    // Without the last two arguments the label is not bold.
    EXPECT_FALSE(make_label(&host_, QStringLiteral("x"), StyleRole::text_label)->font().bold());
}

// The marks of state (badges, legend dots), header strips and the info and
// danger-outline buttons fill with their colour; the outlined one only frames.
TEST_F(RoleTest, MarksStripsAndFurtherButtonsPaintTheirColour) {
    // One row per mark, strip or button. For danger_outline_button the expected fill is the
    // backdrop itself, so only its left edge has a colour.
    struct Case {
        StyleRole role;
        const char* fill;   // the middle pixel
        const char* frame;  // the left edge; nullptr: the fill
        bool button;
    };
    const Case cases[] = {
        {StyleRole::success_badge, Theme::SUCCESS, nullptr, false},
        {StyleRole::warning_badge, Theme::WARNING, nullptr, false},
        {StyleRole::danger_badge, Theme::DANGER, nullptr, false},
        {StyleRole::success_dot, Theme::SUCCESS, nullptr, false},
        {StyleRole::warning_dot, Theme::WARNING, nullptr, false},
        {StyleRole::danger_dot, Theme::DANGER, nullptr, false},
        {StyleRole::primary_strip, Theme::PRIMARY, nullptr, false},
        {StyleRole::info_button, Theme::INFO, nullptr, true},
        {StyleRole::danger_outline_button, BACKDROP, Theme::DANGER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        QWidget host;
        set_backdrop(host, 200, 80);
        // The two branches give different pointer types; one is cast to QWidget so that the
        // expression has a single type.
        QWidget* w =
            c.button
                ? static_cast<QWidget*>(Theme::make_button(&host, {.text = {}, .role = c.role}))
                : new QLabel(&host);
        w->setGeometry(20, 10, 160, 60);
        // The label gets its role here. The button already has it from make_button, and setting
        // the same role again must change nothing.
        Theme::set_role(w, c.role);
        const QImage image = shown(host);
        EXPECT_TRUE(colour_is(image.pixelColor(100, 40), c.fill));
        EXPECT_TRUE(colour_is(image.pixelColor(20, 40), c.frame ? c.frame : c.fill));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host, w).fill(), c.fill)) << "over all of it";
    }
}

// Buttons beyond the kinds: the "info" fill, the DANGER outline and the
// muted "✕" that turns DANGER under the pointer.
TEST_F(RoleTest, InfoDangerOutlineAndMutedDangerButtons) {
    // fill and hover_fill are read at the same point, before and after the pointer arrives. For
    // danger_outline_button that point goes from the backdrop to ALERT_DANGER_BG.
    struct Case {
        StyleRole role;
        const char* fill;  // at the middle of the top edge, inside the frame
        const char* edge;  // the left edge
        const char* text;
        const char* hover_text;  // nullptr: the text colour stays
        const char* hover_fill;
    };
    const Case cases[] = {
        {StyleRole::info_button, Theme::INFO, Theme::INFO, "#ffffff", nullptr, Theme::INFO_HOVER},
        {StyleRole::danger_outline_button, BACKDROP, Theme::DANGER, Theme::DANGER, nullptr,
         Theme::ALERT_DANGER_BG},
        {StyleRole::muted_danger_button, BACKDROP, BACKDROP, Theme::TEXT_MUTED, Theme::DANGER,
         BACKDROP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        park_pointer();
        QWidget host;
        set_backdrop(host, 220, 60);
        QPushButton* b = Theme::make_button(
            &host, {.text = QStringLiteral("WWW"), .role = c.role, .font_size = 20});
        b->setGeometry(10, 10, 180, 40);
        QImage image = shown(host);
        // The button starts at (10, 10), so this is (100, 13): the middle of its width, three
        // pixels down, past the frame and above the letters.
        EXPECT_TRUE(colour_is(image.pixelColor(10 + 90, 10 + 3), c.fill));
        EXPECT_TRUE(colour_is(image.pixelColor(10, 10 + 20), c.edge));
        EXPECT_TRUE(image_has_colour(image.copy(40, 15, 140, 30), hex(c.text), 24));
        const PixelProbe drawn(image, &host, b);
        EXPECT_TRUE(colour_is(drawn.fill(), c.fill));
        EXPECT_TRUE(ink_is(drawn, c.text));
        QTest::mouseMove(b, QPoint(90, 20));
        QCoreApplication::processEvents();
        image = host.grab().toImage();
        EXPECT_TRUE(colour_is(image.pixelColor(10 + 90, 10 + 3), c.hover_fill));
        // A null hover_text means that the letters are not looked at again after the move.
        if (c.hover_text) {
            EXPECT_TRUE(image_has_colour(image.copy(40, 15, 140, 30), hex(c.hover_text), 24));
        }
    }
}

TEST_F(RoleTest, MakeLabelGivesRoleFontAndSize) {
    QLabel* label = make_label(&host_, QStringLiteral("Costo"), StyleRole::warning_label, 16, true);
    ASSERT_EQ(label->parent(), &host_);
    EXPECT_EQ(label->text(), QStringLiteral("Costo"));
    EXPECT_EQ(label->property("role").toString(), QStringLiteral("warning_label"));
    EXPECT_EQ(label->font().family(), QLatin1String(Theme::FONT_FAMILY));
    EXPECT_EQ(label->font().pointSize(), 16);
    EXPECT_TRUE(label->font().bold());
    // An empty text is accepted too, and a label is not bold unless asked.
    EXPECT_FALSE(make_label(&host_, QString(), StyleRole::text_label)->font().bold());
}

// Both buttons have the same text and font, so their hints differ by padding only: 14 less 4
// pixels on each of two sides, 20 in all.
TEST_F(RoleTest, CompactButtonsHaveTightPadding) {
    QPushButton* roomy = Theme::make_button(&host_, {.text = QStringLiteral("+ Nueva")});
    QPushButton* tight =
        Theme::make_button(&host_, {.text = QStringLiteral("+ Nueva"), .compact = true});
    // The hints are read after showing, when the sheets have been applied to both buttons.
    shown(host_);
    // 6 14 px against 0 4 px on each side.
    EXPECT_EQ(roomy->sizeHint().width() - tight->sizeHint().width(), 2 * (14 - 4));
    EXPECT_FALSE(
        Theme::make_button(&host_, {.text = QStringLiteral("x"), .bold = false})->font().bold());

    // Made compact once shown: the padding changes at once.
    const int before = roomy->sizeHint().width();
    Theme::set_compact(roomy);
    EXPECT_EQ(before - roomy->sizeHint().width(), 2 * (14 - 4));
}

}  // namespace
}  // namespace pos
