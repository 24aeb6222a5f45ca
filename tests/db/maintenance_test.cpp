/*
 * Exercises the upkeep work of DatabaseManager against a real database: read-only raw queries, CSV
 * export, factory reset, the daily table optimisation and the copy of all tables to another
 * server. The checks on query text and CSV fields call Maintenance directly and need no database.
 * The other tests build a manager from a shared fixture, act through it, and then query the
 * database past the manager to see what really changed. Exported files are read back by a small
 * CSV parser, so quoting is tested as a round trip. Log lines tell apart outcomes that look the
 * same to the caller, and a clock moved by hand plays the passing of days.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/demo_shop.h"
#include "core/maintenance.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::FixedClock;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::read_file;
using test::TempDir;
using test::TestDatabase;

// A manager over a fresh database, with a data folder of its own.
class MaintenanceTest : public ::testing::Test {
  protected:
    // These outlive a manager held in a test body, which matters because the manager goes on using
    // the clock and the log after it is built. They also carry over from one manager to the next
    // within a test.
    TestDatabase db;
    TempDir dir{"velmora-maint"};
    MemoryCredentialStore creds;
    FixedClock clock;
    LogCapture log;

    // A second call in the same test acts as a restart of the program: new manager, same database,
    // data folder and clock.
    std::unique_ptr<DatabaseManager> make_manager() {
        return std::make_unique<DatabaseManager>(db.mysql_json(), log.logger(), dir.path(), creds,
                                                 clock);
    }
    // The name is joined into the SQL because a placeholder cannot stand for a table, so pass only
    // names written in the tests.
    std::int64_t count(const std::string& table) {
        return db.scalar("SELECT COUNT(*) FROM " + table).to_int();
    }
    // Compares whole messages, not fragments; each match adds one.
    std::size_t log_count(const std::string& message) {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.message == message;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Which query texts get_raw_data and the export accept

TEST(MaintenanceQueryCheck, OnlyOneReadOnlySelectPasses) {
    struct Case {
        const char* query;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM cliente WHERE cliente_id = ?", true},
        {"  select * from usuario  ", true},
        {"SELECT 1;", true},
        {"SELECT 1 ; -- the end", true},
        {"SELECT 'a;b; DELETE FROM x' AS t", true},
        {"SELECT \"into\", `update` FROM t", true},
        {"/* report */ SELECT venta_total FROM venta # total", true},
        {"SELECT 'it\\'s; INTO' AS t", true},
        {"", false},
        {"   ", false},
        {"DELETE FROM cliente", false},
        {"UPDATE cliente SET cliente_nombre = 'x'", false},
        {"SHOW TABLES", false},
        {"SELECT 1; DELETE FROM cliente", false},
        {"SELECT 1;;", false},
        {"SELECT * FROM cliente INTO OUTFILE '/tmp/x.csv'", false},
        {"SELECT usuario_clave INTO @h FROM usuario", false},
        {"SELECT * FROM venta FOR UPDATE", false},
        {"SELECT * FROM venta LOCK IN SHARE MODE", false},
        {"/*!50000 DELETE FROM cliente */ SELECT 1", false},
        {"SELECT 1 /*M! ; DROP TABLE venta */", false},
        {"SELECT 'unterminated", false},
        {"SELECT 1 /* open comment", false},
        {"--\nDELETE FROM cliente", false},
    };
    for (const Case& c : cases) {
        // An empty result means the query is accepted; otherwise it holds the reason, which is
        // printed when a case fails.
        const auto why = Maintenance::reject_reason(c.query);
        EXPECT_EQ(!why.has_value(), c.accepted) << "[" << c.query << "] " << why.value_or("");
    }
}

