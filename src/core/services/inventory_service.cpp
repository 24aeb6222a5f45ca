#include "core/services/inventory_service.h"

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

#include "core/database_manager.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"

namespace pos {
namespace {

__extension__ typedef __int128 wide_int;

}  // namespace

std::string InventoryService::quantity_text(Quantity q) {
    std::string text = q.to_string();
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

InventoryService::InventoryService(DatabaseManager& db, std::shared_ptr<spdlog::logger> logger)
    : db_(db),
      logger_(logger ? std::move(logger) : spdlog::default_logger()),
      products_(db.products()) {}

InventoryKpis InventoryService::get_inventory_kpis() {
    try {
        const std::vector<ProductRow> products = products_.get_products();
        InventoryKpis kpis;
        kpis.total_items = static_cast<std::int64_t>(products.size());
        // Cents times thousandths, summed exactly and rounded once at the end.
        wide_int value = 0;
        for (const ProductRow& p : products) {
            value += static_cast<wide_int>(p.precio_compra.cents()) * p.stock.thousandths();
            if (p.stock < LOW_STOCK_THRESHOLD) kpis.low_stock_items.push_back(p);
        }
        const bool negative = value < 0;
        wide_int mag = negative ? -value : value;
        wide_int cents = (mag + 500) / 1000;  // half away from zero
        kpis.inventory_value =
            Money::from_cents(static_cast<std::int64_t>(negative ? -cents : cents));
        kpis.low_stock_count = static_cast<std::int64_t>(kpis.low_stock_items.size());
        return kpis;
    } catch (const std::exception& e) {
        logger_->error("Error calculando KPIs de inventario: {}", e.what());
        return {};
    }
}

Result InventoryService::adjust_stock(std::int64_t producto_id, const Value& cantidad,
                                      const std::string& razon) {
    const auto delta = sql::read_quantity(cantidad);
    if (!delta) return {false, "Cantidad inválida"};
    return result_or_failure(logger_.get(), "Error procesando ajuste de stock", [&]() -> Result {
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
                      quantity_text(*delta), razon);
        return {true, "Stock actualizado correctamente"};
    });
}

bool InventoryService::validate_stock_availability(std::int64_t producto_id, Quantity requerido) {
    return products_.get_stock_quantity(producto_id) >= requerido;
}

}  // namespace pos
