/*
 * Checks the answers of StatsRepository against small sets of rows with known results: today's
 * totals, the series of sales days, payment methods and debts due. The fixture's database is
 * shared by its tests, so SetUp empties the sales and products first, and a fixed clock decides
 * what today is. Tests that damage the schema or need none create a database of their own; there a
 * failing query throws, while a failing optimization returns false and logs. The last test goes
 * through DatabaseManager to show which exchange rate it applies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_pool.h"
#include "core/repositories/stats_repository.h"
#include "support/exact_numbers.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using test::FixedClock;
using test::LogCapture;
using test::SharedDatabaseTest;
using test::TestDatabase;

// For literals known to be valid amounts: the parse result is dereferenced without a check.
Money usd(const char* text) { return *Money::parse(text); }

// The defaults let a case give just a date and a total; the type and the user are written where
// they matter.
struct SaleSeed {
    std::string fecha;
    std::string total;
    std::string tipo = "Contado";
    long long usuario_id = 1;
};

// The fixed clock reads 3 March 2025, 14:05:09: "today" is 2025-03-03.
class StatsRepositoryTest : public SharedDatabaseTest<StatsRepositoryTest> {
  protected:
    // The base has to run first, before db() is used. The rows are removed with DELETE and not
    // TRUNCATE because TRUNCATE fires no delete triggers, and figures kept by triggers would still
    // include the old rows.
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        db().exec("DELETE FROM venta");
        db().exec("DELETE FROM producto");
    }

    // Rows go in directly, so dates in the past or the future and users that do not exist can be
    // seeded freely.
    void add_sales(const std::vector<SaleSeed>& sales) {
        for (const SaleSeed& s : sales) {
            const std::string code = "V-" + std::to_string(++serial_);
            test::seed_row(db(), "venta",
                           {{"venta_codigo", code},
                            {"venta_fecha", s.fecha},
                            {"venta_hora", "10:00:00"},
                            {"venta_total", Value::decimal(s.total)},
                            {"venta_tipo", s.tipo},
                            {"usuario_id", s.usuario_id},
                            {"cliente_id", 1}});
        }
    }
    // One product per entry, its stock given as text so that 4.999 and 5.001 stay exact on either
    // side of the line.
    void add_products(const std::vector<std::string>& stocks) {
        for (const auto& stock : stocks) {
            test::seed_row(db(), "producto",
                           {{"producto_codigo", "P" + std::to_string(++serial_)},
                            {"producto_nombre", "Producto"},
                            {"producto_stock_total", Value::decimal(stock)}});
        }
    }

    // pool, log and clock come before stats because members are initialized in declaration order
    // and stats is built from all three.
    ConnectionPool pool{settings()};
    LogCapture log;
    FixedClock clock;
    StatsRepository stats{pool, log.logger(), nullptr, clock};
    // Static because the framework makes a new fixture object for each test, and a plain member
    // would start again at 0. Sales and products draw on the same counter, so a code never repeats
    // in this program run.
    static inline int serial_ = 0;
};

// The total in the second currency is the day's sum times the given rate, rounded to cents once at
// the end.
TEST_F(StatsRepositoryTest, DailyFigures) {
    struct Case {
        const char* name;
        std::vector<SaleSeed> sales;
        std::vector<std::string> stocks;
        const char* tasa;
        const char* usd;
        const char* bs;
        std::int64_t count;
        std::int64_t low;
    };
    // 10.00 + 5.26 = 15.26, and 15.26 × 36.5 is exactly 556.99. 100.00 × 36.12345678 is
    // 3612.345678, which rounds to 3612.35. In the date case, 3 February shares the day number but
    // not the month and must not count. Of the six stocks 0, 4.999 and -2 are low, while 5 itself
    // is not.
    const std::vector<Case> cases = {
        {"no sales at all", {}, {}, "36.5", "0", "0", 0, 0},
        {"two sales today",
         {{"2025-03-03", "10.00"}, {"2025-03-03", "5.26"}},
         {},
         "36.5",
         "15.26",
         "556.99",
         2,
         0},
        {"only today's date counts",
         {{"2025-03-02", "99.00"},
          {"2025-03-03", "1.00"},
          {"2025-03-04", "50.00"},
          {"2025-02-03", "7.00"}},
         {},
         "10.0",
         "1.00",
         "10.00",
         1,
         0},
        {"a sale of a deleted user still counts",
         {{"2025-03-03", "4.00", "Contado", 9999}},
         {},
         "2.0",
         "4.00",
         "8.00",
         1,
         0},
        // 1.15 × 0.5 is 0.575 exactly: half a cent rounds up, which binary
        // floating point (0.57499...) would get wrong.
        {"half a cent rounds away from zero",
         {{"2025-03-03", "1.15"}},
         {},
         "0.5",
         "1.15",
         "0.58",
         1,
         0},
        {"rate with eight decimals",
         {{"2025-03-03", "100.00"}},
         {},
         "36.12345678",
         "100.00",
         "3612.35",
         1,
         0},
        {"stock below five only",
         {},
         {"0", "4.999", "5", "5.001", "120", "-2"},
         "36.5",
         "0",
         "0",
         0,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database inside a single test, so SetUp alone does not separate
        // them.
        db().exec("DELETE FROM venta");
        db().exec("DELETE FROM producto");
        add_sales(c.sales);
        add_products(c.stocks);
        const DailyStats got = stats.get_daily_stats(test::rate(c.tasa));
        EXPECT_EQ(got.total_usd, usd(c.usd));
        EXPECT_EQ(got.total_bs, usd(c.bs));
        EXPECT_EQ(got.ventas_count, c.count);
        EXPECT_EQ(got.stock_alerta, c.low);
        // No case adds a receivable, so this stays 0 whatever the sales are.
        EXPECT_EQ(got.cxc_hoy, 0);
    }
}

// Today comes from the clock handed to the repository and not from the server's date. A sale dated
// tomorrow is left out until the clock passes midnight, and then replaces the earlier one in the
// total.
TEST_F(StatsRepositoryTest, TodayFollowsTheClock) {
    add_sales({{"2025-03-03", "3.00"}, {"2025-03-04", "8.00"}});
    EXPECT_EQ(stats.get_daily_stats(ONE_TO_ONE_RATE).total_usd, usd("3.00"));
    clock.set(FixedClock::local(2025, 3, 4, 0, 0, 1));
    EXPECT_EQ(stats.get_daily_stats(ONE_TO_ONE_RATE).total_usd, usd("8.00"));
}

// The series holds the last seven days that have sales, not the last seven calendar days, and is
// not cut off at the clock's date: 9 and 10 March appear although today is the 3rd.
TEST_F(StatsRepositoryTest, SevenDaySeries) {
    struct Case {
        const char* name;
        std::vector<SaleSeed> sales;
        std::vector<DaySalesRow> expected;
    };
    // Days without sales get no row, and no sales at all give an empty list. In the eight-day case
    // 20 February drops out, though the rest still span more than two weeks. The year case needs
    // ordering by the real date, since by label 01/01 would sort before 31/12.
    const std::vector<Case> cases = {
        {"no sales", {}, {}},
        {"only days with sales, oldest first, summed per day",
         {{"2025-03-09", "4.50"},
          {"2025-03-01", "1.25"},
          {"2025-03-02", "2.00"},
          {"2025-03-02", "3.10"}},
         {{"01/03", usd("1.25")}, {"02/03", usd("5.10")}, {"09/03", usd("4.50")}}},
        {"eight sales days: the oldest is left out",
         {{"2025-02-20", "1.00"},
          {"2025-02-21", "2.00"},
          {"2025-02-25", "3.00"},
          {"2025-02-28", "4.00"},
          {"2025-03-01", "5.00"},
          {"2025-03-02", "6.00"},
          {"2025-03-03", "7.00"},
          {"2025-03-10", "8.00"}},
         {{"21/02", usd("2.00")},
          {"25/02", usd("3.00")},
          {"28/02", usd("4.00")},
          {"01/03", usd("5.00")},
          {"02/03", usd("6.00")},
          {"03/03", usd("7.00")},
          {"10/03", usd("8.00")}}},
        {"sums keep every cent across a year boundary",
         {{"2024-12-31", "0.01"}, {"2024-12-31", "0.02"}, {"2025-01-01", "1000000.99"}},
         {{"31/12", usd("0.03")}, {"01/01", usd("1000000.99")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("DELETE FROM venta");
        add_sales(c.sales);
        EXPECT_EQ(stats.get_sales_last_7_days(), c.expected);
    }
}

// The pie's ways of paying over all time: each payment line by its method
// (a cash sale of an older till is one line of Efectivo), then the credit
// sales; a voided sale's lines stop counting though the ledger keeps them.
TEST_F(StatsRepositoryTest, PaymentLinesPerMethodAndCreditSalesOverAllTime) {
    // Three of these are cash sales, among them an old one and one of a deleted user, and two are
    // on credit. They have no ledger rows of their own, so each cash sale has to count as one
    // Efectivo line.
    add_sales({{"2020-01-01", "1.00", "Contado"},
               {"2025-03-03", "2.00", "Crédito"},
               {"2025-03-03", "3.00", "Contado"},
               {"2025-03-01", "4.00", "Crédito"},
               {"2025-03-02", "5.00", "Contado", 9999}});
    // Sales of this version write their own lines.
    const auto paid = [&](const std::string& code, std::vector<const char*> metodos) {
        // The terminal is filled in here and left unset by add_sales. The expected counts leave no
        // room for an extra Efectivo line for such a sale: its lines are just the ones the loop
        // writes.
        test::seed_row(db(), "venta",
                       {{"venta_codigo", code},
                        {"venta_fecha", "2025-03-03"},
                        {"venta_hora", "11:00:00"},
                        {"venta_total", Value::decimal("7.40")},
                        {"venta_tipo", "Contado"},
                        {"venta_terminal", "caja-1"}});
        // One ledger row per method, so a sale paid in two ways counts twice, once under each.
        for (const char* metodo : metodos)
            test::seed_row(db(), "caja_movimiento",
                           {{"movimiento_tipo", "venta"},
                            {"metodo_pago_nombre", metodo},
                            {"movimiento_monto", Value::decimal("3.70")},
                            {"movimiento_monto_usd", Value::decimal("3.70")},
                            {"venta_codigo", code},
                            {"movimiento_fecha", "2025-03-03 11:00:00"}});
    };
    paid("V-MIXTO", {"Efectivo", "Pago Móvil"});
    paid("V-ANULADA", {"Pago Móvil", "Zelle"});
    // The void takes both of its lines out of the count, so Zelle disappears from the list instead
    // of staying at 0.
    db().exec("DELETE FROM venta WHERE venta_codigo = 'V-ANULADA'");

    std::vector<std::pair<std::string, std::int64_t>> got;
    for (const auto& row : stats.get_payment_methods_dist())
        got.emplace_back(row.nombre, row.cantidad);
    // Efectivo is the three seeded cash sales plus the line of V-MIXTO. The order is checked too:
    // Crédito comes last although its 2 is more than Pago Móvil's 1.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                       {"Efectivo", 4}, {"Pago Móvil", 1}, {"Crédito", 2}}));
    db().exec("DELETE FROM venta");
    EXPECT_TRUE(stats.get_payment_methods_dist().empty());
}

// On 3 March the debts of 3 March and 15 January count. The one of 4 March joins them a day later,
// making 3. The paid one and the one without a due date count on neither day.
TEST_F(StatsRepositoryTest, DebtsDueAreThePendingReceivablesDueTodayOrEarlier) {
    add_sales({{"2025-03-03", "9.00", "Crédito"}});
    struct Due {
        const char* fecha;
        const char* estado;
    };
    const Due dues[] = {
        {"2025-03-03", "pendiente"}, {"2025-01-15", "pendiente"}, {"2025-03-04", "pendiente"},
        {"2025-03-01", "pagada"},    {nullptr, "pendiente"},
    };
    for (const Due& d : dues) {
        // INSERT ... SELECT adds one receivable per row of venta, so the test depends on having
        // seeded exactly one sale. A null fecha becomes an empty Value, which stores NULL as the
        // due date.
        db().exec(
            "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
            "cuenta_saldo, cuenta_fecha_vencimiento, cuenta_estado) "
            "SELECT venta_codigo, 1, 9, 9, ?, ? FROM venta",
            {d.fecha ? Value(d.fecha) : Value(), Value(d.estado)});
    }
    EXPECT_EQ(stats.count_vencimientos_hoy(), 2);
    clock.set(FixedClock::local(2025, 3, 4, 8, 0, 0));
    EXPECT_EQ(stats.count_vencimientos_hoy(), 3);
}

// The count afterwards guards against an optimization that rebuilds tables and loses rows.
TEST_F(StatsRepositoryTest, OptimizationLogsItsSuccess) {
    add_sales({{"2025-03-03", "1.00"}});
    EXPECT_TRUE(stats.optimize_database());
    EXPECT_TRUE(log.contains(spdlog::level::info, "Optimización de base de datos completada."));
    // The data are still there.
    EXPECT_EQ(stats.get_daily_stats(ONE_TO_ONE_RATE).ventas_count, 1);
}

TEST(StatsRepositoryFailures, MissingTableFailsTheOptimizationWithoutThrowing) {
    // A database of its own, because dropping a table in the shared one would break the other
    // tests.
    TestDatabase db;
    // The server reports this one as a result row, not as a failed statement.
    db.exec("DROP TABLE venta_detalle");
    ConnectionPool pool(db.settings());
    LogCapture log;
    FixedClock clock;
    StatsRepository stats(pool, log.logger(), nullptr, clock);
    // The method has to look into the rows the server returns, since no exception tells it of the
    // missing table. A false result comes with an error that names the table and without the
    // success message.
    EXPECT_FALSE(stats.optimize_database());
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Error en optimización de DB: "));
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "venta_detalle"));
    EXPECT_FALSE(log.contains(spdlog::level::info, "Optimización de base de datos completada."));
}

// With no tables at all, each of the four queries fails at the server. They must throw rather than
// return zeros or an empty list, which would look like a day without sales.
TEST(StatsRepositoryFailures, QueriesPassADatabaseFailureOn) {
    TestDatabase db(/*with_schema=*/false);
    ConnectionPool pool(db.settings());
    LogCapture log;
    FixedClock clock;
    StatsRepository stats(pool, log.logger(), nullptr, clock);
    EXPECT_THROW(stats.get_daily_stats(ONE_TO_ONE_RATE), DbError);
    EXPECT_THROW(stats.get_sales_last_7_days(), DbError);
    EXPECT_THROW(stats.get_payment_methods_dist(), DbError);
    EXPECT_THROW(stats.count_vencimientos_hoy(), DbError);
}

