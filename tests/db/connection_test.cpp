/*
 * Checks the connection layer in two stages: first the parts that need no server, reading settings
 * from JSON and rewriting query text, then real connections to a test server. The server tests
 * share one database without the program's schema and make their own tables, temporary ones when a
 * single session uses them and permanent ones when a second connection has to look from outside.
 * Statements run through a handle, built straight on a driver connection or borrowed from a pool,
 * and results are read from its cursor. Sessions start with autocommit off, so written rows stay
 * hidden from the outside connection until a commit.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos {

// Readable failure output.
void PrintTo(const Value& v, std::ostream* os) {
    // Indexed by the numeric value of Value::Kind, so the names must follow the order of that
    // enumeration; a kind added there needs a name here, or the lookup runs past the array. The
    // text is cut to 80 bytes so that the 100 KiB value used below cannot flood a failure message.
    static const char* kinds[] = {"Null", "Int", "Double", "Decimal", "Text", "Blob"};
    *os << kinds[static_cast<int>(v.kind())] << "(" << v.to_string().substr(0, 80) << ")";
}

namespace {

// Spelled out: designated initialisers that skip a member draw a warning.
ConnectOptions connect_options(bool select_database, bool autocommit,
                               std::optional<unsigned> timeout_s = std::nullopt) {
    ConnectOptions o;
    o.select_database = select_database;
    o.autocommit = autocommit;
    o.connect_timeout_s = timeout_s;
    return o;
}

// Builds a handle with no pool behind it on a connection opened with the default options.
// Autocommit is therefore off, and a test that wants its rows seen elsewhere has to commit.
MySQLConnection direct(const ConnectionSettings& s) {
    return MySQLConnection(nullptr, open_connection(s));
}

// --- Settings normalisation --------------------------------------------------

struct NormalizeCase {
    const char* name;
    nlohmann::json input;
    ConnectionSettings expected;
};

ConnectionSettings make(std::string host, std::string user, std::string password,
                        std::string database, int port) {
    ConnectionSettings s;
    s.host = std::move(host);
    s.user = std::move(user);
    s.password = std::move(password);
    s.database = std::move(database);
    s.port = port;
    return s;
}

// Input that is null or no object at all gives the defaults and does not throw, and so does an
// entry that is null. Only the five basic entries are compared here; time-outs and server lists
// have their own tests.
TEST(ConnectionSettingsTest, NormalizesTheFiveEntries) {
    const ConnectionSettings defaults = make("127.0.0.1", "root", "", "ventas_pomarela", 3306);
    const std::vector<NormalizeCase> cases = {
        {"null input", nullptr, defaults},
        {"empty object", nlohmann::json::object(), defaults},
        {"not an object", nlohmann::json::array({1, 2}), defaults},
        {"text instead of an object", "mysql", defaults},
        {"port as text",
         {{"port", "3307"}},
         make("127.0.0.1", "root", "", "ventas_pomarela", 3307)},
        {"port as text with blanks",
         {{"port", " 3310 "}},
         make("127.0.0.1", "root", "", "ventas_pomarela", 3310)},
        {"port as number",
         {{"port", 3308}},
         make("127.0.0.1", "root", "", "ventas_pomarela", 3308)},
        {"highest port",
         {{"port", 65535}},
         make("127.0.0.1", "root", "", "ventas_pomarela", 65535)},
        {"null entries count as absent",
         {{"host", nullptr}, {"user", nullptr}, {"password", nullptr}, {"port", nullptr}},
         defaults},
        {"all given, extra keys dropped",
         {{"host", "db.tienda"},
          {"user", "caja1"},
          {"password", "s3cr3t"},
          {"database", "pomarela2"},
          {"port", "3320"},
          {"charset", "latin1"},
          {"autocommit", true}},
         make("db.tienda", "caja1", "s3cr3t", "pomarela2", 3320)},
        {"numeric password kept as its text",
         {{"password", 1234}},
         make("127.0.0.1", "root", "1234", "ventas_pomarela", 3306)},
    };
    // Fields are compared one by one so that a failure shows which entry went wrong.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionSettings got = ConnectionSettings::normalize(c.input);
        EXPECT_EQ(got.host, c.expected.host);
        EXPECT_EQ(got.user, c.expected.user);
        EXPECT_EQ(got.password, c.expected.password);
        EXPECT_EQ(got.database, c.expected.database);
        EXPECT_EQ(got.port, c.expected.port);
    }
}

// A port that is present but unusable must throw and not fall back to 3306, which could lead to a
// different server. Nothing is bent to fit: 3306.5 is not cut to 3306, true is not read as 1, and
// "33x" is refused although blanks around a number are accepted.
TEST(ConnectionSettingsTest, RefusesAPortOutsideOneTo65535) {
    const std::vector<nlohmann::json> bad = {"abc",
                                             "33x",
                                             0,
                                             -1,
                                             70000,
                                             "70000",
                                             3306.5,
                                             true,
                                             nlohmann::json::array({3306}),
                                             nlohmann::json::object()};
    for (const auto& port : bad) {
        SCOPED_TRACE(port.dump());
        try {
            ConnectionSettings::normalize({{"port", port}});
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Both the complaint and the permitted range must be in the text, since whoever edits
            // the configuration needs to know what to enter.
            const std::string text = e.what();
            EXPECT_NE(text.find("Puerto de MySQL no válido"), std::string::npos) << text;
            EXPECT_NE(text.find("entre 1 y 65535"), std::string::npos) << text;
        }
    }
}

// Unlike the port, an unusable time-out is not an error: the default is used in its place.
TEST(ConnectionSettingsTest, TimeOutsHaveDefaultsAndTakeOnlyPositiveWholeSeconds) {
    const ConnectionSettings defaults = ConnectionSettings::normalize(nlohmann::json::object());
    EXPECT_EQ(defaults.connect_timeout_s, 5u);
    EXPECT_EQ(defaults.read_timeout_s, 15u);
    EXPECT_EQ(defaults.write_timeout_s, 15u);

    const auto given = ConnectionSettings::normalize(
        {{"connect_timeout", 2}, {"read_timeout", 7}, {"write_timeout", 9}});
    EXPECT_EQ(given.connect_timeout_s, 2u);
    EXPECT_EQ(given.read_timeout_s, 7u);
    EXPECT_EQ(given.write_timeout_s, 9u);

    // Zero would mean "wait for ever", the fault the time-outs exist for.
    for (const nlohmann::json& bad :
         {nlohmann::json(0), nlohmann::json(-3), nlohmann::json("7"), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        // Even the text "7" is ignored and gives 15, although the port does accept digits as text.
        EXPECT_EQ(ConnectionSettings::normalize({{"read_timeout", bad}}).read_timeout_s, 15u);
    }
}

TEST(ConnectionSettingsTest, ServersNameTheStandBysInTheOrderTried) {
    using Servers = std::vector<ServerAddress>;
    struct Case {
        const char* name;
        nlohmann::json input;
        Servers servers;
        // Depends on the number of servers as well as on the input: a single server keeps the
        // usual 15, several take STANDBY_READ_TIMEOUT_S, and a wait given in the input wins over
        // both.
        unsigned read_timeout_s;
    };
    const std::vector<Case> cases = {
        {"none: the one host and port", {{"host", "db1"}, {"port", 3310}}, {{"db1", 3310}}, 15},
        {"empty list: the same",
         {{"host", "db1"}, {"db_servers", nlohmann::json::array()}},
         {{"db1", 3306}},
         15},
        {"one entry", {{"db_servers", {"10.77.0.11:3307"}}}, {{"10.77.0.11", 3307}}, 15},
        {"several, a port left out is the settings' own",
         {{"port", 3320}, {"db_servers", {"10.77.0.11:3306", "10.77.0.12", "[fd00::3]:3308"}}},
         {{"10.77.0.11", 3306}, {"10.77.0.12", 3320}, {"fd00::3", 3308}},
         ConnectionSettings::STANDBY_READ_TIMEOUT_S},
        {"a wait given stays as given",
         {{"read_timeout", 30}, {"db_servers", {"a:1", "b:2"}}},
         {{"a", 1}, {"b", 2}},
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionSettings got = ConnectionSettings::normalize(c.input);
        EXPECT_EQ(got.servers, c.servers);
        // The first is the one written to, and the one host and port name.
        EXPECT_EQ(got.host, c.servers.front().host);
        EXPECT_EQ(got.port, c.servers.front().port);
        EXPECT_EQ(got.read_timeout_s, c.read_timeout_s);
        // The index counts from zero in the order of the list, so size() - 1 picks the last
        // server. With a single server that is index 0, the same one that host and port already
        // name.
        EXPECT_EQ(got.on_server(c.servers.size() - 1).port, c.servers.back().port);
    }
    // One malformed entry makes the whole list fail; it is not skipped. The inputs are a text
    // where a list belongs, port 0, a port that is no number, an empty host, a number as entry,
    // and a bracket left open.
    for (const nlohmann::json& bad :
         {nlohmann::json("10.77.0.11:3306"), nlohmann::json({"a:0"}), nlohmann::json({"a:x"}),
          nlohmann::json({":3306"}), nlohmann::json({3306}), nlohmann::json({"[fd00::1"})}) {
        SCOPED_TRACE(bad.dump());
        try {
            ConnectionSettings::normalize({{"db_servers", bad}});
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("Servidor no válido en «db_servers»"),
                      std::string::npos)
                << e.what();
        }
    }
}

// --- Query normalisation -----------------------------------------------------

TEST(NormalizeQueryTest, Table) {
    // MySQL has no BEGIN TRANSACTION, so that text is replaced, whatever its case and the blanks
    // around it; a plain BEGIN is valid and stays. The placeholder %s becomes ?, but a single %
    // must survive, or LIKE patterns such as '%' would break.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"  begin transaction  ", "START TRANSACTION"},
        {"\tBEGIN TRANSACTION\n", "START TRANSACTION"},
        {"Begin Transaction", "START TRANSACTION"},
        {"SELECT * FROM cliente WHERE cliente_id = %s",
         "SELECT * FROM cliente WHERE cliente_id = ?"},
        {"INSERT INTO t (a, b, c) VALUES (%s,%s, %s)", "INSERT INTO t (a, b, c) VALUES (?,?, ?)"},
        {"SELECT * FROM cliente WHERE cliente_id = ?",
         "SELECT * FROM cliente WHERE cliente_id = ?"},
        {"SELECT a FROM t WHERE b LIKE CONCAT('%', ?, '%')",
         "SELECT a FROM t WHERE b LIKE CONCAT('%', ?, '%')"},
        {"SELECT %d, %", "SELECT %d, %"},
        // Only the whole text is a transaction start.
        {"begin transaction; SELECT %s", "begin transaction; SELECT ?"},
        {"BEGIN", "BEGIN"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(MySQLCursor::_normalize_query(in), out) << "input: '" << in << "'";
    }
}

// --- Against the server ------------------------------------------------------

class ConnectionDbTest : public test::SharedDatabaseTest<ConnectionDbTest, /*WithSchema=*/false> {
  protected:
    // Rows of a query seen from a separate autocommit connection.
    static std::vector<Row> outside(const std::string& sql, const Params& params = {}) {
        // Sees committed rows only, and no temporary tables, which belong to the session that made
        // them. Autocommit matters here: inside one long transaction, InnoDB's default isolation
        // would keep showing the snapshot of the first read. Callers put the database name before
        // the table.
        return db().query(sql, params);
    }
};

