/*
 * Paints a switch and its caption by hand, while QAbstractButton keeps the checked, enabled and
 * focus state. The size hint and the painter share one layout: a one-pixel margin, the track, GAP,
 * then the text. A change to one needs the same change in the other, or the caption is cut off.
 */
#include "ui/toggle_switch.h"

#include <QPainter>

#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int GAP = 10;         // between track and text
constexpr int KNOB_MARGIN = 3;  // knob inside the track

}  // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const int text_width = text().isEmpty() ? 0 : GAP + metrics.horizontalAdvance(text());
    return {track_width + text_width + 2, std::max(track_height, metrics.height()) + 4};
}

QRect ToggleSwitch::track_rect() const {
    return {1, (height() - track_height) / 2, track_width, track_height};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect track = track_rect();
    QColor fill = theme_color(isChecked() ? Theme::SUCCESS : Theme::BORDER_STRONG);
    // Disabled beats checked here: only the knob's side then tells on from off.
    if (!isEnabled()) fill = theme_color(Theme::BORDER);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track_height / 2.0, track_height / 2.0);

    const int knob = track_height - 2 * KNOB_MARGIN;
    // QRect::right() is left + width - 1, hence the + 1. With a track 44 wide starting at 1 and a
    // knob of 18, the on position is 44 - 3 - 18 + 1 = 24, leaving 3 pixels on the right as on the
    // left.
    const int knob_x =
        isChecked() ? track.right() - KNOB_MARGIN - knob + 1 : track.left() + KNOB_MARGIN;
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(knob_x, track.top() + KNOB_MARGIN, knob, knob));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme_color(Theme::ACCENT), 1));
        p.drawRoundedRect(track.adjusted(-1, -1, 0, 0), track_height / 2.0, track_height / 2.0);
    }
    if (text().isEmpty()) return;
    p.setPen(theme_color(isEnabled() ? Theme::TEXT_PRIMARY : Theme::TEXT_MUTED));
    p.setFont(font());
    const QRect text_area(track.right() + 1 + GAP, 0, width() - track.right() - GAP, height());
    p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace pos
