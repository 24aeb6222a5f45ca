#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/db/db_value.h"

namespace pos {

class DatabaseManager;
class IconRenderer;
class ToggleSwitch;

// "Módulos": the switches of the three optional business modules. Flipping
// one stores all three and rebuilds the sidebar's menu.
//
// Object names: "switch_<key>" (switch_mod_licoreria, switch_mod_panaderia,
// switch_mod_restaurante).
class ModulesTab final : public QWidget {
    Q_OBJECT
  public:
    ModulesTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, const RowRecord& config,
               std::function<void()> on_saved);

    void guardar_modulos();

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
    std::function<void()> on_saved_;
    std::vector<Switch> switches_;
};

}  // namespace pos
