#pragma once

#include <QFrame>

#include "modules/config/config_shell.h"
#include "ui/icon_renderer.h"

class QTabWidget;

namespace pos {

class DatabaseManager;

// "Configuración del Sistema": the administrator's settings in six tabs:
// payment methods, company data, business modules, the sale-rate
// preference, maintenance ("Red y Respaldo") and the remote server
// ("Conexión Híbrida"). Values are read once, when the screen is built.
//
// Object names: "lbl_titulo_config", "tabs_config"; each tab's controls are
// named in its own header.
class ConfigModule final : public QFrame {
    Q_OBJECT
  public:
    ConfigModule(QWidget* parent, DatabaseManager& db, ConfigShell shell);

    QTabWidget* tabs() const { return tabs_; }

  signals:
    // The business modules were stored: the shell rebuilds its menu.
    void modules_saved();

  private:
    void build_ui();

    DatabaseManager& db_;
    ConfigShell shell_;
    IconRenderer icon_factory_;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace pos
