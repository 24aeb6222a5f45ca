/*
 * Fills the clients screen with a single ClientManager and hands it the database; the module
 * itself reads and saves nothing.
 */
#include "modules/clients/clients_module.h"

#include <QVBoxLayout>

#include "components/client_manager.h"
#include "ui/theme.h"

namespace pos {

ClientsModule::ClientsModule(QWidget* parent, DatabaseManager& db) : QWidget(parent) {
    setObjectName("clients_module");
    // Lets this plain QWidget subclass paint a stylesheet background.
    setAttribute(Qt::WA_StyledBackground);
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    manager_ = new ClientManager(this, db, ClientManager::Mode::management);
    layout->addWidget(manager_);
}

}  // namespace pos
