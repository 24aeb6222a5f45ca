#include "shell/screens.h"

#include "modules/accounts_receivable/accounts_receivable_module.h"
#include "modules/bakery/bakery_module.h"
#include "modules/cashier/cashier_module.h"
#include "modules/categories/category_module.h"
#include "modules/clients/clients_module.h"
#include "modules/config/config_module.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/inventory/inventory_module.h"
#include "modules/liquor_store/liquor_store_module.h"
#include "modules/pos/pos_module.h"
#include "modules/reports/reports_module.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/users/users_module.h"
#include "modules/welcome/welcome_module.h"
#include "shell/app_pos.h"
#include "shell/config_hooks.h"

// Each screen registers here with one line, plus its include.

namespace pos {

const std::map<ScreenKind, ScreenFactory>& built_screens() {
    static const std::map<ScreenKind, ScreenFactory> table = {
        {ScreenKind::Pos,
         [](QWidget* p, const ScreenContext& c) {
             AppPOS* app = &c.app;
             auto* terminal = new POSModule(p, c.db, c.auth, [app] {
                 return LiveRates{app->usdt_val(), app->euro_val()};
             });
             QObject::connect(app, &AppPOS::table_order_sent, terminal,
                              &POSModule::load_order_from_restaurant);
             QObject::connect(app, &AppPOS::offline_pending_changed, terminal,
                              &POSModule::show_offline_pending);
             return terminal;
         }},
        {ScreenKind::Caja,
         [](QWidget* p, const ScreenContext& c) { return new CashierModule(p, c.db, c.auth); }},
        {ScreenKind::Cxc,
         [](QWidget* p, const ScreenContext& c) {
             return new AccountsReceivableModule(p, c.db, c.auth);
         }},
        {ScreenKind::Clients,
         [](QWidget* p, const ScreenContext& c) { return new ClientsModule(p, c.db); }},
        {ScreenKind::Inventory,
         [](QWidget* p, const ScreenContext& c) { return new InventoryModule(p, c.db); }},
        {ScreenKind::Categories,
         [](QWidget* p, const ScreenContext& c) { return new CategoryModule(p, c.db); }},
        {ScreenKind::Users,
         [](QWidget* p, const ScreenContext& c) { return new UsersModule(p, c.db); }},
        {ScreenKind::Welcome,
         [](QWidget* p, const ScreenContext& c) {
             auto* wizard = new WelcomeModule(p, c.db);
             if (c.on_complete) QObject::connect(wizard, &WelcomeModule::completed, c.on_complete);
             return wizard;
         }},
        {ScreenKind::Config,
         [](QWidget* p, const ScreenContext& c) {
             auto* screen = new ConfigModule(p, c.db, config_shell_for(c.app));
             AppPOS* app = &c.app;
             QObject::connect(screen, &ConfigModule::modules_saved, app, [app] {
                 if (app->sidebar()) app->sidebar()->refresh_menu(QStringLiteral("Configuración"));
             });
             return screen;
         }},
        {ScreenKind::Restaurant,
         [](QWidget* p, const ScreenContext& c) {
             AppPOS* app = &c.app;
             return new RestaurantModule(p, c.db, &c.auth, [app](const TableOrderHandover& order) {
                 app->show_pos_with_order(order);
             });
         }},
        {ScreenKind::Bakery,
         [](QWidget* p, const ScreenContext& c) { return new BakeryModule(p, c.db); }},
        {ScreenKind::LiquorStore,
         [](QWidget* p, const ScreenContext& c) { return new LiquorStoreModule(p, c.db); }},
        {ScreenKind::Dashboard,
         [](QWidget* p, const ScreenContext& c) {
             auto* dashboard = new DashboardModule(p, c.db);
             QObject::connect(&c.app, &AppPOS::rate_changed, dashboard,
                              &DashboardModule::show_rate);
             return dashboard;
         }},
        {ScreenKind::Reports,
         [](QWidget* p, const ScreenContext& c) { return new ReportsModule(p, c.db); }},
    };
    return table;
}

}  // namespace pos
