/*
 * Runs DatabaseManager against a real MySQL server and checks its results from outside, through
 * admin or test-database connections that bypass the manager under test. The construction tests
 * cover creating a missing database, leaving an existing one untouched, and turning driver errors
 * into Spanish sentences while the driver's own text goes to the log. The cart tests then share a
 * fixture with a test database, a captured log and a manager, and go on to lost sessions and a
 * dropped account. The last groups try out connection settings, time the connect time-out against
 * a silent socket, and check the configuration reset and the login.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/common.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::admin_connection;
using test::DatabaseCleanup;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::ScopedAccount;
using test::TestDatabase;
using test::unique_suffix;

// Binds `fd` to a free loopback port; gives the port, 0 when that failed.
int bind_loopback(int fd) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back the number it chose, in
    // network byte order.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 0;
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

// A loopback port with nothing listening on it.
int dead_port() {
    // The socket is bound but never put into listening, and closing it releases the port, so a
    // connect to that number is refused at once instead of waiting for a time-out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int port = bind_loopback(fd);
    ::close(fd);
    return port;
}

// The test server's settings with only the database name replaced. The database need not exist
// yet, which the construction tests rely on.
nlohmann::json server_json(const std::string& database) {
    ConnectionSettings s = test::server_settings();
    s.database = database;
    return test::mysql_json(s);
}

struct Schema {
    std::string charset;
    std::string collation;
};

// Asks information_schema over a fresh admin connection, so the answer does not depend on the
// manager under test. An empty result means that no database has this name. The name goes in as a
// parameter, so quotes, backticks or percent signs in it need no escaping here.
std::optional<Schema> schema_of(const std::string& name) {
    auto row = MySQLCursor(*admin_connection())
                   .execute(
                       "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME "
                       "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?",
                       {name})
                   .fetchone();
    if (!row) return std::nullopt;
    return Schema{row->at(0).to_string(), row->at(1).to_string()};
}

// Server-wide defaults switched to latin1 for the span of one construction, so
// that a database created without its own character set shows it. Restored at
// once: other sessions must not create databases under it for long.
class Latin1ServerDefaults {
  public:
    // The old values are read before the SET, since restore() writes them back. A new MySQL
    // session takes its server character set from the global value when it connects, so the
    // manager under test has to be constructed after this object.
    Latin1ServerDefaults() : admin_(admin_connection()) {
        auto row = MySQLCursor(*admin_)
                       .execute("SELECT @@GLOBAL.character_set_server, @@GLOBAL.collation_server")
                       .fetchone();
        charset_ = row->at(0).to_string();
        collation_ = row->at(1).to_string();
        MySQLCursor(*admin_).execute(
            "SET GLOBAL character_set_server = 'latin1', collation_server = 'latin1_swedish_ci'");
    }
    ~Latin1ServerDefaults() { restore(); }
    // Runs at most once, and the flag is set before the attempt, so a failed restore is not tried
    // again. Exceptions are swallowed because the destructor calls this, possibly while another
    // exception is unwinding.
    void restore() {
        if (restored_) return;
        restored_ = true;
        try {
            MySQLCursor(*admin_).execute(
                "SET GLOBAL character_set_server = ?, collation_server = ?",
                {charset_, collation_});
        } catch (...) {
        }
    }

  private:
    // Kept open for the object's whole life: members are destroyed only after the destructor body,
    // so restore() still has its connection.
    std::unique_ptr<DriverConnection> admin_;
    std::string charset_;
    std::string collation_;
    bool restored_ = false;
};

// --- construction ------------------------------------------------------------

struct NewDatabaseCase {
    const char* label;
    std::string name;
};

// GoogleTest picks this overload up by argument-dependent lookup and prints the label in its
// messages instead of the raw bytes of the struct.
void PrintTo(const NewDatabaseCase& c, std::ostream* os) { *os << c.label; }

class ConstructionNewDatabase : public ::testing::TestWithParam<NewDatabaseCase> {};

TEST_P(ConstructionNewDatabase, CreatesItWithUnicodeCharsetAndUsesIt) {
    const std::string name = GetParam().name;
    // Declared before the manager and so destroyed after it, when the manager is already gone.
    DatabaseCleanup cleanup(name);
    ASSERT_FALSE(schema_of(name)) << "left over from an earlier run";

    MemoryCredentialStore credentials;
    LogCapture log;
    // Declared outside the block so that the manager outlives the latin1 defaults, which end with
    // the closing brace. The checks below then run with the server's own defaults back in place.
    std::unique_ptr<DatabaseManager> manager;
    {
        Latin1ServerDefaults latin1;
        manager = std::make_unique<DatabaseManager>(server_json(name), log.logger(), "/data",
                                                    credentials);
    }

    const auto schema = schema_of(name);
    ASSERT_TRUE(schema) << "database " << name << " was not created";
    // With latin1 as the server default, utf8mb4 can only appear here if the manager named the
    // character set itself when creating the database.
    EXPECT_EQ(schema->charset, "utf8mb4");
    EXPECT_EQ(schema->collation, "utf8mb4_unicode_ci");

    const ConnectionSettings server = test::server_settings();
    EXPECT_EQ(manager->db_path(), server.host + "/" + name);
    EXPECT_EQ(manager->db_config().database, name);
    EXPECT_EQ(manager->data_dir(), std::filesystem::path("/data"));

    // The pool's connections use the new database.
    auto conn = manager->_get_connection();
    auto row = conn.execute("SELECT DATABASE()").fetchone();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->at(0).to_string(), name);
    EXPECT_EQ(log.count(spdlog::level::err), 0u);
}

// The names target quoting and formatting: a bare backtick would end a quoted identifier, %s could
// be taken for a placeholder, and spaces or a quote break unquoted SQL. The label serves as the
// test name because GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Names, ConstructionNewDatabase,
    ::testing::Values(NewDatabaseCase{"plain", "velmora_h5_new_" + unique_suffix()},
                      NewDatabaseCase{"backtick", "velmora_h5`tick_" + unique_suffix()},
                      NewDatabaseCase{"percent_s", "velmora_h5_%s_" + unique_suffix()},
                      NewDatabaseCase{"spaces_and_quote", "velmora h5 'q' " + unique_suffix()}),
    [](const auto& info) { return std::string(info.param.label); });

// The database is made with latin1 on purpose, so that a manager which altered the character set
// of an existing schema would be noticed. The two rows show that the contents survive too: a count
// of 2 and a sum of 7 + 8 = 15.
TEST(Construction, LeavesAnExistingDatabaseAsItIs) {
    const std::string name = "velmora_h5_old_" + unique_suffix();
    DatabaseCleanup cleanup(name);
    {
        auto admin = admin_connection();
        const std::string quoted = test::quote_identifier(name);
        MySQLCursor(*admin).execute("CREATE DATABASE " + quoted +
                                    " CHARACTER SET latin1 COLLATE latin1_swedish_ci");
        MySQLCursor(*admin).execute("CREATE TABLE " + quoted + ".keepme (v INT)");
        MySQLCursor(*admin).execute("INSERT INTO " + quoted + ".keepme VALUES (7), (8)");
    }

    MemoryCredentialStore credentials;
    LogCapture log;
    DatabaseManager manager(server_json(name), log.logger(), "/data", credentials);

    const auto schema = schema_of(name);
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->charset, "latin1");
    EXPECT_EQ(schema->collation, "latin1_swedish_ci");
    auto conn = manager._get_connection();
    auto row = conn.execute("SELECT COUNT(*), SUM(v) FROM keepme").fetchone();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->at(0).to_int(), 2);
    EXPECT_EQ(row->at(1).to_int(), 15);
}

TEST(Construction, NormalisesSettingsGivenAsText) {
    TestDatabase db(false);
    nlohmann::json settings = db.mysql_json();
    // The port arrives as a string and must come out of db_config() as the same number. The extra
    // key must not make construction fail.
    settings["port"] = std::to_string(db.settings().port);
    settings["unrelated"] = "dropped";
    MemoryCredentialStore credentials;
    DatabaseManager manager(settings, test::test_logger(), "/data", credentials);
    EXPECT_EQ(manager.db_config().port, db.settings().port);
    EXPECT_EQ(manager.db_path(), db.settings().host + "/" + db.name());
}

struct FailureCase {
    const char* label;
    // Builds the settings; may create an account kept alive by `account`.
    std::function<nlohmann::json(std::unique_ptr<ScopedAccount>& account, const std::string& db)>
        settings;
    const char* spanish;      // a piece of the message the user reads
    const char* driver_text;  // a piece of the driver's message, for the log only
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class ConstructionFailure : public ::testing::TestWithParam<FailureCase> {};

// Checks that the two texts stay apart: the exception carries the Spanish sentence without the
// driver's words, while the error log holds both. The log line must contain the very message that
// was thrown, so `message` is reused to build the expected text.
TEST_P(ConstructionFailure, ThrowsTheSpanishSentenceAndLogsTheDriversText) {
    const std::string name = "velmora_h5_fail_" + unique_suffix();
    DatabaseCleanup cleanup(name);
    // Lives in the test body rather than in the settings function, so that an account made there
    // still exists when the manager tries to log in with it.
    std::unique_ptr<ScopedAccount> account;
    const nlohmann::json settings = GetParam().settings(account, name);

    MemoryCredentialStore credentials;
    LogCapture log;
    std::string message;
    try {
        DatabaseManager manager(settings, log.logger(), "/data", credentials);
        // FAIL() returns from the test, so the checks below never run on an empty message. An
        // exception of another type is not caught here and fails the test through GoogleTest.
        FAIL() << "construction succeeded";
    } catch (const DbError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(GetParam().spanish), std::string::npos) << message;
    EXPECT_EQ(message.find(GetParam().driver_text), std::string::npos) << message;
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err,
                                      "Error al verificar/crear la base de datos: " + message))
        << "log lines: " << log.lines().size();
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, GetParam().driver_text));
    // A failed construction must not leave the database behind.
    EXPECT_FALSE(schema_of(name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructionFailure,
    ::testing::Values(FailureCase{"server_down",
                                  [](auto&, const std::string& db) {
                                      auto s = server_json(db);
                                      s["port"] = dead_port();
                                      return s;
                                  },
                                  "No se pudo conectar con el servidor", "Can't connect"},
                      FailureCase{"wrong_password",
                                  [](auto&, const std::string& db) {
                                      auto s = server_json(db);
                                      s["password"] = "not-the-password";
                                      return s;
                                  },
                                  "rechazó el usuario o la contraseña", "Access denied"},
                      FailureCase{
                          "may_not_create",
                          [](std::unique_ptr<ScopedAccount>& account, const std::string& db) {
                              // This account can log in but gets no database passed to it, so the
                              // refusal comes later than for a wrong password. The driver says
                              // "Access denied" in both cases; only the Spanish sentence tells
                              // them apart.
                              account = std::make_unique<ScopedAccount>("pw-limited");
                              auto s = server_json(db);
                              s["user"] = account->user();
                              s["password"] = account->password();
                              return s;
                          },
                          "no tiene permiso sobre la base de datos", "Access denied"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- parked carts ----------------------------------------------------------

class ManagerTest : public ::testing::Test {
  protected:
    TestDatabase db;
    MemoryCredentialStore credentials;
    LogCapture log;
    // Must stay the last member: its initialiser uses the database, the log and the credentials
    // above, and reverse destruction takes the manager down before them.
    DatabaseManager manager{db.mysql_json(), log.logger(), "/data", credentials};

    // Reads the table directly, past the manager, so a test can tell what is stored from what the
    // manager reports. The ORDER BY makes the row order predictable.
    std::vector<Row> stored(std::int64_t user) {
        return db.query(
            "SELECT tab_id, carrito_data FROM carrito_temporal WHERE usuario_id = ? ORDER BY "
            "tab_id",
            {Value(static_cast<long long>(user))});
    }

    // The user's parked tabs as the manager reads them; a failed read fails the test.
    std::vector<TempCartRow> carts(std::int64_t user) {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        ParkedCarts parked = manager.get_temp_carts(user);
        EXPECT_TRUE(parked.result.ok) << parked.result.message;
        return parked.carts;
    }
};

using TempCarts = std::vector<TempCartRow>;

// Both saves name user 1 and tab 3, so the second must replace the first rather than add a row.
// The accented letter and the euro sign also show that multi-byte text comes back unchanged.
TEST_F(ManagerTest, SavingTwiceKeepsOneRowWithTheSecondText) {
    ASSERT_TRUE(manager.save_temp_cart(1, 3, R"({"carrito":[]})").ok);
    ASSERT_TRUE(manager.save_temp_cart(1, 3, R"({"carrito":[{"nombre":"Añejo €"}]})").ok);

    // Read through a connection of its own: the change was committed.
    const auto rows = stored(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).to_int(), 3);
    EXPECT_EQ(rows[0].at(1).to_string(), R"({"carrito":[{"nombre":"Añejo €"}]})");
    EXPECT_EQ(carts(1), (TempCarts{{3, R"({"carrito":[{"nombre":"Añejo €"}]})"}}));
}

// MySQL treats an update that writes identical values as no change and then leaves an automatic ON
// UPDATE timestamp alone. Saving the same text is therefore the case in which the time could stay
// old.
TEST_F(ManagerTest, SavingTheSameTextAgainRefreshesTheTime) {
    ASSERT_TRUE(manager.save_temp_cart(1, 1, "same").ok);
    db.exec("UPDATE carrito_temporal SET fecha_actualizacion = '2000-01-01 00:00:00'");
    ASSERT_TRUE(manager.save_temp_cart(1, 1, "same").ok);
    // The server computes the age against its own NOW(), so a clock difference between the test
    // machine and the server does not matter. The row was set back to the year 2000, so an age
    // within 60 seconds can only come from the second save.
    const Value age = db.scalar(
        "SELECT TIMESTAMPDIFF(SECOND, fecha_actualizacion, NOW()) FROM carrito_temporal "
        "WHERE usuario_id = 1 AND tab_id = 1");
    EXPECT_LE(age.to_int(), 60);
}

TEST_F(ManagerTest, LongCartTextRoundTrips) {
    // Grows past 300,000 bytes, far more than the 65,535 a MySQL TEXT column can hold. Each "ñ"
    // takes two bytes in UTF-8, so the text has more bytes than characters.
    std::string big;
    for (int i = 0; big.size() < 300000; ++i)
        big += "{\"l\":" + std::to_string(i) + ",\"n\":\"ñ\"},";
    ASSERT_TRUE(manager.save_temp_cart(2, 9, big).ok);
    EXPECT_EQ(carts(2), (TempCarts{{9, big}}));
}

TEST_F(ManagerTest, GetDeleteAndClearActOnlyOnTheirUserAndTab) {
    ASSERT_TRUE(manager.save_temp_cart(1, 1, "u1t1").ok);
    ASSERT_TRUE(manager.save_temp_cart(1, 2, "u1t2").ok);
    ASSERT_TRUE(manager.save_temp_cart(2, 1, "u2t1").ok);

    auto first = carts(1);
    // Sorted here so that the test does not depend on the order in which the manager returns the
    // tabs.
    std::sort(first.begin(), first.end(),
              [](const auto& a, const auto& b) { return a.tab_id < b.tab_id; });
    EXPECT_EQ(first, (TempCarts{{1, "u1t1"}, {2, "u1t2"}}));
    // A user without parked tabs is a successful read with an empty list, not an error; carts()
    // checks the success.
    EXPECT_TRUE(carts(3).empty());

    // User 2 also has a tab 1, so a delete that looked at the tab number alone would show up in
    // the check on user 2.
    EXPECT_TRUE(manager.delete_temp_cart(1, 1).ok);
    EXPECT_EQ(carts(1), (TempCarts{{2, "u1t2"}}));
    EXPECT_EQ(carts(2), (TempCarts{{1, "u2t1"}}));

    EXPECT_TRUE(manager.clear_temp_carts(1).ok);
    EXPECT_TRUE(stored(1).empty());
    EXPECT_EQ(stored(2).size(), 1u);
    EXPECT_EQ(carts(2), (TempCarts{{1, "u2t1"}}));
}

// A text or tab number the columns refuse is answered with the server's
// reason and logged; the tab parked before stays as it was.
TEST_F(ManagerTest, ACartTheColumnsRefuseIsReportedAndTheParkedTabStays) {
    struct Case {
        const char* label;
        std::int64_t tab_id;
        std::string data;
        const char* server_text;
    };
    // 1 << 40 is 1,099,511,627,776, which still fits std::int64_t, so it is the column that
    // refuses it and not the C++ type. The bytes FF and FE never occur in valid UTF-8. The second
    // case aims at tab 1, the parked one, so a write that got through would replace "kept".
    const std::vector<Case> cases = {
        {"tab number beyond the column", std::int64_t{1} << 40, "[]",
         "\"tab_id\" está fuera de rango"},
        {"text that is not UTF-8", 1, "{\"cliente\":\"\xff\xfe\"}", "Incorrect string value"},
    };
    ASSERT_TRUE(manager.save_temp_cart(1, 1, "kept").ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied for each case, so that a line logged by the previous one cannot satisfy the
        // check below.
        log.clear();
        const Result r = manager.save_temp_cart(1, c.tab_id, c.data);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.server_text), std::string::npos) << r.message;
        EXPECT_TRUE(
            log.contains(spdlog::level::err, "Error guardando venta en espera: " + r.message));
        EXPECT_EQ(carts(1), (TempCarts{{1, "kept"}}));
    }
}

// A manager of its own account, so that the test can end its sessions or take
// the account away while the test database stays.
class UnreachableCarts : public ::testing::Test {
  protected:
    TestDatabase db;
    // Needs the database's name, so it has to be declared after `db`; it is also destroyed before
    // it.
    ScopedAccount account{"pw-carts", db.name()};
    MemoryCredentialStore credentials;
    LogCapture log;

    // Builds the manager on the account's login instead of the one `db` supplies. The idle limit
    // is a parameter because it decides how a dead connection is found: by a ping before lending,
    // or only when a statement fails on it.
    std::unique_ptr<DatabaseManager> make_manager(std::chrono::milliseconds check_after_idle) {
        nlohmann::json settings = db.mysql_json();
        settings["user"] = account.user();
        settings["password"] = account.password();
        PoolOptions options;
        options.initial = 1;
        options.check_after_idle = check_after_idle;
        return std::make_unique<DatabaseManager>(settings, log.logger(), "/data", credentials,
                                                 Clock::system(), options);
    }

    // Counts through the test database's own access, so it keeps working after the account is
    // gone.
    std::int64_t stored_count() {
        return db.scalar("SELECT COUNT(*) FROM carrito_temporal").to_int();
    }
};

TEST_F(UnreachableCarts, AConnectionLostWhileIdleIsReplacedUnnoticed) {
    auto manager = make_manager(std::chrono::hours(24));  // lent without a ping
    ASSERT_TRUE(manager->save_temp_cart(1, 1, "kept").ok);
    ASSERT_EQ(manager->get_temp_carts(1).carts.size(), 1u);
    log.clear();

    // The pooled session dies on the server without the client noticing. With a limit of 24 hours
    // no ping finds out, so the next read itself meets the dead connection and must still succeed
    // on a new one.
    account.kill_sessions();
    const ParkedCarts parked = manager->get_temp_carts(1);
    EXPECT_TRUE(parked.result.ok) << parked.result.message;
    EXPECT_EQ(parked.carts, (TempCarts{{1, "kept"}}));
    EXPECT_TRUE(manager->save_temp_cart(1, 2, "new").ok);
    EXPECT_EQ(stored_count(), 2);
    // The recovery is silent: not one line of any level has been logged since the clear.
    EXPECT_EQ(log.lines().size(), 0u);
}

// One cart operation with the text its log line starts with. `run` reduces the call to a plain
// Result, so that a single loop can check the read along with the writes.
struct CartCall {
    const char* logged_as;
    std::function<Result(DatabaseManager&)> run;
};

TEST_F(UnreachableCarts, APoolThatCannotConnectIsReportedByEveryCartCall) {
    auto manager = make_manager(std::chrono::milliseconds(0));  // pinged before lending
    ASSERT_TRUE(manager->save_temp_cart(1, 1, "kept").ok);

    // Both steps are needed, in this order. DROP USER does not end sessions that are already open,
    // so they are killed as well, and with the account already gone the pool cannot log in again.
    account.drop();
    account.kill_sessions();
    const std::vector<CartCall> calls = {
        {"Error leyendo ventas en espera",
         [](DatabaseManager& m) {
             const ParkedCarts parked = m.get_temp_carts(1);
             EXPECT_TRUE(parked.carts.empty()) << "a failed read answers no tab";
             return parked.result;
         }},
        {"Error guardando venta en espera",
         [](DatabaseManager& m) { return m.save_temp_cart(1, 2, "lost"); }},
        {"Error borrando venta en espera",
         [](DatabaseManager& m) { return m.delete_temp_cart(1, 1); }},
        {"Error borrando ventas en espera",
         [](DatabaseManager& m) { return m.clear_temp_carts(1); }},
    };
    for (const CartCall& call : calls) {
        SCOPED_TRACE(call.logged_as);
        log.clear();
        const Result r = call.run(*manager);
        EXPECT_FALSE(r.ok);
        // The cashier reads what happened in Spanish; the driver's words go to the log.
        EXPECT_NE(r.message.find("rechazó el usuario o la contraseña"), std::string::npos)
            << r.message;
        EXPECT_TRUE(log.contains_fragment(spdlog::level::err, std::string(call.logged_as) + ": "));
        EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Access denied"));
    }
    // The one saved row is still there: the save added nothing, and neither the delete nor the
    // clear removed it.
    EXPECT_EQ(stored_count(), 1);

    // Taking a connection for anything else is logged and thrown on.
    for (auto take : {+[](DatabaseManager& m) { m._get_connection(); },
                      +[](DatabaseManager& m) { m.users().get_connection(); }}) {
        // `take` is a function pointer: the unary plus converts the two lambdas to one common
        // type, which the braced list needs.
        log.clear();
        try {
            take(*manager);
            // Records the failure without leaving the test, so the second way of taking a
            // connection is still tried.
            ADD_FAILURE() << "a connection was handed out";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("rechazó el usuario o la contraseña"),
                      std::string::npos)
                << e.what();
            // what() carries the Spanish sentence for the user, while error_for_log() also holds
            // the driver's words; the logged line must be built from the latter.
            EXPECT_TRUE(
                log.contains(spdlog::level::err,
                             "Error al obtener conexión del pool MySQL: " + error_for_log(e)));
            EXPECT_NE(error_for_log(e).find("Access denied"), std::string::npos);
        }
    }
}

// --- connection test -------------------------------------------------------

struct ConnectionCase {
    const char* label;
    // Edits working settings in place, so a case differs from a good connection only in what it
    // changes.
    std::function<void(nlohmann::json&)> change;
    bool ok;
    const char* message_part;  // the whole message when ok
};

void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.label; }

// Uses WithParamInterface rather than TestWithParam because ManagerTest already derives from
// testing::Test. The fixture's manager stays connected with good settings throughout; only the
// settings handed to the connection test vary.
class ConnectionTestCases : public ManagerTest,
                            public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionTestCases, ReportsTheOutcome) {
    nlohmann::json settings = db.mysql_json();
    GetParam().change(settings);
    const Result r = manager.test_mysql_connection(settings);
    EXPECT_EQ(r.ok, GetParam().ok) << r.message;
    if (GetParam().ok) {
        EXPECT_EQ(r.message, GetParam().message_part);
    } else {
        EXPECT_NE(r.message.find(GetParam().message_part), std::string::npos) << r.message;
    }
}

// The server_down text stops at the colon because the port changes from run to run. It also
// expects the test server's settings to name the host as 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionTestCases,
    ::testing::Values(
        ConnectionCase{"good", [](nlohmann::json&) {}, true, "Conexión exitosa"},
        ConnectionCase{"port_as_text",
                       [](nlohmann::json& s) { s["port"] = std::to_string(s["port"].get<int>()); },
                       true, "Conexión exitosa"},
        ConnectionCase{"wrong_password", [](nlohmann::json& s) { s["password"] = "nope"; }, false,
                       "rechazó el usuario o la contraseña"},
        ConnectionCase{"unknown_database",
                       [](nlohmann::json& s) { s["database"] = "velmora_h5_absent_db"; }, false,
                       "No existe la base de datos «velmora_h5_absent_db»"},
        ConnectionCase{"server_down", [](nlohmann::json& s) { s["port"] = dead_port(); }, false,
                       "No se pudo conectar con el servidor de base de datos 127.0.0.1:"}),
    [](const auto& info) { return std::string(info.param.label); });

// The connection test waits as long as the connect time-out says: the one the
// tested settings give, else the one this shop's own settings give.
TEST_F(ManagerTest, ConnectionTestGivesUpOnASilentServerAfterTheConfiguredTimeOut) {
    // Accepts TCP connections into its backlog but never greets.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int port = bind_loopback(fd);
    ASSERT_NE(port, 0);
    // The kernel completes the TCP handshake for connections in the backlog although accept() is
    // never called. In the MySQL protocol the server speaks first, so the client is connected and
    // waits for a greeting that does not come.
    ASSERT_EQ(::listen(fd, 8), 0);

    nlohmann::json configured = db.mysql_json();
    // Differs from the 1 second in the second case, so that the two sources of the time-out can be
    // told apart.
    configured["connect_timeout"] = 2;
    DatabaseManager shop(configured, log.logger(), "/data", credentials);
    struct Case {
        const char* what;
        std::optional<int> tested_timeout;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"the shop's own time-out", std::nullopt, 2},
        {"the tested settings' time-out", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json settings = db.mysql_json();
        settings["port"] = port;
        if (c.tested_timeout) settings["connect_timeout"] = *c.tested_timeout;
        const auto start = std::chrono::steady_clock::now();
        // Runs on another thread so that the wait can be limited: a call still going after 30
        // seconds is reported as having no time-out.
        auto outcome =
            std::async(std::launch::async, [&] { return shop.test_mysql_connection(settings); });
        const bool done = outcome.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        ASSERT_TRUE(done) << "no connect time-out";
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Result r = outcome.get();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("127.0.0.1:" + std::to_string(port) + " no responde"),
                  std::string::npos)
            << r.message;
        // The lower bound shows that the call really waited, with 10 % allowed for timer rounding;
        // the upper one leaves 1.5 seconds for a slow machine. For 2 seconds that accepts from 1.8
        // up to 3.5, for 1 second from 0.9 up to 2.5.
        EXPECT_GE(elapsed, c.seconds * 0.9);
        EXPECT_LT(elapsed, c.seconds + 1.5);
    }
    ::close(fd);
}

// --- configuration through the facade --------------------------------------

TEST_F(ManagerTest, ResetSystemConfigClearsSetupCompletado) {
    // Written straight to the table before the manager's configuration is first read here, so the
    // read that follows picks up the 1.
    db.exec("UPDATE empresa_config SET setup_completado = 1 WHERE empresa_config_id = 1");
    ASSERT_EQ(manager.get_config().at("setup_completado").to_int(), 1);  // now cached

    const Result r = manager.reset_system_config();
    EXPECT_TRUE(r.ok) << r.message;
    // The table and the manager are checked separately: a reset that wrote the row but kept the
    // cached configuration would pass here and fail on the next check.
    EXPECT_EQ(db.scalar("SELECT setup_completado FROM empresa_config WHERE empresa_config_id = 1")
                  .to_int(),
              0);
    EXPECT_EQ(manager.get_config().at("setup_completado").to_int(), 0);
}

TEST_F(ManagerTest, FacadeReachesTheSeededAdministrator) {
    const auto who = manager.login(TestDatabase::admin_login(), TestDatabase::admin_password());
    ASSERT_TRUE(who);
    EXPECT_EQ(who->usuario_id, 1);
    EXPECT_EQ(who->rol_nombre, "Administrador");
    // A wrong password is answered with an empty result, not with an exception.
    EXPECT_FALSE(manager.login(TestDatabase::admin_login(), "wrong"));
}

}  // namespace
}  // namespace pos
