// The roles the dashboard and the sales screens added to the base sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"
#include "ui/theme.h"

namespace pos {
namespace {

using namespace test;

// The tests put a widget with one style role on a host of a single loud colour, grab the host and
// compare pixels at known places with Theme's colours. BACKDROP is that colour: finding it at a
// point shows that nothing was painted there, so it must differ from the colours under test.
// Geometry and role are set before shown() takes the picture, and the looped tests delete each
// widget before making the next, so that two never overlap. The table test reads fonts instead of
// pixels.
constexpr const char* BACKDROP = "#ff00ff";

class ReportingRoles : public ::testing::Test {
  protected:
    void SetUp() override {
        QCursor::setPos(3000, 3000);  // nothing under the pointer
        host_.setObjectName(QStringLiteral("role_host"));
        // Only the host matches the selector, so a child without a fill of its own lets the
        // backdrop through.
        host_.setStyleSheet(QStringLiteral("QWidget#role_host { background: %1; }").arg(BACKDROP));
        host_.resize(240, 100);
    }
    // Children made after the host was first shown need showing themselves.
    QImage shown() {
        // Direct children are enough: showing one also shows what is inside it, unless that was
        // hidden on purpose.
        for (QWidget* child : host_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
        host_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host_));
        QCoreApplication::processEvents();
        return host_.grab().toImage();
    }
    QWidget host_;
};

TEST_F(ReportingRoles, SurfacesPaintTheirFillAndFrame) {
    struct Case {
        StyleRole role;
        const char* fill;
        const char* frame;  // nullptr: the edge shows the fill
    };
    const Case cases[] = {
        {StyleRole::panel, Theme::BG_PRIMARY, Theme::BORDER},
        {StyleRole::primary_strip, Theme::PRIMARY, nullptr},
        {StyleRole::paper_backdrop, Theme::PAPER_BACKDROP, nullptr},
        {StyleRole::paper, Theme::PAPER, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        auto* box = new QWidget(&host_);
        box->setGeometry(20, 10, 200, 80);
        Theme::set_role(box, c.role);
        const QImage image = shown();
        // The box spans x 20 to 219 and y 10 to 89. So (120, 50) is its middle, (20, 50) its
        // outermost left column, and (10, 50) already the host beside it.
        EXPECT_TRUE(colour_is(image.pixelColor(120, 50), c.fill));
        EXPECT_TRUE(colour_is(image.pixelColor(20, 50), c.frame ? c.frame : c.fill));
        EXPECT_TRUE(colour_is(image.pixelColor(10, 50), BACKDROP));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host_, box).fill(), c.fill)) << "over all of it";
        delete box;
    }
}

TEST_F(ReportingRoles, ChartPanelHasItsFifteenPixelCorners) {
    auto* box = new QWidget(&host_);
    box->setGeometry(20, 10, 200, 80);
    Theme::set_role(box, StyleRole::panel);
    const QImage image = shown();
    // One pixel in from the box's corner at (20, 10). A 15 pixel curve has its centre at (35, 25),
    // which is 14 pixels away both across and down, or about 19.8 in a straight line, so the point
    // lies outside the curve. (40, 30) is well inside.
    EXPECT_TRUE(colour_is(image.pixelColor(21, 11), BACKDROP)) << "the corner is cut";
    EXPECT_TRUE(colour_is(image.pixelColor(40, 30), Theme::BG_PRIMARY));
}

TEST_F(ReportingRoles, InkIsBlack) {
    auto* label = new QLabel(QStringLiteral("WWWWWW"), &host_);
    // Large bold letters have strokes thick enough to reach their full colour; thin ones would
    // show only blends of ink and backdrop.
    label->setFont(Theme::font(20, true));
    label->setGeometry(0, 0, 240, 60);
    Theme::set_role(label, StyleRole::ink_label);
    const QImage image = shown();
    EXPECT_TRUE(image_has_colour(image, hex(Theme::INK), 12));
    const PixelProbe text(image, &host_, label);
    // The role colours the letters only, so the label's own area must still show the host.
    EXPECT_TRUE(colour_is(text.fill(), BACKDROP));
    EXPECT_TRUE(ink_is(text, Theme::INK));
}

TEST_F(ReportingRoles, ButtonsFillAndHover) {
    struct Case {
        StyleRole role;
        const char* fill;  // nullptr: no fill
        const char* hover;
        const char* frame;  // nullptr: the edge shows the fill
    };
    const Case cases[] = {
        {StyleRole::pdf_button, Theme::PDF_RED, Theme::PDF_RED_HOVER, nullptr},
        {StyleRole::excel_button, Theme::EXCEL_GREEN, Theme::EXCEL_GREEN_HOVER, nullptr},
        {StyleRole::sunken_button, Theme::BG_ACCENT, Theme::BORDER, Theme::BORDER},
        {StyleRole::danger_outline_button, nullptr, Theme::ALERT_DANGER_BG, Theme::DANGER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Theme::role_name(c.role).toStdString());
        // The button has no text, so the pixel in its middle is fill and never part of a letter.
        QPushButton* b = Theme::make_button(
            &host_, {.text = QString(), .role = c.role, .width = 160, .height = 40});
        b->move(40, 30);
        QImage image = shown();
        EXPECT_TRUE(colour_is(image.pixelColor(120, 50), c.fill ? c.fill : BACKDROP));
        // The button starts at y 30, so this is its top row. A case needs a fill or a frame, since
        // with neither there would be no colour to compare.
        EXPECT_TRUE(colour_is(image.pixelColor(120, 30), c.frame ? c.frame : c.fill));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host_, b).fill(), c.fill ? c.fill : BACKDROP));
        // The point is in the button's own coordinates: (80, 20) there is (120, 50) on the host,
        // the pixel read next.
        QTest::mouseMove(b, QPoint(80, 20));
        QCoreApplication::processEvents();
        image = host_.grab().toImage();
        EXPECT_TRUE(colour_is(image.pixelColor(120, 50), c.hover));
        EXPECT_TRUE(colour_is(PixelProbe(image, &host_, b).fill(), c.hover));
        // Moves the pointer to a free spot on the host, so the next button, made in the same
        // place, does not start out hovered.
        QTest::mouseMove(&host_, QPoint(5, 5));
        delete b;
    }
}

TEST_F(ReportingRoles, CompactTableUsesSmallPrint) {
    // Both tables get the application's sheet and only one gets the role, so the difference in
    // size comes from the role.
    Theme::apply_table_style(*qApp);
    QStandardItemModel model(2, 2);
    auto* normal = new QTableView(&host_);
    auto* compact = new QTableView(&host_);
    for (QTableView* t : {normal, compact}) t->setModel(&model);
    Theme::set_role(compact, StyleRole::compact_table);
    // The picture is not needed. Showing the tables makes the style sheet take effect, and their
    // fonts are read only after that.
    shown();
    EXPECT_EQ(QFontInfo(compact->font()).pointSize(), 9);
    EXPECT_EQ(QFontInfo(normal->font()).pointSize(), 11);
}

}  // namespace
}  // namespace pos
