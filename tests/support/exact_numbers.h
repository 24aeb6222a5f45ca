#pragma once

// Exact numbers written in test tables as a person writes them, and rates
// and exact amounts shown as DECIMAL text when an expectation fails.

#include <ostream>
#include <stdexcept>
#include <string>

#include "core/base/money.h"

namespace pos {

inline void PrintTo(const Rate& rate, std::ostream* os) { *os << rate.to_string(); }
inline void PrintTo(const ExactAmount& amount, std::ostream* os) { *os << amount.to_string(); }

namespace test {

// A typo in a table fails the test instead of reading as nothing.
template <class T>
T exact(const std::string& text) {
    const auto v = T::parse(text);
    if (!v) throw std::invalid_argument("not an exact number: " + text);
    return *v;
}

inline Rate rate(const std::string& text) { return exact<Rate>(text); }
inline Money usd(const std::string& text) { return exact<Money>(text); }
inline Quantity qty(const std::string& text) { return exact<Quantity>(text); }

}  // namespace test
}  // namespace pos
