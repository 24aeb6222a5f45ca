// The probe the render and role tests read pictures with: a fill told apart
// from what is drawn on it, and nothing reported where nothing is drawn.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"

namespace pos::test {
namespace {

// A 200 x 60 picture of `fill` with "WWW" written in `ink` on its left half,
// in bold letters `size` pixels high.
QImage word_on(const char* fill, const char* ink, int size = 30) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(hex(fill));
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(size);
    font.setBold(size >= 20);
    painter.setFont(font);
    painter.setPen(hex(ink));
    painter.drawText(QRect(0, 0, 100, 60), Qt::AlignCenter, QStringLiteral("WWW"));
    return image;
}

TEST(PixelProbe, TellsTheFillFromTheInkOfAWord) {
    const struct {
        const char* fill;
        const char* ink;
    } cases[] = {
        {"#ffffff", "#0f172a"},  // dark on light
        {"#1e293b", "#ffffff"},  // light on dark
        {"#ffffff", "#94a3b8"},  // muted on white: close, but not a frame
        {"#ff00ff", "#e11d48"},  // near in red and green, far in blue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fill) + " / " + c.ink);
        const QImage image = word_on(c.fill, c.ink);
        const PixelProbe word(image, QRect(0, 0, 100, 60));
        EXPECT_TRUE(colour_is(word.fill(), c.fill));
        EXPECT_TRUE(colour_is(word.ink(), c.ink));
        EXPECT_TRUE(ink_is(word, c.ink));
        EXPECT_GT(word.ink_pixels(), 100);
        EXPECT_TRUE(word.shows(hex(c.ink)));

        const PixelProbe blank(image, QRect(100, 0, 100, 60));
        EXPECT_TRUE(colour_is(blank.fill(), c.fill));
        EXPECT_FALSE(blank.ink().isValid()) << blank.ink().name().toStdString();
        EXPECT_EQ(blank.ink_pixels(), 0);
        EXPECT_FALSE(blank.shows(hex(c.ink)));
    }
}

// Thin strokes never reach their colour; the ink is still told by the
// direction it takes from the fill.
TEST(PixelProbe, SmallTextIsTheColourItIsSoftenedFrom) {
    const char* primary = "#0f172a";
    const PixelProbe small(word_on("#ffffff", primary, 11), QRect(0, 0, 100, 60));
    ASSERT_GT(small.ink_pixels(), 0);
    EXPECT_TRUE(ink_is(small, primary));
    for (const char* other : {"#000000", "#475569", "#94a3b8", "#2563eb", "#ffffff"})
        EXPECT_FALSE(ink_is(small, other)) << other;
    EXPECT_FALSE(ink_is(PixelProbe(word_on("#ffffff", primary), QRect(100, 0, 100, 60)), primary))
        << "no ink where nothing is drawn";
    // A lighter colour of its own is not a softened darker one.
    EXPECT_FALSE(ink_is(PixelProbe(word_on("#e2e8f0", "#475569"), QRect(0, 0, 100, 60)), primary));
}

TEST(PixelProbe, AFaintFrameIsNoInk) {
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(hex("#ffffff"));
    QPainter(&image).fillRect(QRect(0, 0, 100, 1), hex("#e2e8f0"));
    const PixelProbe probe(image, image.rect());
    EXPECT_EQ(probe.ink_pixels(), 0);
    EXPECT_TRUE(probe.shows(hex("#e2e8f0"), 2));
}

TEST(PixelProbe, ReadsAChildWhereItLiesInItsWindowsGrab) {
    QWidget window;
    window.resize(120, 80);
    auto* child = new QWidget(&window);
    child->setGeometry(30, 20, 40, 30);
    QImage grab(120, 80, QImage::Format_RGB32);
    grab.fill(hex("#ffffff"));
    QPainter(&grab).fillRect(QRect(30, 20, 40, 30), hex("#059669"));
    const PixelProbe probe(grab, &window, child);
    EXPECT_EQ(probe.area(), QRect(30, 20, 40, 30));
    EXPECT_TRUE(colour_is(probe.fill(), "#059669"));
    EXPECT_EQ(probe.ink_pixels(), 0);
    EXPECT_TRUE(colour_is(PixelProbe(grab, &window, &window).fill(), "#ffffff"));
}

TEST(PixelProbe, AnAreaOutsideThePictureShowsNothing) {
    const PixelProbe probe(word_on("#ffffff", "#000000"), QRect(500, 500, 10, 10));
    EXPECT_TRUE(probe.area().isEmpty());
    EXPECT_FALSE(probe.fill().isValid());
    EXPECT_FALSE(colour_is(probe.fill(), "#000000")) << "an invalid colour matches nothing";
}

}  // namespace
}  // namespace pos::test
