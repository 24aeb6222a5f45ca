/*
 * Runs sales, voids and credit payments from several database managers at once against one
 * database, then checks that stock, register cash and stored rows add up exactly. The fixture
 * opens the register before each test, and each test seeds its own products. Worker threads gather
 * their results in atomics or in containers guarded by a mutex, and the totals are compared once
 * the workers are done. The order in which the tills get through is left open, so the checks rest
 * on sums and counts that hold for any order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::FixedClock;
using test::qty;
using test::usd;

// Has to stay even: two tests split the tills into halves or pairs with TILLS / 2 and t / 2.
constexpr int TILLS = 8;

// Every till is a program of its own: its own manager, pool and connections,
// all on one database, with the clocks standing at the same second.
class SaleConcurrencyTest : public test::DatabaseFixture {
  protected:
    // This second reappears as 20250131091502 in the sale codes that one test matches, so the two
    // must change together.
    SaleConcurrencyTest() : DatabaseFixture(FixedClock::local(2025, 1, 31, 9, 15, 2)) {}
    // Base class members are constructed first, so the database, log and clock already exist when
    // the tills are built from them.
    test::Tills tills{TILLS, db, log.logger(), clock, std::filesystem::temp_directory_path()};

    // The register starts with no cash, so later checks can compare its balance with the takings
    // alone. A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(tills[0].abrir_caja(1, 0).ok); }

    std::int64_t add_product(const std::string& nombre, const std::string& stock) {
        return test::seed_row(
            db, "producto",
            {{"producto_nombre", nombre}, {"producto_stock_total", Value::decimal(stock)}});
    }
    // Makes a single-line sale, not always of one unit. The quantity text doubles as the total,
    // which is right only because the price is 1.00; a caller that changes the price must set the
    // total too.
    static SaleRecord one_unit(std::int64_t id, const std::string& nombre, const char* cantidad) {
        SaleRecord r;
        r.usuario_id = 1;
        r.items = {{id, nombre, qty(cantidad), usd("1.00")}};
        r.total = cantidad;
        return r;
    }
};

TEST_F(SaleConcurrencyTest, LastUnitsAreNeverOversold) {
    struct Case {
        const char* what;
        const char* start;  // stock
        const char* each;   // quantity per sale
        int rounds;         // sales per till, all tills starting each round together
    };
    // Both cases ask for more than there is. Whole units: 8 tills by 3 rounds make 24 attempts for
    // 5 units, so 5 sell and 19 are refused. By weight: 16 attempts for 1.000 in portions of
    // 0.250, so 4 sell and 12 are refused.
    const std::vector<Case> cases = {
        {"whole units", "5.000", "1", 3},
        {"by weight", "1.000", "0.250", 2},
    };
    for (const auto& c : cases) {
        const auto id = add_product(std::string("Ultimo ") + c.what, c.start);
        const Quantity start = *Quantity::parse(c.start);
        const Quantity each = *Quantity::parse(c.each);

        std::atomic<int> sold{0};
        std::atomic<int> refused{0};
        std::mutex mutex;
        std::vector<std::string> unexpected;
        // Expects all the tills in every round, so a thread that left its loop early would keep
        // the others waiting for good. That is why no result, not even an unexpected one, breaks
        // the loop.
        std::barrier round_start(TILLS);
        std::vector<std::thread> threads;
        for (int t = 0; t < TILLS; ++t) {
            // The till number is captured by value because the loop goes on changing it. The rest
            // is captured by reference, which holds because the threads are joined before those
            // variables go out of scope.
            threads.emplace_back([&, t] {
                for (int r = 0; r < c.rounds; ++r) {
                    round_start.arrive_and_wait();
                    const Result res = tills[t].process_sale(
                        one_unit(id, std::string("Ultimo ") + c.what, c.each));
                    if (res.ok) {
                        ++sold;
                    } else if (res.message.starts_with("Stock insuficiente para Ultimo")) {
                        ++refused;
                    } else {
                        // The counters are atomic; only the vector needs the lock.
                        std::lock_guard lock(mutex);
                        unexpected.push_back(res.message);
                    }
                }
            });
        }
        // After the joins no thread writes any more, so the counters and the vector can be read
        // without the lock.
        for (auto& th : threads) th.join();

        const Quantity remaining =
            db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {id})
                .to_quantity();
        const auto sales =
            db.scalar("SELECT COUNT(*) FROM venta_detalle WHERE producto_id = ?", {id}).to_int();
        const auto sold_qty =
            db.scalar(
                  "SELECT COALESCE(SUM(venta_detalle_cantidad), 0) FROM venta_detalle "
                  "WHERE producto_id = ?",
                  {id})
                .to_quantity();
        // Whole division in thousandths avoids rounding: 1000 / 250 gives 4 portions.
        const std::int64_t capacity = start.thousandths() / each.thousandths();
        // Cut off at zero, so selling too few does not show up here; the comparison of sold with
        // capacity catches that.
        const int oversells = std::max<int>(0, sold.load() - static_cast<int>(capacity));
        std::cout << "[concurrency] oversell case=" << c.what << " tills=" << TILLS
                  << " attempts=" << TILLS * c.rounds << " start=" << c.start
                  << " sales=" << sold.load() << " refused=" << refused.load()
                  << " remaining=" << remaining.to_string() << " oversells=" << oversells << "\n";

        // The message part of a gtest check is evaluated only when the check fails, so front() is
        // reached only when the vector has an element.
        EXPECT_TRUE(unexpected.empty()) << c.what << ": " << unexpected.front();
        EXPECT_EQ(oversells, 0) << c.what;
        EXPECT_GE(remaining, Quantity{}) << c.what;
        // Sold comes from the sale lines and remaining from the product row, so a stock change
        // without its line, or a line without its stock change, breaks the sum.
        EXPECT_EQ(sold_qty + remaining, start) << c.what;
        EXPECT_EQ(sales, sold.load()) << c.what;
        // More buyers than units: every unit is sold, the rest are refused.
        EXPECT_EQ(sold.load(), capacity) << c.what;
        EXPECT_EQ(refused.load(), TILLS * c.rounds - capacity) << c.what;
    }
}

// The clock is not advanced here, so all 40 sales fall in one second and their codes can differ
// only in the suffix.
TEST_F(SaleConcurrencyTest, SalesInTheSameSecondAllGetUniqueCodes) {
    constexpr int PER_TILL = 5;
    std::vector<std::int64_t> products;
    for (int t = 0; t < TILLS; ++t)
        products.push_back(add_product("Caja " + std::to_string(t), "100"));

    std::mutex mutex;
    std::vector<std::string> codes;
    std::vector<std::string> failures;
    // Each till sells a product of its own, so the tills do not compete for a stock row; each
    // product ends at 100 - 5 = 95.
    test::run_together(TILLS, [&](std::size_t t) {
        for (int i = 0; i < PER_TILL; ++i) {
            const Result res =
                tills[t].process_sale(one_unit(products[t], "Caja " + std::to_string(t), "1"));
            // Locked only after the sale has returned, so the sales themselves still overlap. The
            // message holds the sale's code on success and the reason on failure, which is why one
            // push serves both lists.
            std::lock_guard lock(mutex);
            (res.ok ? codes : failures).push_back(res.message);
        }
    });

    const std::set<std::string> unique(codes.begin(), codes.end());
    // The suffix is optional: both V-20250131091502 and the same code followed by -2 match.
    const std::regex form(R"(V-20250131091502(-[0-9]+)?)");
    int plain = 0;
    for (const auto& code : codes) {
        EXPECT_TRUE(std::regex_match(code, form)) << code;
        if (code == "V-20250131091502") ++plain;
    }
    std::cout << "[concurrency] same-second tills=" << TILLS << " sales=" << codes.size()
              << " unique_codes=" << unique.size() << " failures=" << failures.size() << "\n";

    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(TILLS * PER_TILL));
    EXPECT_EQ(unique.size(), codes.size());
    // Exactly one sale gets the code without a suffix; the other 39 must carry one.
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), TILLS * PER_TILL);
    // Every sale's cash reached the register: one unit at 1.00 each.
    EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string(),
              std::to_string(TILLS * PER_TILL) + ".00");
    for (int t = 0; t < TILLS; ++t) {
        EXPECT_EQ(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?",
                            {products[t]})
                      .to_string(),
                  std::to_string(100 - PER_TILL) + ".000");
    }
}

// Two tills charging the same table order at once (the order sent to both):
// one sale goes through, the other is refused, and the order's lines are
// taken from stock and paid into the register once.
TEST_F(SaleConcurrencyTest, ATableOrderIsChargedOnce) {
    constexpr int ROUNDS = 4;
    const auto pasta = add_product("Pasta", "100");
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        // A new table and order in each round, so both tills always race for an order that is
        // still unpaid.
        const auto mesa = test::seed_row(
            db, "restaurante_mesa",
            {{"mesa_numero", std::to_string(round + 1)}, {"mesa_estado", "ocupada"}});
        const auto orden =
            test::seed_row(db, "restaurante_orden",
                           {{"mesa_id", mesa}, {"usuario_id", 1}, {"orden_estado", "entregado"}});
        std::mutex mutex;
        std::vector<Result> answers;
        test::run_together(2, [&](std::size_t t) {
            SaleRecord r = one_unit(pasta, "Pasta", "2");
            r.restaurante_orden_id = orden;
            const Result res = tills[t].process_sale(r);
            std::lock_guard lock(mutex);
            answers.push_back(res);
        });
        ASSERT_EQ(answers.size(), 2u);
        // Adds the two flags as numbers: 1 means one winner, 2 a double charge, 0 that both were
        // refused. Which till wins does not matter.
        const int charged = static_cast<int>(answers[0].ok) + static_cast<int>(answers[1].ok);
        EXPECT_EQ(charged, 1);
        for (const Result& a : answers) {
            if (!a.ok) EXPECT_EQ(a.message, "La orden ya fue pagada");
        }
        EXPECT_EQ(
            db.scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
                .to_string(),
            "pagada");
    }
    // A later attempt on a paid order is refused the same way.
    SaleRecord again = one_unit(pasta, "Pasta", "2");
    // Any of the orders would do, since each round has left its own paid.
    again.restaurante_orden_id = db.scalar("SELECT MIN(orden_id) FROM restaurante_orden").to_int();
    EXPECT_EQ(tills[0].process_sale(again), (Result{false, "La orden ya fue pagada"}));

    // The four rounds leave one sale each, at 2 units for 2.00: stock 100 - 8 = 92.000 and
    // register 8.00. The refused attempts must add nothing to any of these.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), ROUNDS);
    EXPECT_EQ(db.product_stock(pasta), std::to_string(100 - 2 * ROUNDS) + ".000");
    EXPECT_EQ(db.register_cash(), std::to_string(2 * ROUNDS) + ".00");
}

// A till whose sale waits for a product another transaction holds must not
// hold the register meanwhile: the other tills' cash sales go on.
TEST_F(SaleConcurrencyTest, ASaleWaitingForAProductDoesNotHoldTheRegister) {
    const auto busy = add_product("Ocupado", "10");
    const auto other = add_product("Libre", "10");
    // A connection apart from the tills' own. FOR UPDATE locks the product's row until this
    // transaction ends, which is at the rollback below.
    auto holder = open_connection(db.settings());
    MySQLCursor(*holder).execute(
        "SELECT producto_id FROM producto WHERE producto_id = ? FOR UPDATE", {busy});

    // A future from std::async blocks in its destructor until the task ends, and holder is
    // destroyed after it. Leaving the test before the rollback would therefore wait on a sale that
    // is itself waiting for holder's lock, so the check before the rollback is an EXPECT, which
    // carries on, and not an ASSERT.
    auto waiting = std::async(
        std::launch::async, [&] { return tills[0].process_sale(one_unit(busy, "Ocupado", "1")); });
    // The sale is at its products' lock, which waits for the holder.
    EXPECT_TRUE(db.someone_waits_on("producto")) << "the first sale never reached the product";

    auto meanwhile = std::async(
        std::launch::async, [&] { return tills[1].process_sale(one_unit(other, "Libre", "1")); });
    // Must be read while the lock is still held: after the rollback the second sale could finish
    // even if it had been waiting behind the first. The five seconds limit the wait when it is
    // stuck.
    const bool went_on = meanwhile.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    mysql_rollback(holder->handle());  // lets the first sale through in any case
    EXPECT_TRUE(went_on) << "the second till waited for the register";
    const Result second = meanwhile.get();
    EXPECT_TRUE(second.ok) << second.message;
    const Result first = waiting.get();
    EXPECT_TRUE(first.ok) << first.message;
    // Both sales of 1.00 have arrived, the delayed one included.
    EXPECT_EQ(db.register_cash(), "2.00");
}

// Voids and sales of the same products at once must neither wait on each
// other in a circle nor lose a stock or cash change.
TEST_F(SaleConcurrencyTest, VoidsAndSalesAtOnceKeepStockAndCashExact) {
    constexpr int PER_TILL = 4;
    const auto a = add_product("Harina", "100");
    const auto b = add_product("Azucar", "100");
    auto two_lines = [&] {
        SaleRecord r;
        r.usuario_id = 1;
        // Opposite line orders on alternate sales: the locks are still taken by id.
        r.items = {{b, "Azucar", qty("1"), usd("2.00")}, {a, "Harina", qty("1"), usd("3.00")}};
        r.total = "5.00";
        return r;
    };
    std::vector<std::int64_t> to_void;
    // Makes one sale for each void to come: 8 / 2 * 4 = 16. These run one after another on one
    // till, so MAX(venta_id) is the sale just made.
    for (int i = 0; i < TILLS / 2 * PER_TILL; ++i) {
        ASSERT_TRUE(tills[0].process_sale(two_lines()).ok);
        to_void.push_back(db.scalar("SELECT MAX(venta_id) FROM venta").to_int());
    }
    // 16 sales of 5.00: stock 84 each, register 80.00.

    std::mutex mutex;
    std::vector<std::string> failures;
    test::run_together(TILLS, [&](std::size_t t) {
        for (int i = 0; i < PER_TILL; ++i) {
            SaleRecord r = two_lines();
            if (i % 2) std::swap(r.items[0], r.items[1]);
            // Odd tills void and even tills sell. Whole division gives each voiding till its own
            // block of four: tills 1, 3, 5 and 7 take indexes 0-3, 4-7, 8-11 and 12-15. For
            // example, till 5 at i = 2 voids index 5 / 2 * 4 + 2 = 10. No sale is voided twice, so
            // any refusal counts as a failure.
            const Result res = t % 2 ? tills[t].delete_sale(to_void[t / 2 * PER_TILL + i])
                                     : tills[t].process_sale(r);
            if (!res.ok) {
                std::lock_guard lock(mutex);
                failures.push_back(res.message);
            }
        }
    });
    std::cout << "[concurrency] voids-and-sales tills=" << TILLS
              << " voids=" << TILLS / 2 * PER_TILL << " sales=" << TILLS / 2 * PER_TILL
              << " failures=" << failures.size() << "\n";

    EXPECT_TRUE(failures.empty()) << failures.front();
    // The 16 voids put back exactly what the 16 new sales take, so stock, cash and the number of
    // sales end where they stood before the threads began.
    for (auto id : {a, b}) {
        EXPECT_EQ(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {id})
                      .to_string(),
                  "84.000");
    }
    EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string(), "80.00");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), TILLS / 2 * PER_TILL);
}

// A payment and the voiding of the same credit sale at once: whichever comes
// first, the register ends where it started (a voiding takes back what was
// paid) and neither side fails for any other reason.
TEST_F(SaleConcurrencyTest, PaymentsAndVoidsOfTheSameCreditSalesLeaveTheRegisterExact) {
    constexpr int PER_TILL = 4;
    const auto pan = add_product("Pan", "100");
    // The limit leaves ample room: 16 credit sales of 5.00 owe 80.00 in all.
    const auto cliente = test::seed_row(db, "cliente",
                                        {{"cliente_nombre", "Ana"},
                                         {"cliente_numero_documento", "V-1"},
                                         {"cliente_limite_credito", 1000}});
    std::vector<std::int64_t> ventas;
    std::vector<std::int64_t> cuentas;
    // Sale and account are stored at the same index, so that a payment and a void can later be
    // aimed at the same debt. The 16 sales of 5 units take the stock down to 20.
    for (int i = 0; i < TILLS / 2 * PER_TILL; ++i) {
        SaleRecord r = one_unit(pan, "Pan", "5");
        r.tipo_pago = "Crédito";
        r.cliente_id = cliente;
        const Result sold = tills[0].process_sale(r);
        ASSERT_TRUE(sold.ok) << sold.message;
        ventas.push_back(db.scalar("SELECT MAX(venta_id) FROM venta").to_int());
        cuentas.push_back(db.scalar("SELECT MAX(cuenta_id) FROM cuenta_por_cobrar").to_int());
    }

    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int> paid{0};
    test::run_together(TILLS, [&](std::size_t t) {
        for (int i = 0; i < PER_TILL; ++i) {
            // Neighbouring tills get the same index and so meet on one sale: tills 4 and 5 at i =
            // 1 both reach 2 * 4 + 1 = 9, where the even one pays 2.00 and the odd one voids.
            const std::size_t k = t / 2 * PER_TILL + static_cast<std::size_t>(i);
            const Result res =
                t % 2 ? tills[t].delete_sale(ventas[k])
                      : tills[t].registrar_abono(cuentas[k], "2.00", 1, "Efectivo", 1, 1);
            // How many payments get in before the void differs from run to run, so this number is
            // printed and not checked.
            if (res.ok && t % 2 == 0) ++paid;
            // A payment that comes after the void finds its account gone. That is the one refusal
            // this test accepts.
            if (!res.ok && res.message != "Cuenta por cobrar no encontrada") {
                std::lock_guard lock(mutex);
                failures.push_back(res.message);
            }
        }
    });
    std::cout << "[concurrency] payments-and-voids pairs=" << ventas.size()
              << " paid-before-void=" << paid.load() << " failures=" << failures.size() << "\n";

    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string(), "0.00");
    // Every sale is voided whichever side came first, so no sale and no payment row may remain,
    // and all 80 units are back in stock.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM cuenta_por_cobrar_pago").to_int(), 0);
    EXPECT_EQ(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {pan})
                  .to_string(),
              "100.000");
}

// Two tills void the same sales at the same moment (the history open on
// both): each sale is voided once, the other till hears it is gone, and
// stock and cash move once.
TEST_F(SaleConcurrencyTest, TheSameSaleVoidedAtTwoTillsAtOnceIsVoidedOnce) {
    constexpr int SALES = 12;
    const auto cafe = add_product("Cafe", "100");
    std::vector<std::int64_t> ventas;
    for (int i = 0; i < SALES; ++i) {
        clock.advance(std::chrono::seconds(1));
        SaleRecord r = one_unit(cafe, "Cafe", "2");
        // Replaces the total set by the helper, since the price becomes 2.00: 2 units make 4.00.
        // Twelve such sales bring the register to the 48.00 checked below.
        r.total = "4.00";
        r.items[0].precio = usd("2.00");
        ASSERT_TRUE(tills[0].process_sale(r).ok);
        ventas.push_back(db.scalar("SELECT MAX(venta_id) FROM venta").to_int());
    }
    ASSERT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string(), "48.00");

    std::mutex mutex;
    std::vector<std::string> answers;
    int voided = 0;
    // Both tills go through the same list in the same order, so they keep meeting on the same
    // sales.
    test::run_together(2, [&](std::size_t t) {
        for (std::int64_t id : ventas) {
            const Result res = tills[t].delete_sale(id);
            std::lock_guard lock(mutex);
            // The counter is a plain int, so it is changed under the same lock as the list of
            // answers.
            if (res.ok)
                ++voided;
            else
                answers.push_back(res.message);
        }
    });

    EXPECT_EQ(voided, SALES);
    // Comparing the whole list checks number and wording together: exactly 12 refusals, each
    // saying that the sale was not found. How the 12 successes are shared between the tills is
    // left open.
    EXPECT_EQ(answers, std::vector<std::string>(SALES, "No se encontró la venta"));
    EXPECT_EQ(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {cafe})
                  .to_string(),
              "100.000");
    // Twelve voids of 4.00 take the 48.00 back to zero; a void applied twice would push the cash
    // below zero and the stock above 100.
    EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string(), "0.00");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), 0);
}

}  // namespace
}  // namespace pos
