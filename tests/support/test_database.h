#pragma once

// Shared test support: a fresh database per fixture on the test server named
// by VELMORA_TEST_DB_*, an in-memory credential store, a settable clock and a
// logger that records what it was told.

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/common.h>
#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/base/credentials.h"
#include "core/db/database_connection.h"
#include "core/db/db_value.h"

namespace spdlog {
class logger;
}

namespace pos::test {

// The test server from VELMORA_TEST_DB_HOST, _PORT, _USER and _PASSWORD (the
// database entry is left at its default). Throws std::runtime_error naming
// the missing variable: a DB test without a server fails, it never skips.
ConnectionSettings server_settings();

// "<pid>_<n>": a fresh piece for names on the shared server (databases,
// accounts), distinct for every call and from other test processes.
std::string unique_suffix();

// `name` between backticks with inner backticks doubled, for the statements
// that take no placeholder (CREATE/DROP DATABASE, GRANT ... ON db.*).
std::string quote_identifier(std::string_view name);

// Autocommit connection to the test server with no database selected.
std::unique_ptr<DriverConnection> admin_connection();

// {host, port, user, password, database}: the `mysql` section for DatabaseManager.
nlohmann::json mysql_json(const ConnectionSettings& settings);

// Drops the named database when it goes out of scope, whatever happened;
// errors are swallowed. Any name will do, also one with "%s" or quotes.
class DatabaseCleanup {
  public:
    explicit DatabaseCleanup(std::string name) : name_(std::move(name)) {}
    DatabaseCleanup(const DatabaseCleanup&) = delete;
    DatabaseCleanup& operator=(const DatabaseCleanup&) = delete;
    ~DatabaseCleanup();

  private:
    std::string name_;
};

// A server account 'velmora_u_<suffix>'@'127.0.0.1' of the test's own,
// dropped again by the destructor (errors swallowed). Account names take no
// placeholder: the name is made of [a-z0-9_], and the password reaches the
// statement only as the server's own hash of it, so any text will do.
class ScopedAccount {
  public:
    // With a non-empty `database`, the account gets all privileges on it
    // and nothing else; with an empty one, no privileges at all.
    explicit ScopedAccount(std::string password, const std::string& database = {});
    ScopedAccount(const ScopedAccount&) = delete;
    ScopedAccount& operator=(const ScopedAccount&) = delete;
    ~ScopedAccount();

    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // 'user'@'127.0.0.1'
    std::string account() const;

    // Takes the account away now (the destructor then finds nothing).
    void drop();
    // Ends every session of the account and waits until the server shows
    // none; a test failure when they do not end.
    void kill_sessions();

  private:
    std::string user_;
    std::string password_;
};

struct ExecResult {
    std::uint64_t rowcount = 0;
    std::uint64_t lastrowid = 0;
};

// A uniquely named database, dropped again by the destructor. With the schema
// it holds every table, the seed rows and user 1 (admin_login() /
// admin_password(), role "Administrador"). exec/query run on one connection
// of its own with automatic commit on; not for use from several threads.
class TestDatabase {
  public:
    explicit TestDatabase(bool with_schema = true);
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    // Server settings with database() selected.
    const ConnectionSettings& settings() const { return settings_; }
    const std::string& name() const { return settings_.database; }
    // {host, port, user, password, database}: the `mysql` section for DatabaseManager.
    nlohmann::json mysql_json() const { return test::mysql_json(settings_); }

    ExecResult exec(std::string_view sql, const Params& params = {});
    std::vector<Row> query(std::string_view sql, const Params& params = {});
    std::vector<RowRecord> records(std::string_view sql, const Params& params = {});
    // First column of the first row; NULL when there is no row.
    Value scalar(std::string_view sql, const Params& params = {});
    // The register's cash and a product's stock as the server writes them
    // ("12.50", "3.000").
    std::string register_cash();
    std::string product_stock(std::int64_t producto_id);
    // Waits (5 s at most) until another session on this database has spent
    // a while on a statement naming `table` (a plain name: waiting for a
    // lock there); false when none came to.
    bool someone_waits_on(const std::string& table);

