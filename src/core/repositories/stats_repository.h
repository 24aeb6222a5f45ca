#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/records/stats_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

class Clock;

class StatsRepository final : public BaseRepository {
  public:
    // Stock strictly below this counts as low: the line the server's kept
    // count of low products uses (sql/schema.sql).
    static constexpr int LOW_STOCK_THRESHOLD = 5;

    StatsRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                    SimpleCache* cache, const Clock& clock);

    // The three queries throw DbError on a database failure.
    DailyStats get_daily_stats(double tasa);
    // The seven most recent days that had sales, oldest first.
    std::vector<DaySalesRow> get_sales_last_7_days();
    std::vector<SaleTypeCountRow> get_payment_methods_dist();
    // Pending receivables due today or earlier (the dashboard's debts card).
    std::int64_t count_vencimientos_hoy();

    // Rebuilds the busiest tables; logs its outcome and never throws.
    bool optimize_database();

    // amount × rate rounded half away from zero to cents, with the rate taken
    // at the 8 decimals the rate table keeps (no binary rounding of money).
    static Money times_rate(Money amount, double tasa);
    // base + amount × rate, rounded once: a running bolívar sum that is
    // rounded after every addition, exact whatever the signs.
    static Money plus_times_rate(Money base, Money amount, double tasa);

  private:
    const Clock& clock_;
};

}  // namespace pos
