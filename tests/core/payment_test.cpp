/*
 * Checks the payment arithmetic with exact decimal figures: conversion between dollars and
 * bolívares at a rate, the IGTF percentage, and the tender a customer hands over. A payment line
 * is built with make_line, settle turns the lines into a tender with its change and tax, and
 * validate_tender returns either ok or the message a cashier reads. The terms (total, rate, IGTF)
 * go into both steps, so a tender settled under one set can be refused under another. The payment
 * methods below are shared by the tests and stand for the list of known methods at validation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/payment.h"
#include "support/exact_numbers.h"

namespace pos {
namespace {

using test::rate;
using test::usd;

// The third value marks a method whose line needs a reference, here just PAGO_MOVIL. The last
// marks cash, and change may come out of cash alone, so ZELLE and PAGO_MOVIL must not exceed the
// total.
const PaymentMethod EFECTIVO{1, "Efectivo", false, true, Currency::usd, true};
const PaymentMethod EFECTIVO_BS{2, "Efectivo Bs", false, true, Currency::bs, true};
const PaymentMethod PAGO_MOVIL{3, "Pago Móvil", true, true, Currency::bs, false};
const PaymentMethod ZELLE{4, "Zelle", false, true, Currency::usd, false};
const std::vector<PaymentMethod> METODOS{EFECTIVO, EFECTIVO_BS, PAGO_MOVIL, ZELLE};

// The tax is given in hundredths of a percent, so 300 means 3%, and leaving it out means no tax.
TenderTerms terms(const char* total, const char* tasa, std::int64_t igtf = 0) {
    return {usd(total), rate(tasa), Percent::from_hundredths(igtf)};
}

TEST(Payment, BolivarsAndDollarsConvertOneWayAndBackExactly) {
    struct Case {
        const char* usd;
        const char* tasa;
        const char* bs;
    };
    // Amounts round to the cent, halves away from zero: 0.01 x 36.5 = 0.365 gives 0.37, 1.00 x
    // 123.455 gives 123.46, and 0.05 x 0.1 = 0.005 gives 0.01.
    const Case cases[] = {
        {"7.40", "36.5", "270.10"},        {"0.01", "36.5", "0.37"},
        {"4.13", "40.12345678", "165.71"}, {"2.60", "1", "2.60"},
        {"1.00", "123.455", "123.46"},     {"0.05", "0.1", "0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usd) + " at " + c.tasa);
        // The helper usd only reads an amount, so it serves for the expected bolívares as well.
        EXPECT_EQ(amount_in(usd(c.usd), Currency::bs, rate(c.tasa)), usd(c.bs));
        EXPECT_EQ(amount_in(usd(c.usd), Currency::usd, rate(c.tasa)), usd(c.usd));
    }
    // At 1 Bs/$ or more the way back lands on the same cent.
    for (const char* tasa : {"1", "36.5", "40.12345678", "412.7"})
        for (std::int64_t cents = 0; cents < 3000; ++cents) {
            const Money d = Money::from_cents(cents);
            // Below 1 Bs/$ the way back cannot hold: $0.05 at 0.1 becomes Bs 0.01, which is worth
            // $0.10. That is why the rates tried here start at 1.
            ASSERT_EQ(usd_value(amount_in(d, Currency::bs, rate(tasa)), Currency::bs, rate(tasa)),
                      d)
                << cents << " at " << tasa;
        }
    EXPECT_EQ(usd_value(usd("100"), Currency::bs, Rate{}), Money{}) << "no rate, no value";
}

TEST(Payment, PercentReadsTheSettingAndTaxesToTheCent) {
    EXPECT_EQ(Percent::parse("3")->hundredths(), 300);
    EXPECT_EQ(Percent::parse("3.5")->to_string(), "3.5");
    EXPECT_EQ(Percent::parse("0")->to_string(), "0");
    // A negative, a figure above 100, a word and an empty text give no percentage at all, rather
    // than zero.
    for (const char* bad : {"-1", "100.01", "tres", ""}) EXPECT_FALSE(Percent::parse(bad)) << bad;
    // 3% of 7.40 is 0.222, which rounds down to 0.22; below, 3% of 0.49 is 0.0147 and gives 0.01.
    EXPECT_EQ(Percent::from_hundredths(300).of(usd("7.40")), usd("0.22"));
    EXPECT_EQ(Percent::from_hundredths(300).of(usd("0.50")), usd("0.02"));  // 0.015 away from 0
    EXPECT_EQ(Percent::from_hundredths(300).of(usd("0.49")), usd("0.01"));
}

TEST(Payment, ChangeComesFromWhatIsPaidBeyondTheTotal) {
    // $10 cash for a $7.40 sale, change in Bs at the sale's rate.
    const TenderTerms t = terms("7.40", "36.5");
    const Tender tender = settle({make_line(EFECTIVO, usd("10"), t.tasa)}, Currency::bs, t);
    // The change is worked out in dollars first, 10 - 7.40 = 2.60, and then handed over in
    // bolívares: 2.60 x 36.5 = 94.90.
    EXPECT_EQ(tender.cambio_usd, usd("2.60"));
    EXPECT_EQ(tender.cambio, usd("94.90"));
    EXPECT_TRUE(validate_tender(tender, t, METODOS).ok);

    // $5 cash plus the rest by Pago Móvil: the remainder offered in Bs pays
    // exactly, no change.
    const std::vector<PaymentLine> first{make_line(EFECTIVO, usd("5"), t.tasa)};
    // After $5 there are $2.40 left, and 2.40 x 36.5 = 87.60.
    const Money rest = remainder_in(first, Currency::bs, t);
    EXPECT_EQ(rest, usd("87.60"));
    std::vector<PaymentLine> both = first;
    both.push_back(make_line(PAGO_MOVIL, rest, t.tasa, "00123"));
    const Tender split = settle(both, Currency::usd, t);
    EXPECT_EQ(split.cambio_usd, Money{});
    EXPECT_EQ(remaining_usd(split.lines, t), Money{});
    EXPECT_TRUE(validate_tender(split, t, METODOS).ok);
}

TEST(Payment, IgtfFallsOnTheTotalTheDollarsPayNotOnChangeNorOnBolivars) {
    struct Case {
        const char* name;
        std::vector<PaymentLine> lines;
        const char* igtf;
    };
    // The tax is taken on dollars up to the total: $20 for a $10 sale is taxed on 10 and gives
    // 0.30, while $5 with the rest in bolívares gives 0.15.
    const TenderTerms t = terms("10.00", "40", 300);
    const Case cases[] = {
        {"all dollars, with change", {make_line(EFECTIVO, usd("20"), t.tasa)}, "0.30"},
        {"all bolívars", {make_line(PAGO_MOVIL, usd("400"), t.tasa, "1")}, "0.00"},
        {"half and half",
         {make_line(EFECTIVO, usd("5"), t.tasa), make_line(EFECTIVO_BS, usd("200"), t.tasa)},
         "0.15"},
        {"small dollar part", {make_line(ZELLE, usd("1"), t.tasa)}, "0.03"},
        // Dollars pay the total first: bolívars on top give change, no less tax.
        {"dollars for all, bolívars on top",
         {make_line(EFECTIVO, usd("10"), t.tasa), make_line(EFECTIVO_BS, usd("200"), t.tasa)},
         "0.30"},
    };
    for (const auto& c : cases) EXPECT_EQ(igtf_of(c.lines, t), usd(c.igtf)) << c.name;

    // Each remainder offered covers exactly, its own tax included.
    for (const auto& first :
         {std::vector<PaymentLine>{}, std::vector{make_line(ZELLE, usd("3"), t.tasa)},
          std::vector{make_line(PAGO_MOVIL, usd("123.45"), t.tasa, "9")}})
        for (const PaymentMethod& m : {EFECTIVO, EFECTIVO_BS}) {
            std::vector<PaymentLine> lines = first;
            // A dollar line raises the tax it has to cover, so the remainder must include the tax
            // on itself: with nothing paid yet, $10.30 and not $10.00.
            lines.push_back(make_line(m, remainder_in(first, m.moneda, t), t.tasa));
            const Tender tender = settle(lines, m.moneda, t);
            EXPECT_EQ(tender.cambio_usd, Money{}) << m.nombre << " after " << first.size();
            EXPECT_EQ(remaining_usd(lines, t), Money{}) << m.nombre << " after " << first.size();
        }
    // Whatever was paid before, by whatever method and at an awkward rate,
    // the remainder in either currency covers to the cent: no change is
    // left for a bank payment to give.
    const TenderTerms odd = terms("0.00", "830.53855837", 300);
    for (std::int64_t total = 1; total <= 3000; total += 7) {
        TenderTerms tt = odd;
        tt.total = Money::from_cents(total);
        const std::vector<std::vector<PaymentLine>> befores = {
            {},
            {make_line(ZELLE, Money::from_cents(total / 2 + 1), tt.tasa)},
            {make_line(ZELLE, Money::from_cents(total / 3 + 1), tt.tasa),
             make_line(PAGO_MOVIL, Money::from_cents(total * 200 + 17), tt.tasa, "1")},
        };
        for (const auto& before : befores)
            for (const PaymentMethod& m : {ZELLE, PAGO_MOVIL}) {
                std::vector<PaymentLine> lines = before;
                const Money rest = remainder_in(lines, m.moneda, tt);
                // The earlier lines may already cover the sale. At a total of one cent, 1 / 2 + 1
                // is one cent in Zelle with a tax that rounds to zero, so nothing is left to
                // offer.
                if (rest == Money{}) continue;
                lines.push_back(make_line(m, rest, tt.tasa, "2"));
                // No change and nothing remaining must hold together: the first alone would pass
                // on too small an offer, the second alone on too large a one.
                ASSERT_EQ(settle(lines, Currency::usd, tt).cambio_usd, Money{})
                    << total << " " << m.nombre << " after " << before.size();
                ASSERT_EQ(remaining_usd(lines, tt), Money{}) << total << " " << m.nombre;
            }
    }
    const Tender exact = exact_tender(EFECTIVO, t);
    EXPECT_EQ(exact.lines.at(0).monto, usd("10.30"));
    EXPECT_EQ(exact.igtf_usd, usd("0.30"));
}

TEST(Payment, RefusalsNameTheFieldToMend) {
    const TenderTerms t = terms("7.40", "36.5");
    // Tenders are settled under t, whatever terms the case is later validated with. This is how a
    // line priced at 36.5 comes to be checked against terms without a rate.
    const auto one = [&](PaymentLine line, Currency cambio = Currency::usd) {
        return settle({std::move(line)}, cambio, t);
    };
    Tender stale = one(make_line(EFECTIVO, usd("10"), t.tasa));
    // The true change is 2.60, so validation has to compare the stored figure with the lines
    // instead of trusting it.
    stale.cambio = usd("2.00");
    PaymentMethod gone = ZELLE;
    // The name still matches a known method; the id alone makes it unknown.
    gone.id = 99;
    struct Case {
        const char* name;
        Tender tender;
        TenderTerms terms;
        const char* message;
    };
    // Each tender must reach its own refusal before another one applies. A reference of one space
    // counts as missing, $7 for 7.40 is short by 0.40, and Bs 400 at 36.5 is worth more than the
    // total with no cash to give change from.
    const Case cases[] = {
        {"no lines", Tender{}, t, "Pago: agregue al menos una forma de pago."},
        {"reference missing", one(make_line(PAGO_MOVIL, usd("270.10"), t.tasa, " ")), t,
         "Referencia de Pago Móvil: es obligatoria."},
        {"short", one(make_line(EFECTIVO, usd("7"), t.tasa)), t,
         "Monto recibido: faltan $ 0.40 por cobrar."},
        {"change out of Pago Móvil", one(make_line(PAGO_MOVIL, usd("400"), t.tasa, "1")), t,
         "Cambio: solo se da del efectivo; el resto de las formas de pago no puede pasar del "
         "total."},
        {"no rate for bolívars", one(make_line(EFECTIVO_BS, usd("300"), rate("36.5"))),
         TenderTerms{usd("7.40"), Rate{}, {}},
         "Tasa no disponible: ingrese la tasa antes de cobrar en bolívares."},
        // The rate is what to mend first: the amount cannot be valued without it.
        {"no rate for a bolívar line not yet priced",
         one(make_line(PAGO_MOVIL, Money{}, Rate{}, "1")), TenderTerms{usd("7.40"), Rate{}, {}},
         "Tasa no disponible: ingrese la tasa antes de cobrar en bolívares."},
        {"no rate for Bs change",
         settle({make_line(EFECTIVO, usd("10"), Rate{})}, Currency::bs,
                TenderTerms{usd("7.40"), Rate{}, {}}),
         TenderTerms{usd("7.40"), Rate{}, {}},
         "Tasa no disponible: ingrese la tasa antes de cobrar en bolívares."},
        {"zero amount", one(make_line(ZELLE, Money{}, t.tasa)), t,
         "Monto de Zelle: debe ser mayor que cero."},
        {"unknown method", one(make_line(gone, usd("8"), t.tasa)), t,
         "Forma de pago: \"Zelle\" no está disponible; elija otra."},
        {"change that does not add up", stale, t,
         "Cambio: no coincide con lo recibido; vuelva a calcular el pago."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validate_tender(c.tender, c.terms, METODOS).message, c.message) << c.name;
    // The same Pago Móvil amount passes once it has a reference, so the refusal above is due to
    // the reference and not to the amount.
    EXPECT_TRUE(
        validate_tender(one(make_line(PAGO_MOVIL, usd("270.10"), t.tasa, "77")), t, METODOS).ok);
}

}  // namespace
}  // namespace pos
