#include "core/base/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace pos {
namespace {

constexpr int RATE_DECIMALS = 8;

constexpr std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Whole digits an amount or a quantity may have: beyond any a shop handles.
constexpr std::size_t AMOUNT_DIGITS = 15;
// Whole digits of a rate: DECIMAL(18,8) holds ten.
constexpr std::size_t RATE_DIGITS = 10;

// Decimal text to a whole number of 10^-decimals units, rounding half away
// from zero on the first dropped digit. No exponents, no separators.
std::optional<std::int64_t> parse_fixed(std::string_view text, int decimals,
                                        std::size_t max_digits = AMOUNT_DIGITS) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::size_t i = 0;
    std::size_t int_digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++int_digits) {
        if (int_digits >= max_digits) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
    }
    std::int64_t frac = 0;
    int frac_digits = 0;
    bool round_up = false;
    std::size_t frac_count = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++frac_count) {
            if (frac_digits < decimals) {
                frac = frac * 10 + (text[i] - '0');
                ++frac_digits;
            } else if (frac_count == static_cast<std::size_t>(decimals)) {
                round_up = text[i] >= '5';
            }
        }
    }
    if (i != text.size() || (int_digits == 0 && frac_count == 0)) return std::nullopt;
    while (frac_digits < decimals) {
        frac *= 10;
        ++frac_digits;
    }
    std::int64_t units = whole * pow10(decimals) + frac + (round_up ? 1 : 0);
    return negative ? -units : units;
}

std::int64_t fixed_from_double(double value, int decimals, std::size_t max_digits = AMOUNT_DIGITS) {
    // A value the exact types cannot hold is refused, never taken for 0.
    if (!std::isfinite(value)) throw std::invalid_argument("número no finito");
    // Nine decimals are well past what a double holds for shop-sized values,
    // so 1.005 rounds as the decimal it was meant to be.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.9f", value);
    const auto units = parse_fixed(buf, decimals, max_digits);
    if (!units) throw std::invalid_argument("número fuera de rango");
    return *units;
}

std::string fixed_to_string(std::int64_t units, int decimals) {
    const auto scale = static_cast<std::uint64_t>(pow10(decimals));
    const bool negative = units < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
    // not fit in the signed type.
    const std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // Every amount and quantity the program sends passes here: no printf.
    char buf[48];
    char* end = buf;
    if (negative) *end++ = '-';
    end = std::to_chars(end, buf + sizeof buf, mag / scale).ptr;
    *end++ = '.';
    char* digits = end;
    end += decimals;
    // Fills the decimals from right to left, keeping leading zeros: -5 cents gives "-0." and then
    // "05". The loop leaves `end` before the first decimal, so the length below is counted from
    // `digits`.
    for (std::uint64_t rest = mag % scale; end-- > digits; rest /= 10) *end = char('0' + rest % 10);
    return std::string(buf, digits + decimals);
}

// thousandths x cents = 1/100000 dollar, exact.
WideInt exact_product(Quantity q, Money unit_price) {
    return static_cast<WideInt>(q.thousandths()) * unit_price.cents();
}

// A wide result in an int64, refused rather than wrapped round.
std::int64_t narrow(WideInt v) {
    if (v > std::numeric_limits<std::int64_t>::max() ||
        v < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("importe fuera de rango");
    return static_cast<std::int64_t>(v);
}

// 1/100000 dollar to cents, as the server rounds. No range check: a cart
// line is drawn whatever it holds, and a throw would end the redraw.
Money e5_to_money(WideInt e5) {
    return Money::from_cents(static_cast<std::int64_t>(divide_half_away(e5, 1000)));
}

// base + an amount in 10^-decimals times a rate, in cents, rounded once.
Money times_rate(WideInt amount, int decimals, Rate rate, Money base = {}) {
    const WideInt scale = static_cast<WideInt>(pow10(decimals - 2)) * Rate::SCALE;
    return Money::from_cents(
        narrow(divide_half_away(amount * rate.units() + base.cents() * scale, scale)));
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    auto units = parse_fixed(text, 2);
    if (!units) return std::nullopt;
    return Money(*units);
}

Money Money::from_double(double value) { return Money(fixed_from_double(value, 2)); }

std::string Money::to_string() const { return fixed_to_string(cents_, 2); }

std::optional<Quantity> Quantity::parse(std::string_view text) {
    auto units = parse_fixed(text, 3);
    if (!units) return std::nullopt;
    return Quantity(*units);
}

Quantity Quantity::from_double(double value) { return Quantity(fixed_from_double(value, 3)); }

std::string Quantity::to_string() const { return fixed_to_string(t_, 3); }

std::string Quantity::to_plain_string() const {
    // The text has a point and three decimals, so trimming zeros stops at the point at the latest:
    // "10.000" becomes "10", not "1".
    std::string text = to_string();
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

ExactAmount ExactAmount::of(Quantity q, Money unit_price) {
    return ExactAmount(narrow(exact_product(q, unit_price)));
}

ExactAmount ExactAmount::of(Money amount) {
    return ExactAmount(narrow(static_cast<WideInt>(amount.cents()) * 1000));
}

Money ExactAmount::to_money() const { return e5_to_money(units_); }

std::string ExactAmount::to_string() const { return fixed_to_string(units_, 5); }

ExactAmount& ExactAmount::operator+=(ExactAmount o) {
    std::int64_t sum = 0;
    // The sum goes to a local first, so an overflow throws with the old amount intact. Adding
    // before rounding matters: three amounts of 400 units make 1200, or 1 cent, while each alone
    // rounds to 0.
    if (__builtin_add_overflow(units_, o.units_, &sum))
        throw std::overflow_error("importe fuera de rango");
    units_ = sum;
    return *this;
}

Money operator*(Quantity q, Money unit_price) { return e5_to_money(exact_product(q, unit_price)); }

std::optional<Rate> Rate::parse(std::string_view text) {
    auto units = parse_fixed(text, RATE_DECIMALS, RATE_DIGITS);
    if (!units) return std::nullopt;
    return Rate(*units);
}

Rate Rate::from_double(double value) {
    return Rate(fixed_from_double(value, RATE_DECIMALS, RATE_DIGITS));
}

Rate Rate::rounded(int decimals) const {
    const std::int64_t step = pow10(RATE_DECIMALS - decimals);
    return Rate(narrow(divide_half_away(units_, step) * step));
}

std::string Rate::to_string(int decimals) const {
    return fixed_to_string(
        static_cast<std::int64_t>(divide_half_away(units_, pow10(RATE_DECIMALS - decimals))),
        decimals);
}

std::string Rate::to_short_string() const {
    std::string text = to_string();
    while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

Money operator*(Money amount, Rate rate) { return times_rate(amount.cents(), 2, rate); }

Money operator*(ExactAmount amount, Rate rate) { return times_rate(amount.units(), 5, rate); }

Money plus_times_rate(Money base, Money amount, Rate rate) {
    return times_rate(amount.cents(), 2, rate, base);
}

WideInt divide_half_away(WideInt n, WideInt d) {
    const WideInt mag = n < 0 ? -n : n;
    const WideInt q = (mag + d / 2) / d;
    return n < 0 ? -q : q;
}

}  // namespace pos
