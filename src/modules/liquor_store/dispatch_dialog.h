#pragma once

#include <functional>

#include <QWidget>

#include "core/records/liquor_rows.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// "Procesar Despacho": hands out part or all of what a deposit still holds.
// A hand-out the store accepts closes the window and runs `on_done`; a
// refused one keeps the window open with the reason.
class DispatchDialog final : public QWidget {
    Q_OBJECT
  public:
    // Shows itself at once, application-modal, centred; does not block.
    DispatchDialog(QWidget* parent, DatabaseManager& db, DepositoRow deposito,
                   std::function<void()> on_done);

    QLineEdit* entry() const { return entry_; }
    // "CONFIRMAR ENTREGA" and Return in the entry.
    void confirmar();

  private:
    DatabaseManager& db_;
    DepositoRow deposito_;
    std::function<void()> on_done_;
    QLineEdit* entry_ = nullptr;
};

}  // namespace pos
