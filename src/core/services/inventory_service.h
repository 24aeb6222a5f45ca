#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/product_rows.h"

namespace spdlog {
class logger;
}

namespace pos {

class DatabaseManager;
class ProductRepository;

class InventoryService final {
  public:
    // Stock strictly below this counts as low (exactly 5 does not).
    static constexpr Quantity LOW_STOCK_THRESHOLD = Quantity::from_thousandths(5000);

    InventoryService(DatabaseManager& db, std::shared_ptr<spdlog::logger> logger);
    InventoryService(const InventoryService&) = delete;
    InventoryService& operator=(const InventoryService&) = delete;

    // All zero or empty (and logged) when the list cannot be read.
    InventoryKpis get_inventory_kpis();
    // The three figures alone, summed by the server: what a screen shows
    // without reading every product. Zeros (and logged) on a failure.
    InventoryTotals get_inventory_totals();

    // Adds the signed quantity (may be typed text) in one locked change, so
    // a sale made meanwhile on another till is never overwritten.
    Result adjust_stock(std::int64_t producto_id, const Value& cantidad,
                        const std::string& razon = "Ajuste manual");

    bool validate_stock_availability(std::int64_t producto_id, Quantity requerido);

  private:
    DatabaseManager& db_;
    std::shared_ptr<spdlog::logger> logger_;
    ProductRepository& products_;
};

}  // namespace pos
