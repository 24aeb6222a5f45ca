/*
 * Converts an open sale and its cart lines to and from JSON, reads the client text and adds up the
 * cart. Reading checks each required value and throws std::invalid_argument through one helper
 * when it cannot be used. Keys that are unknown, or informational ones whose value does not fit,
 * go into `extra`, and writing merges them back under the known keys. Both readers fill a local
 * object and assign it last, so a failed read leaves the caller's object as it was.
 */
#include "core/base/sale_tab.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace pos {
namespace {

using json = nlohmann::json;

// Being noreturn, it lets the readers below use a value right after the check that refused a bad
// one.
[[noreturn]] void unreadable(const std::string& what) {
    throw std::invalid_argument("venta guardada ilegible: " + what);
}

// The reference points into `obj`, so it holds only while that object lives unchanged.
const json& field(const json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) unreadable(std::string("falta ") + key);
    return *it;
}

// The JSON type decides, not the value: 3 passes, while 3.0 and "3" are refused.
std::int64_t whole_of(const json& v, const char* key) {
    if (!v.is_number_integer()) unreadable(key);
    return v.get<std::int64_t>();
}

std::optional<std::int64_t> id_or_null(const json& v, const char* key) {
    if (v.is_null()) return std::nullopt;
    return whole_of(v, key);
}

std::string text_of(const json& v, const char* key) {
    if (!v.is_string()) unreadable(key);
    return v.get<std::string>();
}

// A price or quantity: a JSON number, or the text an older copy holds. A
// number is taken as the decimal of at most 3 (2) places it was written as.
template <class Exact>
std::optional<Exact> exact_of(const json& v) {
    if (v.is_string()) return Exact::parse(v.get<std::string>());
    if (!v.is_number()) return std::nullopt;
    try {
        return Exact::from_double(v.get<double>());
    } catch (const std::invalid_argument&) {
        // A number the type refuses becomes an empty result, so the caller chooses: required_exact
        // throws, while an informational key is kept in `extra`.
        return std::nullopt;
    }
}

template <class Exact>
Exact required_exact(const json& obj, const char* key) {
    const auto v = exact_of<Exact>(field(obj, key));
    if (!v) unreadable(key);
    return *v;
}

// Whole units stay JSON integers ("2", as the cart always wrote them);
// weighed amounts and money are decimals.
json quantity_json(Quantity q) {
    // 2000 thousandths are written as 2, and 1250 as 1.25.
    if (q.thousandths() % 1000 == 0) return q.thousandths() / 1000;
    return q.to_double();
}

// False tells from_json that the slot stayed empty and the raw value still needs a place. A
// "stock" of null, for example, empties the slot, lands in `extra` and is written back as null.
template <class T>
bool take(std::optional<T>& slot, std::optional<T> value) {
    slot = std::move(value);
    return slot.has_value();
}

// A key the line writes and never reads back; one its type cannot hold is
// kept in `extra` as it was.
bool take_informational(CartLine& line, const std::string& key, const json& v) {
    if (key == "max_stock") return take(line.max_stock, exact_of<Quantity>(v));
    if (key == "stock") return take(line.stock, exact_of<Quantity>(v));
    if (key == "impuesto") return take(line.impuesto, exact_of<Money>(v));
    if (key == "subtotal") return take(line.subtotal, exact_of<Money>(v));
    if (key == "codigo")
        return take(line.codigo,
                    v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt);
    return false;
}

// These are the keys from_json reads by name. The list must match those reads, or a key would be
// held both in its field and in `extra`.
bool read_back(const std::string& key) {
    return key == "id" || key == "nombre" || key == "precio" || key == "cantidad" ||
           key == "unidad";
}

// The known keys over whatever else the record held.
json with_extra(const json& extra, json known) {
    if (!extra.is_object()) return known;
    for (const auto& [key, value] : extra.items())
        if (!known.contains(key)) known[key] = value;
    return known;
}

}  // namespace

bool SaleTab::client_chosen() const {
    return !cliente.empty() && cliente != SIN_CLIENTE && cliente != SIN_CLIENTES;
}

std::string SaleTab::client_name() const {
    if (!client_chosen()) return {};
    const auto sep = cliente.find(" - ");
    // The first separator splits the text, so "7 - Ana - Sur" gives "Ana - Sur". Text without one
    // is taken whole as the name.
    return sep == std::string::npos ? cliente : cliente.substr(sep + 3);
}

