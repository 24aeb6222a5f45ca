#pragma once

#include <QStringList>

#include "ui/modal_dialog.h"

namespace pos {

class ClientManager;
class DatabaseManager;

// The client picker of the sales terminal: a modal window with a client
// manager in select mode. A confirmed row is handed out by chosen() and the
// window closes and deletes itself.
class CreditSaleDialog final : public ModalDialog {
    Q_OBJECT
  public:
    CreditSaleDialog(QWidget* parent, DatabaseManager& db);

    ClientManager* manager() const { return manager_; }

  signals:
    // The confirmed row's seven shown values: id, name, document, telephone,
    // limit, balance, state.
    void chosen(const QStringList& row);

  private:
    ClientManager* manager_ = nullptr;
};

}  // namespace pos
