// Two tills selling (random tenders in both currencies), taking payments on
// receivables and voiding sales (each other's, the same ones, credit sales
// being paid) at once, on the real server: afterwards every drawer, sale,
// reversal and receivable adds up as the oracle of money_oracle.h says.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/payment.h"
#include "core/database_manager.h"
#include "money_oracle.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::Expected;
using test::Line;

constexpr int TILLS = 2;
constexpr int ACTIONS = 150;  // per till
constexpr int DEBTORS = 8;
// Fifty dollars a debt. One payment is at most 600 cents, so it takes nine or more to clear a debt
// (8 x 600 = 4,800), and a last one may be refused for being over the balance.
constexpr std::int64_t DEBT = 5'000;          // cents per credit sale
// Units of 1/100,000,000 bolívar, so 36.5 is 3,650,000,000. It has to match the rate run() stores,
// because payments carry no rate of their own and the oracle turns their dollars into bolívares
// with this one.
constexpr std::int64_t RATE = 3'650'000'000;  // the stored 36.5 Bs/$, for payments

// The cash a drawer should hold per currency.
struct Drawer {
    std::int64_t usd = 0;
    std::int64_t bs = 0;
    // Cents are signed: change and voids pass a negative amount to take cash out.
    void add(Currency moneda, std::int64_t cents) { (moneda == Currency::usd ? usd : bs) += cents; }
};

// A payment the manager accepted. The line holds the amount twice, in the method's currency for
// the drawer and in dollars for the debt.
struct Payment {
    std::size_t till;
    std::string code;  // of the credit sale
    Line line;
};

// run() opens the registers and makes the credit sales on one thread, then lets both tills act at
// random. Each action logs what the manager answered, and check() replays that log through the
// oracle and compares it with the database. GoogleTest builds a new fixture per test, so the log
// starts empty both times.
class MoneyConcurrency : public test::DatabaseFixture {
  protected:
    test::Tills tills{TILLS, db, log.logger(), clock};

    // The record of what every till was told it did.
    std::mutex mutex;
    // The threads write these records under the mutex. run() fills the pool before they start, and
    // check() reads without the lock after run_together has returned.
    std::vector<std::pair<std::size_t, Expected>> sales;  // (till, sale)
    std::vector<Payment> payments;
    // Keyed by code so that a second successful void of one sale shows up as a failed insert.
    std::map<std::string, std::size_t> voided;  // code -> till that voided it
    // Codes are not taken out after a void, which is how both tills come to void the same sale.
    // The credit sales go in first, so there is something to draw from the start.
    std::vector<std::string> pool;              // codes either till may void
    std::vector<std::string> unexpected;
    int lost_voids = 0;        // the sale was voided by the other till first
    int refused_payments = 0;  // nothing (or not that much) left to pay

    // With own_drawers each till opens a register of its own; without it only the first till opens
    // one and both sell into it.
    void run(bool own_drawers) {
        for (std::size_t t = 0; t < TILLS; ++t)
            tills[t].set_till({"Caja " + std::to_string(t + 1), own_drawers});
        // Needed before the payments, which are converted at the stored rate. Sales bring their
        // own in tasa.
        ASSERT_TRUE(tills[0].update_tasa_dolar(test::rate("36.5")).ok);
        // A sale takes one unit and there are at most 308 of them (8 on credit and 300 actions),
        // so stock does not run out and cannot be a reason for a refusal.
        const auto product = test::seed_row(
            db, "producto", {{"producto_nombre", "Surtido"}, {"producto_stock_total", 999999}});
        std::vector<std::pair<std::string, std::int64_t>> debts;  // (code, cuenta_id)
        // check() starts its drawers from these same amounts, 10,000 and 500,000 cents; change
        // both together.
        for (std::size_t t = 0; t < (own_drawers ? TILLS : 1); ++t)
            ASSERT_TRUE(tills[t].abrir_caja(1, "100", "5000").ok);
        for (int d = 0; d < DEBTORS; ++d) {
            const auto client = test::seed_row(db, "cliente",
                                               {{"cliente_nombre", "Cliente " + std::to_string(d)},
                                                {"cliente_limite_credito", 1000}});
            // A client per debt, with a limit of 1000, so that no 50.00 sale is held back by
            // credit already used.
            SaleRecord r = record(product, DEBT);
            r.tipo_pago = "Crédito";
            r.cliente_id = client;
            const Result sold = tills[0].process_sale(r);
            ASSERT_TRUE(sold.ok) << sold.message;
            // On success the message of process_sale is the sale's code, which leads to the
            // account to pay on.
            debts.emplace_back(sold.message,
                               db.scalar("SELECT cuenta_id FROM cuenta_por_cobrar WHERE "
                                         "venta_codigo = ?",
                                         {sold.message})
                                   .to_int());
            pool.push_back(sold.message);
        }
        // Read once before the threads start; both then share the list without changing it.
        const std::vector<PaymentMethod> metodos = active_methods();

        test::run_together(TILLS, [&](std::size_t t) {
            // A different seed for each till and mode: 1000 and 1001 shared, 1100 and 1101 with
            // own drawers. The draws start the same on each run, but how the tills interleave does
            // not.
            test::MoneyDice dice(1000 + t + (own_drawers ? 100 : 0));
            DatabaseManager& till = tills[t];
            for (int a = 0; a < ACTIONS; ++a) {
                // Of ten rolls, 0 to 5 sell, 6 and 7 pay, 8 and 9 void.
                const auto roll = dice.pick(0, 9);
                if (roll < 6) {
                    sell(t, till, dice, product, metodos);
                } else if (roll < 8) {
                    const auto& [code, cuenta] =
                        debts[static_cast<std::size_t>(dice.pick(0, DEBTORS - 1))];
                    pay(t, till, dice, code, cuenta, metodos);
                } else {
                    void_one(t, till, dice);
                }
            }
        });
        // The threads only collect their surprises; they are reported here, and as an expectation,
        // so that check() still runs and shows what the figures came to.
        EXPECT_TRUE(unexpected.empty())
            << unexpected.size()
            << " unexpected, first: " << (unexpected.empty() ? "" : unexpected.front());
        check(own_drawers, debts);
    }

