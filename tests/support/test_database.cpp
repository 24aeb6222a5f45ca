/*
 * Supplies the database, account, credential store, clock and log that tests build on. Server
 * details come from the environment through server_settings(). Databases and accounts are created
 * and dropped over short-lived administrative connections, while a TestDatabase keeps one
 * connection of its own for the test's statements. Names carry the process id and a counter, so
 * several test processes can share one server. Log lines go from the logger into a capturing sink,
 * which a LogCapture can find again from the logger alone.
 */
#include "support/test_database.h"

#include <crypt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include "core/db/driver_connection.h"
#include "core/db/schema.h"

namespace pos::test {

namespace {

std::string required_env(const char* name, bool allow_empty = false) {
    const char* value = std::getenv(name);
    // An unset variable is an error in every case; an empty one is accepted only where the caller
    // allows it, as for the password.
    if (value == nullptr || (!allow_empty && *value == '\0')) {
        throw std::runtime_error(std::string(name) +
                                 " is not set: the database tests need a MariaDB server "
                                 "(scripts/test.sh starts one and sets VELMORA_TEST_DB_*)");
    }
    return value;
}

std::string unique_database_name() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> pick(0, 0xFFFFFF);
    char random[8];
    // At most six hex digits and the terminator, 7 of the 8 bytes; 0xa3f2 becomes "00a3f2". The
    // random part keeps a name apart from a database left by an earlier process with the same pid
    // and counter.
    std::snprintf(random, sizeof random, "%06x", pick(rd));
    return "velmora_t_" + unique_suffix() + "_" + random;
}

// Server-side administration (create, drop) on a short-lived connection
// without a selected database. The name is ours and made of [a-z0-9_] only,
// so quoting it as an identifier is safe.
void admin_statement(const ConnectionSettings& server, const std::string& sql) {
    ConnectOptions options;
    // The database named in the statement may not exist yet, or is about to go, so none is
    // selected.
    options.select_database = false;
    options.autocommit = true;
    auto conn = open_connection(server, options);
    MySQLCursor cursor(*conn);
    // A test that left a transaction open on the database must not make the
    // drop wait forever.
    cursor.execute("SET SESSION lock_wait_timeout = 30");
    cursor.execute(sql);
}

std::string bcrypt(const std::string& password) {
    // Cost 12 means 2^12 = 4096 rounds. With no random bytes passed in, the library takes the salt
    // from the system, so the hash differs from one process to the next.
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    if (crypt_gensalt_rn("$2b$", 12, nullptr, 0, setting.data(),
                         static_cast<int>(setting.size())) == nullptr) {
        throw std::runtime_error("crypt_gensalt_rn failed");
    }
    // The work area is large, so it goes on the heap; make_unique also zeroes it, as the library
    // expects before first use.
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(password.c_str(), setting.data(), data.get(),
                               static_cast<int>(sizeof(crypt_data)));
    // The library reports failure as null or as a string starting with "*", which no valid hash
    // does.
    if (out == nullptr || out[0] == '*') throw std::runtime_error("crypt_rn failed");
    // The result points into data, so it is copied into the returned string before data is freed.
    return out;
}

}  // namespace

ConnectionSettings server_settings() {
    ConnectionSettings s;
    s.host = required_env("VELMORA_TEST_DB_HOST");
    const std::string port = required_env("VELMORA_TEST_DB_PORT");
    try {
        // stoi throws for text without a number and for one out of range; both become an error
        // that names the variable.
        s.port = std::stoi(port);
    } catch (const std::exception&) {
        throw std::runtime_error("VELMORA_TEST_DB_PORT is not a port number: " + port);
    }
    s.user = required_env("VELMORA_TEST_DB_USER");
    s.password = required_env("VELMORA_TEST_DB_PASSWORD", /*allow_empty=*/true);
    return s;
}

std::string unique_suffix() {
    static std::atomic<unsigned> counter{0};
    // The atomic counter gives each thread a different number. The first call in process 4711
    // returns "4711_1".
    return std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

std::string quote_identifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    return out + "`";
}

std::unique_ptr<DriverConnection> admin_connection() {
    ConnectOptions options;
    options.select_database = false;
    options.autocommit = true;
    return open_connection(server_settings(), options);
}