TEST_F(ConnectionDbTest, ValuesRoundTripWithTheirKinds) {
    MySQLConnection conn = direct(settings());
    conn.execute(
        "CREATE TEMPORARY TABLE rt (id INT AUTO_INCREMENT PRIMARY KEY, precio DECIMAL(12,2), "
        "stock DECIMAL(12,3), nombre VARCHAR(100), nota TEXT, largo MEDIUMTEXT, grande BIGINT, "
        "chico TINYINT, sin_signo BIGINT UNSIGNED, real_val DOUBLE, dia DATE, momento DATETIME, "
        "bytes VARBINARY(16))");

    // Holds characters of two, three and four bytes in UTF-8 (ñ, €, 🍞). The last kind is lost
    // unless the session uses utf8mb4.
    const std::string accents = "Pan de jamón, ñandú, Ávila €5 🍞";
    // Over 64 KiB, more than a TEXT column can hold, hence the MEDIUMTEXT column. The running size
    // in each line makes a missing or repeated piece visible.
    std::string long_text;
    while (long_text.size() < 100 * 1024)
        long_text += "línea ñ 🍷 " + std::to_string(long_text.size()) + "\n";
    // The length has to be given because the first byte is zero; without it the string would end
    // up empty. The byte ff is never valid UTF-8, so the value survives only if it is handled as
    // bytes and not as text.
    const std::string bytes("\x00\x01\xff\x7f", 4);

    // The largest unsigned 64-bit number is written into the SQL itself because it does not fit a
    // signed integer parameter. The negative value is -(2^53 + 1), which a double cannot hold, so
    // a detour through double would change it. Both placeholder spellings are mixed in one
    // statement on purpose of the rewrite: they fill from left to right alike.
    MySQLCursor cur = conn.execute(
        "INSERT INTO rt (precio, stock, nombre, nota, largo, grande, chico, sin_signo, real_val, "
        "dia, momento, bytes) VALUES (%s, %s, %s, %s, %s, %s, %s, 18446744073709551615, ?, ?, ?, "
        "?)",
        {Money::from_cents(123456789), Quantity::from_thousandths(2500), accents, nullptr,
         long_text, static_cast<long long>(-9007199254740993LL), -5, 0.25, "2025-03-03",
         "2025-03-03 14:05:09", Value::blob(bytes)});
    EXPECT_EQ(cur.lastrowid(), 1u);
    EXPECT_EQ(cur.rowcount(), 1u);
    cur = conn.execute("INSERT INTO rt (precio) VALUES (%s)", {Value::decimal("-0.05")});
    EXPECT_EQ(cur.lastrowid(), 2u);

    cur = conn.execute(
        "SELECT id AS ident, precio AS precio_venta, stock, nombre, nota, largo, grande, chico, "
        "sin_signo, real_val, dia, momento, bytes FROM rt ORDER BY id");
    // The labels expected are the aliases where the query gives them, ident and precio_venta, not
    // the column names id and precio.
    const std::vector<std::string> labels = {
        "ident", "precio_venta", "stock",    "nombre", "nota",    "largo", "grande",
        "chico", "sin_signo",    "real_val", "dia",    "momento", "bytes"};
    EXPECT_EQ(cur.description(), labels);
    // For a SELECT this is the number of rows in the result, known before the first one is
    // fetched.
    EXPECT_EQ(cur.rowcount(), 2u);

    auto first = cur.fetchone();
    ASSERT_TRUE(first.has_value());
    const Row& r = *first;
    // Has to stop the test on a mismatch, because the lines below index the row without a check.
    ASSERT_EQ(r.size(), labels.size());
    EXPECT_EQ(r[0], Value(1));
    EXPECT_EQ(r[1], Value::decimal("1234567.89"));
    // The column's scale is kept: 2500 thousandths come back as 2.500 with all three decimals.
    EXPECT_EQ(r[2], Value::decimal("2.500"));
    EXPECT_EQ(r[3], Value(accents));
    EXPECT_TRUE(r[4].is_null());
    EXPECT_EQ(r[5].kind(), Value::Kind::Text);
    EXPECT_EQ(r[5].to_string().size(), long_text.size());
    EXPECT_TRUE(r[5] == Value(long_text)) << "the long text came back altered";
    EXPECT_EQ(r[6], Value(static_cast<long long>(-9007199254740993LL)));
    EXPECT_EQ(r[7], Value(-5));
    // Beyond int64: kept exact as decimal text.
    EXPECT_EQ(r[8], Value::decimal("18446744073709551615"));
    EXPECT_EQ(r[9], Value(0.25));
    // Dates and times come back as text in the server's format; Value has no kind of its own for
    // them.
    EXPECT_EQ(r[10], Value("2025-03-03"));
    EXPECT_EQ(r[11], Value("2025-03-03 14:05:09"));
    EXPECT_EQ(r[12], Value::blob(bytes));

    auto second = cur.fetchone();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ((*second)[1], Value::decimal("-0.05"));
    EXPECT_TRUE((*second)[3].is_null());
    // Reading past the end is no error: fetchone gives an empty optional and fetchall an empty
    // list.
    EXPECT_FALSE(cur.fetchone().has_value());
    EXPECT_TRUE(cur.fetchall().empty());
}

