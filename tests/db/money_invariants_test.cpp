// Exact money over ten thousand random sales on the real server: random
// splits over the methods and both currencies, random rates, change in
// either currency, IGTF on and off, voids of some. Every figure the store
// keeps is checked against the oracle of money_oracle.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/payment.h"
#include "core/database_manager.h"
#include "money_oracle.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::Expected;
using test::Line;
using test::RATE_SCALE;

// Per method and currency, the sums a session's summary must show.
struct Sums {
    // Cents of the method's currency, with signs as money moves: change is negative, and
    // anulaciones holds lines given back as negative and change recovered as positive. The four
    // add up to what is left in the method.
    std::int64_t apertura = 0, ventas = 0, cambio = 0, anulaciones = 0;
    // Lines sold; a void does not lower it.
    int lineas = 0;
    // Lets whole maps be compared at once, and an all-zero entry be recognised.
    bool operator==(const Sums&) const = default;
};
using Key = std::pair<std::string, Currency>;

// GoogleTest finds this overload through the type, so a mismatch prints the amounts and not raw
// bytes.
void PrintTo(const Sums& m, std::ostream* os) {
    *os << "{apertura " << m.apertura << ", ventas " << m.ventas << " in " << m.lineas
        << " lines, cambio " << m.cambio << ", anulaciones " << m.anulaciones << "}";
}
void PrintTo(const Key& k, std::ostream* os) { *os << k.first << " " << currency_code(k.second); }

class MoneyInvariants : public test::ManagerFixture {
  protected:
    // Must divide evenly by SESSIONS: the loop makes SALES / SESSIONS sales each time, and the
    // last check wants exactly SALES.
    static constexpr int SALES = 10'000;
    static constexpr int SESSIONS = 10;

    // A fixed seed repeats the same sales, so a failure can be reproduced. An extra draw anywhere
    // shifts all that follow it.
    test::MoneyDice dice{20250303};
};

