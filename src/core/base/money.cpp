/*
 * Converts decimal text and doubles to whole counts of small units and back, so that money is
 * computed in integers. Money counts cents, Quantity thousandths and ExactAmount
 * hundred-thousandths; they share parse_fixed for reading and fixed_to_string for writing. A price
 * times a quantity is formed exactly in 128 bits, and to_cents rounds it when an amount in cents
 * is needed.
 */
#include "core/base/money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace pos {
namespace {

// A product of two 64-bit counts can need more than 64 bits; this type holds it whole.
// __extension__ keeps pedantic builds from warning about the non-standard type.
__extension__ typedef __int128 wide_int;

constexpr std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Decimal text to a whole number of 10^-decimals units, rounding half away
// from zero on the first dropped digit. No exponents, no separators.
std::optional<std::int64_t> parse_fixed(std::string_view text, int decimals) {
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
        // The sixteenth digit refuses the text, leading zeros included. With 3 decimals the result
        // then has at most 18 digits, which fits in 64 bits.
        if (int_digits >= 15) return std::nullopt;  // beyond any amount a shop handles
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
                // Only the first dropped digit decides: with 2 decimals, "1.005" becomes 101 units
                // and "1.0049" becomes 100. Later digits are still read, so that stray characters
                // are noticed.
                round_up = text[i] >= '5';
            }
        }
    }
    // Anything left over refuses the text, as does a lone sign or point; "5." and ".5" are
    // accepted.
    if (i != text.size() || (int_digits == 0 && frac_count == 0)) return std::nullopt;
    // Missing decimals are filled with zeros: "1.5" at 2 decimals has frac 5, which becomes 50.
    while (frac_digits < decimals) {
        frac *= 10;
        ++frac_digits;
    }
    // Rounding is done on the magnitude before the sign returns, so "-1.005" gives -101, away from
    // zero.
    std::int64_t units = whole * pow10(decimals) + frac + (round_up ? 1 : 0);
    return negative ? -units : units;
}

std::int64_t fixed_from_double(double value, int decimals) {
    // A value the exact types cannot hold is refused, never taken for 0.
    if (!std::isfinite(value)) throw std::invalid_argument("número no finito");
    // Nine decimals are well past what a double holds for shop-sized values,
    // so 1.005 rounds as the decimal it was meant to be.
    char buf[400];
    // The double nearest 1.005 lies slightly below it; printing nine decimals gives "1.005000000",
    // which parse_fixed rounds up to 101 cents. The buffer has room for the largest double, with
    // its 309 integer digits.
    std::snprintf(buf, sizeof buf, "%.9f", value);
    const auto units = parse_fixed(buf, decimals);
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
wide_int exact_product(Quantity q, Money unit_price) {
    return static_cast<wide_int>(q.thousandths()) * unit_price.cents();
}

// 1/100000 dollar to cents, half away from zero, as the server rounds.
wide_int to_cents(wide_int e5) {
    const wide_int mag = e5 < 0 ? -e5 : e5;
    // Adding half a cent before the division rounds ties up: 1.250 at 0.10 is 12500 units, and
    // 13000 / 1000 gives 13 cents.
    const wide_int cents = (mag + 500) / 1000;
    return e5 < 0 ? -cents : cents;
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
    const wide_int e5 = exact_product(q, unit_price);
    // The range is tested while the value is still wide, because narrowing first would hide the
    // overflow.
    if (e5 > std::numeric_limits<std::int64_t>::max() ||
        e5 < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("importe fuera de rango");
    return ExactAmount(static_cast<std::int64_t>(e5));
}

Money ExactAmount::to_money() const {
    return Money::from_cents(static_cast<std::int64_t>(to_cents(units_)));
}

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

Money operator*(Quantity q, Money unit_price) {
    // Rounds this one product at once; use ExactAmount where several are summed before rounding.
    return Money::from_cents(static_cast<std::int64_t>(to_cents(exact_product(q, unit_price))));
}

double round_half_away(double value, int decimals) {
    // Infinities and NaN come back unchanged, since fixed_from_double would throw on them.
    if (!std::isfinite(value)) return value;
    try {
        const std::int64_t units = fixed_from_double(value, decimals);
        return static_cast<double>(units) / static_cast<double>(pow10(decimals));
    } catch (const std::invalid_argument&) {
        return value;  // beyond the exact range: nothing left to round
    }
}

}  // namespace pos
