#pragma once

#include <QAbstractButton>

namespace pos {

// An on/off switch: a rounded track (SUCCESS when on, BORDER_STRONG when
// off) with a white knob at the side of its state. Checkable; a click or the
// space key flips it and emits toggled(). Give it an accessible name.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
  public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pos
