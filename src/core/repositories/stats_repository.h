#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/repositories/base_repository.h"

namespace pos {

class Clock;

// Today's figures for the dashboard cards.
struct DailyStats {
    Money total_usd;                // today's sales, rounded to cents
    Money total_bs;                 // total_usd times the given rate, rounded to cents
    std::int64_t ventas_count = 0;  // number of today's sales
    std::int64_t stock_alerta = 0;  // products with stock below LOW_STOCK_THRESHOLD
    std::int64_t cxc_hoy = 0;       // always 0
    friend bool operator==(const DailyStats&, const DailyStats&) = default;
};

// One point of the sales trend: "dd/mm" and that day's total.
struct DaySalesRow {
    std::string dia;
    Money total;
    friend bool operator==(const DaySalesRow&, const DaySalesRow&) = default;
};

// Number of sales of one sale type ("Contado", "Crédito").
struct SaleTypeCountRow {
    std::string venta_tipo;
    std::int64_t cantidad = 0;
    friend bool operator==(const SaleTypeCountRow&, const SaleTypeCountRow&) = default;
};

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
    std::vector<SaleTypeCountRow> get_payment_methods_dist();
    // Pending receivables due today or earlier (the dashboard's debts card).
    std::int64_t count_vencimientos_hoy();

    // Rebuilds the busiest tables; logs its outcome and never throws.
    bool optimize_database();

  private:
    const Clock& clock_;
};

}  // namespace pos