TEST_F(ConnectionDbTest, DecimalParametersStayExactOnTheServer) {
    MySQLConnection conn = direct(settings());
    // Bound as text or double, 0.10 * 3 would come back as the double 0.30000000000000004.
    auto row = conn.execute("SELECT %s * 3 AS t, %s + %s AS s",
                            {Value::decimal("0.10"), Money::from_cents(10), Money::from_cents(20)})
                   .fetchone();
    ASSERT_TRUE(row.has_value());
    // With exact decimals 0.10 * 3 is 0.30, and 10 cents plus 20 cents is the same.
    EXPECT_EQ((*row)[0], Value::decimal("0.30"));
    EXPECT_EQ((*row)[1], Value::decimal("0.30"));
}

TEST_F(ConnectionDbTest, FetchallReturnsTheRemainingRows) {
    MySQLConnection conn = direct(settings());
    MySQLCursor cur = conn.execute("SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3");
    ASSERT_EQ(cur.fetchone(), std::optional<Row>(Row{Value(1)}));
    // Continues where fetchone stopped: the first row is used up, so only 2 and 3 are left, and a
    // further call finds nothing.
    const std::vector<Row> rest = cur.fetchall();
    EXPECT_EQ(rest, (std::vector<Row>{{Value(2)}, {Value(3)}}));
    EXPECT_TRUE(cur.fetchall().empty());

    // Running another statement on the same cursor replaces its result. A query without rows must
    // not leave anything of the old one behind.
    cur.execute("SELECT 1 FROM DUAL WHERE 1 = 0");
    EXPECT_FALSE(cur.fetchone().has_value());
    EXPECT_TRUE(cur.fetchall().empty());
    EXPECT_EQ(cur.rowcount(), 0u);
}