    // One unit priced at the whole total, so the items add up to the total without rounding.
    static SaleRecord record(std::int64_t product, std::int64_t total) {
        SaleRecord r;
        r.usuario_id = 1;
        r.items = {
            {product, "Surtido", Quantity::from_thousandths(1000), Money::from_cents(total)}};
        r.total = Value::decimal(Money::from_cents(total).to_string());
        r.tasa = Rate::from_units(RATE);
        r.sesion_caja_id = 1;
        return r;
    }
    std::vector<PaymentMethod> active_methods() {
        std::vector<PaymentMethod> all = tills[0].payment_methods();
        std::erase_if(all, [](const PaymentMethod& m) { return !m.activo; });
        return all;
    }
    void sell(std::size_t t, DatabaseManager& till, test::MoneyDice& dice, std::int64_t product,
              const std::vector<PaymentMethod>& metodos) {
        const std::int64_t total = dice.pick(1, 20'000);
        // From 1 to 800 bolívares per dollar, drawn anew for each sale, so rounding differs from
        // sale to sale.
        const std::int64_t rate = dice.pick(test::RATE_SCALE, 800 * test::RATE_SCALE);
        SaleRecord r = record(product, total);
        r.tasa = Rate::from_units(rate);
        // An empty Percent means no IGTF, in step with the 0 handed to the oracle below.
        r.tender =
            dice.random_tender(TenderTerms{Money::from_cents(total), r.tasa, Percent{}}, metodos);
        // Called outside the lock so the two tills really overlap in the database; the mutex
        // covers the log alone.
        const Result sold = till.process_sale(r);
        std::lock_guard lock(mutex);
        if (!sold.ok) {
            unexpected.push_back("sale: " + sold.message);
            return;
        }
        // Worked out from the tender sent, not from what was stored. It joins the log under the
        // same lock as the pool entry, so a code the other till draws already has its lines
        // recorded.
        sales.emplace_back(t, test::oracle(sold.message, total, rate, 0, r.tender));
        pool.push_back(sold.message);
    }
    void pay(std::size_t t, DatabaseManager& till, test::MoneyDice& dice, const std::string& code,
             std::int64_t cuenta, const std::vector<PaymentMethod>& metodos) {
        const PaymentMethod& m = metodos[static_cast<std::size_t>(
            dice.pick(0, static_cast<std::int64_t>(metodos.size()) - 1))];
        // Between 1.00 and 6.00 dollars whatever the method. In bolívares, 250 cents become 250 x
        // 36.5 = 9,125.
        const std::int64_t usd = dice.pick(100, 600);
        const Result paid =
            till.registrar_abono(cuenta, Money::from_cents(usd).to_string(), 1, m.nombre, 1, m.id);
        std::lock_guard lock(mutex);
        if (paid.ok) {
            payments.push_back({t, code,
                                Line{m.nombre, m.moneda, m.efectivo,
                                     test::in_currency(usd, m.moneda, RATE), usd}});
        } else if (paid.message == "Monto inválido (no puede ser mayor al saldo)." ||
                   paid.message == "La cuenta no tiene saldo pendiente" ||
                   paid.message == "Cuenta por cobrar no encontrada") {
            // The other till may have paid the balance down or voided the sale in the meantime.
            // The answers are matched by their exact text, so rewording one in the manager makes
            // it count as unexpected.
            ++refused_payments;
        } else {
            unexpected.push_back("payment: " + paid.message);
        }
    }
    void void_one(std::size_t t, DatabaseManager& till, test::MoneyDice& dice) {
        std::string code;
        {
            // Held for the draw alone. The other till may void the same code before delete_sale
            // runs, and that race is wanted.
            std::lock_guard lock(mutex);
            code = pool[static_cast<std::size_t>(
                dice.pick(0, static_cast<std::int64_t>(pool.size()) - 1))];
        }
        // Through the till's own connections: the test's one connection is
        // not for two threads at once.
        const auto sale = till.get_sale_by_code(code);
        // A sale already gone gives id 0, which must be answered with "No se encontró la venta" to
        // count as a lost void and not as an error.
        const Result r = till.delete_sale(sale ? sale->at("venta_id").to_int() : 0);
        std::lock_guard lock(mutex);
        if (r.ok) {
            if (!voided.emplace(code, t).second) unexpected.push_back("voided twice: " + code);
        } else if (r.message == "No se encontró la venta") {
            ++lost_voids;
        } else {
            unexpected.push_back("void: " + r.message);
        }
    }

    // Adds up the log in cents. Sales and payments go first because a void gives back all the
    // lines gathered for its code; the order in which things really happened does not matter to
    // the sums.
    void check(bool own_drawers, const std::vector<std::pair<std::string, std::int64_t>>& debts) {
        // In shared mode both tills map to drawer 0, and the second entry of drawers is not
        // compared.
        const auto drawer_of = [&](std::size_t t) { return own_drawers ? t : 0; };
        std::vector<Drawer> drawers(TILLS, Drawer{10'000, 500'000});
        std::map<std::pair<std::size_t, std::string>, std::int64_t> by_method;  // ventas
        std::map<std::string, std::vector<Line>> rows_of;  // what a void must give back
        for (const auto& [t, e] : sales) {
            for (const Line& l : e.lines) {
                if (l.efectivo) drawers[drawer_of(t)].add(l.moneda, l.cents);
                // Gross sales: cash or not, voids and change are not taken off here, since the
                // summary's ventas leaves them out.
                by_method[{drawer_of(t), l.metodo + " " + std::string(currency_code(l.moneda))}] +=
                    l.cents;
                rows_of[e.code].push_back(l);
            }
            if (e.cambio_usd > 0) {
                drawers[drawer_of(t)].add(e.cambio_moneda, -e.cambio);
                // Change is stored as a negative cash line so that a void puts it back. Paying
                // 10.00 for 8.00 moves +1,000 and -200; the void moves -1,000 and +200, leaving
                // nothing.
                rows_of[e.code].push_back({e.cambio_metodo, e.cambio_moneda, true, -e.cambio, 0});
            }
        }
        std::map<std::string, std::int64_t> paid_on;
        for (const Payment& p : payments) {
            if (p.line.efectivo) drawers[drawer_of(p.till)].add(p.line.moneda, p.line.cents);
            rows_of[p.code].push_back(p.line);
            // Dollars, because the debt is kept in dollars even when it is paid in bolívares.
            paid_on[p.code] += p.line.usd;
        }
        // The cash leaves the drawer of the till that voids, not of the one that sold. If till 0
        // takes 10.00 and till 1 voids it, with own drawers the first keeps the 10.00 and the
        // second is down by 10.00.
        for (const auto& [code, t] : voided)
            for (const Line& l : rows_of[code])
                if (l.efectivo) drawers[drawer_of(t)].add(l.moneda, -l.cents);

        for (std::size_t d = 0; d < (own_drawers ? TILLS : 1); ++d) {
            SCOPED_TRACE("drawer " + std::to_string(d));
            const auto caja = tills[d].get_caja_abierta(1);
            ASSERT_TRUE(caja.has_value());
            const auto x = tills[d].get_resumen_caja(caja->sesion_id);
            EXPECT_EQ(x->esperado_usd.cents(), drawers[d].usd);
            EXPECT_EQ(x->esperado_bs.cents(), drawers[d].bs);
            // The register's own running figure holds dollars only and must agree with the sum of
            // the session's movements.
            EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = ?", {caja->caja_id})
                          .to_money()
                          .cents(),
                      drawers[d].usd);
            for (const CajaMetodoResumen& m : x->metodos) {
                const auto key =
                    std::make_pair(d, m.metodo + " " + std::string(currency_code(m.moneda)));
                // A method listed without sales has no key yet, and the lookup then yields 0.
                EXPECT_EQ(m.ventas.cents(), by_method[key]) << key.second;
            }
            // Counting exactly what the log expects must close the register with counted and
            // expected equal in both currencies.
            ASSERT_TRUE(tills[d]
                            .cerrar_caja(1, Money::from_cents(drawers[d].usd).to_string(),
                                         Value(Money::from_cents(drawers[d].bs).to_string()))
                            .ok);
            const auto z = tills[d].get_resumen_caja(caja->sesion_id);
            EXPECT_EQ(*z->contado_usd, z->esperado_usd);
            EXPECT_EQ(*z->contado_bs, z->esperado_bs);
        }
        // Each sale's lines less its change make its total; each void gave
        // back every row of its sale once, in its own method and currency.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta v LEFT JOIN (SELECT venta_codigo, "
                            "SUM(venta_pago_monto_usd) AS s FROM venta_pago GROUP BY "
                            "venta_codigo) p ON p.venta_codigo = v.venta_codigo WHERE "
                            "v.venta_tipo = 'Contado' AND COALESCE(p.s, 0) - v.venta_cambio <> "
                            "v.venta_total + v.venta_igtf")
                      .to_int(),
                  0);
        // For every voided sale, per method and currency, the amounts must cancel and there must
        // be as many reversal rows as original ones. The second condition catches rows that cancel
        // in sum but were merged or written twice.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM (SELECT venta_codigo, metodo_pago_nombre, "
                            "movimiento_moneda FROM caja_movimiento WHERE venta_codigo IN "
                            "(SELECT venta_codigo FROM caja_movimiento WHERE movimiento_tipo = "
                            "'anulacion') GROUP BY 1, 2, 3 HAVING SUM(movimiento_monto) <> 0 OR "
                            "SUM(movimiento_tipo = 'anulacion') <> SUM(movimiento_tipo <> "
                            "'anulacion')) wrong")
                      .to_int(),
                  0);
        // A credit sale nobody paid on gives nothing back.
        const auto moved = std::count_if(voided.begin(), voided.end(),
                                         [&](const auto& v) { return !rows_of[v.first].empty(); });
        // Distinct codes, as one void can write several rows. This catches a void that gave
        // nothing back, which the query above cannot see.
        EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT venta_codigo) FROM caja_movimiento WHERE "
                            "movimiento_tipo = 'anulacion'")
                      .to_int(),
                  moved);
        // What is still owed is what was lent less what was paid on it.
        for (const auto& [code, cuenta] : debts) {
            // A void returns the payments too, so the sum below holds only for debts still
            // standing.
            if (voided.count(code)) continue;
            EXPECT_EQ(db.scalar("SELECT cuenta_saldo FROM cuenta_por_cobrar WHERE cuenta_id = ?",
                                {cuenta})
                          .to_money()
                          .cents(),
                      DEBT - paid_on[code])
                << code;
        }
        // These counts depend on how the threads interleaved, so they are printed and not
        // asserted. They show how often the tills actually collided.
        std::cout << "[money-concurrency] drawers=" << (own_drawers ? "own" : "shared")
                  << " tills=" << TILLS << " sales=" << sales.size()
                  << " payments=" << payments.size() << " refused_payments=" << refused_payments
                  << " voids=" << voided.size() << " lost_voids=" << lost_voids << " credit_voided="
                  << std::count_if(debts.begin(), debts.end(),
                                   [&](const auto& d) { return voided.count(d.first) > 0; })
                  << " unexpected=" << unexpected.size() << "\n";
    }
};

// Both tills change one drawer, so a lost update would show in its cash.
TEST_F(MoneyConcurrency, TwoTillsAtTheSharedRegisterKeepEveryFigure) { run(false); }

// Here a void often crosses drawers, taking cash from one for a sale made at the other.
TEST_F(MoneyConcurrency, TwoTillsWithDrawersOfTheirOwnKeepEveryFigure) { run(true); }

}  // namespace
}  // namespace pos