// The list of expected sales outlives the sessions, so a void can reach back to a sale of an
// earlier one. Each session is compared while open and again after closing; the stored sales are
// compared once at the end.
TEST_F(MoneyInvariants, TenThousandRandomSalesAddUpToTheCent) {
    ASSERT_TRUE(manager.add_metodo_pago("Zelle", 0, "Activo", "USD", 0).ok);
    const std::vector<PaymentMethod> metodos = [&] {
        std::vector<PaymentMethod> all = manager.payment_methods();
        std::erase_if(all, [](const PaymentMethod& m) { return !m.activo; });
        return all;
    }();
    // The dice pick methods by index, so one more or one fewer would silently change the sales
    // drawn.
    ASSERT_EQ(metodos.size(), 6u);
    const auto product = test::seed_row(
        db, "producto", {{"producto_nombre", "Caja de todo"}, {"producto_stock_total", 999999}});

    std::vector<Expected> sales;
    std::map<std::string, std::int64_t> ids;
    int lines = 0, voids = 0, with_change_bs = 0, with_change_usd = 0, with_igtf = 0, sessions = 0;
    for (int s = 0; s < SESSIONS; ++s) {
        // Odd sessions charge 3 % (300 hundredths), even ones nothing. On 100.00 paid wholly in
        // dollars that is 3.00.
        const std::int64_t igtf = s % 2 == 1 ? 300 : 0;
        // Only the switch is set here, so the oracle's 300 relies on the percentage the store
        // already holds being 3.
        ASSERT_TRUE(manager.update_config("igtf_activo", igtf ? 1 : 0).ok);
        const std::int64_t open_usd = dice.pick(0, 50'000), open_bs = dice.pick(0, 5'000'000);
        ASSERT_TRUE(manager
                        .abrir_caja(1, Money::from_cents(open_usd).to_string(),
                                    Money::from_cents(open_bs).to_string())
                        .ok);
        std::map<Key, Sums> sums;
        // The opening cash is listed under the cash method of its currency, by the same names the
        // oracle uses for change when no cash line matches.
        sums[{"Efectivo", Currency::usd}].apertura = open_usd;
        sums[{"Efectivo Bs", Currency::bs}].apertura = open_bs;
        std::int64_t drawer_usd = open_usd, drawer_bs = open_bs;
        // Posts a sale (+1) or its void (-1) to the session now open. Paying 10.00 for 8.00 gives
        // ventas 1,000 and cambio -200; voided, it adds -1,000 and +200 to anulaciones, so method
        // and drawer return to where they were.
        const auto book = [&](const Expected& e, int sign) {
            for (const Line& l : e.lines) {
                Sums& m = sums[{l.metodo, l.moneda}];
                (sign > 0 ? m.ventas : m.anulaciones) += sign * l.cents;
                if (sign > 0) ++m.lineas;
                if (l.efectivo)
                    (l.moneda == Currency::usd ? drawer_usd : drawer_bs) += sign * l.cents;
            }
            // Change is paid in cash, so it moves the drawer without asking whether a line was
            // cash.
            if (e.cambio_usd > 0) {
                Sums& m = sums[{e.cambio_metodo, e.cambio_moneda}];
                (sign > 0 ? m.cambio : m.anulaciones) -= sign * e.cambio;
                (e.cambio_moneda == Currency::usd ? drawer_usd : drawer_bs) -= sign * e.cambio;
            }
        };
        for (int i = 0; i < SALES / SESSIONS; ++i) {
            const std::int64_t total = dice.pick(1, 30'000);
            const std::int64_t rate_units = dice.pick(RATE_SCALE, 1000 * RATE_SCALE);
            // The same terms feed the dice and the sale, so the tender is settled on the very rate
            // and IGTF being charged.
            const TenderTerms terms{Money::from_cents(total), Rate::from_units(rate_units),
                                    Percent::from_hundredths(igtf)};
            SaleRecord r;
            r.usuario_id = 1;
            r.items = {{product, "Caja de todo", Quantity::from_thousandths(1000),
                        Money::from_cents(total)}};
            r.total = Value::decimal(Money::from_cents(total).to_string());
            r.tasa = terms.tasa;
            r.sesion_caja_id = 1;
            r.tender = dice.random_tender(terms, metodos);
            // No two sales are made at the same clock reading.
            clock.advance(std::chrono::seconds(1));
            const Result sold = manager.process_sale(r);
            // Stops at the first refusal, since a sale without a code would leave the rest of the
            // books meaningless; the message shows the tender that caused it.
            ASSERT_TRUE(sold.ok) << sold.message << ": "
                                 << test::described(r.tender, total, rate_units);
            Expected e = test::oracle(sold.message, total, rate_units, igtf, r.tender);
            lines += static_cast<int>(e.lines.size());
            with_change_usd += e.cambio_usd > 0 && e.cambio_moneda == Currency::usd;
            with_change_bs += e.cambio_usd > 0 && e.cambio_moneda == Currency::bs;
            with_igtf += e.igtf > 0;
            // Has to come before the move below, which empties e.
            book(e, +1);
            sales.push_back(std::move(e));

            if (dice.coin(0.1)) {  // a void of any earlier sale not voided yet
                // The sale just made can be drawn too. The reference stays valid because nothing
                // is added to the vector before the next round.
                Expected& v = sales[static_cast<std::size_t>(
                    dice.pick(0, static_cast<std::int64_t>(sales.size()) - 1))];
                // Already voided: this round voids nothing, so voids come to a little under one in
                // ten sales.
                if (v.voided) continue;
                const auto id =
                    db.scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {v.code})
                        .to_int();
                ASSERT_TRUE(manager.delete_sale(id).ok) << v.code;
                v.voided = true;
                ++voids;
                // Booked in the session open now, even if the sale belongs to an earlier one: that
                // is the drawer the money leaves.
                book(v, -1);
            }
        }

        // The running summary against the oracle, method by method, and the
        // drawer per currency: opening + cash in - change - cash voided.
        const auto caja = manager.get_caja_abierta(1);
        ASSERT_TRUE(caja.has_value());
        const auto x = manager.get_resumen_caja(caja->sesion_id);
        ASSERT_TRUE(x.has_value());
        std::map<Key, Sums> shown;
        for (const CajaMetodoResumen& m : x->metodos)
            shown[{m.metodo, m.moneda}] = {m.apertura.cents(), m.ventas.cents(), m.cambio.cents(),
                                           m.anulaciones.cents(), m.lineas};
        // An opening of 0 leaves an all-zero entry the summary may omit. It is dropped only when
        // not shown, so a method shown with zeros still has its match.
        std::erase_if(
            sums, [&](const auto& kv) { return kv.second == Sums{} && !shown.count(kv.first); });
        // Comparing the whole maps also catches a method that is present on one side alone.
        EXPECT_EQ(shown, sums) << "session " << s;
        EXPECT_EQ(x->esperado_usd.cents(), drawer_usd) << "session " << s;
        EXPECT_EQ(x->esperado_bs.cents(), drawer_bs) << "session " << s;
        EXPECT_EQ(caja->total_efectivo.cents(), drawer_usd);
        // The stored register figure is compared as text, so its two decimals must be right as
        // well.
        EXPECT_EQ(db.register_cash(), Money::from_cents(drawer_usd).to_string());

        // An honest count closes with no difference.
        ASSERT_TRUE(manager
                        .cerrar_caja(1, Money::from_cents(drawer_usd).to_string(),
                                     Value(Money::from_cents(drawer_bs).to_string()))
                        .ok);
        const auto z = manager.get_resumen_caja(caja->sesion_id);
        ASSERT_TRUE(z && z->cerrada);
        EXPECT_EQ(*z->contado_usd - z->esperado_usd, Money{}) << "session " << s;
        EXPECT_EQ(*z->contado_bs - z->esperado_bs, Money{}) << "session " << s;
        ++sessions;
        // Later sessions would only repeat the noise of a failed one; the count at the end then
        // fails too.
        if (HasFailure()) break;
    }

    // Every sale kept as the oracle has it: lines, IGTF and change, and its
    // lines in dollars less the change make its total and IGTF.
    std::map<std::string,
             std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>>>
        stored_lines;
    // Ordered by id because the lines are compared below as a list, in the order they were
    // tendered.
    for (const Row& r : db.query("SELECT venta_codigo, metodo_pago_nombre, venta_pago_moneda, "
                                 "venta_pago_monto, venta_pago_monto_usd FROM venta_pago "
                                 "ORDER BY venta_pago_id"))
        stored_lines[r[0].to_string()].emplace_back(
            r[1].to_string(), r[2].to_string(), r[3].to_money().cents(), r[4].to_money().cents());
    std::map<std::string,
             std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t, std::int64_t>>
        stored;
    // The tuple is not in column order: total, change in dollars (the last column), its currency,
    // the change in that currency, and IGTF.
    for (const Row& r : db.query("SELECT venta_codigo, venta_total, venta_pagado, "
                                 "venta_cambio_moneda, venta_cambio_monto, venta_igtf, "
                                 "venta_cambio FROM venta"))
        stored[r[0].to_string()] = {r[1].to_money().cents(), r[6].to_money().cents(),
                                    r[3].to_string(), r[4].to_money().cents(),
                                    r[5].to_money().cents()};
    int checked = 0;
    for (const Expected& e : sales) {
        if (e.voided) {
            // A voided sale must have left the table, not merely been marked.
            EXPECT_EQ(stored.count(e.code), 0u) << e.code;
            continue;
        }
        // Checked first because at() below throws on a missing code.
        ASSERT_EQ(stored.count(e.code), 1u) << e.code;
        const auto& [total, cambio_usd, moneda, cambio, igtf] = stored.at(e.code);
        EXPECT_EQ(total, e.total) << e.code;
        EXPECT_EQ(cambio_usd, e.cambio_usd) << e.code;
        // Compared even when there is no change, so the currency chosen in the tender must be kept
        // regardless.
        EXPECT_EQ(moneda, std::string(currency_code(e.cambio_moneda))) << e.code;
        EXPECT_EQ(cambio, e.cambio) << e.code;
        EXPECT_EQ(igtf, e.igtf) << e.code;
        std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> want;
        std::int64_t paid = 0;
        for (const Line& l : e.lines) {
            want.emplace_back(l.metodo, std::string(currency_code(l.moneda)), l.cents, l.usd);
            paid += l.usd;
        }
        EXPECT_EQ(stored_lines[e.code], want) << e.code;
        // Catches a tender that falls short, for which the oracle holds the change at 0. With 3 %
        // on 100.00, paying 105.00 in dollars gives 3.00 IGTF and 2.00 change: 10,500 - 200 =
        // 10,000 + 300.
        EXPECT_EQ(paid - e.cambio_usd, e.total + e.igtf) << e.code;
        ++checked;
        if (HasFailure()) break;
    }
    std::cout << "[invariants] sales=" << sales.size() << " sessions=" << sessions
              << " lines=" << lines << " voids=" << voids << " change_usd=" << with_change_usd
              << " change_bs=" << with_change_bs << " with_igtf=" << with_igtf
              << " sales_checked=" << checked << "\n";
    // Makes sure a run cut short does not pass for a full one.
    EXPECT_EQ(static_cast<int>(sales.size()), SALES);
}

}  // namespace
}  // namespace pos
