#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// Dollars as a whole number of cents. Rounding is half away from zero, as
// MariaDB's ROUND does on DECIMAL, so sums here match sums on the server.
class Money {
  public:
    constexpr Money() = default;
    static constexpr Money from_cents(std::int64_t cents) { return Money(cents); }
    // Accepts "12", "12.3", "-0.005", "1,234.50" is NOT accepted (no
    // separators). Extra decimals are rounded half away from zero.
    static std::optional<Money> parse(std::string_view text);
    // Only where an amount arrives as a binary number; throws
    // std::invalid_argument for a value that is not finite or beyond the
    // exact range.
    static Money from_double(double value);

    constexpr std::int64_t cents() const { return cents_; }
    double to_double() const { return static_cast<double>(cents_) / 100.0; }
    std::string to_string() const;  // "-5.00", "1234.50": no thousands separator

    constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
    constexpr Money operator-() const { return Money(-cents_); }
    Money& operator+=(Money o) {
        cents_ += o.cents_;
        return *this;
    }
    Money& operator-=(Money o) {
        cents_ -= o.cents_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

  private:
    constexpr explicit Money(std::int64_t c) : cents_(c) {}
    std::int64_t cents_ = 0;
};

// Quantities and stock in thousandths (goods sold by weight).
class Quantity {
  public:
    constexpr Quantity() = default;
    static constexpr Quantity from_thousandths(std::int64_t t) { return Quantity(t); }
    static std::optional<Quantity> parse(std::string_view text);
    // Throws std::invalid_argument like Money::from_double.
    static Quantity from_double(double value);

    constexpr std::int64_t thousandths() const { return t_; }
    double to_double() const { return static_cast<double>(t_) / 1000.0; }
    std::string to_string() const;  // "2.500"
    // "2", "1.5", "0.125": no trailing zeros, as a person writes it.
    std::string to_plain_string() const;

    constexpr Quantity operator+(Quantity o) const { return Quantity(t_ + o.t_); }
    constexpr Quantity operator-(Quantity o) const { return Quantity(t_ - o.t_); }
    Quantity& operator+=(Quantity o) {
        t_ += o.t_;
        return *this;
    }
    Quantity& operator-=(Quantity o) {
        t_ -= o.t_;
        return *this;
    }
    constexpr auto operator<=>(const Quantity&) const = default;

  private:
    constexpr explicit Quantity(std::int64_t t) : t_(t) {}
    std::int64_t t_ = 0;
};

// Quantity times unit price before any rounding, in 1/100000 dollar (units):
// a sum of line amounts is kept exact in it until it is shown or stored.
class ExactAmount {
  public:
    constexpr ExactAmount() = default;
    static constexpr ExactAmount from_units(std::int64_t units) { return ExactAmount(units); }
    // Throws std::overflow_error beyond the range (about 92 trillion dollars).
    static ExactAmount of(Quantity q, Money unit_price);
    // An amount already in cents, to compare with or add to exact ones.
    static ExactAmount of(Money amount);

    constexpr std::int64_t units() const { return units_; }

    Money to_money() const;         // half away from zero to the cent
    std::string to_string() const;  // "8.91625": five decimals, as DECIMAL text

    // Throws std::overflow_error beyond the range.
    ExactAmount& operator+=(ExactAmount o);
    constexpr auto operator<=>(const ExactAmount&) const = default;

  private:
    constexpr explicit ExactAmount(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// Line total: quantity times unit price, rounded half away from zero to cents
// (the exact amount, rounded once).
Money operator*(Quantity q, Money unit_price);

// Bolívares per dollar (or per euro, per USDT) as the rate columns keep
// them, DECIMAL(18,8): a whole number of 1e-8 Bs, exact. A rate of 0 or
// below is no rate: nothing is known to convert with (`known()`).
class Rate {
  public:
    static constexpr std::int64_t SCALE = 100'000'000;  // units per Bs

    constexpr Rate() = default;  // no rate known
    static constexpr Rate from_units(std::int64_t units) { return Rate(units); }
    // Decimal text as Money::parse takes it ("36.5", "-1", " 40.125 "), at
    // most ten whole digits as the column holds; further decimals are
    // rounded half away from zero. No exponents, no separators.
    static std::optional<Rate> parse(std::string_view text);
    // Only where a rate arrives as a binary number from outside; throws
    // std::invalid_argument like Money::from_double.
    static Rate from_double(double value);

    constexpr std::int64_t units() const { return units_; }
    constexpr bool known() const { return units_ > 0; }
    // Rounded half away from zero to `decimals` (0 to 8).
    Rate rounded(int decimals) const;
    // DECIMAL text, "36.50000000"; with fewer decimals rounded first ("36.46").
    std::string to_string(int decimals = 8) const;
    // "36.5", "40.0", "36.504": as a person writes a rate, one decimal at least.
    std::string to_short_string() const;

    constexpr auto operator<=>(const Rate&) const = default;

  private:
    constexpr explicit Rate(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// What the screens still convert with where no rate is known: 1 Bs per
// dollar. Named so the places that make bolívares up are easy to find.
inline constexpr Rate ONE_TO_ONE_RATE = Rate::from_units(Rate::SCALE);

// Dollars (or euros) times a rate: bolívares rounded half away from zero to
// the cent, from the exact product. Throws std::overflow_error beyond what
// Money holds.
Money operator*(Money amount, Rate rate);
Money operator*(ExactAmount amount, Rate rate);
// base + amount x rate, rounded once: a running bolívar sum rounded after
// every addition, exact whatever the signs (1.00 + -0.01 x 0.5 is 1.00).
Money plus_times_rate(Money base, Money amount, Rate rate);

__extension__ typedef __int128 WideInt;

// The one rounding rule: n / d half away from zero, as MariaDB's ROUND does
// on DECIMAL (d > 0).
WideInt divide_half_away(WideInt n, WideInt d);

}  // namespace pos
