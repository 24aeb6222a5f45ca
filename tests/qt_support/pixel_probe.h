#pragma once

// What a grabbed picture shows inside one rectangle: the colour that covers
// most of it (the fill), the colour of what is drawn over that fill (the ink
// of text and lines), and whether a given colour is there at all.

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QRect>

class QWidget;

namespace pos::test {

class PixelProbe {
  public:
    // `area` of `image` (clipped to it).
    PixelProbe(QImage image, const QRect& area);
    // Where `widget` lies in `grabbed`, the grab of `root` (the widget
    // itself or one of its ancestors), `inset` pixels in from each edge
    // (clear of a frame).
    PixelProbe(QImage grabbed, const QWidget* root, const QWidget* widget, int inset = 0);

    const QRect& area() const { return area_; }
    // The most frequent colour; invalid for an empty area.
    QColor fill() const { return fill_; }
    // The most frequent colour among the pixels farthest from the fill (the
    // cores of glyphs and lines rather than their softened edges); invalid
    // when nothing stands out from the fill.
    QColor ink() const { return ink_; }
    // Pixels that stand out from the fill: zero for a plain area, dozens
    // for a word.
    int ink_pixels() const { return ink_pixels_; }
    // Some pixel within `tolerance` of `colour` in every channel.
    bool shows(const QColor& colour, int tolerance = 12) const;

  private:
    QImage image_;
    QRect area_;
    QColor fill_;
    QColor ink_;
    int ink_pixels_ = 0;
};

// The probe's ink is `expected`: that colour itself, or (small text, whose
// strokes are thinner than a pixel) the same share of the way from the fill
// to it in every channel, at least half of it.
::testing::AssertionResult ink_is(const PixelProbe& probe, const char* expected);

}  // namespace pos::test
