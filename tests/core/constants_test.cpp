/*
 * Pins the exact text format_currency gives for doubles, Money, whole numbers and strings, along
 * with the order of the unit and document lists and the weight-unit check. Most formatting tests
 * walk a table of inputs and expected texts and print the failing input. The tables share one
 * layout: symbol, space, minus sign, digits grouped by commas, two decimals. Text that is not a
 * number comes back as it went in.
 */
#include "core/base/constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pos {
namespace {

struct DoubleCase {
    double value;
    bool symbol;
    std::string expected;
};

TEST(FormatCurrency, DoublesRoundToCentsAndGroupThousands) {
    // Rounding has to come before grouping: 999.995 becomes 1,000.00 and gains a digit and a
    // comma, while 999.994 stays 999.99.
    const std::vector<DoubleCase> cases = {
        {0.0, true, "$ 0.00"},
        {1234.5, true, "$ 1,234.50"},
        {1234.5, false, "1,234.50"},
        {1234567.891, false, "1,234,567.89"},
        {-5.0, true, "$ -5.00"},
        {-1234.5, true, "$ -1,234.50"},
        {-1234567.891, false, "-1,234,567.89"},
        {0.005, true, "$ 0.01"},    // half away from zero
        {-0.005, true, "$ -0.01"},  // ... on both sides
        {1.005, true, "$ 1.01"},    // the decimal meant, not the binary 1.00499...
        {2.675, false, "2.68"},
        {999.995, true, "$ 1,000.00"},
        {999.994, true, "$ 999.99"},
        {0.1 + 0.2, false, "0.30"},
        {12.0, false, "12.00"},
        {100.0, false, "100.00"},
        {999.0, false, "999.00"},
        {1000.0, false, "1,000.00"},
        {100000.0, false, "100,000.00"},
        {1000000.0, true, "$ 1,000,000.00"},
        {987654321.12, false, "987,654,321.12"},
        {12345678901.25, false, "12,345,678,901.25"},
        // Past the range where a double carries cents: integer digits exact.
        {1e15, false, "1,000,000,000,000,000.00"},
        {-2e18, true, "$ -2,000,000,000,000,000,000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_currency(c.value, c.symbol), c.expected)
            << "value " << c.value << " symbol " << c.symbol;
    }
}

TEST(FormatCurrency, MoneyIsWrittenFromExactCents) {
    struct Case {
        std::int64_t cents;
        std::string expected;
    };
    // For -1 and -99 the whole part is 0, and cents / 100 loses the minus, so the sign has to be
    // taken from the cents themselves. INT64_MIN has no positive counterpart in 64 bits: plain
    // negation would overflow, and its text ends in .08 where INT64_MAX ends in .07.
    const std::vector<Case> cases = {
        {0, "$ 0.00"},
        {1, "$ 0.01"},
        {-1, "$ -0.01"},
        {-99, "$ -0.99"},
        {123450, "$ 1,234.50"},
        {-500, "$ -5.00"},
        {100000, "$ 1,000.00"},
        {99999999, "$ 999,999.99"},
        // The largest amount cents can hold.
        {INT64_MAX, "$ 92,233,720,368,547,758.07"},
        {INT64_MIN, "$ -92,233,720,368,547,758.08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_currency(Money::from_cents(c.cents)), c.expected) << c.cents;
    }
    EXPECT_EQ(format_currency(Money::from_cents(123450), false), "1,234.50");
}

TEST(FormatCurrency, WholeNumbersFormatAsAmounts) {
    // A bare integer counts whole units, not cents: -5 gives -5.00, whereas Money::from_cents(-5)
    // would be five hundredths.
    EXPECT_EQ(format_currency(0), "$ 0.00");
    EXPECT_EQ(format_currency(-5), "$ -5.00");
    EXPECT_EQ(format_currency(1234567LL, false), "1,234,567.00");
}

TEST(FormatCurrency, TextIsFormattedWhenNumericElseReturnedUnchanged) {
    struct Case {
        std::string text;
        bool symbol;
        std::string expected;
    };
    // The text must be numeric as a whole: outer spaces, a leading plus and an exponent are
    // accepted, but trailing letters, a second sign or grouping commas leave it untouched. "nan"
    // and "inf" count as text too, although common number parsers accept them.
    const std::vector<Case> cases = {
        {"1234.5", true, "$ 1,234.50"},
        {"  -5 ", true, "$ -5.00"},
        {"0.005", false, "0.01"},
        {"1234567.891", false, "1,234,567.89"},
        {"1e3", true, "$ 1,000.00"},
        {"+7.5", true, "$ 7.50"},
        // Not numbers: the plain text, never with the symbol.
        {"abc", true, "abc"},
        {"", true, ""},
        {"12abc", true, "12abc"},
        {"1,234.50", true, "1,234.50"},
        {"+-5", true, "+-5"},
        {"nan", true, "nan"},
        {"inf", false, "inf"},
        {"N/A", false, "N/A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_currency(std::string_view(c.text), c.symbol), c.expected)
            << "'" << c.text << "'";
    }
    // Literals and std::string pick the text overload, not bool conversions.
    EXPECT_EQ(format_currency("abc"), "abc");
    EXPECT_EQ(format_currency(std::string("10")), "$ 10.00");
}

TEST(Constants, ListsKeepTheirOrder) {
    const std::vector<std::string_view> unidades = {
        "Unidad",  "Libra", "Kilogramo", "Caja",  "Paquete", "Lata",    "Galon",
        "Botella", "Tira",  "Sobre",     "Bolsa", "Saco",    "Tarjeta", "Otro"};
    // A wrong count ends the test here, before the lists and the version are compared.
    ASSERT_EQ(PRODUCTO_UNIDAD.size(), 14u);
    EXPECT_EQ(std::vector<std::string_view>(PRODUCTO_UNIDAD.begin(), PRODUCTO_UNIDAD.end()),
              unidades);

    const std::vector<std::string_view> documentos = {"V", "E", "P", "J", "G", "C"};
    EXPECT_EQ(std::vector<std::string_view>(DOCUMENTOS_USUARIOS.begin(), DOCUMENTOS_USUARIOS.end()),
              documentos);
    EXPECT_EQ(VERSION, "1.0.1");
}

TEST(Constants, OnlyKilogramoAndLibraAreSoldByWeight) {
    // The count covers the whole list, so together with the two named units below it proves that
    // no other listed unit is sold by weight.
    int weight_units = 0;
    for (auto unidad : PRODUCTO_UNIDAD) {
        if (is_weight_unit(unidad)) ++weight_units;
    }
    EXPECT_EQ(weight_units, 2);
    EXPECT_TRUE(is_weight_unit("Kilogramo"));
    EXPECT_TRUE(is_weight_unit("Libra"));
    // The match is case-sensitive.
    EXPECT_FALSE(is_weight_unit("kilogramo"));
    EXPECT_FALSE(is_weight_unit("Unidad"));
    EXPECT_FALSE(is_weight_unit(""));
}

}  // namespace
}  // namespace pos
