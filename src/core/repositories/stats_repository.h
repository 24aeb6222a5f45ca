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
    DailyStats get_daily_stats(Rate tasa);
    // The seven most recent days that had sales, oldest first.
    std::vector<DaySalesRow> get_sales_last_7_days();
    // Over all sales: the payment lines per method (by name), then the sales
    // on credit ("Crédito").
    std::vector<PaymentCountRow> get_payment_methods_dist();
    // Pending receivables due today or earlier (the dashboard's debts card).
    std::int64_t count_vencimientos_hoy();

    // Rebuilds the busiest tables; logs its outcome and never throws.
    bool optimize_database();

  private:
    const Clock& clock_;
};

}  // namespace pos