TEST_F(ConnectionDbTest, PreparedStatementsAreCachedAndReused) {
    auto driver = open_connection(settings());
    MySQLCursor cur(*driver);
    const std::string status = "SHOW SESSION STATUS LIKE 'Com_stmt_prepare'";
    // Reads the session's own counter of prepared statements, so other connections to the server
    // do not disturb it. Column 0 is the variable's name, column 1 its value.
    auto prepares = [&] { return cur.execute(status).fetchone()->at(1).to_int(); };
    prepares();  // prepares the status query itself
    const auto before = prepares();

    EXPECT_EQ(cur.execute("SELECT %s + 1 AS x", {1}).fetchone()->at(0), Value(2));
    EXPECT_EQ(cur.execute("SELECT ? + 1 AS x", {10}).fetchone()->at(0), Value(11));
    // The parameter is now NULL where the earlier runs bound integers; the cached statement must
    // take the change of type. NULL + 1 is NULL, which equals an empty Value.
    EXPECT_EQ(cur.execute("SELECT %s + 1 AS x", {Value(nullptr)}).fetchone()->at(0), Value());
    // "%s" and "?" spell the same statement: one prepare for all three.
    EXPECT_EQ(prepares() - before, 1);
    // The two are the status query and the SELECT with its placeholder; the three runs of the
    // latter share one entry.
    EXPECT_EQ(driver->cached_statements(), 2u);
}