TEST(MaintenanceCsv, FieldsAreQuotedOnlyWhenNeeded) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A comma, a quote, CR or LF calls for quoting, while a semicolon or a tab does not. Inner
    // quotes are doubled, so 12" pizza becomes "12"" pizza". The apostrophe against formulas is
    // put in first and the quoting follows, which is why the HYPERLINK case shows both. Only the
    // first character counts for formulas: a=b stays as it is, but a negative amount such as -5.00
    // gets the apostrophe.
    const std::vector<Case> cases = {
        {"", ""},
        {"Harina PAN", "Harina PAN"},
        {"Café, azúcar", "\"Café, azúcar\""},
        {"12\" pizza", "\"12\"\" pizza\""},
        {"línea 1\nlínea 2", "\"línea 1\nlínea 2\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"\"", "\"\"\"\""},
        {"a;b\tc", "a;b\tc"},
        // Formula forms become plain text in a spreadsheet.
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1"},
        {"-5.00", "'-5.00"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Maintenance::csv_field(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// get_raw_data

TEST_F(MaintenanceTest, RawDataBindsParametersAndReturnsRecords) {
    auto m = make_manager();
    auto rows = m->get_raw_data("SELECT * FROM cliente WHERE cliente_id = ?", {Value(1)});
    // Client 1 comes with the fresh schema. The assertion stops the test here if it is missing,
    // before rows[0] is read.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("cliente_nombre").to_string(), "Publico");
    EXPECT_EQ(rows[0].fields().front().first, "cliente_id");  // column order kept

    // No match gives an empty list, just as a refused or failed query does. That is why the tests
    // below also look at the log.
    EXPECT_TRUE(
        m->get_raw_data("SELECT * FROM cliente WHERE cliente_id = ?", {Value(424242)}).empty());
    // A value is bound, never read as SQL.
    EXPECT_TRUE(
        m->get_raw_data("SELECT * FROM cliente WHERE cliente_nombre = ?", {Value("x' OR '1'='1")})
            .empty());
}

TEST_F(MaintenanceTest, RefusedQueriesChangeNothingAndAreLogged) {
    auto m = make_manager();
    const std::vector<std::string> refused = {
        "DELETE FROM cliente",
        "SELECT 1; DELETE FROM cliente",
        "/*!50000 DELETE FROM cliente */ SELECT 1",
    };
    for (const auto& q : refused) {
        // Cleared for each query, so that the warning from an earlier one cannot satisfy the
        // check.
        log.clear();
        EXPECT_TRUE(m->get_raw_data(q).empty()) << q;
        EXPECT_TRUE(log.contains_fragment(spdlog::level::warn, "Consulta rechazada")) << q;
    }
    EXPECT_EQ(count("cliente"), 1);
}

// The text is a plain SELECT and gives no hint of the INSERT inside the function, so a check of
// the words cannot catch it. The write has to be stopped while the query runs, and so an error is
// logged here instead of the warning for a refused text.
TEST_F(MaintenanceTest, ASelectThatWritesThroughAFunctionIsStopped) {
    db.exec(
        "CREATE FUNCTION escribe() RETURNS INT MODIFIES SQL DATA "
        "BEGIN INSERT INTO categoria (categoria_nombre) VALUES ('intrusa'); RETURN 1; END");
    auto m = make_manager();
    EXPECT_TRUE(m->get_raw_data("SELECT escribe() AS x").empty());
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Error en get_raw_data"));
    EXPECT_EQ(count("categoria"), 0);
    // The pooled connection is not left read-only for the next caller.
    EXPECT_TRUE(m->update_config("empresa_nombre", "Bodega Luz").ok);
    EXPECT_EQ(db.scalar("SELECT empresa_nombre FROM empresa_config").to_string(), "Bodega Luz");
}

TEST_F(MaintenanceTest, AFailedQueryGivesAnEmptyListAndLeavesThePoolUsable) {
    auto m = make_manager();
    EXPECT_TRUE(m->get_raw_data("SELECT no_such_column FROM cliente").empty());
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "no_such_column"));
    // If the failed query had kept its connection or left it unusable, one of these updates would
    // run into it.
    for (int i = 0; i < 12; ++i) {  // more than the pool's connections
        EXPECT_TRUE(m->update_config("empresa_nombre", "N" + std::to_string(i)).ok);
    }
}

// ---------------------------------------------------------------------------
// CSV export

// RFC 4180 reader for checking what was written.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // While this is set, commas and line breaks belong to the field and do not end it.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The pair has to be tested before the single quote, or the first half of it would
            // close the field. For "12"" pizza" the opening quote sets quoted, 12 is copied, the
            // pair adds one quote, and the last quote closes the field, giving 12" pizza.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The last field of a line has no comma after it, so it is stored here before the row
            // is. A lone CR or LF outside quotes is not a line end for this reader and stays in
            // the field.
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "unterminated quoted field";
    // Rows are stored only at CRLF, so text after the last one would be missing from the result;
    // this check reports it.
    EXPECT_TRUE(field.empty() && row.empty()) << "last line without CRLF";
    return rows;
}

