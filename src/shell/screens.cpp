#include "shell/screens.h"

#include "modules/cashier/cashier_module.h"
#include "modules/clients/clients_module.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/pos/pos_module.h"
#include "modules/reports/reports_module.h"
#include "shell/app_pos.h"

// Each screen registers here with one line, plus its include.

namespace pos {

const std::map<ScreenKind, ScreenFactory>& built_screens() {
    static const std::map<ScreenKind, ScreenFactory> table = {
        {ScreenKind::Pos,
         [](QWidget* p, const ScreenContext& c) {
             AppPOS* app = &c.app;
             return new POSModule(p, c.db, c.auth,
                                  [app] { return LiveRates{app->usdt_val(), app->euro_val()}; });
         }},
        {ScreenKind::Caja,
         [](QWidget* p, const ScreenContext& c) { return new CashierModule(p, c.db, c.auth); }},
        {ScreenKind::Clients,
         [](QWidget* p, const ScreenContext& c) { return new ClientsModule(p, c.db); }},
        {ScreenKind::Dashboard,
         [](QWidget* p, const ScreenContext& c) { return new DashboardModule(p, c.db); }},
        {ScreenKind::Reports,
         [](QWidget* p, const ScreenContext& c) { return new ReportsModule(p, c.db); }},
    };
    return table;
}

}  // namespace pos
