/*
 * Turns loosely typed JSON into exact amounts, ids and store values, and back, keeping no state
 * between calls. A missing key or a value of the wrong type ends as an empty optional, a fallback
 * or a zero subtotal. The quantity and the price share one reader, which takes both texts and
 * numbers, and the subtotal is built on those two.
 */
#include "modules/pos/sale_tab.h"

#include <limits>
#include <stdexcept>

namespace pos::sale_tab {
namespace {

using json = nlohmann::json;

// The exact types take a number as a decimal of at most 3 (2) places, which
// is all a store column or this program ever writes.
template <class Exact>
std::optional<Exact> exact_of(const json& line, const char* key) {
    const auto it = line.find(key);
    if (it == line.end()) return std::nullopt;
    if (it->is_string()) return Exact::parse(it->get<std::string>());
    if (!it->is_number()) return std::nullopt;
    try {
        // A number refused with std::invalid_argument counts as unreadable, like a missing one.
        return Exact::from_double(it->get<double>());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace

std::string text_of(const json& obj, const char* key, const std::string& fallback) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::optional<std::int64_t> id_of(const json& obj, const char* key) {
    const auto it = obj.find(key);
    // The JSON type decides, not the value: 2.0 is a float and gives nothing, and so does the text
    // "2".
    if (it == obj.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

bool client_chosen(const std::string& cliente) {
    return !cliente.empty() && cliente != kSinCliente && cliente != kSinClientes;
}

std::optional<std::int64_t> client_id_of(const std::string& cliente) {
    // Without a separator find gives npos and the whole text is the head, so "12 - Ana" and "12"
    // both give 12.
    const std::string head = cliente.substr(0, cliente.find(" - "));
    if (head.empty()) return std::nullopt;
    std::int64_t id = 0;
    for (const char c : head) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, since signed overflow is undefined: up to (max - 9) / 10,
        // adding any digit still fits.
        if (id > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

std::optional<Quantity> line_quantity(const json& line) {
    return exact_of<Quantity>(line, "cantidad");
}

std::optional<Money> line_price(const json& line) { return exact_of<Money>(line, "precio"); }

Money line_subtotal(const json& line) {
    const auto q = line_quantity(line);
    const auto p = line_price(line);
    return q && p ? *q * *p : Money();
}

json quantity_json(Quantity q) {
    // 2000 thousandths become the integer 2, while 1500 fall through to 1.5.
    if (q.thousandths() % 1000 == 0) return q.thousandths() / 1000;
    return q.to_double();
}

json price_json(Money m) { return m.to_double(); }

Value value_of(const json& v) {
    // Must come before is_number, which is true for integers too and would turn an id into a
    // double.
    if (v.is_number_integer()) return Value(static_cast<long long>(v.get<std::int64_t>()));
    if (v.is_number()) return Value(v.get<double>());
    if (v.is_string()) return Value(v.get<std::string>());
    if (v.is_boolean()) return Value(v.get<bool>());
    return Value();
}

json json_of(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Int:
            return v.to_int();
        case Value::Kind::Double:
        case Value::Kind::Decimal:
            return v.to_double();
        default:
            return v.to_string();
    }
}

}  // namespace pos::sale_tab
