#include "modules/dashboard/dashboard_figures.h"

#include <exception>

#include "core/database_manager.h"

namespace pos {
namespace {

// The query's answer, or nothing with its error noted.
template <class Query>
auto ask(Query&& query, std::vector<std::string>& errors) -> std::optional<decltype(query())> {
    try {
        return query();
    } catch (const std::exception& e) {
        errors.emplace_back(e.what());
        return std::nullopt;
    }
}

}  // namespace

DashboardFigures read_dashboard_figures(DatabaseManager& db) {
    DashboardFigures f;
    f.stats = ask([&db] { return db.get_daily_stats(); }, f.errors);
    // The rate in force, or none: no rate is made up.
    f.tasa = ask([&db] { return db.get_tasa_vigente().tasa; }, f.errors);
    f.deudas = ask([&db] { return db.count_vencimientos_hoy(); }, f.errors);
    f.trend = ask([&db] { return db.get_sales_last_7_days(); }, f.errors);
    f.types = ask([&db] { return db.get_payment_methods_dist(); }, f.errors);
    return f;
}

}  // namespace pos
