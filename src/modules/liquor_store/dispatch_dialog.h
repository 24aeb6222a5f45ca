#pragma once

#include <QWidget>
#include <functional>
#include "core/records/liquor_rows.h"
#include "ui/modal_dialog.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// "Procesar Despacho": hands out part or all of what a deposit still holds.
// A hand-out the store accepts emits saved() and closes the window; a
// refused one keeps the window open with the reason.
class DispatchDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // Centred over the application; the caller opens it.
    DispatchDialog(QWidget* parent, DatabaseManager& db, DepositoRow deposito);

    QLineEdit* entry() const { return entry_; }
    // "CONFIRMAR ENTREGA" and Return in the entry.
    void confirmar();

  private:
    DatabaseManager& db_;
    DepositoRow deposito_;
    QLineEdit* entry_ = nullptr;
};

}  // namespace pos