// The facade takes the stored rate itself.
TEST(StatsFacade, DailyStatsUseTheCurrentStoredRate) {
    TestDatabase db;
    test::TempDir dir;
    test::MemoryCredentialStore creds;
    FixedClock clock;
    LogCapture log;
    // Declared after everything passed to it, so it is destroyed first.
    DatabaseManager manager(db.mysql_json(), log.logger(), dir.path(), creds, clock);
    // The sales carry rates of 20 and 30, different from the stored one, so using the wrong rate
    // shows in the result.
    for (const auto& [code, hora, total, tasa] :
         {std::tuple("V-1", "09:00:00", "10.00", 20), std::tuple("V-2", "09:30:00", "5.50", 30)})
        test::seed_row(db, "venta",
                       {{"venta_codigo", code},
                        {"venta_fecha", "2025-03-03"},
                        {"venta_hora", hora},
                        {"venta_total", Value::decimal(total)},
                        {"tasa_cambio", tasa}});
    // Has to come before the figures are read, as get_daily_stats takes no rate and uses the
    // stored one.
    ASSERT_TRUE(manager.update_tasa_dolar(test::rate("36.5")).ok);
    const DailyStats got = manager.get_daily_stats();
    EXPECT_EQ(got.total_usd, usd("15.50"));
    // 15.50 × 36.5 = 565.75, whereas the sales' own rates would give 200 + 165 = 365.
    EXPECT_EQ(got.total_bs, usd("565.75"));  // today's rate, not each sale's own
    EXPECT_EQ(got.ventas_count, 2);
    EXPECT_EQ(manager.get_sales_last_7_days(), (std::vector<DaySalesRow>{{"03/03", usd("15.50")}}));
}

}  // namespace
}  // namespace pos
