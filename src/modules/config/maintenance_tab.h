#pragma once

#include <QWidget>

#include "modules/config/config_shell.h"
#include "ui/theme.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos {

class DatabaseManager;
class IconRenderer;

// "Red y Respaldo": the data folder, the backup folder, the version with the
// update check, and the factory reset.
//
// Object names: "lbl_ruta_datos", "btn_cambiar_ruta", "entry_backup_dir",
// "btn_seleccionar_carpeta", "lbl_version", "btn_buscar_actualizacion",
// "card_zona_peligro", "btn_borrar_datos".
class MaintenanceTab final : public QWidget {
    Q_OBJECT
  public:
    MaintenanceTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, ConfigShell& shell);

    void cambiar_ruta_datos();
    void seleccionar_carpeta_respaldo();
    // Runs off the GUI thread while the button says " BUSCANDO...".
    void buscar_actualizacion();
    void restablecer_fabrica();

  private:
    void build_ui(IconRenderer& icons);
    void add_section(QVBoxLayout* column, const QString& title, const QString& explanation,
                     StyleRole title_role, QWidget* card);
    QWidget* build_data_card(QWidget* parent, IconRenderer& icons);
    QWidget* build_backup_card(QWidget* parent, IconRenderer& icons);
    QWidget* build_version_card(QWidget* parent, IconRenderer& icons);
    QWidget* build_danger_card(QWidget* parent, IconRenderer& icons);
    // settings.json with `key` set to `folder`; false (after the error box)
    // when it could not be written.
    bool store_setting(const char* key, const QString& folder);

    DatabaseManager& db_;
    ConfigShell& shell_;
    QLineEdit* entry_backup_ = nullptr;
    QPushButton* btn_actualizar_ = nullptr;
};

}  // namespace pos
