/*
 * Pins how numbers typed by a person are read into amounts, quantities and rates, and which
 * Spanish sentence explains a refusal. Small wrappers run read_typed for one field and flatten its
 * result into a text, so a table can list accepted and refused input side by side. The last test
 * goes the other way, from a value through entry_text and back. The central rule concerns a single
 * comma or point before three digits: it could mark decimals or thousands, so it is refused
 * instead of guessed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/typed_number.h"

namespace pos {
namespace {

// The reading as one text: the value as the program writes it, or the
// refusal, so a table row says what a person sees either way.
template <class T>
std::string reading(const TypedNumber<T>& r, std::string (*write)(T)) {
    // Fails when both are present and also when both are missing, since the two booleans are then
    // equal.
    EXPECT_NE(r.value.has_value(), !r.refusal.empty()) << "a value and a refusal at once";
    return r.value ? write(*r.value) : r.refusal;
}

// The type is spelled out as reading<Money> because it cannot be deduced from a lambda. Once it is
// given, the lambda converts to the plain function pointer, which works only without captures. The
// floor defaults to zero, so negatives are refused unless a call asks otherwise.
std::string money(const char* text, NumberFloor floor = NumberFloor::zero) {
    return reading<Money>(read_typed(text, NumberField<Money>{"Monto", floor}),
                          [](Money m) { return m.to_string(); });
}
std::string quantity(const char* text) {
    return reading<Quantity>(read_typed(text, NumberField<Quantity>{"Peso"}),
                             [](Quantity q) { return q.to_string(); });
}
// As the manual rate entry reads it: above 0.
std::string rate(const char* text) {
    return reading<Rate>(read_typed(text, NumberField<Rate>{"Tasa", NumberFloor::above_zero}),
                         [](Rate r) { return r.to_string(); });
}

struct Case {
    const char* typed;
    std::string read;
};

const std::string MONEY_NAN = "El campo \"Monto\" pide un número, como 12,50 o 12.50.";
const std::string MONEY_GROUPS =
    "El campo \"Monto\" tiene los separadores de miles mal puestos: escriba el número sin ellos, "
    "como 12,50 o 12.50.";

TEST(TypedNumber, AmountsTakeACommaOrAPointAndThousandsOnlyWhereTheyAreClear) {
    // A lone separator before three digits is undecided when one to three digits stand before it
    // and they are not just 0: 1234.567 has four and is read as 1234.57. The refusal offers the
    // decimal reading only where the type can hold it: 12,500 could be 12,5, but 12,345 has a
    // third decimal that cents cannot keep, so just 12345 is offered. Groups are checked strictly,
    // so 1.23,50 is refused.
    const Case cases[] = {
        {"36,50", "36.50"},
        {"36.50", "36.50"},
        {"0,90", "0.90"},
        {" 7,1 ", "7.10"},
        {"12", "12.00"},
        {",5", "0.50"},
        {"5,", "5.00"},
        {"+3", "3.00"},
        {"1234,5", "1234.50"},
        // Both separators: the last one is the decimal one.
        {"1.234,50", "1234.50"},
        {"1,234.50", "1234.50"},
        {"12.345.678,90", "12345678.90"},
        {"1,234,567.8", "1234567.80"},
        // One kind used more than once: thousands only.
        {"1.234.567", "1234567.00"},
        {"1,234,567", "1234567.00"},
        // One separator before three digits: 1234 or 1,234? Refused.
        {"1.234",
         "El campo \"Monto\" no deja claro si \"1.234\" es 1234: escriba 1234, sin "
         "separador de miles."},
        {"999,000",
         "El campo \"Monto\" no deja claro si \"999,000\" es 999000 o 999: escriba "
         "999000 o 999."},
        {"0,123", "0.12"},  // a head of 0 is no thousands group
        {"0,905", "0.91"},  // half away from zero
        {"12,500",
         "El campo \"Monto\" no deja claro si \"12,500\" es 12500 o 12,5: escriba "
         "12500 o 12,5."},
        {"12,345",
         "El campo \"Monto\" no deja claro si \"12,345\" es 12345: escriba 12345, sin "
         "separador de miles."},
        {"1234.567", "1234.57"},
        {"-1234,565", "El campo \"Monto\" no admite números negativos."},
        {"1.23,50", MONEY_GROUPS},
        {"1,2,3", MONEY_GROUPS},
        {"12,34.5", MONEY_GROUPS},
        {"1.234,5,6", MONEY_GROUPS},
        {"1.234.5", MONEY_GROUPS},
        {".234.567", MONEY_GROUPS},
        {"1234.567,5", MONEY_GROUPS},
        {"", MONEY_NAN},
        {"   ", MONEY_NAN},
        {"abc", MONEY_NAN},
        {"$5", MONEY_NAN},
        {"5 $", MONEY_NAN},
        {"1 234", MONEY_NAN},
        {"1e3", MONEY_NAN},
        {",", MONEY_NAN},
        {"-", MONEY_NAN},
        {"--5", MONEY_NAN},
        {"-5", "El campo \"Monto\" no admite números negativos."},
        {"1234567890123456",
         "El campo \"Monto\" admite como máximo 15 cifras antes de los "
         "decimales."},
        {"000000000000000012,5", "12.50"},  // leading zeros are no digits of the amount
    };
    // The quotes in the message make blank and empty input visible.
    for (const Case& c : cases) EXPECT_EQ(money(c.typed), c.read) << '"' << c.typed << '"';
}

TEST(TypedNumber, QuantitiesAndRatesReadTheirOwnDecimals) {
    const std::string RATE_NAN = "El campo \"Tasa\" pide un número, como 36,50 o 36.50.";
    const std::string RATE_NOT_ABOVE_ZERO = "El campo \"Tasa\" debe ser mayor que 0.";
    // Quantities keep three decimals, so 1,234 has two possible readings here, where an amount has
    // one. The way out is a fourth decimal: 1,2340 cannot be a thousands group. Rounding is done
    // once from all the digits: 0,12549 gives 0.125, whereas going digit by digit would pass
    // through 0.1255 and end at 0.126.
    const Case quantities[] = {
        {"0,750", "0.750"},
        {"0.750", "0.750"},
        {"1,5", "1.500"},
        {"2", "2.000"},
        {"1.250,5", "1250.500"},
        {"1,250",
         "El campo \"Peso\" no deja claro si \"1,250\" es 1250 o 1,25: escriba 1250 o "
         "1,25."},
        {"5.000", "El campo \"Peso\" no deja claro si \"5.000\" es 5000 o 5: escriba 5000 o 5."},
        {"1,234",
         "El campo \"Peso\" no deja claro si \"1,234\" es 1234 o 1,2340: escriba 1234 "
         "o 1,2340."},
        {"1,2340", "1.234"},
        {"0,12549", "0.125"},
        {"0,1255", "0.126"},
        {"kilo", "El campo \"Peso\" pide un número, como 0,750 o 0.750."},
    };
    for (const Case& c : quantities) EXPECT_EQ(quantity(c.typed), c.read) << '"' << c.typed << '"';

    // Rates keep eight decimals and take ten digits before them, where amounts take fifteen. Forms
    // that C number parsing accepts, such as 3.65e1, inf, nan and 0x1A, are refused. The floor is
    // checked after rounding, and with this floor a negative gets the same message as 0, not the
    // one about negative numbers.
    const Case rates[] = {
        {"36,50", "36.50000000"},
        {"36.50", "36.50000000"},
        {"36,12345678", "36.12345678"},
        {"1.234,5", "1234.50000000"},
        {"36,500",
         "El campo \"Tasa\" no deja claro si \"36,500\" es 36500 o 36,5: escriba 36500 "
         "o 36,5."},
        {"36,123456785", "36.12345679"},
        {"12345678901", "El campo \"Tasa\" admite como máximo 10 cifras antes de los decimales."},
        {"  36.5\t", "36.50000000"},
        {"+12,25", "12.25000000"},
        {"3.65e1", RATE_NAN},
        {"36.5 Bs", RATE_NAN},
        {"inf", RATE_NAN},
        {"nan", RATE_NAN},
        {"0x1A", RATE_NAN},
        {".", RATE_NAN},
        {"+", RATE_NAN},
        {"0", RATE_NOT_ABOVE_ZERO},
        {"0,000000004", RATE_NOT_ABOVE_ZERO},  // 0 at eight decimals
        {"-5", RATE_NOT_ABOVE_ZERO},
        {"-0", RATE_NOT_ABOVE_ZERO},
    };
    for (const Case& c : rates) EXPECT_EQ(rate(c.typed), c.read) << '"' << c.typed << '"';
}

TEST(TypedNumber, TheFloorAndTheLargestValueAreRefusedByName) {
    EXPECT_EQ(money("0", NumberFloor::above_zero), "El campo \"Monto\" debe ser mayor que 0.");
    EXPECT_EQ(money("-0,00", NumberFloor::above_zero), "El campo \"Monto\" debe ser mayor que 0.");
    EXPECT_EQ(money("0,01", NumberFloor::above_zero), "0.01");
    EXPECT_EQ(money("0", NumberFloor::zero), "0.00");
    EXPECT_EQ(money("-1,5", NumberFloor::any), "-1.50");
    EXPECT_EQ(money("-1.234,5", NumberFloor::any), "-1234.50");

    const NumberField<Quantity> stock{"Stock Actual", NumberFloor::zero,
                                      Quantity::from_thousandths(999'999'999'999)};
    // A half cent rounds away from zero for negatives as well: -1234.565 becomes -1234.57, not
    // -1234.56.
    EXPECT_EQ(read_typed("-1234,565", NumberField<Money>{"Monto", NumberFloor::any}).value,
              Money::from_cents(-123457));
    EXPECT_EQ(read_typed("999.999.999,999", stock).value,
              Quantity::from_thousandths(999'999'999'999));
    EXPECT_EQ(read_typed("1.000.000.000", stock).refusal,
              "El campo \"Stock Actual\" admite como máximo 999,999,999.999.");
    // The limit applies to the size without the sign, so the same most bounds the negative side
    // too.
    const NumberField<Quantity> signed_stock{"Stock Actual", NumberFloor::any, stock.most};
    EXPECT_EQ(read_typed("-999.999.999,999", signed_stock).value,
              Quantity::from_thousandths(-999'999'999'999));
    EXPECT_EQ(read_typed("-1.000.000.000", signed_stock).refusal,
              "El campo \"Stock Actual\" admite como máximo 999,999,999.999.");
    // The limit is 999,999.99, so 1000000 is one cent too many. Its seven digits are well within
    // the fifteen an amount allows, so it is most that refuses it.
    const NumberField<Money> price{"Precio Venta ($)", NumberFloor::zero,
                                   Money::from_cents(99'999'999)};
    EXPECT_EQ(read_typed("1000000", price).refusal,
              "El campo \"Precio Venta ($)\" admite como máximo 999,999.99.");
}

// What a form shows for editing is read back as it was, also where three
// decimals alone would be refused as undecided.
TEST(TypedNumber, AnEntryFilledWithAValueReadsItBack) {
    // 1234 thousandths is the hard case: "1.234" would be refused, so a zero is added to make it
    // "1.2340". 250 has only a 0 before the mark and 1'234'567 has four digits there, so neither
    // is undecided. The value -1234 is the reason the field uses NumberFloor::any.
    for (std::int64_t t : {0, 1500, 1234, 999'999, -1234, 1'234'567, 12'345, 250}) {
        const Quantity q = Quantity::from_thousandths(t);
        EXPECT_EQ(read_typed(entry_text(q), NumberField<Quantity>{"Stock", NumberFloor::any}).value,
                  q)
            << entry_text(q);
    }
    EXPECT_EQ(entry_text(Quantity::from_thousandths(1234)), "1.2340");
    EXPECT_EQ(entry_text(Quantity::from_thousandths(1500)), "1.5");
    // Rates count units of eight decimals: 3'650'400'000 is 36.504, which needs the added zero of
    // "36.5040", and 3'650'000'000 is 36.5. All four literals carry LL because a braced list in a
    // range-based for needs one common type.
    for (std::int64_t u : {3'650'400'000LL, 3'650'000'000LL, 123'456'789LL, 50'000'000'000LL}) {
        const Rate r = Rate::from_units(u);
        EXPECT_EQ(read_typed(entry_text(r), NumberField<Rate>{"Tasa"}).value, r) << entry_text(r);
    }
    EXPECT_EQ(entry_text(Rate::from_units(3'650'400'000LL)), "36.5040");
    // These are cents, so 123'450 is 1234.50 and -500 is -5.00, which again needs a floor that
    // lets negatives through.
    for (std::int64_t c : {0, 5, 123'450, -500}) {
        const Money m = Money::from_cents(c);
        EXPECT_EQ(read_typed(entry_text(m), NumberField<Money>{"Monto", NumberFloor::any}).value, m)
            << entry_text(m);
    }
}

}  // namespace
}  // namespace pos