// Without a separator the whole text is the head, so "12" and "12 - Ana" both give 12. The
// placeholder texts fail at their first letter, which is why client_chosen is not asked here.
std::optional<std::int64_t> SaleTab::client_id() const {
    const std::string head = cliente.substr(0, cliente.find(" - "));
    if (head.empty()) return std::nullopt;
    std::int64_t id = 0;
    for (const char c : head) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before multiplying: up to this bound, ten times the id plus a digit of 9 still
        // fits in 64 bits.
        if (id > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

Money displayed_total(const std::vector<CartLine>& carrito) {
    Money total;
    for (const CartLine& line : carrito) total += line.line_total();
    return total;
}

// Two lines of 0.335 at 0.10 are worth 0.0335 each. displayed_total rounds each to 0.03 and shows
// 0.06, while the exact sum here is 0.067, which rounds to 0.07.
ExactAmount charged_total(const std::vector<CartLine>& carrito) {
    ExactAmount total;
    for (const CartLine& line : carrito) total += ExactAmount::of(line.cantidad, line.precio);
    return total;
}

void to_json(json& out, const CartLine& line) {
    json known = {{"id", line.id},
                  {"nombre", line.nombre},
                  {"precio", line.precio.to_double()},
                  {"cantidad", quantity_json(line.cantidad)},
                  {"unidad", line.unidad}};
    // An unset optional writes no key at all, which leaves room for with_extra to restore a value
    // that did not fit its type.
    if (line.max_stock) known["max_stock"] = line.max_stock->to_double();
    if (line.codigo) known["codigo"] = *line.codigo;
    if (line.stock) known["stock"] = line.stock->to_double();
    if (line.impuesto) known["impuesto"] = line.impuesto->to_double();
    if (line.subtotal) known["subtotal"] = line.subtotal->to_double();
    out = with_extra(line.extra, std::move(known));
}

void from_json(const json& in, CartLine& line) {
    if (!in.is_object()) unreadable("línea sin formato de objeto");
    CartLine read;
    read.id = whole_of(field(in, "id"), "id");
    read.nombre = text_of(field(in, "nombre"), "nombre");
    read.precio = required_exact<Money>(in, "precio");
    read.cantidad = required_exact<Quantity>(in, "cantidad");
    read.unidad = text_of(field(in, "unidad"), "unidad");
    // The order of the tests matters: the required keys are skipped first, then the informational
    // ones try their slots, and what neither takes is kept untouched.
    for (const auto& [key, value] : in.items())
        if (!read_back(key) && !take_informational(read, key, value)) read.extra[key] = value;
    line = std::move(read);
}

void to_json(json& out, const SaleTab& tab) {
    json known = {{"id", tab.id},
                  {"carrito", tab.carrito},
                  {"tipo_pago", tab.tipo_pago},
                  {"metodo_pago", tab.metodo_pago},
                  {"cliente", tab.cliente},
                  {"mesa_id", tab.mesa_id ? json(*tab.mesa_id) : json(nullptr)},
                  {"orden_id", tab.orden_id ? json(*tab.orden_id) : json(nullptr)}};
    out = with_extra(tab.extra, std::move(known));
}

// Only "id" is required; another key that is absent leaves the default of SaleTab, such as
// "Contado" for the payment type. A key that is present with the wrong type still throws.
void from_json(const json& in, SaleTab& tab) {
    if (!in.is_object()) unreadable("venta sin formato de objeto");
    SaleTab read;
    read.id = whole_of(field(in, "id"), "id");
    for (const auto& [key, value] : in.items()) {
        if (key == "id") continue;
        if (key == "carrito") {
            if (!value.is_array()) unreadable(key);
            // Lines keep their stored order, and one unreadable line refuses the whole sale, so a
            // cart never comes back with part of its goods missing.
            for (const json& line : value) read.carrito.push_back(line.get<CartLine>());
        } else if (key == "tipo_pago") {
            read.tipo_pago = text_of(value, "tipo_pago");
        } else if (key == "metodo_pago") {
            read.metodo_pago = text_of(value, "metodo_pago");
        } else if (key == "cliente") {
            read.cliente = text_of(value, "cliente");
        } else if (key == "mesa_id") {
            read.mesa_id = id_or_null(value, "mesa_id");
        } else if (key == "orden_id") {
            read.orden_id = id_or_null(value, "orden_id");
        } else {
            read.extra[key] = value;
        }
    }
    tab = std::move(read);
}

}  // namespace pos