    // The fixture's own connection, e.g. for SchemaInitializer.
    DriverConnection& connection() { return *conn_; }

    static const std::string& admin_login();
    static const std::string& admin_password();

  private:
    ConnectionSettings settings_;
    std::unique_ptr<DriverConnection> conn_;
};

// A suite whose tests share one database, made once in SetUpTestSuite (the
// full schema with the seed rows, or none). `Suite` is the deriving fixture;
// it may declare a public `static void prepare(TestDatabase&)` that adds its
// own tables. A missing server or a failed set-up fails every test of the
// suite, it never skips. A suite that overrides SetUp calls this one first.
template <class Suite, bool WithSchema = true>
class SharedDatabaseTest : public ::testing::Test {
  public:
    static void prepare(TestDatabase&) {}

  protected:
    static void SetUpTestSuite() {
        setup_error_.clear();
        try {
            auto db = std::make_unique<TestDatabase>(WithSchema);
            Suite::prepare(*db);
            db_ = std::move(db);
        } catch (const std::exception& e) {
            setup_error_ = e.what();
        }
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        if (!db_) FAIL() << "the suite's test database could not be set up: " << setup_error_;
    }

    static TestDatabase& db() { return *db_; }
    static const ConnectionSettings& settings() { return db_->settings(); }

  private:
    static inline std::unique_ptr<TestDatabase> db_;
    static inline std::string setup_error_;
};

// Bcrypt hash of admin_password(), computed once per process (cost 12 is slow).
const std::string& admin_password_hash();

class MemoryCredentialStore final : public CredentialStore {
  public:
    std::optional<std::string> read(const std::string& entry) override;
    bool write(const std::string& entry, const std::string& secret) override;
    bool remove(const std::string& entry) override;

    // Set false to act as a store that is unavailable: reads find nothing,
    // writes and removals fail, and `entries` is left alone.
    std::atomic<bool> available{true};
    // Every call of write, also the ones that failed.
    std::atomic<int> writes{0};
    // Public for assertions; guarded by `mutex` while the store is in use.
    std::map<std::string, std::string> entries;
    std::mutex mutex;
};

class FixedClock final : public Clock {
  public:
    // 3 March 2025, 14:05:09 local time.
    FixedClock();
    explicit FixedClock(std::chrono::system_clock::time_point t);
    explicit FixedClock(const std::tm& local);

    std::chrono::system_clock::time_point now() const override;

    void set(std::chrono::system_clock::time_point t);
    void set(const std::tm& local);
    void advance(std::chrono::seconds s);

    // Local time as broken-down fields (month 1-12).
    static std::tm local(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0);
    static std::chrono::system_clock::time_point to_time_point(std::tm local);

  private:
    std::atomic<std::chrono::system_clock::rep> ticks_{0};
};

struct LogLine {
    spdlog::level::level_enum level;
    std::string message;  // the formatted message, without the pattern
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// A "POS_App" logger (INFO and above, like the program's) whose lines are
// kept in memory. Not registered with spdlog, so any number may exist.
class LogCapture {
  public:
    LogCapture();
    // Reads the lines of a logger made by test_logger() or another LogCapture.
    explicit LogCapture(std::shared_ptr<spdlog::logger> logger);

    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }
    std::vector<LogLine> lines() const;
    // Exactly this message at this level.
    bool contains(spdlog::level::level_enum level, std::string_view message) const;
    // Some line at this level whose message contains `fragment`.
    bool contains_fragment(spdlog::level::level_enum level, std::string_view fragment) const;
    std::size_t count(spdlog::level::level_enum level) const;
    void clear();

  private:
    class Sink;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<Sink> sink_;
};

// A fresh capturing "POS_App" logger; wrap it in LogCapture to read its lines.
std::shared_ptr<spdlog::logger> test_logger();

}  // namespace pos::test
