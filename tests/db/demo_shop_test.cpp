/*
 * Fills a test database through fill_demo_shop and then questions the tables, mostly with plain
 * SQL, so the data is judged by what was stored and not by what the fill reports. Each test gets a
 * fresh fixture whose manager joins a database, a directory, a credential store and a fixed clock.
 * The clock decides the dates of the sales, which is why expected days and codes can be literals.
 * The tests cover the content of one fill, its repeatability, refusal when business data exists,
 * filling again after a reset, and a failure half way.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/demo_shop.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using test::FixedClock;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::TempDir;
using test::TestDatabase;

// Members are constructed in declaration order, and the manager's initialiser uses db, log, dir,
// creds and clock, so manager has to stay last; destruction runs the other way round and takes the
// manager down first. A test may still move the clock after construction, as long as it does so
// before the fill.
class DemoShopTest : public ::testing::Test {
  protected:
    TestDatabase db;
    TempDir dir{"velmora-demo"};
    MemoryCredentialStore creds;
    FixedClock clock;  // 3 March 2025, 14:05:09
    LogCapture log;
    std::unique_ptr<DatabaseManager> manager =
        std::make_unique<DatabaseManager>(db.mysql_json(), log.logger(), dir.path(), creds, clock);

    std::int64_t num(const std::string& sql) { return db.scalar(sql).to_int(); }
};

TEST_F(DemoShopTest, FillsAFreshSchemaWithAConsistentShop) {
    const Result r = fill_demo_shop(*manager);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("productos"), std::string::npos);

    // One row of the table below: sql yields a number that has to lie between at_least and
    // at_most, both ends included. A 0, 0 pair marks a query that counts violations of a rule,
    // while equal non-zero bounds ask for an exact figure.
    struct Check {
        const char* what;
        const char* sql;
        std::int64_t at_least;
        std::int64_t at_most;
    };
    // Dates hang on the fixture's clock: the week runs from 2025-02-25 to 2025-03-03, seven days
    // with today included, and a sale at 14:05:09 today would need the code V-20250303140509. A
    // sale without lines has a NULL sum, and a comparison with NULL counts nothing, so the total
    // check would miss it and a separate query looks for such sales. The loss check uses <=, so a
    // product priced at cost fails too, and a receivable with nothing left to pay counts as wrong.
    const std::vector<Check> checks = {
        {"categories", "SELECT COUNT(*) FROM categoria", 6, 20},
        {"categories without a location",
         "SELECT COUNT(*) FROM categoria WHERE COALESCE(categoria_ubicacion, '') = ''", 0, 0},
        {"products", "SELECT COUNT(*) FROM producto", 200, 600},
        {"sold by the kilo",
         "SELECT COUNT(*) FROM producto WHERE producto_tipo_unidad = 'Kilogramo'", 5, 600},
        {"sold by the pound", "SELECT COUNT(*) FROM producto WHERE producto_tipo_unidad = 'Libra'",
         3, 600},
        {"sold out", "SELECT COUNT(*) FROM producto WHERE producto_stock_total = 0", 2, 20},
        {"running low",
         "SELECT COUNT(*) FROM producto WHERE producto_stock_total > 0 AND producto_stock_total < "
         "5",
         2, 40},
        {"negative stock", "SELECT COUNT(*) FROM producto WHERE producto_stock_total < 0", 0, 0},
        {"sold at a loss",
         "SELECT COUNT(*) FROM producto WHERE producto_precio_venta_1 <= producto_precio_compra", 0,
         0},
        {"products in no category",
         "SELECT COUNT(*) FROM producto p LEFT JOIN categoria c USING (categoria_id) "
         "WHERE c.categoria_id IS NULL",
         0, 0},
        {"duplicate codes", "SELECT COUNT(*) - COUNT(DISTINCT producto_codigo) FROM producto", 0,
         0},
        {"clients with credit", "SELECT COUNT(*) FROM cliente WHERE cliente_limite_credito > 0", 5,
         100},
        {"sales", "SELECT COUNT(*) FROM venta", 30, 200},
        {"days with sales", "SELECT COUNT(DISTINCT venta_fecha) FROM venta", 7, 7},
        {"sales before the week", "SELECT COUNT(*) FROM venta WHERE venta_fecha < '2025-02-25'", 0,
         0},
        {"sales after now",
         "SELECT COUNT(*) FROM venta WHERE CONCAT(venta_fecha, ' ', venta_hora) > "
         "'2025-03-03 14:05:09'",
         0, 0},
        {"sale codes not made of date and time",
         "SELECT COUNT(*) FROM venta WHERE venta_codigo <> CONCAT('V-', REPLACE(venta_fecha, '-', "
         "''), REPLACE(venta_hora, ':', ''))",
         0, 0},
        {"credit sales", "SELECT COUNT(*) FROM venta WHERE venta_tipo = 'Crédito'", 3, 100},
        {"sales without lines",
         "SELECT COUNT(*) FROM venta v WHERE NOT EXISTS (SELECT 1 FROM venta_detalle d "
         "WHERE d.venta_codigo = v.venta_codigo)",
         0, 0},
        {"totals that are not the sum of their lines",
         "SELECT COUNT(*) FROM venta v WHERE v.venta_total <> (SELECT SUM(venta_detalle_total) "
         "FROM venta_detalle d WHERE d.venta_codigo = v.venta_codigo)",
         0, 0},
        {"line totals that are not quantity times price",
         "SELECT COUNT(*) FROM venta_detalle WHERE venta_detalle_total <> "
         "ROUND(venta_detalle_cantidad * venta_detalle_precio_venta, 2)",
         0, 0},
        {"lines naming a missing product",
         "SELECT COUNT(*) FROM venta_detalle d LEFT JOIN producto p USING (producto_id) "
         "WHERE p.producto_id IS NULL",
         0, 0},
        {"credit sales without exactly one receivable",
         "SELECT COUNT(*) FROM venta v WHERE venta_tipo = 'Crédito' AND (SELECT COUNT(*) FROM "
         "cuenta_por_cobrar c WHERE c.venta_codigo = v.venta_codigo) <> 1",
         0, 0},
        {"receivables of cash sales",
         "SELECT COUNT(*) FROM cuenta_por_cobrar c JOIN venta v USING (venta_codigo) "
         "WHERE v.venta_tipo <> 'Crédito'",
         0, 0},
        {"receivables whose balance is not total minus payments",
         "SELECT COUNT(*) FROM cuenta_por_cobrar c WHERE cuenta_saldo <> cuenta_monto_total - "
         "COALESCE((SELECT SUM(pago_monto) FROM cuenta_por_cobrar_pago p "
         "WHERE p.cuenta_id = c.cuenta_id), 0) OR cuenta_saldo <= 0",
         0, 0},
        {"partly paid receivables",
         "SELECT COUNT(*) FROM cuenta_por_cobrar WHERE cuenta_saldo < cuenta_monto_total", 1, 100},
        {"receivables not due 15 days after the sale",
         "SELECT COUNT(*) FROM cuenta_por_cobrar c JOIN venta v USING (venta_codigo) WHERE "
         "c.cuenta_fecha_vencimiento <> DATE_FORMAT(DATE_ADD(v.venta_fecha, INTERVAL 15 DAY), "
         "'%Y-%m-%d') OR c.cliente_id <> v.cliente_id OR c.cuenta_estado <> 'pendiente'",
         0, 0},
        {"clients owing more than their limit",
         "SELECT COUNT(*) FROM cliente c WHERE cliente_limite_credito < (SELECT COALESCE(SUM("
         "cuenta_saldo), 0) FROM cuenta_por_cobrar x WHERE x.cliente_id = c.cliente_id)",
         0, 0},
        {"restaurant tables", "SELECT COUNT(*) FROM restaurante_mesa", 4, 30},
        {"reserved tables with a name",
         "SELECT COUNT(*) FROM restaurante_mesa WHERE mesa_estado = 'reservada' AND "
         "mesa_reserva_nombre <> ''",
         1, 30},
        {"recipes", "SELECT COUNT(*) FROM receta", 1, 5},
        {"recipe ingredients that are products",
         "SELECT COUNT(*) FROM receta_detalle d JOIN producto p ON p.producto_id = d.insumo_id", 3,
         50},
        {"deposits", "SELECT COUNT(*) FROM licoreria_deposito", 1, 10},
        {"deposits not backed by their sale's line",
         "SELECT COUNT(*) FROM licoreria_deposito x WHERE estado <> 'Activo' OR "
         "cantidad_entregada >= cantidad_total OR cantidad_total > (SELECT COALESCE(SUM("
         "venta_detalle_cantidad), 0) FROM venta_detalle d WHERE d.venta_codigo = x.venta_codigo "
         "AND d.producto_id = x.producto_id)",
         0, 0},
        {"rates", "SELECT COUNT(*) FROM tasa_dia", 1, 10},
    };
    // The expectations do not stop the loop, so one run reports each broken check under its label.
    for (const Check& c : checks) {
        const std::int64_t got = num(c.sql);
        EXPECT_GE(got, c.at_least) << c.what;
        EXPECT_LE(got, c.at_most) << c.what;
    }
    // The deposit's registration date is written as dd/mm/YYYY HH:MM.
    EXPECT_TRUE(num("SELECT COUNT(*) FROM licoreria_deposito WHERE fecha_registro REGEXP "
                    "'^[0-3][0-9]/[01][0-9]/2025 [0-2][0-9]:[0-5][0-9]$'") == 1);
}

TEST_F(DemoShopTest, TheManagerSeesTheNewRateAndTodaysFigures) {
    const Rate before = manager->get_tasa_dolar();  // cached now
    ASSERT_TRUE(fill_demo_shop(*manager).ok);
    // The first read put the old rate into the manager's cache. If the fill stored a rate but left
    // that cache alone, this read would return the old one and the comparison with before would
    // fail.
    const Rate rate = manager->get_tasa_dolar();
    EXPECT_NE(rate, before);
    EXPECT_EQ(rate, db.scalar("SELECT tasa FROM tasa_dia ORDER BY id DESC LIMIT 1").to_rate());

    const DailyStats today = manager->get_daily_stats();
    // Without this, the next comparison would also pass with zero on both sides.
    EXPECT_GT(today.ventas_count, 0);
    EXPECT_EQ(today.ventas_count,
              num("SELECT COUNT(*) FROM venta WHERE venta_fecha = '2025-03-03'"));
    EXPECT_EQ(manager->get_sales_last_7_days().size(), 7u);
    // Sold-out products belong to this figure, unlike the running-low check of the first test,
    // which leaves out a stock of zero.
    EXPECT_EQ(today.stock_alerta,
              num("SELECT COUNT(*) FROM producto WHERE producto_stock_total < 5"));
}

// Fills two separate databases at the same clock time and compares whole rows, generated ids
// included, so a value drawn differently between runs shows up here.
TEST_F(DemoShopTest, IsTheSameShopEveryTime) {
    ASSERT_TRUE(fill_demo_shop(*manager).ok);
    TestDatabase other;
    TempDir other_dir{"velmora-demo2"};
    DatabaseManager second(other.mysql_json(), log.logger(), other_dir.path(), creds, clock);
    ASSERT_TRUE(fill_demo_shop(second).ok);
    // Ordering by id gives both results a defined row order; SQL promises none without it, and the
    // comparison could then fail on equal data.
    for (const char* sql :
         {"SELECT * FROM producto ORDER BY producto_id", "SELECT * FROM venta ORDER BY venta_id",
          "SELECT * FROM venta_detalle ORDER BY venta_detalle_id",
          "SELECT * FROM cuenta_por_cobrar ORDER BY cuenta_id",
          "SELECT * FROM cliente ORDER BY cliente_id"}) {
        EXPECT_EQ(db.query(sql), other.query(sql)) << sql;
    }
}

TEST_F(DemoShopTest, RefusesADatabaseWithBusinessData) {
    struct Case {
        const char* name;
        const char* table;
        test::SeedColumns row;
    };
    const std::vector<Case> cases = {
        {"a product", "producto", {{"producto_nombre", "Real"}}},
        {"a sale",
         "venta",
         {{"venta_codigo", "V-REAL"}, {"venta_fecha", "2025-01-01"}, {"venta_hora", "10:00:00"}}},
    };
    for (const Case& c : cases) {
        // Removes the row seeded by the previous case; otherwise the sale case would also hold the
        // product and the sum below would be 2.
        db.exec("DELETE FROM producto");
        db.exec("DELETE FROM venta");
        test::seed_row(db, c.table, c.row);
        const Result r = fill_demo_shop(*manager);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.message.empty()) << c.name;
        // The seeded row has to be the one that remains: 1 + 0 in the product case, 0 + 1 in the
        // sale case. More would mean that the refused fill left rows behind, less that it deleted
        // existing data.
        EXPECT_EQ(num("SELECT COUNT(*) FROM producto") + num("SELECT COUNT(*) FROM venta"), 1)
            << c.name;
        EXPECT_EQ(num("SELECT COUNT(*) FROM categoria"), 0) << c.name;
    }
}

TEST_F(DemoShopTest, ASecondRunIsRefused) {
    ASSERT_TRUE(fill_demo_shop(*manager).ok);
    // Counts are taken between the two runs, so equality afterwards shows that the refused run
    // left the row counts as they were.
    const std::int64_t productos = num("SELECT COUNT(*) FROM producto");
    const std::int64_t ventas = num("SELECT COUNT(*) FROM venta");
    const std::int64_t clientes = num("SELECT COUNT(*) FROM cliente");
    EXPECT_FALSE(fill_demo_shop(*manager).ok);
    EXPECT_EQ(num("SELECT COUNT(*) FROM producto"), productos);
    EXPECT_EQ(num("SELECT COUNT(*) FROM venta"), ventas);
    EXPECT_EQ(num("SELECT COUNT(*) FROM cliente"), clientes);
}

// Sale codes stay given after a factory reset: the same demo again takes
// codes of its own.
TEST_F(DemoShopTest, FillsAgainAfterAFactoryReset) {
    ASSERT_TRUE(fill_demo_shop(*manager).ok);
    const std::int64_t ventas = num("SELECT COUNT(*) FROM venta");
    ASSERT_TRUE(manager->factory_reset().ok);
    const Result again = fill_demo_shop(*manager);
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(num("SELECT COUNT(*) FROM venta"), ventas);
    // The pattern wants a code that ends in -2: V-20250303140509-2 matches, plain V-20250303140509
    // does not. Equality with ventas means that the whole set of sales took the suffix, not just a
    // few.
    EXPECT_EQ(num("SELECT COUNT(*) FROM venta WHERE venta_codigo LIKE 'V-%-2'"), ventas);
}

TEST_F(DemoShopTest, AFailureHalfWayLeavesNothingBehind) {
    // Restaurant tables come after products, clients and sales.
    db.exec(
        "CREATE TRIGGER sin_mesas BEFORE INSERT ON restaurante_mesa FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'mesas bloqueadas'");
    // The trigger makes the first insert into restaurante_mesa fail, at a point where earlier
    // tables have already been written, so the empty tables below show that those writes were
    // undone.
    const Result r = fill_demo_shop(*manager);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("mesas bloqueadas"), std::string::npos) << r.message;
    for (const char* table : {"producto", "categoria", "venta", "venta_detalle",
                              "cuenta_por_cobrar", "licoreria_deposito"}) {
        EXPECT_EQ(num(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    // Clients are expected to be one, not zero: that row does not come from the fill and has to
    // survive its failure.
    EXPECT_EQ(num("SELECT COUNT(*) FROM cliente"), 1);
}

TEST_F(DemoShopTest, EarlyInTheMorningTodayHasNoSalesYet) {
    // Set before the fill, which takes its notion of now from this clock. At 06:30 today has no
    // sales, so six distinct days are left instead of seven.
    clock.set(FixedClock::local(2025, 3, 3, 6, 30, 0));
    ASSERT_TRUE(fill_demo_shop(*manager).ok);
    EXPECT_EQ(num("SELECT COUNT(*) FROM venta WHERE venta_fecha = '2025-03-03'"), 0);
    EXPECT_EQ(num("SELECT COUNT(DISTINCT venta_fecha) FROM venta"), 6);
}

}  // namespace
}  // namespace pos