// Lists the columns in table order, which is also the order SELECT * gives them in, so the result
// can be compared with an exported header.
std::vector<std::string> columns_of(TestDatabase& db, const std::string& table) {
    std::vector<std::string> out;
    for (const Row& r : db.query("SELECT column_name FROM information_schema.columns "
                                 "WHERE table_schema = DATABASE() AND table_name = ? "
                                 "ORDER BY ordinal_position",
                                 {table})) {
        out.push_back(r.at(0).to_string());
    }
    return out;
}

TEST_F(MaintenanceTest, UserExportLeavesOutThePasswordHashes) {
    auto m = make_manager();
    const fs::path file = dir.path() / "export_usuarios.csv";
    ASSERT_TRUE(m->export_query_to_csv("SELECT * FROM usuario", file).ok);
    const std::string text = read_file(file);
    const std::string hash =
        db.scalar("SELECT usuario_clave FROM usuario WHERE usuario_id = 1").to_string();
    // An empty string is found at position 0 of any text, so without this check the search below
    // would fail for a misleading reason.
    ASSERT_FALSE(hash.empty());
    EXPECT_EQ(text.find(hash), std::string::npos);
    // These characters open a bcrypt hash, so this also finds a hash that is cut short or differs
    // from the one read above.
    EXPECT_EQ(text.find("$2"), std::string::npos);

    auto rows = parse_csv(text);
    // One header line and the single user of a fresh database.
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> expected = columns_of(db, "usuario");
    // The column must be gone altogether, heading included, and not just blanked; the row's size
    // is checked against the same shortened list.
    std::erase(expected, "usuario_clave");
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1].size(), expected.size());
    EXPECT_EQ(rows[1][1], TestDatabase::admin_login());
}

TEST_F(MaintenanceTest, ExportQuotesSeparatorsQuotesAndLineBreaks) {
    struct Case {
        std::string nombre;
        Value ubicacion;
    };
    const std::vector<Case> cases = {
        {"Bebidas, \"frías\"", Value("Nevera 1")},
        {"Víveres\nsecos", Value("Pasillo 1\r\nal fondo")},
        {"Ñame y Ocumo", Value()},  // NULL is an empty field
        {"\"", Value(",")},
    };
    for (const Case& c : cases) {
        test::seed_row(db, "categoria",
                       {{"categoria_nombre", c.nombre}, {"categoria_ubicacion", c.ubicacion}});
    }
    auto m = make_manager();
    const fs::path file = dir.path() / "export_categorias.csv";
    ASSERT_TRUE(m->export_query_to_csv("SELECT * FROM categoria ORDER BY categoria_id", file).ok);
    auto rows = parse_csv(read_file(file));
    // Four categories and a header make five rows. A line break inside a field that was not quoted
    // would raise the number.
    ASSERT_EQ(rows.size(), cases.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"categoria_id", "categoria_nombre",
                                                 "categoria_ubicacion"}));
    // Row 0 is the header, so case i is found in row i + 1. The order fits because the cases are
    // inserted one after another and exported by id.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 3u);
        EXPECT_EQ(rows[i + 1][1], cases[i].nombre);
        EXPECT_EQ(rows[i + 1][2], cases[i].ubicacion.to_string());
    }
}

TEST_F(MaintenanceTest, TheFiveMaintenanceExportsSucceed) {
    auto m = make_manager();
    ASSERT_TRUE(fill_demo_shop(*m).ok);
    const std::vector<std::pair<std::string, std::string>> exports = {
        {"productos", "producto"}, {"ventas", "venta"},         {"clientes", "cliente"},
        {"usuarios", "usuario"},   {"categorias", "categoria"},
    };
    for (const auto& [name, table] : exports) {
        const fs::path file = dir.path() / ("export_" + name + ".csv");
        ASSERT_TRUE(m->export_query_to_csv("SELECT * FROM " + table, file).ok) << name;
        const auto rows = parse_csv(read_file(file));
        // The extra row is the header.
        EXPECT_EQ(static_cast<std::int64_t>(rows.size()), count(table) + 1) << name;
        // Widths are compared with the header and not with the table, since the user export has
        // one column fewer than its table.
        for (const auto& row : rows) EXPECT_EQ(row.size(), rows[0].size()) << name;
    }
}

