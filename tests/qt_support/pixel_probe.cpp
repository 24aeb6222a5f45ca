#include "qt_support/pixel_probe.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include <QWidget>

#include "qt_support/colour_checks.h"

namespace pos::test {

namespace {

// A pixel this far from the fill in some channel is drawn over it: clear of
// the rounding of a fill's own edges and of faint frames (BORDER on white
// is 29 away), close enough to catch muted text on a light fill.
constexpr int STANDS_OUT = 40;

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QRgb most_frequent(const std::unordered_map<QRgb, int>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) {
                                return a.second < b.second ||
                                       (a.second == b.second && a.first > b.first);
                            })
        ->first;
}

QRect area_of(const QWidget* root, const QWidget* widget) {
    if (widget == nullptr || root == nullptr) return {};
    if (widget == root) return widget->rect();
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

}  // namespace

PixelProbe::PixelProbe(QImage image, const QRect& area)
    : image_(std::move(image).convertToFormat(QImage::Format_RGB32)),
      area_(area.intersected(image_.rect())) {
    std::unordered_map<QRgb, int> counts;
    for (int y = area_.top(); y <= area_.bottom(); ++y)
        for (int x = area_.left(); x <= area_.right(); ++x)
            ++counts[image_.pixel(x, y) | 0xff000000];
    if (counts.empty()) return;
    const QRgb fill = most_frequent(counts);
    fill_ = QColor(fill);

    int farthest = 0;
    for (const auto& [rgb, n] : counts) {
        const int d = distance(rgb, fill);
        if (d <= STANDS_OUT) continue;
        ink_pixels_ += n;
        farthest = std::max(farthest, d);
    }
    if (ink_pixels_ == 0) return;
    // The cores: within a quarter of the farthest distance from it.
    std::unordered_map<QRgb, int> cores;
    for (const auto& [rgb, n] : counts)
        if (distance(rgb, fill) * 4 >= farthest * 3) cores[rgb] = n;
    ink_ = QColor(most_frequent(cores));
}

PixelProbe::PixelProbe(QImage grabbed, const QWidget* root, const QWidget* widget, int inset)
    : PixelProbe(std::move(grabbed), area_of(root, widget).adjusted(inset, inset, -inset, -inset)) {
}

bool PixelProbe::shows(const QColor& colour, int tolerance) const {
    const QRgb wanted = colour.rgb();
    for (int y = area_.top(); y <= area_.bottom(); ++y)
        for (int x = area_.left(); x <= area_.right(); ++x)
            if (distance(image_.pixel(x, y), wanted) <= tolerance) return true;
    return false;
}

::testing::AssertionResult ink_is(const PixelProbe& probe, const char* expected) {
    const QColor ink = probe.ink();
    const QColor fill = probe.fill();
    if (!ink.isValid())
        return ::testing::AssertionFailure()
               << "nothing drawn over " << fill.name().toStdString() << ", wanted ink " << expected;
    const QColor want = hex(expected);
    if (near(ink, want)) return ::testing::AssertionSuccess();
    // Softened strokes lie on the line from the fill to their colour: the
    // same share in every channel, up to the rounding of each (one step in
    // the narrowest span). Another colour (TEXT_SECONDARY for TEXT_PRIMARY)
    // is off that line by several hundredths. Where the wanted ink is close
    // to the fill a channel tells little; there it must only stay between.
    const int wanted[] = {want.red(), want.green(), want.blue()};
    const int filled[] = {fill.red(), fill.green(), fill.blue()};
    const int inked[] = {ink.red(), ink.green(), ink.blue()};
    double lowest = 2.0;
    double highest = -1.0;
    int narrowest = 255;
    bool between = true;
    for (int c = 0; c < 3; ++c) {
        const int span = wanted[c] - filled[c];
        if (std::abs(span) < 48) {
            between = between && inked[c] >= std::min(wanted[c], filled[c]) - 6 &&
                      inked[c] <= std::max(wanted[c], filled[c]) + 6;
            continue;
        }
        const double share = double(inked[c] - filled[c]) / span;
        lowest = std::min(lowest, share);
        highest = std::max(highest, share);
        narrowest = std::min(narrowest, std::abs(span));
    }
    const double rounding = 0.01 + 2.0 / narrowest;
    if (between && highest >= 0 && highest - lowest <= rounding && lowest >= 0.5 &&
        highest <= 1.0 + rounding)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << ink.name().toStdString() << " over "
                                         << fill.name().toStdString() << ", wanted " << expected;
}

}  // namespace pos::test
