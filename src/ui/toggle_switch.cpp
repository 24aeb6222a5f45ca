#include "ui/toggle_switch.h"

#include <QPainter>

#include "ui/theme.h"

namespace pos {

namespace {

constexpr int TRACK_WIDTH = 44;
constexpr int TRACK_HEIGHT = 22;
constexpr int KNOB_MARGIN = 3;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const { return {TRACK_WIDTH, TRACK_HEIGHT}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = rect();
    const char* fill = isChecked() ? Theme::SUCCESS : Theme::BORDER_STRONG;
    QColor track_colour{QLatin1String(fill)};
    if (!isEnabled()) track_colour.setAlphaF(0.5);
    p.setBrush(track_colour);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    const qreal knob = track.height() - 2 * KNOB_MARGIN;
    const qreal x = isChecked() ? track.width() - KNOB_MARGIN - knob : KNOB_MARGIN;
    p.setBrush(QColor(QLatin1String(Theme::BG_SECONDARY)));
    p.drawEllipse(QRectF(x, KNOB_MARGIN, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(QLatin1String(Theme::ACCENT)), 1));
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2,
                          track.height() / 2);
    }
}

}  // namespace pos