TEST_F(MaintenanceTest, AFailedExportLeavesNoFile) {
    auto m = make_manager();
    struct Case {
        const char* name;
        std::string query;
        fs::path file;
    };
    // The three cases fail at different points: the query text is refused, the server does not
    // know the table, and the target folder does not exist.
    const std::vector<Case> cases = {
        {"refused query", "DELETE FROM usuario", dir.path() / "a.csv"},
        {"unknown table", "SELECT * FROM no_existe", dir.path() / "b.csv"},
        {"missing folder", "SELECT * FROM usuario", dir.path() / "no" / "c.csv"},
    };
    for (const Case& c : cases) {
        const Result r = m->export_query_to_csv(c.query, c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.message.empty()) << c.name;
        EXPECT_FALSE(fs::exists(c.file)) << c.name;
    }
    // Nothing half-written left behind either.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_NE(e.path().extension(), ".part") << e.path();
    }
    // The refused DELETE must not have reached the server either.
    EXPECT_EQ(count("usuario"), 1);
}

// ---------------------------------------------------------------------------
// Factory reset

TEST_F(MaintenanceTest, FactoryResetEmptiesTheBusinessAndKeepsTheRest) {
    auto m = make_manager();
    ASSERT_TRUE(fill_demo_shop(*m).ok);
    ASSERT_TRUE(m->update_config("empresa_nombre", "Bodega La Esquina").ok);
    ASSERT_TRUE(
        m->add_user("cajera", "clave-segura-1", "Ana", "Pérez", "ana@x.com", "Vendedor").ok);
    // Puts the till in a state that differs from the expected "cerrada 0.00", so that check passes
    // only if the reset closes and empties it.
    db.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 120.50");
    test::seed_row(db, "carrito_temporal",
                   {{"usuario_id", 1}, {"tab_id", 1}, {"carrito_data", "{}"}});

    // These tables must keep their number of rows. For caja that says nothing about its contents:
    // the row stays, but its state and cash are set back.
    const std::vector<std::string> kept = {"usuario",     "rol",      "empresa_config",
                                           "metodo_pago", "tasa_dia", "caja"};
    std::map<std::string, std::int64_t> before;
    for (const auto& t : kept) before[t] = count(t);
    // Joins id, login and password hash of the users, because a user made anew or given another
    // password would leave the count unchanged.
    const std::string users_before =
        db.scalar("SELECT GROUP_CONCAT(usuario_id, usuario_usuario, usuario_clave) FROM usuario")
            .to_string();

    // Read before the reset, as the sale is gone afterwards.
    const std::string wiped_code = db.scalar("SELECT MIN(venta_codigo) FROM venta").to_string();

    const Result r = m->factory_reset();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.message.empty());

    const std::vector<std::string> emptied = {
        "producto",
        "categoria",
        "venta",
        "venta_detalle",
        "cuenta_por_cobrar",
        "cuenta_por_cobrar_pago",
        "licoreria_deposito",
        "restaurante_mesa",
        "restaurante_orden",
        "restaurante_orden_detalle",
        "receta",
        "receta_detalle",
        "carrito_temporal",
    };
    // Not fatal, so one run names every table that still holds rows.
    for (const auto& t : emptied) EXPECT_EQ(count(t), 0) << t;
    for (const auto& t : kept) EXPECT_EQ(count(t), before[t]) << t;
    // Only the walk-in client stays.
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(cliente_id) FROM cliente").to_string(), "1");
    EXPECT_EQ(db.scalar("SELECT CONCAT(caja_estado, ' ', caja_efectivo) FROM caja").to_string(),
              "cerrada 0.00");
    EXPECT_EQ(db.scalar("SELECT empresa_nombre FROM empresa_config").to_string(),
              "Bodega La Esquina");
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(usuario_id, usuario_usuario, usuario_clave) "
                        "FROM usuario")
                  .to_string(),
              users_before);
    EXPECT_TRUE(m->login(TestDatabase::admin_login(), TestDatabase::admin_password()).has_value());
    // A wiped sale's code is not given to a new sale.
    const Result again = m->registrar_venta(1, Money(), {}, 1, "Contado", ONE_TO_ONE_RATE,
                                            std::nullopt, std::nullopt, std::nullopt, wiped_code);
    // The venta table is empty by now, so the suffix shows that used codes are remembered
    // somewhere the reset does not clear.
    EXPECT_EQ(again, (Result{true, wiped_code + "-2"}));
}