TEST_F(ConnectionDbTest, FailuresCarryTheServerTextAndLeaveTheConnectionUsable) {
    MySQLConnection conn = direct(settings());
    conn.execute("CREATE TEMPORARY TABLE u (k INT PRIMARY KEY)");
    conn.execute("INSERT INTO u VALUES (%s)", {7});

    struct Case {
        const char* sql;
        Params params;
        unsigned code;
        const char* text;
    };
    // Code 2031 is the client library's own, for parameters that were not supplied properly; here
    // it covers both too many and too few. These rows have an empty text, which matches any
    // message, so only the code counts.
    const std::vector<Case> cases = {
        {"INSERT INTO u VALUES (%s)", {7}, 1062, "Duplicate entry '7'"},
        {"SELECT * FROM no_existe", {}, 1146, "doesn't exist"},
        {"SELEC 1", {}, 1064, "SQL syntax"},
        {"INSERT INTO u VALUES (%s)", {1, 2}, 2031, ""},  // parameter count
        {"INSERT INTO u VALUES (%s)", {}, 2031, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            conn.execute(c.sql, c.params);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
        // The same cached statement still runs with good values.
        EXPECT_EQ(conn.execute("SELECT COUNT(*) FROM u").fetchone()->at(0), Value(1));
    }
    // This is the very statement that failed above on a duplicate and on wrong parameter counts.
    // It has to work with a good value, giving two rows, 7 and 8.
    conn.execute("INSERT INTO u VALUES (%s)", {8});
    EXPECT_EQ(conn.execute("SELECT COUNT(*) FROM u").fetchone()->at(0), Value(2));
}

// Values go into a batch's text by the driver's escaping: quotes, backslashes,
// question marks and a statement's end inside a value stay that value; the
// batch stops at the first statement that fails.
TEST_F(ConnectionDbTest, ABatchSendsItsStatementsAtOnceWithEscapedValues) {
    MySQLConnection conn = direct(settings());
    conn.execute("CREATE TEMPORARY TABLE b (k INT PRIMARY KEY, t VARCHAR(200), d DECIMAL(12,3))");
    // Each text would break the batch if it were pasted in raw: quotes and a backslash, a
    // statement's end with a DROP, a bare placeholder, and an escaped quote followed by a second
    // statement.
    const std::vector<std::string> texts = {
        "O'Higgins \\ 'x' \"y\"", "¿qué? ñandú; DROP TABLE b; --", "?", "a\\'; SELECT 1; --"};
    std::vector<Statement> batch;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Keys run from 0 to 3 and every row gets 1.001 as its quantity; the key 0 is used again
        // below to cause a duplicate.
        batch.push_back({"INSERT INTO b (k, t, d) VALUES (?, ?, ?)",
                         {static_cast<long long>(i), texts[i], Quantity::from_thousandths(1001)}});
    }
    // A "?" inside the statement's own quotes is no placeholder.
    batch.push_back(
        {"UPDATE b SET t = CONCAT(t, '?') WHERE k = ? AND d = ?", {3, Value::decimal("1.001")}});
    // No row has the key 99, so this statement succeeds with a count of 0. It also sends a NULL
    // through the batch's text.
    batch.push_back({"UPDATE b SET t = ? WHERE k = 99", {nullptr}});
    const BatchCounts done = conn.execute_batch(batch);
    // One count for each statement, in order: four inserts, the update of row 3, and the update
    // that matches nothing. The fifth count also shows that 1.001 was compared exactly in the
    // WHERE clause.
    EXPECT_EQ(done.rowcounts, (std::vector<std::uint64_t>{1, 1, 1, 1, 1, 0}));
    const auto rows = conn.execute("SELECT t, d FROM b ORDER BY k").fetchall();
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only row 3 was updated, so only its text ends in an added question mark; the one that is
        // itself "?" must come back unchanged.
        EXPECT_EQ(rows[i][0].to_string(), texts[i] + (i == 3 ? "?" : ""));
        EXPECT_EQ(rows[i][1].to_string(), "1.001");  // exact, not a double's neighbour
    }

    try {
        // Key 10 goes in, key 0 is already taken by the first text, and key 11 must not be
        // reached. The error therefore carries index 1, counted from zero, and the counts of the
        // statements that finished before it: just {1}.
        conn.execute_batch({{"INSERT INTO b (k) VALUES (?)", {10}},
                            {"INSERT INTO b (k) VALUES (?)", {0}},
                            {"INSERT INTO b (k) VALUES (?)", {11}}});
        ADD_FAILURE() << "no error";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.code(), 1062u);
        EXPECT_EQ(e.index(), 1u);
        EXPECT_EQ(e.rowcounts(), (std::vector<std::uint64_t>{1}));
    }
    EXPECT_EQ(conn.execute("SELECT COUNT(*) FROM b WHERE k IN (10, 11)").fetchone()->at(0),
              Value(1))
        << "the statement after the failing one ran";
    // Too few values, too many, and a decimal whose text is no number. All three have to be
    // refused with an error instead of being sent in some altered form.
    for (const Statement& bad : {Statement{"SELECT ?, ?", {1}}, Statement{"SELECT ?", {1, 2}},
                                 Statement{"SELECT ?", {Value::decimal("1; DROP TABLE b")}}}) {
        SCOPED_TRACE(bad.sql);
        EXPECT_THROW(conn.execute_batch({bad}), DbError);
    }
    // Four texts plus key 10 make five rows. The count also shows that the table is still there
    // after values that contain DROP TABLE.
    EXPECT_EQ(conn.execute("SELECT COUNT(*) FROM b").fetchone()->at(0), Value(5));
}

