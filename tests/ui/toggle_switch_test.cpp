#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "qt_support/colour_checks.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

namespace pos {
namespace {

using namespace test;  // colour checks

// The track's colour at the end the knob is not on.
QColor track_colour(ToggleSwitch& s) {
    const QImage image = s.grab().toImage();
    const QRect track = s.track_rect();
    const int x = s.isChecked() ? track.left() + 6 : track.right() - 6;
    return image.pixelColor(x, track.center().y());
}

TEST(ToggleSwitch, ClickAndSpaceFlipItAndTheTrackShowsTheState) {
    ToggleSwitch s(QStringLiteral("ACTIVAR"));
    s.setFont(Theme::font(12, true));
    s.resize(s.sizeHint());
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    QSignalSpy toggled(&s, &QAbstractButton::toggled);

    EXPECT_FALSE(s.isChecked());
    EXPECT_TRUE(colour_is(track_colour(s), Theme::BORDER_STRONG));
    // The text is part of the switch: a click on it counts too.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(s.width() - 5, s.height() / 2));
    EXPECT_TRUE(s.isChecked());
    EXPECT_TRUE(colour_is(track_colour(s), Theme::SUCCESS));
    // The knob sits at the right end while on.
    const QImage image = s.grab().toImage();
    const QRect track = s.track_rect();
    EXPECT_TRUE(colour_is(image.pixelColor(track.right() - 9, track.center().y()), "#ffffff"));

    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Space);
    EXPECT_FALSE(s.isChecked());
    EXPECT_EQ(toggled.count(), 2);

    const QFontMetrics metrics(s.font());
    EXPECT_GE(s.sizeHint().width(),
              ToggleSwitch::track_width + metrics.horizontalAdvance(QStringLiteral("ACTIVAR")));
}

}  // namespace
}  // namespace pos
