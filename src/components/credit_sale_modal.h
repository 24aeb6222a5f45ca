#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

namespace pos {

class ClientManager;
class DatabaseManager;

// The client picker of the sales terminal: a modal window with a client
// manager in select mode. A confirmed row goes to the callback (its seven
// shown values: id, name, document, telephone, limit, balance, state) and
// the window closes and deletes itself.
class CreditSaleModal final : public QWidget {
    Q_OBJECT
  public:
    using Callback = std::function<void(const QStringList& row)>;
    // Shows itself at once, application-modal, centred; does not block.
    CreditSaleModal(QWidget* parent, DatabaseManager& db, Callback callback);

    ClientManager* manager() const { return manager_; }

  private:
    ClientManager* manager_ = nullptr;
    Callback callback_;
};

}  // namespace pos