TEST_F(MaintenanceTest, AFailingResetDeletesNothing) {
    auto m = make_manager();
    ASSERT_TRUE(fill_demo_shop(*m).ok);
    // Categories go late in the reset: everything before them must come back.
    db.exec(
        "CREATE TRIGGER no_borrar BEFORE DELETE ON categoria FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'categorias protegidas'");
    // Counted before the reset, to be compared after it fails.
    const std::int64_t ventas = count("venta");
    const std::int64_t productos = count("producto");
    // The trigger fires once per deleted row, so it depends on the demo shop having categories. It
    // also depends on the reset using DELETE: in MySQL, TRUNCATE fires no delete triggers and
    // commits at once, so nothing could be rolled back.
    const Result r = m->factory_reset();
    EXPECT_FALSE(r.ok);
    // The server's own message has to reach the caller, so that the user learns what blocked the
    // reset.
    EXPECT_NE(r.message.find("categorias protegidas"), std::string::npos) << r.message;
    EXPECT_EQ(count("venta"), ventas);
    EXPECT_EQ(count("producto"), productos);
    EXPECT_GT(count("cuenta_por_cobrar_pago"), 0);
}

// ---------------------------------------------------------------------------
// Daily table optimisation

constexpr const char* OPTIMIZED = "Optimización de base de datos completada.";

// The count of completed runs follows the clock: one on the first day, still one after a restart
// that day, two after a restart on the next day, and three when another day passes under a running
// manager.
TEST_F(MaintenanceTest, OptimisationRunsOnlyWhenScheduledAndOncePerDay) {
    {
        auto m = make_manager();  // building the manager does not optimise
        EXPECT_EQ(log_count(OPTIMIZED), 0u);

        EXPECT_TRUE(m->schedule_table_optimization());
        // Refused because a run is already under way or has just been done.
        EXPECT_FALSE(m->schedule_table_optimization());
        // With the run finished, the next refusal can only come from the remembered day and not
        // from a thread still at work.
        m->wait_for_table_optimization();
        EXPECT_FALSE(m->schedule_table_optimization());
    }
    EXPECT_EQ(log_count(OPTIMIZED), 1u);
    // This file in the data folder holds the day of the last run, which is how a new manager can
    // know about it.
    EXPECT_EQ(read_file(dir.path() / "Config" / "ultima_optimizacion.txt"), "2025-03-03\n");

    {
        // Another start the same day remembers the run.
        auto m = make_manager();
        EXPECT_FALSE(m->schedule_table_optimization());
    }
    EXPECT_EQ(log_count(OPTIMIZED), 1u);

    clock.advance(std::chrono::hours(24));
    {
        auto m = make_manager();
        EXPECT_TRUE(m->schedule_table_optimization());
        // The destructor waits for the thread.
    }
    EXPECT_EQ(log_count(OPTIMIZED), 2u);

    {
        // Later the same day, in the same running program.
        auto m = make_manager();
        // The clock moves after the manager is built, so the day has to be read when scheduling,
        // not at construction.
        clock.advance(std::chrono::hours(24));
        EXPECT_TRUE(m->schedule_table_optimization());
        m->wait_for_table_optimization();
        // Three hours on is still the same date, so no further run is due.
        clock.advance(std::chrono::hours(3));
        EXPECT_FALSE(m->schedule_table_optimization());
    }
    EXPECT_EQ(log_count(OPTIMIZED), 3u);
}

// If the work ran in the calling thread, schedule_table_optimization would wait for a lock that
// the same thread releases only further down, and the test would hang.
TEST_F(MaintenanceTest, ScheduleReturnsAtOnceWhileTheTablesAreLocked) {
    auto m = make_manager();
    // Another session holds a lock that OPTIMIZE must wait for.
    db.exec("LOCK TABLES venta WRITE");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m->schedule_table_optimization());
    // The limit leaves room for starting a thread on a slow machine, while a call that waited for
    // the lock would go past it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Gives the background run time to finish if it wrongly ignored the lock; without the pause
    // the next check could pass merely because the thread had not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log_count(OPTIMIZED), 0u);  // still waiting for the lock
    db.exec("UNLOCK TABLES");
    // Must come after UNLOCK TABLES, since the run cannot end while the lock is held.
    m->wait_for_table_optimization();
    EXPECT_EQ(log_count(OPTIMIZED), 1u);
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// ---------------------------------------------------------------------------
// Migration to another server: a second database on the test server plays
// the remote one.

