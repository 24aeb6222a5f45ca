#include "components/client_manager.h"

// Scaffolding until the client manager is written.
namespace pos {
struct ClientManager::Impl {};
ClientManager::ClientManager(QWidget* parent, DatabaseManager&, Mode mode, SelectionCallback)
    : QWidget(parent), d_(std::make_unique<Impl>()), mode_(mode) {}
ClientManager::~ClientManager() = default;
void ClientManager::refresh_clients() {}
void ClientManager::_confirm_selection() {}
void ClientManager::_delete_client() {}
QWidget* ClientManager::_open_client_form(bool) { return nullptr; }
}  // namespace pos
