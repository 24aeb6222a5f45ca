#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/money.h"

namespace pos {

// One value of a result row or one bound parameter. DECIMAL columns arrive
// as their exact text (kind Decimal) so money never passes through binary
// floating point; DATE/TIME/DATETIME arrive as text in the server's form.
class Value {
  public:
    enum class Kind { Null, Int, Double, Decimal, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : kind_(Kind::Int), data_(static_cast<std::int64_t>(v)) {}
    Value(int v) : kind_(Kind::Int), data_(static_cast<std::int64_t>(v)) {}
    Value(long v) : kind_(Kind::Int), data_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : kind_(Kind::Int), data_(static_cast<std::int64_t>(v)) {}
    Value(unsigned v) : kind_(Kind::Int), data_(static_cast<std::int64_t>(v)) {}
    Value(double v) : kind_(Kind::Double), data_(v) {}
    Value(const char* v) : kind_(Kind::Text), data_(std::string(v)) {}
    Value(std::string v) : kind_(Kind::Text), data_(std::move(v)) {}
    Value(std::string_view v) : kind_(Kind::Text), data_(std::string(v)) {}
    Value(Money v) : kind_(Kind::Decimal), data_(v.to_string()) {}
    Value(Quantity v) : kind_(Kind::Decimal), data_(v.to_string()) {}
    Value(Rate v) : kind_(Kind::Decimal), data_(v.to_string()) {}

    static Value decimal(std::string text) { return Value(Kind::Decimal, std::move(text)); }
    static Value blob(std::string bytes) { return Value(Kind::Blob, std::move(bytes)); }

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }

    // Conversions; each throws std::invalid_argument when the value has no
    // such reading (a NULL, or a text that is not a number).
    std::int64_t to_int() const;
    double to_double() const;
    Money to_money() const;        // rounds half away from zero to cents
    Quantity to_quantity() const;  // rounds half away from zero to thousandths
    Rate to_rate() const;          // rounds half away from zero to 8 decimals

    // Text form as the server would print it; empty for NULL.
    std::string to_string() const;

    friend bool operator==(const Value&, const Value&) = default;

  private:
    Value(Kind k, std::string s) : kind_(k), data_(std::move(s)) {}
    // The reading of to_money, to_quantity and to_rate: `scale` units per whole.
    template <class T>
    T to_exact(std::int64_t scale, T (*from_units)(std::int64_t)) const;

    Kind kind_ = Kind::Null;
    std::variant<std::monostate, std::int64_t, double, std::string> data_;
};

using Params = std::vector<Value>;
using Row = std::vector<Value>;

// A row as a map from result-column label to value, in column order.
class RowRecord {
  public:
    RowRecord() = default;
    RowRecord(std::vector<std::pair<std::string, Value>> fields) : fields_(std::move(fields)) {}

    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }
    bool contains(std::string_view label) const { return find(label) != nullptr; }
    const Value* find(std::string_view label) const;
    // Throws std::out_of_range for a label the row lacks.
    const Value& at(std::string_view label) const;
    // Replaces the value of an existing label or appends a new one.
    void set(std::string label, Value v);

    const std::vector<std::pair<std::string, Value>>& fields() const { return fields_; }
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

    friend bool operator==(const RowRecord&, const RowRecord&) = default;

  private:
    std::vector<std::pair<std::string, Value>> fields_;
};

}  // namespace pos