std::vector<std::string> base_tables(TestDatabase& db) {
    // Views are left out, so venta_pago does not appear here and the migration test compares it
    // separately. Sorting by name lets the lists of two databases be compared directly.
    std::vector<std::string> out;
    for (const Row& r : db.query("SELECT table_name FROM information_schema.tables "
                                 "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE' "
                                 "ORDER BY table_name")) {
        out.push_back(r.at(0).to_string());
    }
    return out;
}

// Sorted by the first column, because a server may return unsorted rows in any order and the lists
// are compared element by element.
std::vector<Row> all_rows(TestDatabase& db, const std::string& table) {
    return db.query("SELECT * FROM `" + table + "` ORDER BY 1");
}

std::string create_text(TestDatabase& db, const std::string& table) {
    auto rows = db.query("SHOW CREATE TABLE `" + table + "`");
    // SHOW CREATE TABLE answers with one row: the table's name, then the statement.
    std::string text = rows.at(0).at(1).to_string();
    // The counter differs when rows were deleted before; the shape must not.
    const auto pos = text.find(" AUTO_INCREMENT=");
    // Cuts from the space before the option up to the space after its number: "ENGINE=InnoDB
    // AUTO_INCREMENT=42 DEFAULT" becomes "ENGINE=InnoDB DEFAULT". A column's own AUTO_INCREMENT
    // has no equals sign and is left alone.
    if (pos != std::string::npos) text.erase(pos, text.find(' ', pos + 1) - pos);
    return text;
}

// Adds an empty target database to the fixture, so whatever tables turn up there were made by the
// migration or by the test itself.
class MigrationTest : public MaintenanceTest {
  protected:
    TestDatabase remote{/*with_schema=*/false};

    // Gives a fresh copy on each call, so a test can change the password, port or database name
    // without affecting other uses.
    nlohmann::json remote_settings() {
        nlohmann::json s = remote.mysql_json();
        return s;
    }
};

// Fills the source with awkward values, puts conflicting tables on the target, and then compares
// both databases table by table. The sequence table used to make 4501 rows is a MariaDB feature,
// so the test server must offer it.
TEST_F(MigrationTest, CopiesEveryTableAndRowAndReplacesTablesThere) {
    auto m = make_manager();
    ASSERT_TRUE(fill_demo_shop(*m).ok);
    // Values that are easy to get wrong on the way.
    test::seed_row(
        db, "categoria",
        {{"categoria_nombre", "100% ñandú, \"caro\" ?"}, {"categoria_ubicacion", Value()}});
    // More rows than one page of the copy.
    db.exec("INSERT INTO tasa_dia (tasa) SELECT seq / 7 FROM seq_1_to_4501");
    // Parked carts hold long JSON texts; one with a placeholder look-alike.
    test::seed_row(
        db, "carrito_temporal",
        {{"usuario_id", 1}, {"tab_id", 2}, {"carrito_data", std::string(70000, 'x') + " %s ?"}});

    // The remote holds an older, different producto and a table of its own.
    remote.exec("CREATE TABLE producto (id INT PRIMARY KEY, viejo TEXT)");
    // The table shares its name with a local one but not its columns, so merely emptying it would
    // not do: it has to be made anew. notas_remotas has no local counterpart and must survive with
    // its row.
    test::seed_row(remote, "producto", {{"id", 1}, {"viejo", "obsoleto"}});
    remote.exec("CREATE TABLE notas_remotas (id INT PRIMARY KEY)");
    test::seed_row(remote, "notas_remotas", {{"id", 7}});

    const Result r = m->migrate_to_remote(remote_settings());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.message.find("tablas"), std::string::npos) << r.message;

    std::vector<std::string> expected = base_tables(db);
    expected.push_back("notas_remotas");
    // The added name lands at the end of the list, so it is sorted again to match the order
    // base_tables returns.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(base_tables(remote), expected);
    for (const std::string& t : base_tables(db)) {
        SCOPED_TRACE(t);
        // The statement is compared as well as the rows, since equal data could hide a lost index,
        // default or key.
        EXPECT_EQ(create_text(remote, t), create_text(db, t));
        EXPECT_EQ(all_rows(remote, t), all_rows(db, t));
    }
    EXPECT_EQ(remote.scalar("SELECT COUNT(*) FROM notas_remotas").to_int(), 1);
    // The payment lines are a view over the copied ledger, made there too.
    EXPECT_EQ(all_rows(remote, "venta_pago"), all_rows(db, "venta_pago"));
    // The foreign keys came along and are enforced there.
    EXPECT_EQ(remote
                  .scalar("SELECT COUNT(*) FROM information_schema.referential_constraints "
                          "WHERE constraint_schema = DATABASE()")
                  .to_int(),
              db.scalar("SELECT COUNT(*) FROM information_schema.referential_constraints "
                        "WHERE constraint_schema = DATABASE()")
                  .to_int());
    EXPECT_THROW(remote.exec("INSERT INTO venta_detalle (venta_detalle_cantidad, "
                             "venta_detalle_precio_venta, venta_detalle_total, venta_codigo) "
                             "VALUES (1, 1, 1, 'V-NO-EXISTE')"),
                 DbError);

    // A second migration replaces again rather than doubling rows.
    ASSERT_TRUE(m->migrate_to_remote(remote_settings()).ok);
    // This time the target tables are full and tied together by foreign keys, so replacing them
    // also has to cope with tables that refer to each other.
    EXPECT_EQ(remote.scalar("SELECT COUNT(*) FROM venta").to_int(), count("venta"));
}

