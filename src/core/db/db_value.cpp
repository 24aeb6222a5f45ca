/*
 * Turns one stored database value into the number or text a caller asks for, and looks up values
 * by column label in a record. Each numeric conversion switches on the stored kind. Text and
 * decimals are parsed in full or refused, and a null ends in the same std::invalid_argument as
 * unreadable text, quoting an empty string.
 */
#include "core/db/db_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace pos {
namespace {

// The result is a view into s, so s must outlive it. Only spaces and tabs go; a line break stays
// and makes the parse fail.
std::string_view trimmed(const std::string& s) {
    std::string_view v(s);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

[[noreturn]] void not_a_number(const std::string& what) {
    throw std::invalid_argument("Valor no numérico: '" + what + "'");
}

// A whole number in units of 10^-decimals; one past what an int64 holds is
// refused rather than wrapped round (INT64_MAX would become -1.00).
std::int64_t scaled(std::int64_t whole, std::int64_t scale) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(whole, scale, &out)) {
        throw std::invalid_argument("Número fuera de rango: " + std::to_string(whole));
    }
    return out;
}

std::optional<double> text_to_double(const std::string& s) {
    const auto v = trimmed(s);
    double out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // from_chars stops at the first character it cannot use, so "12abc" is caught by the end
    // check. It also accepts "inf" and "nan", hence isfinite.
    if (ec != std::errc() || end != v.data() + v.size() || v.empty() || !std::isfinite(out)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::int64_t Value::to_int() const {
    switch (kind_) {
        case Kind::Int:
            return std::get<std::int64_t>(data_);
        case Kind::Double: {
            const double d = std::get<double>(data_);
            if (!std::isfinite(d)) not_a_number(to_string());
            return std::llround(d);
        }
        case Kind::Decimal:
        case Kind::Text: {
            const auto& s = std::get<std::string>(data_);
            const auto v = trimmed(s);
            std::int64_t out = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
            // The integer parse comes first because a double would lose digits beyond 2^53:
            // "9007199254740993" stays exact here.
            if (ec == std::errc() && end == v.data() + v.size() && !v.empty()) return out;
            // Text with a fraction or exponent lands here and is rounded, halves away from zero:
            // "2.5" gives 3, "-2.5" gives -3.
            if (auto d = text_to_double(s)) return std::llround(*d);
            not_a_number(s);
        }
        default:
            not_a_number(to_string());
    }
}

double Value::to_double() const {
    switch (kind_) {
        case Kind::Int:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Double:
            return std::get<double>(data_);
        case Kind::Decimal:
        case Kind::Text:
            if (auto d = text_to_double(std::get<std::string>(data_))) return *d;
            not_a_number(std::get<std::string>(data_));
        default:
            not_a_number(to_string());
    }
}

// Int is multiplied up to the type's own units: 5 with scale 100 becomes from_cents(500). Decimal
// and Text go straight to T::parse, never through a double, which could not hold a value such as
// 0.10 exactly.
template <class T>
T Value::to_exact(std::int64_t scale, T (*from_units)(std::int64_t)) const {
    switch (kind_) {
        case Kind::Int:
            return from_units(scaled(std::get<std::int64_t>(data_), scale));
        case Kind::Double:
            return T::from_double(std::get<double>(data_));
        case Kind::Decimal:
        case Kind::Text:
            if (auto v = T::parse(std::get<std::string>(data_))) return *v;
            not_a_number(std::get<std::string>(data_));
        default:
            not_a_number(to_string());
    }
}

Money Value::to_money() const { return to_exact<Money>(100, &Money::from_cents); }

Quantity Value::to_quantity() const {
    return to_exact<Quantity>(1000, &Quantity::from_thousandths);
}

Rate Value::to_rate() const { return to_exact<Rate>(Rate::SCALE, &Rate::from_units); }

std::string Value::to_string() const {
    switch (kind_) {
        case Kind::Null:
            return {};
        case Kind::Int:
            return std::to_string(std::get<std::int64_t>(data_));
        case Kind::Double: {
            char buf[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, so 0.1 gives "0.1".
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(data_));
            return ec == std::errc() ? std::string(buf, end) : std::string();
        }
        default:
            return std::get<std::string>(data_);
    }
}

// Compares labels exactly, case included, in stored order. The pointer refers into the record;
// nullptr means no such label, whereas a null column still yields a Value.
const Value* RowRecord::find(std::string_view label) const {
    for (const auto& [name, value] : fields_) {
        if (name == label) return &value;
    }
    return nullptr;
}

const Value& RowRecord::at(std::string_view label) const {
    if (const Value* v = find(label)) return *v;
    throw std::out_of_range("Columna inexistente: " + std::string(label));
}

// A repeated label keeps its first position but takes the latest value.
void RowRecord::set(std::string label, Value v) {
    for (auto& [name, value] : fields_) {
        if (name == label) {
            value = std::move(v);
            return;
        }
    }
    fields_.emplace_back(std::move(label), std::move(v));
}

}  // namespace pos
