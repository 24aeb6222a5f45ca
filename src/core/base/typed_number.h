#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/money.h"

namespace pos {

// The lowest value an entry takes.
enum class NumberFloor { any, zero, above_zero };

// An entry where a person types an amount, a price, a rate or a quantity:
// its label as the form shows it (every refusal names it), the lowest value
// it takes and, where a column sets one, the largest size (a negative value
// too: a DECIMAL column holds as many digits either side of 0).
template <class T>
struct NumberField {
    std::string_view label;
    NumberFloor floor = NumberFloor::zero;
    std::optional<T> most = std::nullopt;
};

// What a person typed, read: the value, or the Spanish refusal to show,
// which names the field and the form it takes.
template <class T>
struct TypedNumber {
    std::optional<T> value;
    std::string refusal;
};

// The one reading of a typed number. The decimals may follow a comma or a
// point ("36,50", "36.50"); a thousands separator is taken only where the
// text leaves no doubt ("1.234,50", "1,234.50", "1.234.567") and the number
// is refused, never guessed, where it does ("1,250": 1250 or 1,25?). Signs
// "+" and "-", blanks around; no exponents, symbols or inner blanks. Decimals
// beyond those the value keeps (2 for money, 3 for quantities, 8 for rates)
// round half away from zero.
TypedNumber<Money> read_typed(std::string_view text, const NumberField<Money>& field);
TypedNumber<Quantity> read_typed(std::string_view text, const NumberField<Quantity>& field);
TypedNumber<Rate> read_typed(std::string_view text, const NumberField<Rate>& field);

// A value as an entry shows it for editing, read back unchanged by
// read_typed: the plain form ("12.50", "1.5", "36.5"), and "1.2340" where
// three decimals would leave the reading undecided.
std::string entry_text(Money value);
std::string entry_text(Quantity value);
std::string entry_text(Rate value);

}  // namespace pos
