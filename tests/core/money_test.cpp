/*
 * Pins down the decimal arithmetic behind prices and the values that carry database fields. Text
 * or doubles become Money in cents or Quantity in thousandths; their product is an ExactAmount
 * with five decimals, which is rounded to cents once, half away from zero. Bad text makes parse
 * return an empty optional, whereas from_double and the Value conversions throw. The last tests
 * cover Value's conversions by kind and RowRecord's ordered, labelled fields.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/base/money.h"
#include "core/db/db_value.h"

namespace pos {
namespace {

TEST(Money, ParsesAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        std::int64_t cents;
    };
    const Case cases[] = {
        {"0", 0},         {"12", 1200},   {"12.3", 1230},      {"12.345", 1235},
        {"12.344", 1234}, {"-0.005", -1}, {"-12.345", -1235},  {".5", 50},
        {" 7.10 ", 710},  {"+3", 300},    {"999.995", 100000}, {"0.0049999", 0},
    };
    for (const auto& c : cases) {
        auto m = Money::parse(c.text);
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->cents(), c.cents) << c.text;
    }
}

TEST(Money, RefusesTextThatIsNotAnAmount) {
    // A comma is refused both as thousands and as decimal separator, so "12,5" is never read as 12
    // or 125. Blanks are accepted around a number, as in " 7.10 " above, but not inside it.
    for (const char* text : {"", "abc", "1,234.50", "12,5", "1e3", "-", ".", "12.3.4", "1 2"}) {
        EXPECT_FALSE(Money::parse(text).has_value()) << text;
    }
}

TEST(Money, TextFormAndDoubles) {
    EXPECT_EQ(Money::from_cents(-500).to_string(), "-5.00");
    EXPECT_EQ(Money::from_cents(123450).to_string(), "1234.50");
    // The sign needs care below one unit: -5 / 100 is 0 in integer division, which would lose the
    // minus.
    EXPECT_EQ(Money::from_cents(-5).to_string(), "-0.05");
    // Doubles round as the decimal they were written as, not their binary value.
    EXPECT_EQ(Money::from_double(1.005).cents(), 101);
    // 1.005 is stored slightly below its decimal value, so multiplying by 100 and rounding would
    // give 100 instead of 101. The negative case must mirror it.
    EXPECT_EQ(Money::from_double(-1.005).cents(), -101);
    // The sum is 0.30000000000000004 in binary; such noise must not reach the cents.
    EXPECT_EQ(Money::from_double(0.1 + 0.2).cents(), 30);
    // Beyond the exact range or not a number: refused, never taken for 0.
    for (double bad : {1e20, -1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(Money::from_double(bad), std::invalid_argument) << bad;
        EXPECT_THROW(Quantity::from_double(bad), std::invalid_argument) << bad;
    }
}

TEST(Money, LineTotalRoundsToCents) {
    struct Case {
        const char* qty;
        const char* price;
        const char* total;
    };
    const Case cases[] = {
        {"2", "1.50", "3.00"},     {"0.333", "10.00", "3.33"}, {"1.255", "2.00", "2.51"},  // 2.510
        {"0.125", "0.10", "0.01"},  // 0.0125 -> half away
        {"0.005", "1.00", "0.01"},  // 0.005 exactly half
        {"-1.5", "3.33", "-5.00"},  // -4.995 away from zero
    };
    for (const auto& c : cases) {
        // Thousandths times cents gives hundred-thousandths, so 1000 of them make a cent: -1500 x
        // 333 = -499500, or -499.5 cents, which rounds to -500. The optionals are dereferenced
        // unchecked, so each table entry has to parse.
        const Money total = *Quantity::parse(c.qty) * *Money::parse(c.price);
        EXPECT_EQ(total.to_string(), c.total) << c.qty << " x " << c.price;
    }
}

TEST(ExactAmount, KeepsTheProductAndRoundsItOnceHalfAwayFromZero) {
    struct Case {
        const char* qty;
        const char* price;
        const char* exact;
        const char* cents;
    };
    const Case cases[] = {
        {"2", "1.50", "3.00000", "3.00"},
        {"0.005", "1.00", "0.00500", "0.01"},  // exactly half a cent: away from zero
        {"-0.005", "1.00", "-0.00500", "-0.01"},
        {"0.004", "1.00", "0.00400", "0.00"},
        {"0.125", "0.10", "0.01250", "0.01"},
        {"0.333", "1.25", "0.41625", "0.42"},  // weighed
        {"2.675", "1.00", "2.67500", "2.68"},  // the decimal, not a binary 2.67499..
        {"0.335", "3.00", "1.00500", "1.01"},
        {"999999.999", "99999.99", "99999989900.00001", "99999989900.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.price);
        const Quantity q = *Quantity::parse(c.qty);
        const Money p = *Money::parse(c.price);
        // Keeps all five decimals: 333 x 125 = 41625 prints as 0.41625, and its 41.625 cents round
        // to 42. The largest case is 9999998990000001 hundred-thousandths, an odd number above
        // 2^53 that a double could not hold.
        const ExactAmount exact = ExactAmount::of(q, p);
        EXPECT_EQ(exact.to_string(), c.exact);
        EXPECT_EQ(exact.to_money().to_string(), c.cents);
        EXPECT_EQ(q * p, exact.to_money()) << "a line total is the exact amount rounded";
    }
}

TEST(ExactAmount, SumsExactlyAndRefusesToOverflow) {
    const std::pair<const char*, const char*> lines[] = {
        {"0.335", "3.00"}, {"0.335", "3.00"}, {"3", "0.10"}};
    ExactAmount sum;
    // Adds 1.00500 + 1.00500 + 0.30000 before any rounding. Rounding each line first would turn
    // both 1.005 into 1.01 and gain a cent.
    for (const auto& [q, p] : lines) sum += ExactAmount::of(*Quantity::parse(q), *Money::parse(p));
    EXPECT_EQ(sum.to_string(), "2.31000");  // the rounded lines add up to 2.32
    EXPECT_EQ(sum.to_money(), Money::from_cents(231));

    // Beyond about 92 trillion dollars: refused, never wrapped around.
    EXPECT_THROW(ExactAmount::of(*Quantity::parse("999999999999"), *Money::parse("99999999")),
                 std::overflow_error);
    // The product is 9223372036854775800 hundred-thousandths, just 7 below the largest signed
    // 64-bit integer, so this value still fits and doubling it cannot.
    ExactAmount near_max =
        ExactAmount::of(Quantity::from_thousandths(92233720368547758), Money::from_cents(100));
    EXPECT_EQ(near_max.to_string(), "92233720368547.75800");
    // Adds the object to itself, so the overflow has to be detected before the stored value is
    // changed.
    EXPECT_THROW(near_max += near_max, std::overflow_error);
    EXPECT_EQ(near_max.to_string(), "92233720368547.75800") << "unchanged by the refusal";
}

// Only zeros after the decimal point are dropped: "10.010" becomes "10.01" while "1000" keeps its
// zeros.
TEST(Quantity, PlainTextHasNoTrailingZeros) {
    const std::pair<const char*, const char*> cases[] = {
        {"2", "2"},         {"1.5", "1.5"},   {"0.125", "0.125"},  {"0", "0"},
        {"-0.75", "-0.75"}, {"1000", "1000"}, {"10.010", "10.01"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Quantity::parse(in)->to_plain_string(), out);
}

TEST(Quantity, ThousandthsRoundTrip) {
    EXPECT_EQ(Quantity::parse("2.5")->to_string(), "2.500");
    // Half a thousandth rounds up to one, the same half-away rule as for cents. 1.2345 below is
    // 1234.5 thousandths and gives 1235.
    EXPECT_EQ(Quantity::parse("0.0005")->thousandths(), 1);
    EXPECT_EQ(Quantity::from_double(1.2345).to_string(), "1.235");
    EXPECT_FALSE(Quantity::parse("dos").has_value());
}

// 36.455 has no exact binary form, yet it must round as the decimal tie it was written as.
// EXPECT_DOUBLE_EQ allows a few units in the last place, so the results need not be bit-identical.
TEST(RoundHalfAway, RatesToTwoDecimals) {
    EXPECT_DOUBLE_EQ(round_half_away(36.456, 2), 36.46);
    EXPECT_DOUBLE_EQ(round_half_away(36.455, 2), 36.46);
    EXPECT_DOUBLE_EQ(round_half_away(-36.455, 2), -36.46);
    EXPECT_DOUBLE_EQ(round_half_away(36.454, 2), 36.45);
}

TEST(Value, ConversionsByKind) {
    EXPECT_EQ(Value::decimal("12.30").to_money().cents(), 1230);
    // An integer counts as whole units, not cents: 7 becomes 700 cents.
    EXPECT_EQ(Value(7).to_money().cents(), 700);
    EXPECT_EQ(Value("2.500").to_quantity().thousandths(), 2500);
    EXPECT_EQ(Value("42").to_int(), 42);
    EXPECT_EQ(Value::decimal("3.00").to_int(), 3);
    EXPECT_DOUBLE_EQ(Value::decimal("36.45600000").to_double(), 36.456);
    EXPECT_EQ(Value(Money::from_cents(199)).kind(), Value::Kind::Decimal);
    EXPECT_EQ(Value(Money::from_cents(199)).to_string(), "1.99");
    // Null prints as empty text, yet the next test shows it throwing when a number is asked for.
    EXPECT_EQ(Value().to_string(), "");
    EXPECT_EQ(Value(2.5).to_string(), "2.5");
}

// Null and empty text are refused instead of being read as 0, so a missing amount cannot pass for
// a zero one.
TEST(Value, NonNumbersThrowInsteadOfGuessing) {
    EXPECT_THROW(Value().to_int(), std::invalid_argument);
    EXPECT_THROW(Value("abc").to_double(), std::invalid_argument);
    EXPECT_THROW(Value("12,50").to_money(), std::invalid_argument);
    EXPECT_THROW(Value("").to_quantity(), std::invalid_argument);
}

TEST(RowRecord, KeepsColumnOrderAndFindsByLabel) {
    RowRecord r({{"b", Value(1)}, {"a", Value("x")}});
    // Replaces the value in place: "a" keeps its second position and the size does not grow,
    // whereas the new label "c" is appended at the end.
    r.set("a", Value("y"));
    r.set("c", Value());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.fields()[0].first, "b");
    EXPECT_EQ(r.fields()[2].first, "c");
    EXPECT_EQ(r.at("a").to_string(), "y");
    EXPECT_TRUE(r.at("c").is_null());
    // find reports an unknown label with a null pointer, at with an exception; callers choose by
    // whether the column may be absent.
    EXPECT_EQ(r.find("zz"), nullptr);
    EXPECT_THROW(r.at("zz"), std::out_of_range);
}

}  // namespace
}  // namespace pos
