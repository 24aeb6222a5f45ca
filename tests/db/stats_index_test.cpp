/*
 * Checks that the sales and stock figures the server keeps in summary tables equal what a scan of
 * the base tables gives. full_scan works out the expected values from the rows, and
 * expect_figures_match_rows compares them with the DatabaseManager's answers. Tests bring the
 * figures out of step by removing triggers or summary tables, write rows directly, run start-up
 * again with add_missing_tables and compare, and one does so while several tills write at once.
 * The first tests cover the keys: how they are read from schema text, and how an older database
 * regains them. The last one bounds the rows read per figure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_pool.h"
#include "core/db/schema.h"
#include "core/repositories/product_repository.h"
#include "core/repositories/stats_repository.h"
#include "core/services/inventory_service.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::FixedClock;
using test::LogCapture;
using test::TestDatabase;

// A null becomes an empty string, so a group without a name gets the map key "" instead of failing
// on conversion.
std::string text(const Value& v) { return v.is_null() ? std::string() : v.to_string(); }

// The figures as a full scan of the tables answers them.
struct FullScan {
    // Credit sales come from venta by type while the other entries come from venta_pago, so this
    // map mixes two sources, as the manager's own list does.
    std::map<std::string, std::int64_t> per_way;  // payment lines per method, and "Crédito"
    std::map<std::string, std::int64_t> per_type;
    InventoryTotals totals;
};

// Reads just the base tables, never the summaries, so a wrong kept figure cannot leak into the
// expected values.
FullScan full_scan(TestDatabase& db) {
    FullScan out;
    for (const Row& r : db.query("SELECT venta_tipo, COUNT(*) FROM venta GROUP BY venta_tipo")) {
        out.per_type[text(r[0])] = r[1].to_int();
    }
    for (const Row& r : db.query("SELECT metodo_pago_nombre, COUNT(*) FROM venta_pago "
                                 "GROUP BY metodo_pago_nombre")) {
        out.per_way[text(r[0])] = r[1].to_int();
    }
    // The entry is added only if such a sale exists. A zero entry would make the map differ from
    // the manager's list, which has no row for a way of paying nobody used.
    if (const auto credito = out.per_type.find("Crédito"); credito != out.per_type.end())
        out.per_way["Crédito"] = credito->second;
    // SUM over an empty table is NULL, hence both COALESCE calls. Rounding comes after the sum:
    // stocks of 4.000 at 1.25 and 7.125 at 0.33 give 5 + 2.35125 = 7.35125, so 7.35. The
    // comparison yields 1 or 0 per product, and its sum is the number of products below the
    // threshold.
    const auto row = db.query(
        "SELECT COUNT(*), ROUND(COALESCE(SUM(producto_precio_compra * producto_stock_total), 0), "
        "2), COALESCE(SUM(producto_stock_total < ?), 0) FROM producto",
        {StatsRepository::LOW_STOCK_THRESHOLD});
    out.totals = {row.at(0)[0].to_int(), row.at(0)[1].to_money(), row.at(0)[2].to_int()};
    return out;
}

// Turning the list into a map drops its order, so the comparison is about names and counts alone.
std::map<std::string, std::int64_t> per_way(DatabaseManager& manager) {
    std::map<std::string, std::int64_t> out;
    for (const auto& r : manager.get_payment_methods_dist()) out[r.nombre] = r.cantidad;
    return out;
}

// Both checks are non-fatal, so one call can report a wrong payment count and a wrong inventory
// total together. The text in when tells which stage of a test failed.
void expect_figures_match_rows(TestDatabase& db, DatabaseManager& manager,
                               const std::string& when) {
    const FullScan truth = full_scan(db);
    EXPECT_EQ(per_way(manager), truth.per_way) << when;
    EXPECT_EQ(manager.get_inventory_totals(), truth.totals) << when;
}

// Writes the row straight into venta without going through a manager, so nothing but the server's
// triggers can carry it into the kept figures.
void add_sale(TestDatabase& db, const std::string& code, const std::string& tipo) {
    test::seed_row(db, "venta",
                   {{"venta_codigo", code},
                    {"venta_fecha", "2025-03-03"},
                    {"venta_hora", "10:00:00"},
                    {"venta_total", Value::decimal("3.50")},
                    {"venta_tipo", tipo}});
}

// Cost and stock are passed as decimal text, which keeps values such as 7.125 and 0.33 exact.
void add_product(TestDatabase& db, const std::string& cost, const std::string& stock) {
    test::seed_row(db, "producto",
                   {{"producto_nombre", "Producto"},
                    {"producto_precio_compra", Value::decimal(cost)},
                    {"producto_stock_total", Value::decimal(stock)}});
}

// (table, index, position, column) of every key but the primary ones.
std::set<std::tuple<std::string, std::string, std::int64_t, std::string>> keys_of(
    TestDatabase& db) {
    // The database name is left out of the tuple, so the sets of two databases can be compared
    // directly. The position is part of it, so a key on (a, b) differs from one on (b, a). The
    // query filters by schema alone, and PRIMARY entries come back too.
    std::set<std::tuple<std::string, std::string, std::int64_t, std::string>> out;
    for (const Row& r : db.query("SELECT table_name, index_name, seq_in_index, column_name FROM "
                                 "information_schema.statistics WHERE table_schema = DATABASE()")) {
        out.emplace(text(r[0]), text(r[1]), r[2].to_int(), text(r[3]));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Keys as the schema file declares them (no server).

TEST(DeclaredKeys, ArePlainKeysOfCreateTableStatementsOnly) {
    struct Case {
        const char* what;
        const char* sql;
        std::vector<DeclaredKey> expected;
    };
    // The expected entries hold the table, the key's name and its column list as written,
    // parentheses included. In the last case the key of p shares a line with its CREATE TABLE and
    // is not expected, while the key of q stands on its own line and is. The lone KEY line after
    // the trigger belongs to no table, so it must yield nothing.
    const std::vector<Case> cases = {
        {"one and two columns, last line without a comma",
         "CREATE TABLE IF NOT EXISTS t (\n  a INT,\n  PRIMARY KEY (a),\n  KEY idx_a (a),\n"
         "  KEY idx_ab (a, b)\n) ENGINE=InnoDB;\n",
         {{"t", "idx_a", "(a)"}, {"t", "idx_ab", "(a, b)"}}},
        {"unique keys and constraints are left out",
         "CREATE TABLE IF NOT EXISTS u (\n  UNIQUE KEY uq_x (x),\n  KEY idx_y (y),\n"
         "  CONSTRAINT fk FOREIGN KEY (y) REFERENCES t (a)\n);\n",
         {{"u", "idx_y", "(y)"}}},
        {"comments inside a table are not keys",
         "CREATE TABLE IF NOT EXISTS v (\n  -- KEY idx_old (z),\n  KEY idx_z (z)\n);\n",
         {{"v", "idx_z", "(z)"}}},
        {"other statements declare none",
         "CREATE TRIGGER IF NOT EXISTS tr AFTER INSERT ON t FOR EACH ROW\n"
         "  INSERT INTO w VALUES (1);\nKEY idx_lone (a);\n",
         {}},
        {"each table its own",
         "CREATE TABLE IF NOT EXISTS p (KEY idx_p (p));\n"
         "CREATE TABLE IF NOT EXISTS q (\nKEY idx_q (q)\n);\n",
         {{"q", "idx_q", "(q)"}}},
    };
    // Vectors are compared, so the order of the keys in the text counts: idx_a has to come before
    // idx_ab.
    for (const auto& c : cases) {
        EXPECT_EQ(SchemaInitializer::declared_keys(c.sql), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------
// A database made by an older version.

TEST(StatsSchemaUpgrade, AnOlderDatabaseGetsEveryKeyANewOneHas) {
    // Both databases start from the same schema. One stays untouched as the reference, and the
    // other loses keys to stand for an older one.
    TestDatabase fresh;
    TestDatabase old;
    for (const char* drop :
         {"ALTER TABLE venta DROP KEY idx_venta_fecha_total, DROP KEY idx_venta_tipo",
          "ALTER TABLE producto DROP KEY idx_producto_stock_compra",
          "ALTER TABLE cuenta_por_cobrar DROP KEY idx_cxc_estado_vencimiento"}) {
        old.exec(drop);
    }
    // Proves that the drops took effect. Without it the test would also pass if there had been
    // nothing to restore.
    ASSERT_NE(keys_of(old), keys_of(fresh));
    SchemaInitializer::add_missing_tables(old.connection());
    EXPECT_EQ(keys_of(old), keys_of(fresh));
    // Running again finds nothing to add.
    SchemaInitializer::add_missing_tables(old.connection());
    EXPECT_EQ(keys_of(old), keys_of(fresh));
}

// Adds nothing to its base, which supplies db, manager, log, creds and clock. The separate name
// groups the tests about figures and start-up.
class StatsFiguresUpgrade : public test::ManagerFixture {};

// The test drops these with a plain DROP TRIGGER, which fails on a missing one. The second case
// therefore also proves that start-up in the first case created all of them again. A trigger added
// to the schema for these figures belongs in this list too, or it would keep counting during the
// gap.
constexpr const char* TRIGGERS[] = {
    "trg_venta_codigo_emitido",  "trg_venta_resumen_alta",      "trg_venta_resumen_cambio",
    "trg_venta_resumen_baja",    "trg_venta_metodo_alta",       "trg_venta_metodo_baja",
    "trg_producto_resumen_alta", "trg_producto_resumen_cambio", "trg_producto_resumen_baja"};

// Rows written while the server kept no figures (no summary at all, or its
// triggers gone) are counted once at start-up, and only once.
TEST_F(StatsFiguresUpgrade, RowsWrittenWithoutTheTriggersAreCountedOnceAtStartUp) {
    struct Case {
        const char* what;
        std::vector<const char*> take_away;
    };
    // The first case leaves no summary to trust, so everything has to be counted. The second is
    // harder: the tables still hold plausible numbers that stopped following the rows, and
    // start-up has to notice this from the missing triggers.
    const std::vector<Case> cases = {
        {"a version without the figures",
         {"DROP TABLE venta_tipo_resumen", "DROP TABLE venta_metodo_resumen",
          "DROP TABLE producto_resumen"}},
        {"triggers gone, figures left behind", {}},
    };
    // Runs on across both cases, because they share one database and sale codes must not repeat.
    // The first case uses V-K1, V-U2 to V-U5 and V-N6, the second V-K7, V-U8 to V-U11 and V-N12.
    int serial = 0;
    for (const auto& c : cases) {
        add_sale(db, "V-K" + std::to_string(++serial), "Contado");  // seen by the triggers
        // From here until add_missing_tables runs, writes go uncounted.
        for (const char* trigger : TRIGGERS) db.exec(std::string("DROP TRIGGER ") + trigger);
        for (const char* sql : c.take_away) db.exec(sql);
        for (const char* tipo : {"Contado", "Contado", "Crédito", "Mixto"}) {
            add_sale(db, "V-U" + std::to_string(++serial), tipo);
        }
        add_product(db, "1.25", "4.000");
        add_product(db, "0.33", "7.125");
        // Removes the sale the triggers did count: four sales followed it, so 5 - 4 gives V-K1 and
        // 11 - 4 gives V-K7. With the triggers gone, figures left behind still include it. Adding
        // the uncounted rows on top of them would come out too high, so a fresh count is needed.
        db.exec("DELETE FROM venta WHERE venta_codigo = ?", {"V-K" + std::to_string(serial - 4)});

        manager.add_missing_tables();
        expect_figures_match_rows(db, manager, std::string(c.what) + ", at start-up");
        // A second start finds triggers and figures in place. Counting the rows again on top of
        // the kept figures would double them.
        manager.add_missing_tables();
        expect_figures_match_rows(db, manager, std::string(c.what) + ", started again");
        // Shows that the triggers are back at work, since no start-up follows these writes. Adding
        // 1 takes the newest product from 4.000 to exactly 5, so the low count has to drop as the
        // inventory value rises.
        add_sale(db, "V-N" + std::to_string(++serial), "Crédito");
        db.exec("UPDATE producto SET producto_stock_total = producto_stock_total + 1");
        expect_figures_match_rows(db, manager, std::string(c.what) + ", then selling");
    }
}

// The server's count of low products uses the line both screens use, as
// stocks cross it either way.
// An account that may not create triggers still starts, and its figures,
// counted from the rows then, stay right as sales and products come.
TEST_F(StatsFiguresUpgrade, WithoutTheRightToCreateTriggersTheFiguresComeFromTheRows) {
    // Lists the triggers from the server instead of using TRIGGERS, so none of any name is left to
    // keep the figures up to date.
    for (const Row& trigger : db.query("SELECT trigger_name FROM information_schema.triggers "
                                       "WHERE trigger_schema = DATABASE()"))
        db.exec("DROP TRIGGER " + trigger.at(0).to_string());
    test::ScopedAccount account("Clave-Sin-Triggers-1", db.name());
    // Takes away only the TRIGGER right on this database; the account's other rights stay, so
    // start-up can still read and write tables.
    db.exec("REVOKE TRIGGER ON `" + db.name() + "`.* FROM " + account.account());
    auto settings = db.mysql_json();
    settings["user"] = account.user();
    settings["password"] = account.password();
    // A second manager that logs in as the limited account. The rows below are still written
    // through db, with its own account, and it is this manager's answers that are checked.
    DatabaseManager limited(settings, log.logger(), std::filesystem::temp_directory_path(), creds,
                            clock);
    ASSERT_NO_THROW(limited.add_missing_tables());
    // Makes sure that start-up did not get triggers in some other way. Otherwise the comparison
    // below would say nothing about counting from the rows.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM information_schema.triggers "
                        "WHERE trigger_schema = DATABASE()")
                  .to_int(),
              0);
    // These rows arrive after start-up with no trigger to count them, so figures stored at
    // start-up would already be stale here.
    add_sale(db, "V-R1", "Contado");
    add_sale(db, "V-R2", "Crédito");
    add_product(db, "1.25", "4.000");
    add_product(db, "0.33", "7.125");
    expect_figures_match_rows(db, limited, "counted from the rows");
    EXPECT_EQ(limited.get_daily_stats().stock_alerta,
              limited.get_inventory_totals().low_stock_count);
}

TEST_F(StatsFiguresUpgrade, TheKeptLowStockCountFollowsTheLineBothWays) {
    // low is the total after the step, not the change it makes.
    struct Step {
        const char* what;
        const char* sql;
        std::int64_t low;
    };
    // The steps build on each other. First a, b and c are low at -1, 0 and 4.999, while d at
    // exactly 5 is not. Raising c to 5 leaves two, and lowering d and e to 4.999 makes four. The
    // rename alters names but no stock, so the later steps select by stock. Deleting a leaves b, d
    // and e, and adding 20 lifts all of them over the line.
    const std::vector<Step> steps = {
        {"new products, three below 5",
         "INSERT INTO producto (producto_nombre, producto_stock_total) VALUES ('a', -1), "
         "('b', 0), ('c', 4.999), ('d', 5), ('e', 5.001), ('f', 12)",
         3},
        {"down to the line is not low",
         "UPDATE producto SET producto_stock_total = 5 WHERE producto_nombre = 'c'", 2},
        {"just under it is",
         "UPDATE producto SET producto_stock_total = 4.999 WHERE producto_nombre IN ('d', 'e')", 4},
        {"a rename changes nothing",
         "UPDATE producto SET producto_nombre = CONCAT(producto_nombre, 'x')", 4},
        {"a low product deleted", "DELETE FROM producto WHERE producto_stock_total < 0", 3},
        {"all restocked", "UPDATE producto SET producto_stock_total = producto_stock_total + 20",
         0},
    };
    for (const Step& s : steps) {
        db.exec(s.sql);
        // Three separate answers have to agree on the same line: the inventory totals, the daily
        // alert and the length of the low-stock list.
        EXPECT_EQ(manager.get_inventory_totals().low_stock_count, s.low) << s.what;
        EXPECT_EQ(manager.get_daily_stats().stock_alerta, s.low) << s.what;
        EXPECT_EQ(manager.get_inventory_kpis().low_stock_items.size(),
                  static_cast<std::size_t>(s.low))
            << s.what;
    }
}

// ---------------------------------------------------------------------------
// The figures the server keeps, against a full count after tills worked at
// the same time.

constexpr int TILLS = 6;
// Enough for the modulo schedule in the test to reach each kind of work at least twice per till:
// product edits fall in rounds 3 and 8, new products in 4 and 10. Lowering it can silently remove
// cases.
constexpr int ROUNDS = 12;

class StatsFiguresConcurrency : public test::DatabaseFixture {
  protected:
    // Eight products for six tills, so that tills often write to the same rows at the same time.
    void SetUp() override {
        for (int i = 0; i < 8; ++i) {
            products_.push_back(test::seed_row(db, "producto",
                                               {{"producto_nombre", "Harina " + std::to_string(i)},
                                                {"producto_precio_compra", Value::decimal("2.37")},
                                                {"producto_stock_total", 1000}}));
        }
    }
    // Filled before the threads start and only read by them, so it needs no lock.
    std::vector<std::int64_t> products_;
};

TEST_F(StatsFiguresConcurrency, FiguresEqualAFullCountAfterSalesVoidsAndEditsFromSeveralTills) {
    test::Tills tills{TILLS, db, log.logger(), clock, std::filesystem::temp_directory_path()};
    // Opened once, by the first till, before any thread sells.
    ASSERT_TRUE(tills[0].abrir_caja(1, 0).ok);
    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int> made{0};
    std::atomic<int> voids{0};
    // Failures are collected under the mutex and checked after the threads have finished, so one
    // refused operation does not stop the other tills.
    auto expect_ok = [&](const Result& r, const char* what) {
        if (r.ok) return;
        std::lock_guard lock(mutex);
        failures.push_back(std::string(what) + ": " + r.message);
    };
    test::run_together(TILLS, [&](std::size_t t) {
        DatabaseManager& till = tills[t];
        for (int r = 0; r < ROUNDS; ++r) {
            // The offset of 3 keeps a and b different among eight products. In one round till 0
            // takes 0 and 3 while till 3 takes 3 and 6, so both write product 3. The sum wraps:
            // till 5 in round 11 takes 16 % 8 = 0 and 19 % 8 = 3.
            const std::int64_t a = products_[(t + r) % products_.size()];
            const std::int64_t b = products_[(t + r + 3) % products_.size()];
            // 1.5 at 2.50 is 3.75 and 2 at 1.00 is 2.00, which makes the 575 cents passed as the
            // total. Change a line and the total has to follow.
            const std::vector<SaleLine> lines = {
                {a, "Harina", *Quantity::parse("1.500"), Money::from_cents(250)},
                {b, "Harina", *Quantity::parse("2"), Money::from_cents(100)}};
            const Result sold = till.registrar_venta(1, Money::from_cents(575), lines, 1,
                                                     r % 3 == 0 ? "Crédito" : "Contado");
            // A stock edit below can leave just 4.000 of a product, so running out is a normal
            // outcome and not a failure. The rest of the round is skipped with it, since there is
            // no sale to void.
            if (sold.message.starts_with("Stock insuficiente")) continue;
            expect_ok(sold, "venta");
            if (sold.ok) ++made;
            // Rounds 1, 5 and 9. Round 9 sells on credit and the other two in cash, so both kinds
            // get voided. On success the message of the sale holds its code, which is how the sale
            // is found again.
            if (r % 4 == 1) {
                // The till voids the sale it just made.
                const auto sale = till.get_sale_by_code(sold.message);
                const Result voided =
                    sale ? till.delete_sale(sale->at("venta_id").to_int()) : Result{};
                expect_ok(voided, "anulación");
                if (voided.ok) ++voids;
            }
            // Rounds 2, 5, 8 and 11. Odd tills set 900.250 and even ones 4.000, so the same
            // product moves across the low-stock line in both directions.
            if (r % 3 == 2) {
                // Over and under the low-stock line.
                const char* stock = t % 2 ? "900.250" : "4.000";
                expect_ok(till.update_product_stock_only(a, Value::decimal(stock)), "stock");
            }
            // Rounds 3 and 8 change cost and stock in one update, so the kept inventory value has
            // to replace the product's old share with the new one.
            if (r % 5 == 3) {
                expect_ok(
                    till.update_product(b, "", "Harina", Value::decimal("2.41"),
                                        Value::decimal("3.00"), Value::decimal("950"), "Unidad"),
                    "producto");
            }
            // Till and round make the code unique, as in T5-10. A stock of 3.5 makes each new
            // product a low one, so inserts move both the value and the low count.
            if (r % 6 == 4) {
                expect_ok(till.add_product("T" + std::to_string(t) + "-" + std::to_string(r),
                                           "Nuevo", Value::decimal("1.10"), Value::decimal("2.00"),
                                           Value::decimal("3.5"), "Unidad"),
                          "alta");
            }
            // Round 6 of the first till, while the others may still be writing. A recount here
            // must neither lose nor double their rows.
            if (r == ROUNDS / 2 && t == 0) till.add_missing_tables();  // a till starting up
        }
    });
    // Half the products added meanwhile go again.
    for (const Row& row :
         db.query("SELECT producto_id FROM producto WHERE producto_nombre = 'Nuevo' AND "
                  "producto_id MOD 2 = 0")) {
        expect_ok(tills[0].delete_product(row[0].to_int()), "baja");
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
    ASSERT_GT(made.load(), TILLS);
    // A void deletes the row of its sale, so the rows left are the sales made less the voids.
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), made.load() - voids.load());
    // The writes spread over several shards, none holding them all.
    EXPECT_GT(db.scalar("SELECT COUNT(DISTINCT resumen_shard) FROM producto_resumen").to_int(), 1);
    // Asks the last till, not the one that ran start-up during the work.
    expect_figures_match_rows(db, tills[TILLS - 1], "after the tills");
}

// ---------------------------------------------------------------------------
// What each figure costs the server: the rows it reads, counted by the
// session's handler counters on a pool of one connection.

class StatsReads : public test::SharedDatabaseTest<StatsReads> {
  public:
    static constexpr int ROWS = 20000;

    // 20,000 products (40 low) and 20,000 sales over 200 days up to today,
    // one in seven on credit with its receivable, a few of them due.
    static void prepare(TestDatabase& db) {
        // The seq_1_to_N tables come from MariaDB's sequence engine and let one statement produce
        // all the rows. 20,000 / 500 gives the 40 low products.
        const std::string n = std::to_string(ROWS);
        db.exec(
            "INSERT INTO producto (producto_nombre, producto_precio_compra, producto_stock_total) "
            "SELECT CONCAT('P', seq), 1.5, IF(seq MOD 500 = 0, 2, 40) FROM seq_1_to_" +
            n);
        // seq MOD 200 spreads the sales evenly, 100 to a day, with remainder 0 falling on
        // 2025-03-03, the date the fixed clock gives.
        db.exec(
            "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_tipo) "
            "SELECT CONCAT('V-', seq), DATE_FORMAT(DATE_SUB('2025-03-03', INTERVAL seq MOD 200 "
            "DAY), '%Y-%m-%d'), '10:00:00', 2.5, IF(seq MOD 7 = 0, 'Crédito', 'Contado') "
            "FROM seq_1_to_" +
            n);
        // The due date is the sale's own date. Pending ones cover the 12 days from 20 February to
        // 3 March, about 1,200 / 7 or 171 rows, which fits the limit of 300 for the debts due.
        db.exec(
            "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_fecha_vencimiento, "
            "cuenta_estado) SELECT venta_codigo, 1, venta_fecha, "
            "IF(venta_fecha >= '2025-02-20', 'pendiente', 'pagada') FROM venta "
            "WHERE venta_tipo = 'Crédito'");
        // Refreshes the index statistics after the bulk insert, so the optimizer picks its plans
        // from the real table sizes.
        db.exec("ANALYZE TABLE venta, producto, cuenta_por_cobrar");
    }

  protected:
    // The counters belong to the session, so this must run on the connection the repositories use.
    // The connection goes back to the pool on return; holding it would leave none for the next
    // read.
    std::int64_t handler_reads() {
        auto conn = pool.acquire();
        return conn
            .execute(
                "SELECT SUM(variable_value) FROM information_schema.session_status "
                "WHERE variable_name LIKE 'HANDLER_READ%'")
            .fetchone()
            ->at(0)
            .to_int();
    }

    // Declared before the repositories because members are initialized in this order and both are
    // built from it.
    ConnectionPool pool{settings(), PoolOptions{1, 1, 1}};
    LogCapture log;
    FixedClock clock;
    StatsRepository stats{pool, log.logger(), nullptr, clock};
    ProductRepository products{pool, log.logger(), nullptr};
};

TEST_F(StatsReads, EachFigureReadsAFewRowsNotTheWholeTable) {
    struct Case {
        const char* figure;
        std::function<void()> read;
        std::int64_t at_most;  // rows; the tables hold 20,000 each
    };
    // The limits leave room above the rows needed but stay far below 20,000, so a query that falls
    // back to a full scan fails clearly.
    const std::vector<Case> cases = {
        // Today's 100 sales and the 40 low products.
        {"daily stats", [&] { stats.get_daily_stats(ONE_TO_ONE_RATE); }, 300},
        // Seven days of 100 sales.
        {"last seven days", [&] { stats.get_sales_last_7_days(); }, 1000},
        {"sales per type", [&] { stats.get_payment_methods_dist(); }, 300},
        // Credit sales of the last days still pending.
        {"debts due", [&] { stats.count_vencimientos_hoy(); }, 300},
        {"inventory figures", [&] { products.get_inventory_totals(); }, 300},
    };
    // What reading the counters costs by itself.
    const std::int64_t base = handler_reads();
    // Two readings with nothing between them differ by what the counter query itself adds. That
    // amount is part of each later difference and has to come off.
    const std::int64_t own = handler_reads() - base;
    for (const auto& c : cases) {
        c.read();  // the first read of a statement prepares it
        const std::int64_t before = handler_reads();
        c.read();
        // With readings of 500 and 640 and an own cost of 20, for example, the figure itself read
        // 120 rows.
        const std::int64_t read = handler_reads() - before - own;
        EXPECT_LE(read, c.at_most) << c.figure;
        RecordProperty(c.figure, static_cast<int>(read));
    }
}

}  // namespace
}  // namespace pos