nlohmann::json mysql_json(const ConnectionSettings& settings) {
    return {{"host", settings.host},
            {"port", settings.port},
            {"user", settings.user},
            {"password", settings.password},
            {"database", settings.database}};
}

DatabaseCleanup::~DatabaseCleanup() {
    // Text protocol: the cursor would turn a "%s" in the name into "?".
    try {
        auto admin = admin_connection();
        // IF EXISTS covers a test that never got as far as creating the database, or dropped it
        // itself.
        const std::string sql = "DROP DATABASE IF EXISTS " + quote_identifier(name_);
        mysql_real_query(admin->handle(), sql.data(), sql.size());
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------

ScopedAccount::ScopedAccount(std::string password, const std::string& database)
    : user_("velmora_u_" + unique_suffix()), password_(std::move(password)) {
    auto admin = admin_connection();
    // The password goes in as a bound parameter, and the hash that comes back holds no quote
    // character, so it can be placed between quotes below. A SELECT without a table yields one
    // row, so fetchone has something to return.
    const std::string hash = MySQLCursor(*admin)
                                 .execute("SELECT PASSWORD(?)", {password_})
                                 .fetchone()
                                 ->at(0)
                                 .to_string();
    MySQLCursor(*admin).execute("CREATE USER " + account() + " IDENTIFIED BY PASSWORD '" + hash +
                                "'");
    if (!database.empty()) {
        // If the grant fails, the constructor throws and the destructor will not run, so the
        // account is dropped here. The inner catch keeps a failed drop from replacing the grant's
        // error, which is then rethrown.
        try {
            MySQLCursor(*admin).execute("GRANT ALL PRIVILEGES ON " + quote_identifier(database) +
                                        ".* TO " + account());
        } catch (...) {
            try {
                MySQLCursor(*admin).execute("DROP USER IF EXISTS " + account());
            } catch (...) {
            }
            throw;
        }
    }
}

ScopedAccount::~ScopedAccount() {
    try {
        // The temporary connection lives until the end of the full statement, long enough for the
        // cursor to use it.
        MySQLCursor(*admin_connection()).execute("DROP USER IF EXISTS " + account());
    } catch (...) {
    }
}

std::string ScopedAccount::account() const { return "'" + user_ + "'@'127.0.0.1'"; }

// There is no IF EXISTS here, so the server rejects a drop of an account that is already gone.
void ScopedAccount::drop() { MySQLCursor(*admin_connection()).execute("DROP USER " + account()); }

void ScopedAccount::kill_sessions() {
    auto admin = admin_connection();
    // All ids are fetched before the first KILL, because the same connection runs both. The user
    // name is unique to this object, so the administrative session is not among them.
    const auto ids =
        MySQLCursor(*admin)
            .execute("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?", {user_})
            .fetchall();
    for (const auto& row : ids) {
        // KILL takes no placeholder; the id is the server's own integer.
        MySQLCursor(*admin).execute("KILL CONNECTION " + std::to_string(row.at(0).to_int()));
    }
    // KILL only asks a session to end, and it can stay in the list for a while. 100 checks with 50
    // ms pauses allow about 5 s.
    for (int i = 0; i < 100; ++i) {
        const auto left =
            MySQLCursor(*admin)
                .execute("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ?",
                         {user_})
                .fetchone();
        if (left && left->at(0).to_int() == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Records a failure without throwing, so the test carries on to its own checks.
    ADD_FAILURE() << "sessions of " << user_ << " did not end";
}

// ---------------------------------------------------------------------------

const std::string& admin_password_hash() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const std::string hash = bcrypt(TestDatabase::admin_password());
    return hash;
}

// ---------------------------------------------------------------------------

const std::string& TestDatabase::admin_login() {
    static const std::string login = "admin";
    return login;
}

const std::string& TestDatabase::admin_password() {
    static const std::string password = "Prueba-Admin-2025";
    return password;
}

// The order matters: the name is chosen first, the database is created over an administrative
// connection, and only then can the object's own connection select it. The schema must exist
// before the first administrator is inserted.
TestDatabase::TestDatabase(bool with_schema) : settings_(server_settings()) {
    settings_.database = unique_database_name();
    admin_statement(settings_, "CREATE DATABASE `" + settings_.database +
                                   "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    try {
        ConnectOptions options;
        // Each statement commits at once, so sessions of the code under test see the rows a test
        // puts in.
        options.autocommit = true;
        conn_ = open_connection(settings_, options);
        if (with_schema) {
            SchemaInitializer::create(*conn_);
            SchemaInitializer::create_first_admin(*conn_, admin_login(), admin_password_hash(),
                                                  "Administrador");
        }
    } catch (...) {
        // The destructor does not run for a half-built object, so this path closes the connection
        // and drops the database itself. A failed drop is ignored to let the original error
        // through.
        conn_.reset();
        try {
            admin_statement(settings_, "DROP DATABASE IF EXISTS `" + settings_.database + "`");
        } catch (...) {
        }
        throw;
    }
}

TestDatabase::~TestDatabase() {
    // Closed first, since a transaction left open on this connection would hold locks that the
    // drop has to wait for.
    conn_.reset();
    try {
        admin_statement(settings_, "DROP DATABASE IF EXISTS `" + settings_.database + "`");
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so the failure is only printed,
        // with the name needed to drop the database by hand.
        std::cerr << "TestDatabase: could not drop " << settings_.database << ": " << e.what()
                  << "\n";
    }
}

ExecResult TestDatabase::exec(std::string_view sql, const Params& params) {
    MySQLCursor cursor(*conn_);
    cursor.execute(sql, params);
    return {cursor.rowcount(), cursor.lastrowid()};
}

std::vector<Row> TestDatabase::query(std::string_view sql, const Params& params) {
    MySQLCursor cursor(*conn_);
    cursor.execute(sql, params);
    return cursor.fetchall();
}

std::vector<RowRecord> TestDatabase::records(std::string_view sql, const Params& params) {
    MySQLCursor cursor(*conn_);
    cursor.execute(sql, params);
    return rows_to_dicts(cursor, cursor.fetchall());
}

Value TestDatabase::scalar(std::string_view sql, const Params& params) {
    MySQLCursor cursor(*conn_);
    cursor.execute(sql, params);
    const auto row = cursor.fetchone();
    // A stored NULL and a missing row look the same to the caller.
    if (!row || row->empty()) return Value();
    return row->front();
}

std::string TestDatabase::register_cash() {
    return scalar("SELECT caja_efectivo FROM caja WHERE caja_id = 1").to_string();
}

std::string TestDatabase::product_stock(std::int64_t producto_id) {
    return scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?",
                  {static_cast<long long>(producto_id)})
        .to_string();
}

// Polls the server's process list instead of sleeping for a fixed time, so a test goes on soon
// after the other session is stuck. A statement must have run for more than 200 ms to count, which
// tells waiting from ordinary quick work: at 150 ms it is passed over, at 210 ms the answer is
// true. The polling session leaves itself out by its connection id.
bool TestDatabase::someone_waits_on(const std::string& table) {
    for (int i = 0; i < 500; ++i) {
        if (scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND "
                   "COMMAND = 'Query' AND TIME_MS > 200 AND ID <> CONNECTION_ID() AND "
                   "INFO LIKE ? ESCAPE '!'",
                   {name(), "%" + table + "%"})
                .to_int() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// ---------------------------------------------------------------------------

std::optional<std::string> MemoryCredentialStore::read(const std::string& entry) {
    if (!available) return std::nullopt;
    std::lock_guard lock(mutex);
    const auto it = entries.find(entry);
    if (it == entries.end()) return std::nullopt;
    // The copy is made while the lock is still held, so a concurrent write cannot change the text
    // midway.
    return it->second;
}

bool MemoryCredentialStore::write(const std::string& entry, const std::string& secret) {
    ++writes;
    if (!available) return false;
    std::lock_guard lock(mutex);
    // Overwrites the secret of an entry that is already there.
    entries[entry] = secret;
    return true;
}

bool MemoryCredentialStore::remove(const std::string& entry) {
    if (!available) return false;
    std::lock_guard lock(mutex);
    // Removing an entry that does not exist also counts as success.
    entries.erase(entry);
    return true;
}

// ---------------------------------------------------------------------------

FixedClock::FixedClock() : FixedClock(local(2025, 3, 3, 14, 5, 9)) {}

FixedClock::FixedClock(std::chrono::system_clock::time_point t) { set(t); }

FixedClock::FixedClock(const std::tm& local) { set(local); }

std::chrono::system_clock::time_point FixedClock::now() const {
    // The time is kept as a plain tick count so that it fits in an atomic: one thread may move the
    // clock while others read it. The count is in the system clock's own unit, so nothing is
    // rounded.
    return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(ticks_));
}

void FixedClock::set(std::chrono::system_clock::time_point t) {
    ticks_ = t.time_since_epoch().count();
}

void FixedClock::set(const std::tm& local) { set(to_time_point(local)); }

void FixedClock::advance(std::chrono::seconds s) {
    // One atomic addition, so advances from several threads add up. Where a tick is a nanosecond,
    // 2 s adds 2,000,000,000. A negative value moves the clock back.
    ticks_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(s).count();
}

std::tm FixedClock::local(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // Years count from 1900 and months from 0, so 3 March 2025 is stored as 125, 2 and 3.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return tm;
}

std::chrono::system_clock::time_point FixedClock::to_time_point(std::tm local) {
    // Lets mktime work out daylight saving for that date, whatever the caller filled in. The
    // parameter is a copy because mktime rewrites the fields; values out of range roll over, so 31
    // April becomes 1 May.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // mktime signals failure with -1, which is also the last second before 1970 in UTC, so that
    // moment is refused too.
    if (t == static_cast<std::time_t>(-1)) throw std::invalid_argument("invalid local time");
    return std::chrono::system_clock::from_time_t(t);
}

// ---------------------------------------------------------------------------

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<LogLine> lines() {
        // The base class holds this same mutex while it calls sink_it_, so a reader never meets a
        // half-added line. The caller gets a copy to go through without the lock.
        std::lock_guard lock(this->mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(this->mutex_);
        lines_.clear();
    }

  protected:
    // Runs with the base class's mutex already held; locking it again here would deadlock. The
    // payload is only a view for the length of the call, hence the string copy.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    // Lines go straight into the vector, so there is nothing to flush.
    void flush_() override {}

  private:
    std::vector<LogLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    logger_ = std::make_shared<spdlog::logger>("POS_App", sink_);
    // Debug and trace messages are dropped by the logger and never reach the sink.
    logger_->set_level(spdlog::level::info);
}

// Looks for the capturing sink by its type and shares it, so lines logged before this object
// existed can be read as well. A logger without such a sink is refused.
LogCapture::LogCapture(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {
    for (const auto& s : logger_->sinks()) {
        if (auto mine = std::dynamic_pointer_cast<Sink>(s)) {
            sink_ = std::move(mine);
            break;
        }
    }
    if (!sink_) throw std::invalid_argument("LogCapture: the logger has no capturing sink");
}

std::vector<LogLine> LogCapture::lines() const { return sink_->lines(); }

bool LogCapture::contains(spdlog::level::level_enum level, std::string_view message) const {
    // One snapshot supplies both iterators; calling lines() twice would pair the begin of one copy
    // with the end of another.
    const auto all = lines();
    return std::any_of(all.begin(), all.end(),
                       [&](const LogLine& l) { return l.level == level && l.message == message; });
}

bool LogCapture::contains_fragment(spdlog::level::level_enum level,
                                   std::string_view fragment) const {
    const auto all = lines();
    return std::any_of(all.begin(), all.end(), [&](const LogLine& l) {
        return l.level == level && l.message.find(fragment) != std::string::npos;
    });
}

std::size_t LogCapture::count(spdlog::level::level_enum level) const {
    const auto all = lines();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const LogLine& l) { return l.level == level; }));
}

// Empties the shared sink, so every other LogCapture on the same logger loses its lines too.
void LogCapture::clear() { sink_->clear(); }

// The temporary LogCapture is gone on return, but the logger owns a share of the sink and keeps
// recording.
std::shared_ptr<spdlog::logger> test_logger() { return LogCapture().logger(); }

}  // namespace pos::test
