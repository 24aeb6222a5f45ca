/*
 * Turns a sale record into one line of JSON and rebuilds it from that text. The writer and the
 * reader are mirror images: every key written here is fetched with at(), so a key renamed or added
 * on one side alone makes the reader refuse the text. Small helper pairs handle the sale lines,
 * the payments and the optional ids. The reader gives back a whole record or nothing, while the
 * writer lets its exceptions reach the caller.
 */
#include "core/offline/journal_entry.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace pos {
namespace {

using nlohmann::json;

// Exact numbers travel as their integer units, so nothing is rounded twice.
json line_json(const SaleLine& l) {
    // A quantity of 1.5 is written as 1500 thousandths and a price of 12.50 as 1250 cents; line_of
    // must read the same units back.
    return {{"id", l.id},
            {"nombre", l.nombre},
            {"cantidad", l.cantidad.thousandths()},
            {"precio", l.precio.cents()}};
}

SaleLine line_of(const json& j) {
    return SaleLine{j.at("id").get<std::int64_t>(), j.at("nombre").get<std::string>(),
                    Quantity::from_thousandths(j.at("cantidad").get<std::int64_t>()),
                    Money::from_cents(j.at("precio").get<std::int64_t>())};
}

json payment_json(const PaymentLine& p) {
    // The currency is kept as a flag, true for bs; payment_of reads false as usd, so a third
    // currency would need another form.
    return {{"metodo_pago_id", p.metodo_pago_id},
            {"metodo_nombre", p.metodo_nombre},
            {"bs", p.moneda == Currency::bs},
            {"monto", p.monto.cents()},
            {"monto_usd", p.monto_usd.cents()},
            {"referencia", p.referencia},
            {"efectivo", p.efectivo}};
}

PaymentLine payment_of(const json& j) {
    // The values fill PaymentLine by position, so their order must follow the order of its
    // members.
    return PaymentLine{j.at("metodo_pago_id").get<std::int64_t>(),
                       j.at("metodo_nombre").get<std::string>(),
                       j.at("bs").get<bool>() ? Currency::bs : Currency::usd,
                       Money::from_cents(j.at("monto").get<std::int64_t>()),
                       Money::from_cents(j.at("monto_usd").get<std::int64_t>()),
                       j.at("referencia").get<std::string>(),
                       j.at("efectivo").get<bool>()};
}

template <class T>
json optional_json(const std::optional<T>& v) {
    // An empty optional is written as null instead of being left out, because the reader asks for
    // each key with at(), which throws when the key is missing. A client id of 7 travels as 7, no
    // client as null.
    return v ? json(*v) : json(nullptr);
}

template <class T>
std::optional<T> optional_of(const json& j) {
    if (j.is_null()) return std::nullopt;
    return j.get<T>();
}

}  // namespace

std::string journal_text_of(const SaleRecord& venta) {
    json lines = json::array();
    for (const SaleItem& item : venta.items) lines.push_back(line_json(item));
    json payments = json::array();
    for (const PaymentLine& p : venta.tender.lines) payments.push_back(payment_json(p));
    // The total goes as text, unlike the other amounts, and comes back through Value::decimal. The
    // change has its own currency flag, cambio_bs, apart from those of the payments.
    const json j{{"usuario_id", venta.usuario_id},
                 {"total", venta.total.to_string()},
                 {"items", lines},
                 {"cliente_id", optional_json(venta.cliente_id)},
                 {"tipo_pago", venta.tipo_pago},
                 {"tasa", venta.tasa.units()},
                 {"tasa_fecha", venta.tasa_fecha},
                 {"restaurante_orden_id", optional_json(venta.restaurante_orden_id)},
                 {"sesion_caja_id", optional_json(venta.sesion_caja_id)},
                 {"metodo_pago_id", optional_json(venta.metodo_pago_id)},
                 {"pagos", payments},
                 {"cambio_bs", venta.tender.cambio_moneda == Currency::bs},
                 {"cambio", venta.tender.cambio.cents()},
                 {"cambio_usd", venta.tender.cambio_usd.cents()},
                 {"igtf_usd", venta.tender.igtf_usd.cents()},
                 {"venta_uuid", venta.venta_uuid}};
    // dump() throws when a string, such as a product name, is not valid UTF-8.
    return j.dump();
}

// Malformed JSON, a missing key and a value of the wrong type all throw inside the try and end as
// nullopt, so a half-filled record never leaves this function. Keys it does not ask for are
// ignored.
std::optional<SaleRecord> sale_record_from_journal(const std::string& text) {
    try {
        const json j = json::parse(text);
        SaleRecord venta;
        venta.usuario_id = j.at("usuario_id").get<std::int64_t>();
        venta.total = Value::decimal(j.at("total").get<std::string>());
        for (const json& line : j.at("items")) venta.items.push_back(line_of(line));
        venta.cliente_id = optional_of<std::int64_t>(j.at("cliente_id"));
        venta.tipo_pago = j.at("tipo_pago").get<std::string>();
        venta.tasa = Rate::from_units(j.at("tasa").get<std::int64_t>());
        venta.tasa_fecha = j.at("tasa_fecha").get<std::string>();
        venta.restaurante_orden_id = optional_of<std::int64_t>(j.at("restaurante_orden_id"));
        venta.sesion_caja_id = optional_of<std::int64_t>(j.at("sesion_caja_id"));
        venta.metodo_pago_id = optional_of<std::int64_t>(j.at("metodo_pago_id"));
        for (const json& p : j.at("pagos")) venta.tender.lines.push_back(payment_of(p));
        venta.tender.cambio_moneda = j.at("cambio_bs").get<bool>() ? Currency::bs : Currency::usd;
        venta.tender.cambio = Money::from_cents(j.at("cambio").get<std::int64_t>());
        venta.tender.cambio_usd = Money::from_cents(j.at("cambio_usd").get<std::int64_t>());
        venta.tender.igtf_usd = Money::from_cents(j.at("igtf_usd").get<std::int64_t>());
        venta.venta_uuid = j.at("venta_uuid").get<std::string>();
        return venta;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace pos
