/*
 * Assembles the settings screen: reads the configuration once, then creates the tabs and hands
 * each what it needs. The database and the icon factory are shared by reference, and the shell's
 * callbacks reach the tabs through shell_. The tabs do their own saving; the one event passed
 * upwards is the modules tab's saved signal, sent on as modules_saved.
 */
#include "modules/config/config_module.h"

#include <exception>

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "core/database_manager.h"
#include "modules/config/advanced_tab.h"
#include "modules/config/company_tab.h"
#include "modules/config/config_widgets.h"
#include "modules/config/maintenance_tab.h"
#include "modules/config/modules_tab.h"
#include "modules/config/payment_methods_tab.h"
#include "modules/config/printer_tab.h"
#include "modules/config/remote_tab.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"

namespace pos {

// build_ui runs last because it uses shell_ and icon_factory_. The shell parameter has been moved
// from by then, so the tabs must be given the member.
ConfigModule::ConfigModule(QWidget* parent, DatabaseManager& db, ConfigShell shell)
    : QFrame(parent), db_(db), shell_(std::move(shell)), icon_factory_(18, QColor(Qt::white)) {
    setObjectName("config_module");
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::page);
    set_icon_factory(this, &icon_factory_);
    build_ui();
}

void ConfigModule::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(12);
    layout->addWidget(make_label(this, QStringLiteral("Configuración del Sistema"),
                                 StyleRole::text_label, 26, true, "lbl_titulo_config"));

    // Stays empty when the read fails. The screen is still built after the error dialog:
    // config_text then gives empty texts, and the rate tab falls back to "BCV".
    RowRecord config;
    try {
        config = db_.get_config();
    } catch (const std::exception& e) {
        db_.logger()->error("Error leyendo la configuración: {}", e.what());
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(e.what()));
    }

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs_config");
    Theme::set_role(tabs_, StyleRole::tab_view);
    tabs_->tabBar()->setFont(Theme::font(12, true));
    tabs_->tabBar()->setDrawBase(false);

    tabs_->addTab(new PaymentMethodsTab(tabs_, db_, icon_factory_),
                  QStringLiteral("Métodos de Pago"));
    tabs_->addTab(new CompanyTab(tabs_, db_, icon_factory_, config),
                  QStringLiteral("Datos de Empresa"));
    auto* modules = new ModulesTab(tabs_, db_, icon_factory_, config);
    // Signal joined to signal: whoever listens to this screen need not know the tab.
    connect(modules, &ModulesTab::saved, this, &ConfigModule::modules_saved);
    tabs_->addTab(modules, QStringLiteral("Módulos"));
    // This tab gets a single callback and not the whole shell, as handing on the choice is all it
    // asks of it.
    tabs_->addTab(new AdvancedTab(tabs_, db_, config, shell_.change_tasa_preference),
                  QStringLiteral("Ajustes Avanzados"));
    tabs_->addTab(new MaintenanceTab(tabs_, db_, icon_factory_, shell_),
                  QStringLiteral("Red y Respaldo"));
    tabs_->addTab(new RemoteTab(tabs_, db_, icon_factory_, shell_, config),
                  QStringLiteral("Conexión Híbrida"));
    tabs_->addTab(new PrinterTab(tabs_, shell_), QStringLiteral("Impresora"));
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_, 1);
}

}  // namespace pos
