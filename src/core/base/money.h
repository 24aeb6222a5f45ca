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
    // For rates times amounts only; throws std::invalid_argument for a value
    // that is not finite or beyond the exact range.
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

// Quantity times unit price before any rounding, in 1/100000 dollar: a sum
// of line amounts is kept exact in it until it is shown or stored.
class ExactAmount {
  public:
    constexpr ExactAmount() = default;
    // Throws std::overflow_error beyond the range (about 92 trillion dollars).
    static ExactAmount of(Quantity q, Money unit_price);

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

// Rounds a rate or any double to the given decimals, half away from zero.
double round_half_away(double value, int decimals);

}  // namespace pos
