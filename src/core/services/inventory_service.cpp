/*
 * Gives screens the inventory figures and applies manual stock changes, leaving the reads and
 * writes to the product repository. The two figure methods turn an exception into a log entry and
 * empty figures, and the adjustment reports through a Result. The availability check has no
 * handler, so its caller sees any exception.
 */
#include "core/services/inventory_service.h"

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

#include "core/database_manager.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"

namespace pos {

// A null logger is replaced by spdlog's default one, so the methods can log without testing it.
// The manager and its product repository are held by reference and must outlive the service.
InventoryService::InventoryService(DatabaseManager& db, std::shared_ptr<spdlog::logger> logger)
    : db_(db),
      logger_(logger ? std::move(logger) : spdlog::default_logger()),
      products_(db.products()) {}

// The totals and the low-stock list come from two separate reads. The count is taken from the
// list's size, so those two agree with each other. If the second read throws, the totals already
// copied are dropped too and the caller gets an empty result.
InventoryKpis InventoryService::get_inventory_kpis() {
    try {
        const InventoryTotals totals = products_.get_inventory_totals();
        InventoryKpis kpis;
        kpis.total_items = totals.total_items;
        kpis.inventory_value = totals.inventory_value;
        kpis.low_stock_items = products_.get_low_stock_products(LOW_STOCK_THRESHOLD);
        kpis.low_stock_count = static_cast<std::int64_t>(kpis.low_stock_items.size());
        return kpis;
    } catch (const std::exception& e) {
        logger_->error("Error calculando KPIs de inventario: {}", e.what());
        return {};
    }
}

InventoryTotals InventoryService::get_inventory_totals() {
    try {
        return products_.get_inventory_totals();
    } catch (const std::exception& e) {
        logger_->error("Error calculando KPIs de inventario: {}", e.what());
        return {};
    }
}

Result InventoryService::adjust_stock(std::int64_t producto_id, const Value& cantidad,
                                      const std::string& razon) {
    // The quantity is parsed before the repository is touched, so unreadable text changes nothing.
    const auto delta = sql::read_quantity(cantidad);
    if (!delta) return {false, "Cantidad inválida"};
    return result_or_failure(logger_.get(), "Error procesando ajuste de stock", [&]() -> Result {
        // The repository decides and writes in one call; checking the stock here first would let
        // another till's sale slip in between. For a stock of 3, a change of -5 is refused as
        // WouldBeNegative. Only Applied leaves the switch and reaches the log line.
        const StockChange change = products_.change_stock(producto_id, *delta);
        switch (change.status) {
            case StockChange::Status::NotFound:
                return {false, "Producto no encontrado"};
            case StockChange::Status::WouldBeNegative:
                return {false, "Error: El ajuste resultaría en un stock negativo."};
            case StockChange::Status::Applied:
                break;
        }
        logger_->info("Ajuste de stock aplicado - ProdID: {}, Cant: {}, Razón: {}", producto_id,
                      delta->to_plain_string(), razon);
        return {true, "Stock actualizado correctamente"};
    });
}

// Stock equal to the request is enough: 2.5 in stock covers 2.5. The answer holds only for the
// moment of reading, as nothing is reserved.
bool InventoryService::validate_stock_availability(std::int64_t producto_id, Quantity requerido) {
    return products_.get_stock_quantity(producto_id) >= requerido;
}

}  // namespace pos
