/*
 * Shows one switch for each optional business module and writes the whole set to the configuration
 * whenever the user flips one. build_ui walks the MODULES table, sets each switch from the row
 * handed to the constructor and records it in switches_. guardar_modulos goes through that list to
 * write the values, and show_stored goes through it again to put the switches back from the
 * database after a refused write. saved() goes out after a failed attempt too.
 */
#include "modules/config/modules_tab.h"

#include <exception>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "core/base/config_keys.h"
#include "core/database_manager.h"
#include "modules/config/config_widgets.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/toggle_switch.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

struct ModuleDef {
    const char* key;
    const char* label;
    const char* icon;
};

// The order here is the order on screen. build_ui and guardar_modulos work from this table, so a
// new entry gets its row, its switch and its write without further code.
constexpr ModuleDef MODULES[] = {
    {config_key::MOD_LICORERIA, "Módulo de Licorería / Depósito", "beer"},
    {config_key::MOD_PANADERIA, "Módulo de Panadería / Producción", "croissant"},
    {config_key::MOD_RESTAURANTE, "Módulo de Restaurante / Mesas", "utensils"},
};

// A key is on when its stored value is true-like (1).
bool is_on(const RowRecord& config, const std::string& key) {
    // A missing key and a null both read as off. Any number but 0 reads as on, so 2 counts as on
    // even though guardar_modulos writes just 0 or 1.
    const Value* v = config.find(key);
    if (v == nullptr || v->is_null()) return false;
    try {
        return v->to_int() != 0;
    } catch (const std::exception&) {
        // A value that can't be read as a number shows as off instead of stopping the construction
        // of the tab.
        return false;
    }
}

}  // namespace

ModulesTab::ModulesTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons,
                       const RowRecord& config)
    : QWidget(parent), db_(db) {
    setObjectName("tab_modulos");
    build_ui(icons, config);
}

void ModulesTab::build_ui(IconRenderer& icons, const RowRecord& config) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(make_label(this, QStringLiteral("Activación de Módulos Especializados"),
                                 StyleRole::muted_label, 16, true, "lbl_modulos"));
    layout->addSpacing(6);
    for (const ModuleDef& def : MODULES) {
        const QString label = qs(def.label);
        const std::string name = std::string("card_") + def.key;
        QFrame* row = make_card(this, StyleRole::card, name.c_str());
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(18, 12, 18, 12);
        rl->setSpacing(12);
        rl->addWidget(
            make_icon_label(row, icons, QLatin1String(def.icon), 18, theme_color(Theme::PRIMARY)));
        rl->addWidget(make_label(row, label, StyleRole::text_label, 13, false));
        rl->addStretch(1);
        auto* toggle = new ToggleSwitch(QString(), row);
        toggle->setObjectName(QStringLiteral("switch_") + QLatin1String(def.key));
        toggle->setAccessibleName(label);
        toggle->setChecked(is_on(config, def.key));
        // clicked, not toggled: only the user's flips are saved.
        connect(toggle, &ToggleSwitch::clicked, this, &ModulesTab::guardar_modulos);
        rl->addWidget(toggle);
        layout->addWidget(row);
        // The label is kept for the error box. The toggle belongs to its row through the Qt
        // parent, so the pointer here owns nothing.
        switches_.push_back({def.key, toggle, label});
    }
    layout->addStretch(1);
}

void ModulesTab::guardar_modulos() {
    std::vector<ConfigWrite> writes;
    // Each save carries all the switches, not just the flipped one: on, off, on is written as 1,
    // 0, 1.
    for (const Switch& s : switches_)
        writes.push_back({s.key, Value(s.toggle->isChecked() ? 1 : 0), s.label});
    const QStringList failed = write_config(db_, writes);
    if (failed.isEmpty()) {
        Dialogs::instance().info(
            this, QStringLiteral("Módulos Actualizados"),
            QStringLiteral("La configuración de módulos ha sido guardada. "
                           "Reinicie o refresque el menú para ver los cambios."));
    } else {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudieron guardar estos módulos:\n") +
                                      failed.join(QLatin1Char('\n')));
        // Accepted switches keep their new position and refused ones go back to the stored one.
        show_stored();
    }
    // The menu follows what is stored, whatever was refused.
    emit saved();
}

void ModulesTab::show_stored() {
    try {
        const RowRecord config = db_.get_config();
        // setChecked doesn't emit clicked, so moving the switches here doesn't start another save.
        for (const Switch& s : switches_) s.toggle->setChecked(is_on(config, s.key));
    } catch (const std::exception& e) {
        // When the read fails too, the switches that were not yet set stay as the user left them.
        db_.logger()->error("Error leyendo la configuración de módulos: {}", e.what());
    }
}

}  // namespace pos
