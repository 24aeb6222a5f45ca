#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>
#include <nlohmann/json.hpp>

#include "core/db/db_value.h"
#include "modules/config/config_shell.h"

class QLineEdit;
class QPushButton;

namespace pos {

class DatabaseManager;
class IconRenderer;
class ToggleSwitch;
struct ConfigWrite;

// "Conexión Híbrida": another MySQL/MariaDB server: test it, make it the
// start-up server, copy every table there, export the main tables to CSV.
// The test, the copy and the export run off the GUI thread.
//
// Object names: "entry_db_host", "entry_db_port", "entry_db_user",
// "entry_db_pass", "entry_db_name", "switch_db_sync", "btn_probar_conexion",
// "btn_guardar_configuracion", "btn_migrar", "btn_extraer_csv".
class RemoteTab final : public QWidget {
    Q_OBJECT
  public:
    RemoteTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, ConfigShell& shell,
              const RowRecord& config);

    void probar_conexion();
    void guardar_configuracion();
    void migrar_a_remoto();
    void extraer_datos_csv();

  private:
    struct Field {
        std::string key;
        QLineEdit* entry;
        QString label;
    };

    void build_ui(IconRenderer& icons, const RowRecord& config);
    QWidget* build_form(const RowRecord& config);
    QWidget* build_sync_row(const RowRecord& config);
    QWidget* build_buttons(IconRenderer& icons);
    // {host, port, user, password, database} from the form; nothing (after
    // a warning) when the port is not a whole number from 1 to 65535.
    std::optional<nlohmann::json> connection_settings();
    // The five fields as the store keeps them.
    std::vector<ConfigWrite> field_writes() const;
    QString field_text(const std::string& key) const;

    DatabaseManager& db_;
    ConfigShell& shell_;
    std::vector<Field> fields_;
    ToggleSwitch* switch_sync_ = nullptr;
    QPushButton* btn_probar_ = nullptr;
    QPushButton* btn_migrar_ = nullptr;
    QPushButton* btn_extraer_ = nullptr;
};

}  // namespace pos
