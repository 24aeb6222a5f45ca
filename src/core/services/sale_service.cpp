/*
 * Turns a terminal tab into a sale record and takes that record through the checks that precede
 * its registration. A record gets an identity, then its quantities, total and tender are checked,
 * and an order is built and handed to the sale repository along with a credit check to run inside
 * its transaction. The answer carries the sale's fate and identity, so a caller can tell a refusal
 * from a failure. Database work is done inside one try block, which turns exceptions into a failed
 * answer.
 */
#include "core/services/sale_service.h"

#include <spdlog/logger.h>

#include <exception>

#include "core/database_manager.h"
#include "core/db/connection_errors.h"
#include "core/db/database_connection.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/sale_repository.h"

namespace pos {
namespace {

using sql::read_money;

}  // namespace

// A date already given wins, and a sale without a known rate keeps its empty date. Otherwise the
// rate is compared with the stored one in force: if equal, that rate's start date is used, or
// empty text when it has none; a different rate is dated today by the local clock.
std::string SaleService::rate_date(const SaleRecord& venta) {
    if (!venta.tasa_fecha.empty() || !venta.tasa.known()) return venta.tasa_fecha;
    const RateInForce vigente = db_.config().get_tasa_vigente();
    if (vigente.tasa == venta.tasa) return vigente.desde ? date_text(*vigente.desde) : "";
    return date_text(date_of(db_.clock().local_now()));
}

// Leaves tasa_fecha, tender, venta_uuid and the offline fields empty. The caller fills in what it
// has; process_sale_answer makes the identity and works out the date if they are still empty.
SaleRecord sale_record_of(const SaleTab& tab, const CheckoutContext& context) {
    SaleRecord venta;
    venta.usuario_id = context.usuario_id;
    venta.total = Value::decimal(charged_total(tab.carrito).to_string());
    for (const CartLine& line : tab.carrito)
        venta.items.push_back(SaleItem{line.id, line.nombre, line.cantidad, line.precio});
    venta.cliente_id = context.cliente_id;
    venta.tipo_pago = tab.tipo_pago;
    venta.tasa = context.tasa;
    venta.restaurante_orden_id = tab.orden_id;
    venta.sesion_caja_id = context.sesion_caja_id;
    for (const MetodoPagoRow& m : context.metodos) {
        // The first method with the tab's name wins. Without a match metodo_pago_id stays unset.
        if (m.metodo_pago_nombre != tab.metodo_pago) continue;
        venta.metodo_pago_id = m.metodo_pago_id;
        break;
    }
    return venta;
}

// Drops the fate and the identity; a caller that may need to retry a sale should use
// process_sale_answer instead.
Result SaleService::process_sale(const SaleRecord& venta) {
    return process_sale_answer(venta).result;
}

SaleAnswer SaleService::process_sale_answer(const SaleRecord& given) {
    // The identity is made before anything can fail, so a sale kept offline
    // goes to the server under the one its ticket was printed with.
    SaleRecord venta = given;
    // An identity already given is kept, so ringing the same record again is recognised as the
    // same sale rather than stored twice.
    if (venta.venta_uuid.empty()) venta.venta_uuid = make_sale_uuid();
    const auto refused = [&](std::string message) {
        return SaleAnswer{{false, std::move(message)}, SaleFate::refused, venta.venta_uuid};
    };
    // Everything is checked first, so a bad number writes nothing.
    for (const SaleItem& item : venta.items)
        if (item.cantidad <= Quantity{}) return refused("Cantidad inválida");
    const auto total = read_money(venta.total);
    if (!total) return refused("Total inválido");
    const std::string tipo = venta.tipo_pago.empty() ? "Contado" : venta.tipo_pago;
    // Tender lines count only for a "Contado" sale. When false, neither the tender nor any change
    // is put in the order, and metodo_pago_id is left to say how it was paid.
    const bool tendered = tipo == "Contado" && !venta.tender.lines.empty();

    try {
        const std::vector<PaymentMethod> metodos = db_.config().payment_methods();
        if (tendered) {
            // The tender is judged against the parsed total, the same value that goes into the
            // order, so what was checked is what gets stored.
            const TenderTerms terms{*total, venta.tasa, db_.config().igtf()};
            if (Result r = validate_tender(venta.tender, terms, metodos); !r.ok)
                return refused(r.message);
        }
        // One transaction on one connection: the registration checks every
        // line's stock under the products' locks, then the credit limit, and
        // takes the walk-in client when none is given.
        const auto credit = [&](MySQLConnection& conn) -> Result {
            // Cash sales and sales without a client pass straight through. The check uses the
            // connection it is handed, so that it reads within the registration's transaction and
            // not on a second connection.
            if (tipo != "Crédito" || !venta.cliente_id) return {true, {}};
            const Result cupo =
                db_.clients().verificar_cupo_credito(conn, *venta.cliente_id, *total);
            if (!cupo.ok) return {false, "Límite de crédito excedido: " + cupo.message};
            return cupo;
        };
        // A rate of 0 or below is no rate: stored as none, never as itself.
        SaleOrder order{venta.usuario_id,
                        *total,
                        venta.items,
                        venta.cliente_id,
                        tipo,
                        venta.tasa.known() ? venta.tasa : Rate{},
                        venta.restaurante_orden_id,
                        make_sale_code(db_.clock())};
        // The change is worked out from the same list of methods the tender was validated against.
        if (tendered) {
            order.tender = venta.tender;
            order.cambio = change_movement(venta.tender, metodos);
        }
        order.uuid = venta.venta_uuid;
        order.hecha = venta.hecha;
        order.codigo_offline = venta.codigo_offline;
        order.metodo_pago_id = venta.metodo_pago_id;
        // Uses venta's own rate, not the order's; for an unknown rate it returns the date as
        // given.
        order.tasa_fecha = rate_date(venta);
        order.lugar = db_.till_place();
        // Only the presence of a session id is passed on, not its number: it asks for an open
        // register without naming which session.
        order.requiere_caja = venta.sesion_caja_id.has_value();
        SaleAnswer answer = db_.sales().register_sale(order, credit);
        // Refusals are an ordinary answer to the cashier and are not logged here; any other fate
        // short of registered is logged as an error.
        if (answer.fate == SaleFate::registered) {
            logger_->info("Venta procesada exitosamente: {}", answer.result.message);
        } else if (answer.fate != SaleFate::refused) {
            logger_->error("Error al procesar venta: {}", answer.result.message);
        }
        return answer;
    } catch (const DbError& e) {
        logger_->error("Error al procesar venta: {}", error_for_log(e));
        // Only a DbError has a code to test with is_node_failure, so this handler alone fills the
        // last field. Both handlers return the identity, so a retry can go under the same one.
        return {{false, e.what()}, SaleFate::failed, venta.venta_uuid, is_node_failure(e.code())};
    } catch (const std::exception& e) {
        logger_->error("Error al procesar venta: {}", error_for_log(e));
        return {{false, e.what()}, SaleFate::failed, venta.venta_uuid};
    }
}

std::int64_t SaleService::_ensure_public_client() { return db_.clients().ensure_walk_in_client(); }

}  // namespace pos
