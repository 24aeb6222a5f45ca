#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "core/db/db_value.h"

namespace pos {

class DatabaseManager;
class IconRenderer;
class ToggleSwitch;

// "Módulos": the switches of the three optional business modules. Flipping
// one stores all three and says saved(): the sidebar's menu follows.
//
// Object names: "switch_<key>" (switch_mod_licoreria, switch_mod_panaderia,
// switch_mod_restaurante).
class ModulesTab final : public QWidget {
    Q_OBJECT
  public:
    ModulesTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, const RowRecord& config);

    void guardar_modulos();

  signals:
    // The switches were stored (those refused as they were): the menu reloads.
    void saved();

  private:
    struct Switch {
        std::string key;
        ToggleSwitch* toggle;
        QString label;
    };

    void build_ui(IconRenderer& icons, const RowRecord& config);
    // The switches as stored, after a refused write.
    void show_stored();

    DatabaseManager& db_;
    std::vector<Switch> switches_;
};

}  // namespace pos
