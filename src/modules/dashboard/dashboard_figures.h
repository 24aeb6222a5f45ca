#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/stats_rows.h"

namespace pos {

class DatabaseManager;

// The figures the dashboard shows, as the store gave them; nothing in place
// of a figure whose query failed.
struct DashboardFigures {
    std::optional<DailyStats> stats;
    std::optional<Rate> tasa;
    std::optional<std::int64_t> deudas;
    std::optional<std::vector<DaySalesRow>> trend;
    std::optional<std::vector<PaymentCountRow>> types;
    // What each failed query threw, in the order asked (for the log).
    std::vector<std::string> errors;
};

// Asks the store for every figure, one query after the other; a failure
// leaves that figure empty and the rest are still asked. Touches no widget:
// made to run off the GUI thread.
DashboardFigures read_dashboard_figures(DatabaseManager& db);

}  // namespace pos
