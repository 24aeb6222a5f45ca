#pragma once

#include "ui/modal_dialog.h"

#include "core/base/money.h"

class QLineEdit;
class QPushButton;

namespace pos {

class AppPOS;

// "Actualizar Tasa de Cambio": the day's dollar rate typed by hand.
class RateDialog final : public ModalDialog {
    Q_OBJECT
  public:
    explicit RateDialog(AppPOS& app);

    // The entry's initial text: the rate as a plain decimal number
    // (36.5 -> "36.5", 1 -> "1.0").
    static QString plain_number(Rate value);

    QLineEdit* entry() const { return entry_; }
    // The button: checks, stores, updates the shell and the sidebar.
    void save();

  private:
    AppPOS& app_;
    QLineEdit* entry_ = nullptr;
};

}  // namespace pos
