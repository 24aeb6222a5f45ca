/*
 * Pins down the decimal arithmetic behind prices, quantities and exchange rates, and the database
 * values that carry them. Money counts cents, Quantity thousandths and Rate hundred-millionths,
 * all as whole numbers. A Quantity times a Money can be kept as an ExactAmount, summed without
 * loss, and rounded once when it becomes Money or is multiplied by a Rate. The tests expect half
 * away from zero when rounding, an empty result for text that does not parse, and an exception for
 * results that do not fit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/base/money.h"
#include "core/db/db_value.h"
#include "support/exact_numbers.h"

namespace pos {
namespace {

// Half a cent moves away from zero on both sides: 12.345 is 1234.5 cents and gives 1235, while
// -0.005 is -0.5 cents and gives -1. The third decimal decides, so 0.0049999 stays 0, and a carry
// may run through the whole part, as 999.995 becomes 1000.00.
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
        // Stops the test on an empty result, since the next line dereferences the optional.
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->cents(), c.cents) << c.text;
    }
}

// Blanks around a number are accepted above, but not inside it. Commas are refused both as
// thousands and as decimal marks, so 12,5 is never taken for 12 or 125.
TEST(Money, RefusesTextThatIsNotAnAmount) {
    for (const char* text : {"", "abc", "1,234.50", "12,5", "1e3", "-", ".", "12.3.4", "1 2"}) {
        EXPECT_FALSE(Money::parse(text).has_value()) << text;
    }
}

// At -5 cents the whole part is 0 and carries no sign, so the minus has to be written separately
// to get -0.05. The double 1.005 is stored slightly below its written value; scaling it by 100 and
// rounding directly would give 100 cents instead of 101.
TEST(Money, TextFormAndDoubles) {
    EXPECT_EQ(Money::from_cents(-500).to_string(), "-5.00");
    EXPECT_EQ(Money::from_cents(123450).to_string(), "1234.50");
    EXPECT_EQ(Money::from_cents(-5).to_string(), "-0.05");
    // Doubles round as the decimal they were written as, not their binary value.
    EXPECT_EQ(Money::from_double(1.005).cents(), 101);
    EXPECT_EQ(Money::from_double(-1.005).cents(), -101);
    // The sum is held as 0.30000000000000004, and the stray digits must vanish in the rounding.
    EXPECT_EQ(Money::from_double(0.1 + 0.2).cents(), 30);
    // Beyond the exact range or not a number: refused, never taken for 0.
    for (double bad : {1e20, -1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        // 1e20 dollars would be 1e22 cents, far above the 64-bit limit of about 9.2e18. Infinity
        // and NaN have no amount at all.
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
        // Both optionals are dereferenced unchecked, so a row added to this table must hold text
        // that parses.
        const Money total = *Quantity::parse(c.qty) * *Money::parse(c.price);
        EXPECT_EQ(total.to_string(), c.total) << c.qty << " x " << c.price;
    }
}

// Thousandths times cents gives units of 0.00001, which is why the exact text has five decimals.
// For 0.333 x 1.25 the product is 333 x 125 = 41625 units, or 0.41625; that is 41.625 cents and
// rounds to 42.
TEST(ExactAmount, KeepsTheProductAndRoundsItOnceHalfAwayFromZero) {
    struct Case {
        const char* qty;
        const char* price;
        const char* exact;
        const char* cents;
    };
    // In the last row the product is 9,999,998,990,000,001 units, an odd number above 2^53, so a
    // double could not hold it exactly.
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
    // Adds 1.00500, 1.00500 and 0.30000. Rounding line by line would add 1.01, 1.01 and 0.30
    // instead, one cent more.
    for (const auto& [q, p] : lines) sum += ExactAmount::of(*Quantity::parse(q), *Money::parse(p));
    EXPECT_EQ(sum.to_string(), "2.31000");  // the rounded lines add up to 2.32
    EXPECT_EQ(sum.to_money(), Money::from_cents(231));

    // Beyond about 92 trillion dollars: refused, never wrapped around.
    EXPECT_THROW(ExactAmount::of(*Quantity::parse("999999999999"), *Money::parse("99999999")),
                 std::overflow_error);
    // The product is 9,223,372,036,854,775,800 units, just 7 below the largest signed 64-bit
    // number, so nearly any further addition overflows.
    ExactAmount near_max =
        ExactAmount::of(Quantity::from_thousandths(92233720368547758), Money::from_cents(100));
    EXPECT_EQ(near_max.to_string(), "92233720368547.75800");
    EXPECT_THROW(near_max += near_max, std::overflow_error);
    // The addition has to detect the overflow before storing anything, or a caller catching the
    // exception would be left with a damaged sum.
    EXPECT_EQ(near_max.to_string(), "92233720368547.75800") << "unchanged by the refusal";
}

// Only zeros after the decimal point are dropped: 10.010 becomes 10.01, but 1000 keeps its zeros.
// The point goes too when no decimals remain.
TEST(Quantity, PlainTextHasNoTrailingZeros) {
    const std::pair<const char*, const char*> cases[] = {
        {"2", "2"},         {"1.5", "1.5"},   {"0.125", "0.125"},  {"0", "0"},
        {"-0.75", "-0.75"}, {"1000", "1000"}, {"10.010", "10.01"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Quantity::parse(in)->to_plain_string(), out);
}

// to_string always shows three decimals, unlike the plain form above. Half a thousandth rounds up
// to 1, just as 1234.5 thousandths become 1235.
TEST(Quantity, ThousandthsRoundTrip) {
    EXPECT_EQ(Quantity::parse("2.5")->to_string(), "2.500");
    EXPECT_EQ(Quantity::parse("0.0005")->thousandths(), 1);
    EXPECT_EQ(Quantity::from_double(1.2345).to_string(), "1.235");
    EXPECT_FALSE(Quantity::parse("dos").has_value());
}

// A rate is a count of 0.00000001 steps, so 36.5 is 3,650,000,000 units. A ninth decimal of 5
// gives 3,612,345,678.5 units for 36.123456785, which rounds to 3,612,345,679.
TEST(Rate, ParsesToEightDecimalsHalfAwayFromZero) {
    struct Case {
        const char* text;
        std::int64_t units;
        const char* decimal;
    };
    const Case cases[] = {
        {"36.5", 3'650'000'000, "36.50000000"},
        {" 40 ", 4'000'000'000, "40.00000000"},
        {"+0.00000001", 1, "0.00000001"},
        {"36.123456785", 3'612'345'679, "36.12345679"},  // the ninth decimal rounds
        {"36.123456784", 3'612'345'678, "36.12345678"},
        {"-1.000000005", -100'000'001, "-1.00000001"},
        {"0.000000004", 0, "0.00000000"},
        // The column's largest.
        {"9999999999.99999999", 999'999'999'999'999'999, "9999999999.99999999"},
    };
    for (const auto& c : cases) {
        const auto r = Rate::parse(c.text);
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(r->units(), c.units) << c.text;
        EXPECT_EQ(r->to_string(), c.decimal) << c.text;
        // Text and the database's value read back to the same rate.
        EXPECT_EQ(Rate::parse(r->to_string()), r) << c.text;
        // Going through Value must lose nothing, and the kind must be Decimal so that the rate
        // does not pass through a binary double.
        EXPECT_EQ(Value(*r).to_rate(), *r) << c.text;
        EXPECT_EQ(Value(*r).kind(), Value::Kind::Decimal) << c.text;
    }
}

TEST(Rate, RefusesTextThatIsNotARate) {
    for (const char* text : {"", "abc", "36,5", "1,234.50", "1e3", "-", ".", "36.5.1", "1 2", "inf",
                             "nan", "36.5 Bs", "12345678901"}) {  // 11 whole digits
        // 12345678901 would still fit a 64-bit count of units, at about 1.23e18. What refuses it
        // is the limit of ten whole digits.
        EXPECT_FALSE(Rate::parse(text).has_value()) << text;
    }
    for (double bad : {1e11, -1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(Rate::from_double(bad), std::invalid_argument) << bad;
    }
    // Rate::parse answers bad text with an empty optional, whereas Value::to_rate throws, for null
    // as well as for text that is no number.
    EXPECT_THROW(Value("abc").to_rate(), std::invalid_argument);
    EXPECT_THROW(Value().to_rate(), std::invalid_argument);
}

// Decimal, integer, text and double values must all arrive at the same rate. The integer 7 means a
// rate of 7, not 7 units.
TEST(Rate, ReadsEveryKindTheDatabaseAnswers) {
    EXPECT_EQ(Value::decimal("36.45600000").to_rate(), test::rate("36.456"));
    EXPECT_EQ(Value(7).to_rate(), test::rate("7"));
    EXPECT_EQ(Value("40.125").to_rate(), test::rate("40.125"));
    // A binary number rounds as the decimal it was written as.
    EXPECT_EQ(Value(36.123456785).to_rate(), test::rate("36.12345679"));
    // At eight decimals the stray digits of 0.30000000000000004 disappear.
    EXPECT_EQ(Rate::from_double(0.1 + 0.2), test::rate("0.3"));
}

// What counts is the stored value, not the text: 0.000000004 rounds to 0 units and is unknown,
// while 0.00000001 is 1 unit and the smallest known rate. A default Rate is zero and therefore
// unknown.
TEST(Rate, UnknownUnlessAboveZero) {
    EXPECT_FALSE(Rate{}.known());
    for (const char* text : {"0", "0.00000000", "-36.5", "0.000000004"})
        EXPECT_FALSE(test::rate(text).known()) << text;
    for (const char* text : {"0.00000001", "36.5", "1"})
        EXPECT_TRUE(test::rate(text).known()) << text;
    EXPECT_EQ(ONE_TO_ONE_RATE, test::rate("1"));
    // Nothing to convert with gives no bolívares, never the dollar figure.
    EXPECT_EQ(*Money::parse("15.26") * Rate{}, Money{});
}

// Trailing zeros are not part of a rate, so 36.50 equals 36.5, and a difference of one unit is
// enough to order two rates.
TEST(Rate, ComparesByValue) {
    EXPECT_EQ(test::rate("36.50"), test::rate("36.5"));
    EXPECT_LT(test::rate("36.5"), test::rate("36.50000001"));
    EXPECT_GT(test::rate("0.01"), Rate{});
    EXPECT_LT(test::rate("-1"), Rate{});
}

TEST(Rate, ShownToTwoDecimalsHalfAwayFromZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"36.456", "36.46"}, {"36.455", "36.46"}, {"-36.455", "-36.46"}, {"36.454", "36.45"},
        {"38.125", "38.13"}, {"0.005", "0.01"},   {"36.50", "36.50"},    {"0.00499999", "0.00"},
    };
    for (const auto& [in, shown] : cases) {
        // to_string(2) gives text and rounded(2) gives a Rate; both must round alike, so that the
        // figure shown and the figure computed with agree.
        EXPECT_EQ(test::rate(in).to_string(2), shown) << in;
        EXPECT_EQ(test::rate(in).rounded(2), test::rate(shown)) << in;
    }
}

// Trailing zeros go, but one decimal stays: 1 is written 1.0, where a Quantity's plain text would
// be just 1.
TEST(Rate, ShortTextKeepsOneDecimal) {
    const std::pair<const char*, const char*> cases[] = {
        {"36.5", "36.5"},     {"1", "1.0"},           {"40.0", "40.0"},
        {"36.504", "36.504"}, {"1234.56", "1234.56"}, {"0.00000001", "0.00000001"},
        {"-2", "-2.0"},
    };
    for (const auto& [in, text] : cases) EXPECT_EQ(test::rate(in).to_short_string(), text) << in;
}

// Dollars times a rate to the cent: one rounding, half away from zero, of the
// exact product.
TEST(Rate, MoneyTimesRateRoundsTheExactProductOnce) {
    struct Case {
        const char* amount;
        const char* tasa;
        const char* bs;
    };
    // 1.00 x 36.12499999 is 3612.499999 cents and must stay 3612. Rounding first to fewer decimals
    // would turn it into 3612.5 and then 3613, which is why the product may be rounded only once.
    const Case cases[] = {
        {"0.01", "0.5", "0.01"},  // 0.005: half a cent, away from zero
        {"-0.01", "0.5", "-0.01"},
        {"0.03", "0.5", "0.02"},      // 0.015
        {"1.00", "36.125", "36.13"},  // .xx5
        {"-1.00", "36.125", "-36.13"},
        {"1.00", "36.12499999", "36.12"},
        {"15.26", "36.5", "556.99"},
        {"2.05", "0.1", "0.21"},  // 0.205, which a double holds as 0.20499..
        {"0", "40", "0"},
        {"999999.99", "100", "99999999.00"},
        {"1.00", "36.123456789", "36.12"},
        {"-20.00", "36.5", "-730.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " x " + c.tasa);
        const Money usd = *Money::parse(c.amount);
        EXPECT_EQ(usd * test::rate(c.tasa), *Money::parse(c.bs));
        EXPECT_EQ(ExactAmount::of(usd) * test::rate(c.tasa), *Money::parse(c.bs))
            << "an amount in cents converts alike as an exact one";
    }
    // Products of large amounts and rates need more than 64 bits on the way.
    const Money largest = Money::from_cents(std::numeric_limits<std::int64_t>::max());
    // The product in between is about 9.2e26, although the result fits in 64 bits again.
    EXPECT_EQ(largest * test::rate("1"), largest);
    // The exact result is about 9,223,372,027,631,403,763.145 cents, close to the limit and far
    // more digits than a double keeps.
    EXPECT_EQ(Money::from_cents(92'233'720'368'547'758) * test::rate("99.9999999"),
              Money::from_cents(9'223'372'027'631'403'763));
    // Beyond what Money holds: refused, never wrapped round.
    EXPECT_THROW(*Money::parse("999999999999999.99") * test::rate("9999999999.99999999"),
                 std::overflow_error);
    // One rate unit above 1 adds about 92 billion cents to the largest amount, so it no longer
    // fits. The next line checks the negative end.
    EXPECT_THROW(largest * test::rate("1.00000001"), std::overflow_error);
    EXPECT_THROW(-largest * test::rate("2"), std::overflow_error);
}

// Units of 0.00001 times units of 0.00000001 give thirteen decimals: 41625 x 3,650,000,000 is
// 15.193125 bolívares, rounded to 15.19.
TEST(Rate, ExactAmountTimesRateRoundsOnceFromTheExactAmount) {
    struct Case {
        const char* qty;
        const char* price;
        const char* tasa;
        const char* bs;
    };
    const Case cases[] = {
        {"0.333", "1.25", "36.5", "15.19"},  // 0.41625 x 36.5; its rounded 0.42 would give 15.33
        {"0.5", "0.01", "1", "0.01"},        // exactly half a cent
        {"-0.5", "0.01", "1", "-0.01"},      // and below zero
        {"0.001", "0.01", "0.5", "0.00"},    // 0.000005
        {"2.675", "1.00", "2", "5.35"},      // the decimal, not a binary 2.67499..
    };
    for (const auto& c : cases) {
        const ExactAmount exact = ExactAmount::of(*Quantity::parse(c.qty), *Money::parse(c.price));
        EXPECT_EQ(exact * test::rate(c.tasa), *Money::parse(c.bs))
            << c.qty << " x " << c.price << " x " << c.tasa;
    }
}

// A running bolívar sum rounded after every addition: one rounding of the
// exact base + amount × rate, never base + a rounded product.
TEST(Rate, PlusTimesRateRoundsTheWholeSumOnce) {
    struct Case {
        const char* base;
        const char* amount;
        const char* tasa;
        const char* expected;
    };
    // The second and third rows are the ones that tell the two methods apart. For -1.00 + 0.01 x
    // 0.5 the exact sum is -0.995 and gives -1.00; rounding the product to 0.01 first would give
    // -0.99. The other rows come out the same either way.
    const Case cases[] = {
        {"0.01", "0.01", "0.5", "0.02"},    // 0.015 -> 0.02
        {"1.00", "-0.01", "0.5", "1.00"},   // 0.995 -> 1.00; a rounded -0.01 would give 0.99
        {"-1.00", "0.01", "0.5", "-1.00"},  // -0.995 -> -1.00
        {"4000000.02", "1234.56", "36.12345678", "4044596.59"},
        {"0", "15.26", "36.5", "556.99"},  // the product's own case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            plus_times_rate(*Money::parse(c.base), *Money::parse(c.amount), test::rate(c.tasa)),
            *Money::parse(c.expected))
            << c.base << " + " << c.amount << " x " << c.tasa;
    }
}

TEST(DivideHalfAway, RoundsTheQuotientAwayFromZero) {
    struct Case {
        WideInt n, d, q;
    };
    // Integer division cuts towards zero, so the remainder has to decide: 15 / 10 leaves 5,
    // exactly half, and moves from 1 to 2. With an odd divisor no exact half exists, so 10 / 3
    // stays 3 and 11 / 3 becomes 4. The divisors here are all positive.
    const Case cases[] = {{15, 10, 2}, {-15, 10, -2}, {14, 10, 1}, {-14, 10, -1},
                          {5, 10, 1},  {4, 10, 0},    {0, 7, 0},   {7, 2, 4},
                          {-7, 2, -4}, {10, 3, 3},    {11, 3, 4},  {-11, 3, -4}};
    for (const auto& c : cases) {
        // The cast to long long serves only the failure message, and the table's numbers are small
        // enough for it.
        EXPECT_TRUE(divide_half_away(c.n, c.d) == c.q)
            << static_cast<long long>(c.n) << " / " << static_cast<long long>(c.d);
    }
    // Beyond 64 bits.
    const WideInt big = static_cast<WideInt>(std::numeric_limits<std::int64_t>::max()) * 1000 + 500;
    // The quotient is the 64-bit maximum plus one half, so rounding carries it past 64 bits; the
    // expected value is widened before adding 1 for the same reason.
    EXPECT_TRUE(divide_half_away(big, 1000) ==
                static_cast<WideInt>(std::numeric_limits<std::int64_t>::max()) + 1);
}

// An integer counts whole units of the target type, so 7 becomes 7.00 or 700 cents. Text and
// decimals are parsed, and a decimal with a zero fraction may become an integer.
TEST(Value, ConversionsByKind) {
    EXPECT_EQ(Value::decimal("12.30").to_money().cents(), 1230);
    EXPECT_EQ(Value(7).to_money().cents(), 700);
    EXPECT_EQ(Value("2.500").to_quantity().thousandths(), 2500);
    EXPECT_EQ(Value("42").to_int(), 42);
    EXPECT_EQ(Value::decimal("3.00").to_int(), 3);
    EXPECT_DOUBLE_EQ(Value::decimal("36.45600000").to_double(), 36.456);
    EXPECT_EQ(Value(Money::from_cents(199)).kind(), Value::Kind::Decimal);
    EXPECT_EQ(Value(Money::from_cents(199)).to_string(), "1.99");
    // Null is empty text here, but the numeric conversions below throw for it.
    EXPECT_EQ(Value().to_string(), "");
    EXPECT_EQ(Value(2.5).to_string(), "2.5");
}

// Empty text throws like any other non-number; reading it as 0 would hide a missing quantity or
// price.
TEST(Value, NonNumbersThrowInsteadOfGuessing) {
    EXPECT_THROW(Value().to_int(), std::invalid_argument);
    EXPECT_THROW(Value("abc").to_double(), std::invalid_argument);
    EXPECT_THROW(Value("12,50").to_money(), std::invalid_argument);
    EXPECT_THROW(Value("").to_quantity(), std::invalid_argument);
}

TEST(RowRecord, KeepsColumnOrderAndFindsByLabel) {
    RowRecord r({{"b", Value(1)}, {"a", Value("x")}});
    // Setting an existing label replaces its value in place, while a new label goes to the end, so
    // the order stays b, a, c.
    r.set("a", Value("y"));
    r.set("c", Value());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.fields()[0].first, "b");
    EXPECT_EQ(r.fields()[2].first, "c");
    EXPECT_EQ(r.at("a").to_string(), "y");
    // A column holding null is present; a missing one is a null pointer from find and an exception
    // from at.
    EXPECT_TRUE(r.at("c").is_null());
    EXPECT_EQ(r.find("zz"), nullptr);
    EXPECT_THROW(r.at("zz"), std::out_of_range);
}

}  // namespace
}  // namespace pos
