#pragma once

// Colour checks on grabbed widgets.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLatin1String>

#include <cstdlib>

namespace pos::test {

inline QColor hex(const char* value) { return QColor(QLatin1String(value)); }

// Colour equality allowing for the rounding of anti-aliased edges.
inline bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Some pixel of `image` within `tolerance` of `colour` (text is anti-aliased,
// so glyphs rarely hold the exact colour).
inline bool image_has_colour(const QImage& image, const QColor& colour, int tolerance) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance)) return true;
        }
    }
    return false;
}

// An invalid `actual` (a probe that found nothing drawn) never matches.
inline ::testing::AssertionResult colour_is(const QColor& actual, const char* expected) {
    if (actual.isValid() && near(actual, hex(expected))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (actual.isValid() ? "colour " + actual.name().toStdString() : "nothing drawn")
           << ", wanted " << expected;
}

}  // namespace pos::test
