#pragma once

#include <QAbstractButton>

namespace pos {

// An on/off switch: a rounded track with a white knob, then its text. The
// track is SUCCESS while on and BORDER_STRONG while off. Checkable; a click
// or the space bar flips it.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int track_width = 40;
    static constexpr int track_height = 20;

    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track's rectangle inside the widget.
    QRect track_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace pos
