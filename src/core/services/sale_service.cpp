#include "core/services/sale_service.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "core/database_manager.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/sale_repository.h"

namespace pos {
namespace {

using sql::read_money;
using sql::read_quantity;

std::optional<double> read_rate(const Value& v) {
    if (v.is_null()) return 1.0;
    try {
        const double d = v.to_double();
        if (!std::isfinite(d) || d <= 0.0) return std::nullopt;
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string lower_ascii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

SaleRecord sale_record_of(const SaleTab& tab, const CheckoutContext& context) {
    SaleRecord venta;
    venta.usuario_id = context.usuario_id;
    venta.total = Value::decimal(charged_total(tab.carrito).to_string());
    for (const CartLine& line : tab.carrito)
        venta.items.push_back(
            SaleItem{line.id, line.nombre, Value(line.cantidad), Value(line.precio)});
    venta.cliente_id = context.cliente_id;
    venta.tipo_pago = tab.tipo_pago;
    venta.tasa = context.tasa;
    venta.restaurante_orden_id = tab.orden_id;
    venta.sesion_caja_id = context.sesion_caja_id;
    for (const MetodoPagoRow& m : context.metodos) {
        if (m.metodo_pago_nombre != tab.metodo_pago) continue;
        venta.metodo_pago_id = m.metodo_pago_id;
        break;
    }
    return venta;
}

Result SaleService::process_sale(const SaleRecord& venta) {
    // Everything the screen typed is read first, so a bad number writes nothing.
    std::vector<SaleLine> lines;
    lines.reserve(venta.items.size());
    for (const auto& item : venta.items) {
        const auto cantidad = read_quantity(item.cantidad);
        if (!cantidad || *cantidad <= Quantity{}) return {false, "Cantidad inválida"};
        const auto precio = read_money(item.precio);
        if (!precio) return {false, "Precio inválido"};
        lines.push_back(SaleLine{item.id, item.nombre, *cantidad, *precio});
    }
    const auto total = read_money(venta.total);
    if (!total) return {false, "Total inválido"};
    const auto tasa = read_rate(venta.tasa);
    if (!tasa) return {false, "Tasa inválida"};
    const std::string tipo = venta.tipo_pago.empty() ? "Contado" : venta.tipo_pago;

    return result_or_failure(logger_.get(), "Error al procesar venta", [&]() -> Result {
        // Each line against the whole stock on its own; the registration
        // checks again under a lock.
        for (const auto& line : lines) {
            const Quantity stock = db_.products().get_stock_quantity(line.id);
            if (stock < line.cantidad) return {false, stock_insuficiente(line.nombre, stock)};
        }
        if (tipo == "Crédito" && venta.cliente_id) {
            const Result cupo = db_.clients().verificar_cupo_credito(*venta.cliente_id, *total);
            if (!cupo.ok) return {false, "Límite de crédito excedido: " + cupo.message};
        }

        const std::int64_t cliente = venta.cliente_id ? *venta.cliente_id : _ensure_public_client();
        const std::string code = make_sale_code(db_.clock());
        const Result result = db_.sales().registrar_venta(
            venta.usuario_id, *total, lines, cliente, tipo, *tasa, venta.sesion_caja_id,
            venta.metodo_pago_id, venta.restaurante_orden_id, code);
        if (result.ok) {
            logger_->info("Venta procesada exitosamente: {}", result.message);
        } else {
            logger_->error("Error al procesar venta: {}", result.message);
        }
        return result;
    });
}

std::int64_t SaleService::_ensure_public_client() {
    // The collation finds "PUBLICO" and "Público" alike; only the plain
    // spelling, in any letter case, is the walk-in client.
    for (const auto& client : db_.clients().get_clients("Publico")) {
        if (lower_ascii(client.cliente_nombre) == "publico") return client.cliente_id;
    }
    return db_.clients().insert_client("Publico", "V-0", "");
}

}  // namespace pos