TEST_F(ConnectionDbTest, StatementsThatCannotBePreparedRunAsText) {
    MySQLConnection conn = direct(settings());
    // PREPARE and EXECUTE are refused by the binary protocol (ER_UNSUPPORTED_PS).
    conn.execute("PREPARE velmora_s FROM 'SELECT 41 + 1 AS respuesta, ''ñ'' AS letra'");
    // The prepared name belongs to the session, so it has to be run on the same connection. Sent
    // as plain text, the result must still have its labels and kinds: 42 is an integer, not the
    // text "42".
    MySQLCursor cur = conn.execute("EXECUTE velmora_s");
    EXPECT_EQ(cur.description(), (std::vector<std::string>{"respuesta", "letra"}));
    EXPECT_EQ(cur.fetchall(), (std::vector<Row>{{Value(42), Value("ñ")}}));
    conn.execute("DEALLOCATE PREPARE velmora_s");
    // With parameters there is nothing to fall back to.
    EXPECT_THROW(conn.execute("PREPARE velmora_t FROM %s", {"SELECT 1"}), DbError);
}

TEST_F(ConnectionDbTest, BeginTransactionIsAccepted) {
    MySQLConnection conn = direct(settings());
    // The table is permanent because outside() cannot see temporary ones. It is created before the
    // transaction starts, since CREATE TABLE commits whatever is open.
    conn.execute("CREATE TABLE IF NOT EXISTS tx_begin (k INT PRIMARY KEY)");
    conn.execute("  begin transaction  ");
    conn.execute("INSERT INTO tx_begin VALUES (1)");
    conn.rollback();
    EXPECT_TRUE(outside("SELECT k FROM `" + settings().database + "`.tx_begin").empty());
}