TEST_F(MigrationTest, CreatesAMissingRemoteDatabase) {
    auto m = make_manager();
    // A unique name makes sure that the database does not exist yet and that runs side by side do
    // not meet.
    const std::string name = "velmora_remote_" + test::unique_suffix();
    // Declared before the migration, so the new database is covered even if the assertion below
    // ends the test early.
    test::DatabaseCleanup cleanup(name);
    nlohmann::json target = remote_settings();
    target["database"] = name;
    const Result r = m->migrate_to_remote(target);
    ASSERT_TRUE(r.ok) << r.message;
    // No TestDatabase stands for the new database, so these queries use a separate connection and
    // name the schema themselves.
    auto admin = test::admin_connection();
    MySQLCursor cur(*admin);
    EXPECT_EQ(cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ? "
                          "AND table_type = 'BASE TABLE'",
                          {name})
                  .fetchone()
                  ->at(0)
                  .to_int(),
              static_cast<std::int64_t>(base_tables(db).size()));
    EXPECT_EQ(cur.execute("SELECT cliente_nombre FROM `" + name + "`.cliente")
                  .fetchone()
                  ->at(0)
                  .to_string(),
              "Publico");
}

TEST_F(MigrationTest, FailuresAreReportedAndTouchNothingHere) {
    auto m = make_manager();
    // Each set of settings starts from a working one and has a single field spoiled, so the
    // message can be traced to that field.
    nlohmann::json wrong_password = remote_settings();
    wrong_password["password"] = "not-the-password";
    nlohmann::json no_server = remote_settings();
    no_server["port"] = 1;
    struct Case {
        const char* name;
        nlohmann::json settings;
        const char* fragment;
    };
    // The last case points the migration at its own source. As tables with the same name are
    // replaced on the target, going ahead would destroy the very tables to be copied.
    const std::vector<Case> cases = {
        {"wrong password", wrong_password, "rechazó el usuario o la contraseña"},
        {"nothing listening", no_server, "No se pudo conectar con el servidor de base de datos"},
        {"the database in use", db.mysql_json(), "misma base de datos"},
    };
    for (const Case& c : cases) {
        const Result r = m->migrate_to_remote(c.settings);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.fragment), std::string::npos) << c.name << ": " << r.message;
    }
    EXPECT_EQ(count("cliente"), 1);
    EXPECT_EQ(count("usuario"), 1);
    // The target of the wrong-password case must still have no tables, so nothing was created
    // before the failure.
    EXPECT_TRUE(base_tables(remote).empty());
}

}  // namespace
}  // namespace pos
