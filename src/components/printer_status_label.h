#pragma once

#include <QLabel>

class QTimer;

namespace pos {

// What the receipt printer is doing, shown to the cashier before the next
// sale: hidden while it prints (or while the till has none), and while it
// is off, unplugged or out of paper the reason, what to do and how many
// tickets wait (they print by themselves once it is back). Reads the
// queue's state twice a second; object name "lbl_impresora".
class PrinterStatusLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit PrinterStatusLabel(QWidget* parent);

    // Reads the state now (the timer does it on its own).
    void refresh();

    static constexpr int POLL_MS = 500;

  private:
    QTimer* timer_ = nullptr;
};

}  // namespace pos