TEST_F(ConnectionDbTest, ExecutemanyRunsEveryRow) {
    MySQLConnection conn = direct(settings());
    conn.execute("CREATE TEMPORARY TABLE m (k INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10))");
    MySQLCursor cur = conn.cursor();
    // Each inner list holds the parameters of one run. The row count is the sum over all runs, 3,
    // while lastrowid is that of the last insert.
    cur.executemany("INSERT INTO m (v) VALUES (%s)", {{"a"}, {"b"}, {"c"}});
    EXPECT_EQ(cur.rowcount(), 3u);
    EXPECT_EQ(cur.lastrowid(), 3u);
    EXPECT_EQ(conn.execute("SELECT GROUP_CONCAT(v ORDER BY k) FROM m").fetchone()->at(0),
              Value("a,b,c"));
}

TEST_F(ConnectionDbTest, RowRecordsUseTheLabels) {
    MySQLConnection conn = direct(settings());
    MySQLCursor cur = conn.execute("SELECT 1 AS id, 'x' AS nombre UNION ALL SELECT 2, 'y'");
    const auto rows = cur.fetchall();
    const auto records = rows_to_dicts(cur, rows);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].at("id"), Value(2));
    EXPECT_EQ(records[1].at("nombre"), Value("y"));
    // Fields keep the order of the columns, so the first one is id.
    EXPECT_EQ(records[0].fields().front().first, "id");
    // An empty row gives an empty record, so the result of fetchone can be passed on without a
    // check at the end of the data.
    EXPECT_FALSE(row_to_dict(cur, std::nullopt).has_value());
    EXPECT_TRUE(rows_to_dicts(cur, {}).empty());
    auto one = row_to_dict(cur, rows[0]);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->size(), 2u);
    EXPECT_EQ(one->at("nombre"), Value("x"));
}

