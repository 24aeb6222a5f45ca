#include "core/base/constants.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace pos {
namespace {

// Money holds cents; a different number of decimals needs a different type.
static_assert(MONEDA_DECIMALES == 2, "Money stores exactly two decimals");

// Builds "-1,234.50" from the digits before and after the decimal point, with
// the fixed "," and "." of the first step; the configured separators are
// applied afterwards.
std::string group_digits(bool negative, std::string_view whole, std::string_view fraction) {
    std::string out;
    out.reserve(whole.size() + whole.size() / 3 + fraction.size() + 2);
    if (negative) out += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += '.';
    out += fraction;
    return out;
}

// One pass over the text, so a separator written by one replacement is never
// rewritten by the other (swapping "," and "." works).
std::string apply_separators(const std::string& text) {
    if (MONEDA_SEPARADOR_MILLAR == "," && MONEDA_SEPARADOR_DECIMAL == ".") return text;
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == ',')
            out += MONEDA_SEPARADOR_MILLAR;
        else if (c == '.')
            out += MONEDA_SEPARADOR_DECIMAL;
        else
            out += c;
    }
    return out;
}

std::string finish(const std::string& number, bool symbol) {
    std::string text = apply_separators(number);
    if (!symbol) return text;
    std::string out(MONEDA_SIMBOLO);
    out += ' ';
    out += text;
    return out;
}

// Below this a double still carries its cents, and Money converts it exactly
// as the decimal it was meant to be.
constexpr double MONEY_RANGE = 1e14;

}  // namespace

bool is_weight_unit(std::string_view unidad) { return unidad == "Kilogramo" || unidad == "Libra"; }

std::string format_currency(Money value, bool symbol) {
    const std::int64_t cents = value.cents();
    const bool negative = cents < 0;
    const std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string whole = std::to_string(mag / 100);
    const unsigned frac = static_cast<unsigned>(mag % 100);
    const char fraction[3] = {static_cast<char>('0' + frac / 10),
                              static_cast<char>('0' + frac % 10), '\0'};
    return finish(group_digits(negative, whole, fraction), symbol);
}

std::string format_currency(double value, bool symbol) {
    if (!std::isfinite(value)) return fmt::format("{}", value);
    if (std::fabs(value) < MONEY_RANGE) return format_currency(Money::from_double(value), symbol);
    // Huge values: a double this large has no meaningful cents; its integer
    // digits are printed exactly.
    const double cents = std::round(std::fabs(value) * 100.0);
    std::string digits = std::isfinite(cents) ? fmt::format("{:.0f}", cents)
                                              : fmt::format("{:.0f}00", std::fabs(value));
    const std::string_view all(digits);
    return finish(
        group_digits(value < 0, all.substr(0, all.size() - 2), all.substr(all.size() - 2)), symbol);
}

std::string format_currency(std::string_view text, bool symbol) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // Decimal text converts exactly; other number forms (exponents, long
    // values) go through a double.
    if (auto money = Money::parse(t)) return format_currency(*money, symbol);
    if (t.size() > 1 && t.front() == '+' && t[1] != '-') t.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && std::isfinite(value))
        return format_currency(value, symbol);
    return std::string(text);
}

}  // namespace pos
