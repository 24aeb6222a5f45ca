#pragma once

#include <QWidget>

namespace pos {

class ClientManager;
class DatabaseManager;

// The clients screen: one client manager in management mode filling it.
class ClientsModule final : public QWidget {
    Q_OBJECT
  public:
    ClientsModule(QWidget* parent, DatabaseManager& db);

    ClientManager* manager() const { return manager_; }

  private:
    ClientManager* manager_ = nullptr;
};

}  // namespace pos