TEST_F(ConnectionDbTest, UncommittedWorkIsRolledBackWhenReturned) {
    ConnectionPool pool(settings(), {.initial = 1});
    {
        MySQLConnection c = pool.acquire();
        // CREATE TABLE commits by itself, so the table outlives the rollback and only the INSERT
        // is pending when the handle goes back.
        c.execute("CREATE TABLE IF NOT EXISTS pendiente (k INT PRIMARY KEY)");
        c.execute("INSERT INTO pendiente VALUES (%s)", {1});
        // Visible inside its own transaction, not outside.
        EXPECT_EQ(c.execute("SELECT COUNT(*) FROM pendiente").fetchone()->at(0), Value(1));
    }  // returned without commit
    EXPECT_EQ(pool.idle_count(), 1u);
    MySQLConnection again = pool.acquire();  // the same connection, LIFO
    // The table is still there but empty: the insert was undone before the connection was handed
    // out again, and the next user does not inherit an open transaction.
    EXPECT_EQ(again.execute("SELECT COUNT(*) FROM pendiente").fetchone()->at(0), Value(0));
    EXPECT_TRUE(outside("SELECT k FROM `" + settings().database + "`.pendiente").empty());

    // The counterpart: committed before the handle is closed, the row stays and can be seen from
    // outside.
    again.execute("INSERT INTO pendiente VALUES (%s)", {2});
    again.commit();
    again.close();
    EXPECT_FALSE(again.is_open());
    again.close();  // a second close is harmless
    EXPECT_EQ(outside("SELECT k FROM `" + settings().database + "`.pendiente"),
              (std::vector<Row>{{Value(2)}}));
}

TEST_F(ConnectionDbTest, TransactionRollsBackUnlessCommitted) {
    MySQLConnection conn = direct(settings());
    conn.execute("CREATE TABLE IF NOT EXISTS guardado (k INT PRIMARY KEY)");
    const std::string check = "SELECT k FROM `" + settings().database + "`.guardado ORDER BY k";
    {
        // Nothing calls commit in this block, so leaving it makes the destructor roll back.
        Transaction tx(conn);
        conn.execute("INSERT INTO guardado VALUES (%s)", {1});
    }
    EXPECT_TRUE(outside(check).empty());
    // Asked on the same connection as well, because a row that was merely uncommitted would be
    // hidden from outside but still counted here.
    EXPECT_EQ(conn.execute("SELECT COUNT(*) FROM guardado").fetchone()->at(0), Value(0));
    {
        Transaction tx(conn);
        conn.execute("INSERT INTO guardado VALUES (%s)", {2});
        tx.commit();
    }
    EXPECT_EQ(outside(check), (std::vector<Row>{{Value(2)}}));
    try {
        // The duplicate throws before commit is reached. Unwinding destroys tx before the handler
        // runs, so the insert of 3, which had succeeded, is undone too and only the 2 saved
        // earlier remains.
        Transaction tx(conn);
        conn.execute("INSERT INTO guardado VALUES (%s)", {3});
        conn.execute("INSERT INTO guardado VALUES (%s)", {2});  // duplicate: throws
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(outside(check), (std::vector<Row>{{Value(2)}}));
}

TEST_F(ConnectionDbTest, MovedHandleOwnsTheConnection) {
    ConnectionPool pool(settings(), {.initial = 1});
    MySQLConnection a = pool.acquire();
    EXPECT_EQ(pool.idle_count(), 0u);
    // The move leaves the first handle empty: it reports itself closed, and asking it for a cursor
    // throws. The connection stays usable through the new handle.
    MySQLConnection b = std::move(a);
    EXPECT_FALSE(a.is_open());
    EXPECT_THROW(a.cursor(), std::logic_error);
    EXPECT_EQ(b.execute("SELECT 5").fetchone()->at(0), Value(5));
    // The only connection is in use, so the pool, which started with one, opens a second.
    MySQLConnection c = pool.acquire();
    c = std::move(b);  // c's own connection goes back to the pool
    EXPECT_EQ(pool.idle_count(), 1u);
    c.close();
    EXPECT_EQ(pool.idle_count(), 2u);
    // Idle connections still count as open: both have been returned and neither was closed.
    EXPECT_EQ(pool.open_count(), 2u);
}

TEST_F(ConnectionDbTest, SessionOptions) {
    auto plain = open_connection(settings());
    // The arguments are select_database and autocommit, in that order. Only the second is meant to
    // differ from the plain connection.
    auto auto_on = open_connection(settings(), connect_options(true, true));
    auto row = MySQLCursor(*plain)
                   .execute("SELECT @@autocommit, @@character_set_client, @@character_set_results")
                   .fetchone();
    // Autocommit is off unless asked for, and both directions use utf8mb4; the four-byte
    // characters tested above depend on this.
    EXPECT_EQ(*row, (Row{Value(0), Value("utf8mb4"), Value("utf8mb4")}));
    EXPECT_EQ(MySQLCursor(*auto_on).execute("SELECT @@autocommit").fetchone()->at(0), Value(1));
}

}  // namespace
}  // namespace pos
