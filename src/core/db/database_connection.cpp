/*
 * Turns settings into an open MySQL link, runs statements on it and hands back rows, counts or a
 * readable DbError. A statement goes from a cursor through run_on_loan, which may repeat it once
 * on a new link, to run, which uses a cached prepared statement or falls back to the text
 * protocol; a batch takes the same route but is sent as one text. Errors climb back that way: the
 * lowest level marks the link lost, run_on_loan marks the loan failed and informs the pool, and
 * told rewords the message. That path shares one DriverConnection, with its handle, statement
 * cache and lost and failed flags. Closing a connection gives the link back to its pool, or rolls
 * back and closes it when there is no pool.
 */
#include "core/db/database_connection.h"

#include <errmsg.h>
#include <mysqld_error.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/base/config_keys.h"
#include "core/db/connection_errors.h"
#include "core/db/connection_pool.h"
#include "core/db/driver_connection.h"

namespace pos {

// ---------------------------------------------------------------------------
// DriverConnection

bool is_connection_lost(unsigned code) noexcept {
    switch (code) {
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        // This one arises in the client: the socket may still work, but the handle can take no new
        // command, so the link is given up like a broken one.
        case CR_COMMANDS_OUT_OF_SYNC:
        case ER_CONNECTION_KILLED:
        case ER_SERVER_SHUTDOWN:
        case ER_UNKNOWN_COM_ERROR:  // a cluster node out of its synced group
        case 4031:                  // ER_CLIENT_INTERACTION_TIMEOUT
            return true;
        default:
            return false;
    }
}

// A timed-out link reports the same codes as a broken one, so the elapsed time tells them apart.
// Nine tenths of the limit is enough: with a limit of 10 s, a loss after 9 s counts as a stall and
// one after 8 s does not. A limit of 0 means none is set, and then nothing counts as a stall.
bool ran_out_of_time(unsigned code, std::chrono::steady_clock::duration waited,
                     std::chrono::seconds limit) noexcept {
    return limit.count() > 0 && is_connection_lost(code) && waited * 10 >= limit * 9;
}

// An error that already carries a detail has been reworded before and passes unchanged, so calling
// this twice on the way up does no harm. The stall test comes before the lookup by code because a
// stall shares its codes with a plain break. The driver's own text is kept as the detail, which
// error_for_log prints.
DbError readable_error(const DbError& error, std::chrono::steady_clock::duration waited,
                       std::chrono::seconds limit, const std::string& server,
                       const std::string& database) {
    if (!error.detail().empty()) return error;
    if (ran_out_of_time(error.code(), waited, limit)) {
        return DbError(error.code(),
                       server_stalled_message(static_cast<unsigned>(limit.count()), server),
                       error.what());
    }
    if (auto text = connection_failure_text(error.code(), server, database)) {
        return DbError(error.code(), *text, error.what());
    }
    return error;
}

// Puts back what readable_error moved out of sight: the reworded message is followed by the code
// and the driver's text in brackets. Exceptions of other types, and errors without a detail, give
// just their message.
std::string error_for_log(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (db == nullptr || db->detail().empty()) return e.what();
    return std::string(e.what()) + " [" + std::to_string(db->code()) + ": " + db->detail() + "]";
}

// Takes ownership of the handle, which the destructor closes. A new link counts as used just now,
// so its idle time starts from here.
DriverConnection::DriverConnection(MYSQL* handle, std::chrono::seconds reply_limit,
                                   std::string server) noexcept
    : mysql_(handle),
      reply_limit_(reply_limit),
      server_(std::move(server)),
      last_use_(std::chrono::steady_clock::now()) {}

DriverConnection::~DriverConnection() {
    // The statements belong to the handle, so they are closed while it still exists.
    forget_statements();
    if (mysql_ != nullptr) mysql_close(mysql_);
}

// Returns a prepared statement that the cache owns; the caller must not close it. The pointer
// stays valid until the entry is evicted or the link is marked lost. A null return is not a
// failure: the server cannot prepare this kind of statement, and run then sends it as text.
MYSQL_STMT* DriverConnection::statement(const std::string& query) {
    if (auto it = statements_.find(query); it != statements_.end()) {
        // A counter serves as the time of last use, so two entries can never tie when evict_one
        // looks for the oldest.
        it->second.used = ++tick_;
        return it->second.stmt;
    }
    MYSQL_STMT* stmt = mysql_stmt_init(mysql_);
    if (stmt == nullptr) throw DbError(mysql_errno(mysql_), mysql_error(mysql_));
    // Lets the fetch size its buffers from the longest value of each column.
    my_bool update_max = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max);
    if (mysql_stmt_prepare(stmt, query.data(), query.size()) != 0) {
        // The code and the text live inside the statement, so both are copied before it is closed.
        const unsigned code = mysql_stmt_errno(stmt);
        DbError error(code, mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        if (code == ER_UNSUPPORTED_PS) return nullptr;
        if (is_connection_lost(code)) mark_lost();
        throw error;
    }
    // Room is made only once the new statement is prepared, so a query that fails to prepare
    // pushes nothing out of the cache.
    if (statements_.size() >= MAX_CACHED_STATEMENTS) evict_one();
    statements_.emplace(query, Cached{stmt, ++tick_});
    return stmt;
}

// Drops the least recently used statement after a scan of the whole cache: with ticks 7, 3 and 9,
// the entry with 3 goes. An empty cache is left as it is.
void DriverConnection::evict_one() noexcept {
    auto oldest = statements_.begin();
    for (auto it = statements_.begin(); it != statements_.end(); ++it) {
        if (it->second.used < oldest->second.used) oldest = it;
    }
    if (oldest != statements_.end()) {
        mysql_stmt_close(oldest->second.stmt);
        statements_.erase(oldest);
    }
}

void DriverConnection::forget_statements() noexcept {
    for (auto& [query, cached] : statements_) mysql_stmt_close(cached.stmt);
    statements_.clear();
}

// Frees every cached statement, so a MYSQL_STMT pointer obtained earlier is dangling after this
// call. Callers copy the error out of the statement first.
void DriverConnection::mark_lost() noexcept {
    lost_ = true;
    forget_statements();
}

// A successful ping counts as use and so restarts the idle time; a failed one leaves the link
// marked lost, whatever the reason was.
bool DriverConnection::ping() noexcept {
    const bool alive = mysql_ping(mysql_) == 0;
    if (alive) {
        touch();
    } else {
        mark_lost();
    }
    return alive;
}

// Returns true only when the server confirmed the rollback. Any refusal gives false, but only a
// code that means a lost link also drops the cached statements.
bool DriverConnection::try_rollback() noexcept {
    if (mysql_rollback(mysql_) != 0) {
        if (is_connection_lost(mysql_errno(mysql_))) mark_lost();
        return false;
    }
    transaction_ended();
    touch();
    return true;
}

// Reads the status flags the client library holds, without a round trip. When they cannot be read
// the answer is yes, the cautious side: settle then rolls back and may_start_over refuses to
// repeat.
bool DriverConnection::in_transaction() const noexcept {
    unsigned int status = 0;
    if (mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return true;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

// Between statements the server has nothing to send, so a poll that returns at once with any
// event, be it end of stream, an error or stray bytes, marks the link as closed. The time-out of 0
// keeps this from ever waiting.
bool DriverConnection::looks_closed() const noexcept {
    const my_socket fd = mysql_get_socket(mysql_);
#ifdef _WIN32
    if (fd == INVALID_SOCKET) return false;  // a named pipe: the ping and the retry cover it
    WSAPOLLFD p{fd, POLLRDNORM, 0};
    return WSAPoll(&p, 1, 0) != 0;
#else
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
#endif
}

// Tells whether the link can serve another loan. The tests that need no round trip come first, so
// a loan that ended cleanly costs none. After a failed statement the rollback is sent even if the
// status flags show no open transaction.
bool DriverConnection::settle() noexcept {
    if (lost_ || looks_closed()) return false;
    if (!failed_ && !in_transaction()) return true;
    return try_rollback();
}

// Starts a loan: the failure of the previous one is forgotten and the single chance to repeat a
// first statement is renewed. The pool is held as a plain pointer, so it must outlive the loan.
void DriverConnection::lend(ConnectionPool* pool) noexcept {
    lender_ = pool;
    failed_ = false;
    first_statement_ = true;
}

// With a reply limit of 10 s, a link found dead after 50 ms may start over, while one that dies
// after 9.5 s has stalled and may not. Without a lender there is no way to get another link, so
// the error simply goes up.
bool DriverConnection::may_start_over(unsigned code,
                                      std::chrono::steady_clock::duration waited) const noexcept {
    // Only a link found dead at once: a stalled server would stall again,
    // and with a transaction open the work done so far is gone with it.
    return lender_ != nullptr && (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) &&
           !ran_out_of_time(code, waited, reply_limit_) && !in_transaction();
}

// The new link is opened first: if that throws, this object still holds what it held. The
// statements go next, while the old handle they belong to is still in place. Swapping handles
// inside the same object keeps the cursors that refer to it working across the change of link.
void DriverConnection::reopen() {
    auto fresh = lender_->open_on_current();
    forget_statements();
    std::swap(mysql_, fresh->mysql_);  // `fresh` closes the dead handle
    reply_limit_ = fresh->reply_limit_;
    server_ = fresh->server_;
    lost_ = false;
    touch();
}

// Ordinary SQL errors say nothing about the server's health and stop here. server_ names the
// server this very link was opened to, which lets the pool tell whether that is still the one in
// use.
void DriverConnection::report_failure(unsigned code,
                                      std::chrono::steady_clock::duration waited) noexcept {
    if (lender_ == nullptr) return;
    const bool stalled = ran_out_of_time(code, waited, reply_limit_);
    if (stalled || is_node_failure(code)) lender_->server_failed(server_, stalled);
}

unsigned long DriverConnection::thread_id() const { return mysql_thread_id(mysql_); }

// ---------------------------------------------------------------------------
// Settings and opening

namespace {

// A missing key and an explicit null both give the fallback, while an empty string is taken as
// written. An unquoted 1234 becomes the text "1234".
std::string text_entry(const nlohmann::json& in, const char* key, std::string fallback) {
    auto it = in.find(key);
    if (it == in.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();  // a number or flag written without quotes
}

// Throws invalid_argument and not DbError, so a mistake in the settings is not taken for a failure
// of the database. The value is shown as it was written.
[[noreturn]] void refuse_port(const nlohmann::json& value) {
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw std::invalid_argument("Puerto de MySQL no válido en la configuración: \"" + shown +
                                "\" (debe ser un número entero entre 1 y 65535)");
}

// A missing, null or blank port gives the default; anything else must be a whole number in range
// or the settings are refused. So " 3307 " gives 3307, while "3307x" and 3307.5 throw.
int port_entry(const nlohmann::json& in) {
    constexpr int DEFAULT = 3306;
    auto it = in.find(settings_key::PORT);
    if (it == in.end() || it->is_null()) return DEFAULT;
    long long value = 0;
    if (it->is_number_integer()) {
        value = it->get<long long>();
    } else if (it->is_string()) {
        std::string text = it->get<std::string>();
        auto first = text.find_first_not_of(" \t\r\n");
        auto last = text.find_last_not_of(" \t\r\n");
        if (first == std::string::npos) return DEFAULT;
        const char* begin = text.data() + first;
        const char* end = text.data() + last + 1;
        // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over by
        // hand.
        if (*begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // A number followed by anything else stops short of the end and is refused, as is one too
        // large for the type.
        if (ec != std::errc() || ptr != end) refuse_port(*it);
    } else {
        refuse_port(*it);  // a fraction, a flag, a list or an object
    }
    // Both forms, number and text, meet here, so this is also where zero and negative ports are
    // refused.
    if (value < 1 || value > 65535) refuse_port(*it);
    return static_cast<int>(value);
}

[[noreturn]] void refuse_server(const nlohmann::json& value) {
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw std::invalid_argument("Servidor no válido en «db_servers» de la configuración: \"" +
                                shown + "\" (debe ser «equipo:puerto», p. ej. 10.0.0.5:3306)");
}

// "host:port" (the port may be left out: `port`); "[v6]:port" for an IPv6 address.
ServerAddress server_entry(const nlohmann::json& entry, int port) {
    if (!entry.is_string()) refuse_server(entry);
    const std::string text = entry.get<std::string>();
    std::string host = text;
    std::string port_text;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) refuse_server(entry);
        // For "[v6]:3307" the bracket closes at index 3: the host is the 2 characters from index
        // 1, and the port text starts at index 5. After the bracket only a colon may follow.
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') refuse_server(entry);
            port_text = text.substr(close + 2);
        }
    } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        // The split is at the last colon, so an IPv6 address has to be written in brackets.
        host = text.substr(0, colon);
        port_text = text.substr(colon + 1);
    }
    // Blanks are refused here, not trimmed as they are around a port: a host with a space in it
    // could not be resolved later.
    if (host.empty() || host.find_first_of(" \t") != std::string::npos) refuse_server(entry);
    // An empty port text, from "host" or "host:", leaves the port that was passed in. Otherwise
    // the parsed number overwrites it and must use up all of the text.
    if (!port_text.empty()) {
        auto [ptr, ec] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (ec != std::errc() || ptr != port_text.data() + port_text.size() || port < 1 ||
            port > 65535)
            refuse_server(entry);
    }
    return ServerAddress{host, port};
}

// Gives at least one server, which normalize relies on when it takes the first. A missing, null or
// empty list falls back to the plain host and port. The order written in the settings is kept, and
// one bad entry refuses the whole list.
std::vector<ServerAddress> servers_entry(const nlohmann::json& in, const ServerAddress& single) {
    auto it = in.find(settings_key::DB_SERVERS);
    if (it == in.end() || it->is_null() || (it->is_array() && it->empty())) return {single};
    if (!it->is_array()) refuse_server(*it);
    std::vector<ServerAddress> out;
    for (const auto& entry : *it) out.push_back(server_entry(entry, single.port));
    return out;
}

// Unlike a port, an unusable time-out is not an error: anything missing, not an integer or outside
// 1 to 3600 gives the fallback. So 0 and 3601 both leave the fallback in force, and a setting of 0
// cannot switch the limit off.
unsigned timeout_entry(const nlohmann::json& in, const char* key, unsigned fallback) {
    auto it = in.find(key);
    if (it == in.end() || !it->is_number_integer()) return fallback;
    const long long value = it->get<long long>();
    return value > 0 && value <= 3600 ? static_cast<unsigned>(value) : fallback;
}

constexpr const char* STRICT_SESSION =
    "SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ZERO_DATE,"
    "NO_ZERO_IN_DATE,NO_ENGINE_SUBSTITUTION'";

// On a cluster node: used only while it is in the synced group, and its
// sessions wait for the writes the group has seen before they read or change
// rows (wsrep_sync_wait 1 + 2), so that a till reads its own writes on any
// node. Elsewhere the variables are absent and nothing is set.
constexpr std::string_view NODE_STATE_SQL =
    "SELECT (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_VARIABLES "
    "WHERE VARIABLE_NAME = 'WSREP_ON'), (SELECT VARIABLE_VALUE FROM "
    "information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'WSREP_READY'), (SELECT "
    "VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = "
    "'WSREP_LOCAL_STATE_COMMENT')";
constexpr std::string_view CLUSTER_SESSION_SQL = "SET SESSION wsrep_sync_wait = 3";

// A single server is used as it is, a synced node gets the extra session setting first, and a node
// that is not ready is turned away by open_connection.
enum class NodeState { single, synced, not_ready };

// Throws nothing: a failed query leaves its error on the handle (0 answered).
std::optional<NodeState> node_state(MYSQL* m) {
    if (mysql_real_query(m, NODE_STATE_SQL.data(), NODE_STATE_SQL.size()) != 0) return {};
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> res(mysql_store_result(m),
                                                                 &mysql_free_result);
    if (!res) return {};
    MYSQL_ROW row = mysql_fetch_row(res.get());
    // A missing row and a NULL value both read as empty text. On a server without the cluster
    // variables the subqueries give NULL, so the first test below answers single.
    const auto text = [&](int i) { return row && row[i] ? std::string(row[i]) : std::string(); };
    if (text(0) != "ON") return NodeState::single;
    // Both conditions are needed: a node that reports ready but is in another state than Synced is
    // still treated as not ready.
    return text(1) == "ON" && text(2) == "Synced" ? NodeState::synced : NodeState::not_ready;
}

void library_init_once() {
    // mysql_library_init is not thread-safe; mysql_init would call it lazily.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

}  // namespace

// Only the host and port change; the copy keeps the whole server list. An index beyond the list
// throws out_of_range.
ConnectionSettings ConnectionSettings::on_server(std::size_t i) const {
    ConnectionSettings out = *this;
    out.host = servers.at(i).host;
    out.port = servers.at(i).port;
    return out;
}

ConnectionSettings ConnectionSettings::normalize(const nlohmann::json& input) {
    ConnectionSettings out;
    // Set before the early return, so that even settings built from something other than an object
    // have one server in the list.
    out.servers = {ServerAddress{out.host, out.port}};
    if (!input.is_object()) return out;
    out.host = text_entry(input, settings_key::HOST, out.host);
    out.user = text_entry(input, settings_key::USER, out.user);
    out.password = text_entry(input, settings_key::PASSWORD, out.password);
    out.database = text_entry(input, settings_key::DATABASE, out.database);
    out.port = port_entry(input);
    // The plain host and port serve as the only server when no list is given. When there is a
    // list, its first entry replaces them: host "a" with a list of "b:3307" ends as host "b", port
    // 3307. This way host and port agree with the front of the list.
    out.servers = servers_entry(input, ServerAddress{out.host, out.port});
    out.host = out.servers.front().host;
    out.port = out.servers.front().port;
    // With another server to turn to, the standby time-outs become the defaults. This must come
    // before the explicit entries are read, because those take the current values as their
    // fallback and so override them.
    if (out.servers.size() > 1) {
        out.connect_timeout_s = STANDBY_CONNECT_TIMEOUT_S;
        out.read_timeout_s = STANDBY_READ_TIMEOUT_S;
        out.write_timeout_s = STANDBY_READ_TIMEOUT_S;
    }
    out.connect_timeout_s =
        timeout_entry(input, settings_key::CONNECT_TIMEOUT, out.connect_timeout_s);
    out.read_timeout_s = timeout_entry(input, settings_key::READ_TIMEOUT, out.read_timeout_s);
    out.write_timeout_s = timeout_entry(input, settings_key::WRITE_TIMEOUT, out.write_timeout_s);
    return out;
}

// Returns a link that is ready for statements or throws, with the handle closed on each failure
// handled here. The order is fixed by the library and by need: options before connecting, then the
// commit mode, then the cluster check, and last the setting that exists only on a cluster node.
std::unique_ptr<DriverConnection> open_connection(const ConnectionSettings& settings,
                                                  const ConnectOptions& options) {
    library_init_once();
    MYSQL* m = mysql_init(nullptr);
    if (m == nullptr) throw DbError(CR_OUT_OF_MEMORY, "MySQL client ran out of memory");
    unsigned connect_s = options.connect_timeout_s.value_or(settings.connect_timeout_s);
    unsigned read_s = settings.read_timeout_s;
    unsigned write_s = settings.write_timeout_s;
    const auto started = std::chrono::steady_clock::now();
    const std::string server = server_address(settings);
    // Reads the error before closing the handle, which holds its text. The handle is gone
    // afterwards, so the caller has to throw what it gets back at once. The time is measured
    // against the connect limit, so a server that never answers is reported as stalled.
    auto fail = [&]() -> DbError {
        DbError error(mysql_errno(m), mysql_error(m));
        mysql_close(m);
        return readable_error(error, std::chrono::steady_clock::now() - started,
                              std::chrono::seconds{connect_s}, server, settings.database);
    };
    if (options.nonblocking) mysql_options(m, MYSQL_OPT_NONBLOCK, nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connect_s);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &read_s);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &write_s);
    // Strict on every session, whatever the server's default: an amount out
    // of range or an over-long text fails instead of being clamped.
    mysql_options(m, MYSQL_INIT_COMMAND, STRICT_SESSION);
    // A null name connects without choosing a database, which leaves the session with none
    // selected.
    const char* db = options.select_database ? settings.database.c_str() : nullptr;
    // CLIENT_MULTI_STATEMENTS is what lets run_batch send several statements in one text, and
    // CLIENT_MULTI_RESULTS lets a CALL return more than one result.
    if (mysql_real_connect(m, settings.host.c_str(), settings.user.c_str(),
                           settings.password.c_str(), db, static_cast<unsigned>(settings.port),
                           nullptr, CLIENT_MULTI_RESULTS | CLIENT_MULTI_STATEMENTS) == nullptr) {
        throw fail();
    }
    if (mysql_autocommit(m, options.autocommit ? 1 : 0) != 0) throw fail();
    const auto state = node_state(m);
    if (!state) throw fail();
    // The server answered, yet the node must not be used. It is reported under the code such a
    // node gives for a statement, so callers handle both cases alike.
    if (*state == NodeState::not_ready) {
        mysql_close(m);
        throw DbError(ER_UNKNOWN_COM_ERROR,
                      *connection_failure_text(ER_UNKNOWN_COM_ERROR, server, settings.database),
                      "wsrep_ready OFF o nodo no sincronizado");
    }
    if (*state == NodeState::synced &&
        mysql_real_query(m, CLUSTER_SESSION_SQL.data(), CLUSTER_SESSION_SQL.size()) != 0)
        throw fail();
    // From here on the DriverConnection owns the handle. Its reply limit is the read time-out,
    // against which later stalls are measured.
    return std::make_unique<DriverConnection>(m, std::chrono::seconds{read_s}, server);
}

// ---------------------------------------------------------------------------
// Cursor

namespace {

// What one statement leaves behind. With a result set, rowcount is the number of rows fetched;
// without one, it is the number of rows affected and the description and rows stay empty.
struct Outcome {
    std::vector<std::string> description;
    std::vector<Row> rows;
    std::uint64_t lastrowid = 0;
    std::uint64_t rowcount = 0;
};

enum class ColumnKind { Int, Double, Decimal, Text, Blob };

constexpr unsigned BINARY_CHARSET = 63;

ColumnKind column_kind(const MYSQL_FIELD& f) {
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            return ColumnKind::Int;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return ColumnKind::Double;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return ColumnKind::Decimal;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
            // The protocol uses the same type codes for text and binary columns, TEXT and BLOB
            // among them, so only the character set tells them apart.
            return f.charsetnr == BINARY_CHARSET ? ColumnKind::Blob : ColumnKind::Text;
        default:
            return ColumnKind::Text;  // dates and times in the server's text form
    }
}

// Serves the text protocol, where every value arrives as characters. It yields the same kinds of
// value as fetch_prepared does, so a caller does not notice which way the statement was run.
Value value_from_text(ColumnKind kind, bool is_unsigned, const char* data, std::size_t size) {
    std::string text(data, size);
    switch (kind) {
        case ColumnKind::Int: {
            if (is_unsigned) {
                std::uint64_t u = 0;
                std::from_chars(data, data + size, u);
                // A signed 64-bit value cannot hold the upper half of the unsigned range:
                // 18446744073709551615 would turn into -1. Such numbers are kept exact as
                // decimals.
                if (u > static_cast<std::uint64_t>(INT64_MAX)) return Value::decimal(text);
                return Value(static_cast<long long>(u));
            }
            long long v = 0;
            std::from_chars(data, data + size, v);
            return Value(v);
        }
        case ColumnKind::Double:
            return Value(std::strtod(text.c_str(), nullptr));
        case ColumnKind::Decimal:
            return Value::decimal(std::move(text));
        case ColumnKind::Blob:
            return Value::blob(std::move(text));
        case ColumnKind::Text:
            break;
    }
    return Value(std::move(text));
}

// Copies the error before the link is marked lost, since that frees the statement the text lives
// in. After a loss, nothing further up may touch the statement.
[[noreturn]] void throw_stmt_error(DriverConnection& conn, MYSQL_STMT* stmt) {
    const unsigned code = mysql_stmt_errno(stmt);
    DbError error(code, mysql_stmt_error(stmt));
    if (is_connection_lost(code)) conn.mark_lost();  // closes stmt too
    throw error;
}

// Input buffers; they must outlive mysql_stmt_execute.
struct BoundParams {
    // The binds hold raw pointers into the other vectors. Those are therefore sized once, in the
    // constructor, with one slot per parameter in each, and are not resized later; parameter i
    // uses only the slots its kind needs.
    std::vector<MYSQL_BIND> binds;
    std::vector<std::string> texts;
    std::vector<long long> ints;
    std::vector<double> doubles;
    std::vector<unsigned long> lengths;

    explicit BoundParams(const Params& params)
        : binds(params.size()),
          texts(params.size()),
          ints(params.size()),
          doubles(params.size()),
          lengths(params.size()) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            MYSQL_BIND& b = binds[i];
            const Value& v = params[i];
            switch (v.kind()) {
                case Value::Kind::Null:
                    b.buffer_type = MYSQL_TYPE_NULL;
                    break;
                case Value::Kind::Int:
                    ints[i] = v.to_int();
                    b.buffer_type = MYSQL_TYPE_LONGLONG;
                    b.buffer = &ints[i];
                    break;
                case Value::Kind::Double:
                    doubles[i] = v.to_double();
                    b.buffer_type = MYSQL_TYPE_DOUBLE;
                    b.buffer = &doubles[i];
                    break;
                case Value::Kind::Decimal:
                case Value::Kind::Text:
                case Value::Kind::Blob:
                    texts[i] = v.to_string();
                    // A decimal goes as exact decimal text: the server then
                    // computes and compares it as DECIMAL, not as a double.
                    b.buffer_type = v.kind() == Value::Kind::Decimal ? MYSQL_TYPE_NEWDECIMAL
                                    : v.kind() == Value::Kind::Blob  ? MYSQL_TYPE_BLOB
                                                                     : MYSQL_TYPE_STRING;
                    lengths[i] = texts[i].size();
                    b.buffer = texts[i].data();
                    b.buffer_length = lengths[i];
                    b.length = &lengths[i];
                    break;
            }
        }
    }
};

// Fetches the whole stored result of an executed statement.
void fetch_prepared(DriverConnection& conn, MYSQL_STMT* stmt, Outcome& out) {
    // The caller must have stored the result first. Together with the attribute set in
    // DriverConnection::statement, that is what fills in the longest length of each column, used
    // below to size the buffers.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> meta(mysql_stmt_result_metadata(stmt),
                                                                  &mysql_free_result);
    if (!meta) throw_stmt_error(conn, stmt);
    const unsigned n = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());

    // One slot per column in each of these. They get their full size before the loop because the
    // binds keep the addresses of single elements.
    std::vector<ColumnKind> kinds(n);
    std::vector<MYSQL_BIND> binds(n);
    std::vector<std::string> buffers(n);
    std::vector<long long> ints(n);
    std::vector<double> doubles(n);
    std::vector<unsigned long> lengths(n);
    std::unique_ptr<my_bool[]> nulls(new my_bool[n]());
    std::unique_ptr<my_bool[]> errors(new my_bool[n]());
    out.description.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        out.description.emplace_back(fields[i].name, fields[i].name_length);
        kinds[i] = column_kind(fields[i]);
        MYSQL_BIND& b = binds[i];
        b.is_null = &nulls[i];
        b.error = &errors[i];
        b.length = &lengths[i];
        switch (kinds[i]) {
            case ColumnKind::Int:
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                // The value still lands in a signed variable; this flag is read again at fetch
                // time to decide how its bits are to be understood.
                b.is_unsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
                break;
            case ColumnKind::Double:
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &doubles[i];
                break;
            default:
                // max_length comes from the stored result; 64 covers the
                // fixed-size types (dates, times) that report none.
                buffers[i].resize(std::max<unsigned long>(fields[i].max_length, 64) + 1);
                b.buffer_type = kinds[i] == ColumnKind::Blob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                b.buffer = buffers[i].data();
                b.buffer_length = buffers[i].size();
                break;
        }
    }
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0) throw_stmt_error(conn, stmt);

    for (;;) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA) break;
        // A result of 1 is a failure. Truncation is let through on purpose: the row has arrived,
        // and the value that did not fit is read again below.
        if (rc == 1) throw_stmt_error(conn, stmt);
        Row row;
        row.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            if (nulls[i]) {
                row.emplace_back();
                continue;
            }
            switch (kinds[i]) {
                case ColumnKind::Int:
                    // The same rule as in value_from_text: bits that read as -1 in the signed
                    // variable stand for 18446744073709551615 and become a decimal.
                    if (binds[i].is_unsigned && static_cast<std::uint64_t>(ints[i]) >
                                                    static_cast<std::uint64_t>(INT64_MAX)) {
                        row.push_back(
                            Value::decimal(std::to_string(static_cast<std::uint64_t>(ints[i]))));
                    } else {
                        row.emplace_back(ints[i]);
                    }
                    break;
                case ColumnKind::Double:
                    row.emplace_back(doubles[i]);
                    break;
                default: {
                    std::string text;
                    if (rc == MYSQL_DATA_TRUNCATED && errors[i]) {
                        // Longer than the buffer: read the whole value into a
                        // buffer of its own.
                        const unsigned long full = lengths[i];
                        text.resize(full + 1);  // room for the terminator
                        MYSQL_BIND whole{};
                        unsigned long got = 0;
                        whole.buffer_type = binds[i].buffer_type;
                        whole.buffer = text.data();
                        whole.buffer_length = text.size();
                        whole.length = &got;
                        if (mysql_stmt_fetch_column(stmt, &whole, i, 0) != 0) {
                            throw_stmt_error(conn, stmt);
                        }
                        text.resize(full);
                    } else {
                        // The length is capped at the buffer's size so that the copy never reads
                        // past its end.
                        text.assign(buffers[i].data(),
                                    std::min<std::size_t>(lengths[i], buffers[i].size()));
                    }
                    if (kinds[i] == ColumnKind::Decimal) {
                        row.push_back(Value::decimal(std::move(text)));
                    } else if (kinds[i] == ColumnKind::Blob) {
                        row.push_back(Value::blob(std::move(text)));
                    } else {
                        row.emplace_back(std::move(text));
                    }
                    break;
                }
            }
        }
        out.rows.push_back(std::move(row));
    }
}

// A statement the server cannot prepare, run through the text protocol.
Outcome run_text(DriverConnection& conn, const std::string& query) {
    // Only the first result supplies the labels, rows and counts. Any later ones are still read
    // and dropped, because the handle accepts no new command until all of them are consumed.
    MYSQL* m = conn.handle();
    auto fail = [&]() {
        const unsigned code = mysql_errno(m);
        DbError error(code, mysql_error(m));
        if (is_connection_lost(code)) conn.mark_lost();
        throw error;
    };
    Outcome out;
    if (mysql_real_query(m, query.data(), query.size()) != 0) fail();
    bool first = true;
    for (;;) {
        MYSQL_RES* res = mysql_store_result(m);
        if (res != nullptr) {
            std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> guard(res, &mysql_free_result);
            if (first) {
                const unsigned n = mysql_num_fields(res);
                const MYSQL_FIELD* fields = mysql_fetch_fields(res);
                for (unsigned i = 0; i < n; ++i) {
                    out.description.emplace_back(fields[i].name, fields[i].name_length);
                }
                while (MYSQL_ROW r = mysql_fetch_row(res)) {
                    // The lengths are taken per row because a value may contain zero bytes, so its
                    // end cannot be found by looking for a terminator.
                    const unsigned long* lens = mysql_fetch_lengths(res);
                    Row row;
                    row.reserve(n);
                    for (unsigned i = 0; i < n; ++i) {
                        if (r[i] == nullptr) {
                            row.emplace_back();
                        } else {
                            row.push_back(value_from_text(column_kind(fields[i]),
                                                          (fields[i].flags & UNSIGNED_FLAG) != 0,
                                                          r[i], lens[i]));
                        }
                    }
                    out.rows.push_back(std::move(row));
                }
                out.rowcount = out.rows.size();
            }
        } else if (mysql_field_count(m) != 0) {
            // No result although the statement has columns means that storing it failed. Without
            // columns there was simply nothing to store, and the counts are read instead.
            fail();
        } else if (first) {
            out.rowcount = mysql_affected_rows(m);
            out.lastrowid = mysql_insert_id(m);
        }
        first = false;
        const int next = mysql_next_result(m);
        // A positive value is an error, 0 means another result is waiting, and a negative one
        // means there are no more.
        if (next > 0) fail();
        if (next != 0) break;
    }
    return out;
}

// The column a server refusal names: "... for column 'x' at row 1".
std::string refused_column(const std::string& text) {
    // Returns what lies between the first two single quotes. With fewer than two quotes the answer
    // is empty, and value_refusal then keeps the server's own text.
    const auto open = text.find('\'');
    const auto close = open == std::string::npos ? open : text.find('\'', open + 1);
    if (close == std::string::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

std::string nines(long long count) { return std::string(static_cast<std::size_t>(count), '9'); }

// Declared ahead because value_refusal below sends a query of its own, while run is defined after
// it.
Outcome run(DriverConnection& conn, const std::string& query, const Params& params);

// An over-long text or an amount with more digits than its column holds, in
// Spanish with the column's limit; the server only names the column.
std::string value_refusal(DriverConnection& conn, unsigned code, const std::string& text) {
    const std::string column = refused_column(text);
    if (column.empty()) return text;
    // Goes straight to run and not through run_on_loan, so looking up the limits neither repeats
    // on another link nor reports a failure to the pool.
    Outcome limits = run(conn,
                         "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                         "NUMERIC_SCALE FROM information_schema.COLUMNS "
                         "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = ? LIMIT 1",
                         {column});
    const std::string field = "El campo \"" + column + "\"";
    if (limits.rows.empty()) return field + " no admite ese valor";
    const Row& row = limits.rows.front();
    // The length is NULL for columns that hold no text, and those go on to the numeric case below.
    if (code == ER_DATA_TOO_LONG && !row[1].is_null()) {
        return field + " admite como máximo " + row[1].to_string() + " caracteres";
    }
    if (row[0].to_string() == "decimal" && !row[2].is_null() && !row[3].is_null()) {
        const long long scale = row[3].to_int();
        // The largest value has precision minus scale digits before the point and scale digits
        // after it: a DECIMAL(10,2) gives 8 and 2, so 99999999.99. With scale 0 the point is left
        // out.
        const std::string biggest =
            nines(row[2].to_int() - scale) + (scale > 0 ? "." + nines(scale) : "");
        return field + " admite como máximo " + biggest;
    }
    return field + " está fuera de rango";
}

Outcome run(DriverConnection& conn, const std::string& query, const Params& params) {
    MYSQL_STMT* stmt = conn.statement(query);
    if (stmt == nullptr) {
        // The text fallback has no way to send values apart from the statement, so a statement
        // that needs both cannot be run.
        if (!params.empty()) {
            throw DbError(ER_UNSUPPORTED_PS,
                          "This command is not supported in the prepared statement protocol yet");
        }
        return run_text(conn, query);
    }
    // Binding reads as many entries as the statement has markers, whatever the vector holds, so a
    // shorter list has to be stopped before that call.
    if (mysql_stmt_param_count(stmt) != params.size()) {
        throw DbError(CR_PARAMS_NOT_BOUND,
                      "Incorrect number of parameters: the statement expects " +
                          std::to_string(mysql_stmt_param_count(stmt)) + ", " +
                          std::to_string(params.size()) + " given");
    }
    BoundParams bound(params);
    if (!params.empty() && mysql_stmt_bind_param(stmt, bound.binds.data()) != 0) {
        throw_stmt_error(conn, stmt);
    }
    if (mysql_stmt_execute(stmt) != 0) throw_stmt_error(conn, stmt);

    Outcome out;
    // Frees the stored rows on every path so the statement can run again.
    struct FreeResult {
        // Starts out null and is armed once there is something to free. The loop also runs through
        // any further results, such as those of a CALL; left unread, they would block the next
        // command on this link.
        MYSQL_STMT* s;
        ~FreeResult() {
            if (s != nullptr) {
                mysql_stmt_free_result(s);
                while (mysql_stmt_more_results(s) && mysql_stmt_next_result(s) == 0) {
                    mysql_stmt_free_result(s);
                }
            }
        }
    } guard{nullptr};

    if (mysql_stmt_field_count(stmt) > 0) {
        if (mysql_stmt_store_result(stmt) != 0) throw_stmt_error(conn, stmt);
        // Armed only after the rows were stored, and before the fetch, which can throw halfway
        // through them.
        guard.s = stmt;
        try {
            fetch_prepared(conn, stmt, out);
        } catch (const DbError& e) {
            // A lost connection has already closed the statement.
            if (is_connection_lost(e.code())) guard.s = nullptr;
            throw;
        }
        out.rowcount = out.rows.size();
    } else {
        out.rowcount = mysql_stmt_affected_rows(stmt);
        out.lastrowid = mysql_stmt_insert_id(stmt);
        guard.s = stmt;  // drains the status result of a CALL
    }
    return out;
}

}  // namespace

// Rewrites two habits of other dialects before the statement reaches the server. A query that
// consists of BEGIN TRANSACTION alone, in any case and with blanks around it, becomes START
// TRANSACTION; in everything else the %s markers become question marks.
std::string MySQLCursor::_normalize_query(std::string_view query) {
    constexpr std::string_view SPACE = " \t\r\n\f\v";
    constexpr std::string_view BEGIN = "BEGIN TRANSACTION";
    const auto first = query.find_first_not_of(SPACE);
    if (first != std::string_view::npos) {
        const auto last = query.find_last_not_of(SPACE);
        const std::string_view trimmed = query.substr(first, last - first + 1);
        if (std::equal(trimmed.begin(), trimmed.end(), BEGIN.begin(), BEGIN.end(),
                       [](unsigned char c, char wanted) { return std::toupper(c) == wanted; }))
            return "START TRANSACTION";
    }
    std::string out(query);
    // The marker shrinks from two characters to one, so the search goes on right after the new
    // question mark: "a = %s AND b = %s" becomes "a = ? AND b = ?".
    for (auto at = out.find("%s"); at != std::string::npos; at = out.find("%s", at + 1))
        out.replace(at, 2, "?");
    return out;
}

namespace {

// `run` once, and once more on a new link when it was the loan's first
// statement and found the link dead: nothing of this loan reached the server.
// A failure is recorded on the connection (and a lost server told to its
// pool) before it is thrown on.
template <class Run>
auto run_on_loan(DriverConnection& conn, Run&& run) -> decltype(run()) {
    // The two nested try blocks give the failure a single exit. If the first attempt may not be
    // repeated, if no new link can be opened or if the second attempt fails, the outer handler
    // marks and reports it once.
    const bool first = conn.take_first_statement();
    const auto started = std::chrono::steady_clock::now();
    try {
        try {
            return run();
        } catch (const DbError& e) {
            if (!first ||
                !conn.may_start_over(e.code(), std::chrono::steady_clock::now() - started))
                throw;
            conn.reopen();
            return run();
        }
    } catch (const DbError& e) {
        // The mark makes settle roll back when the connection is returned, even if no transaction
        // seems to be open.
        conn.mark_failed();
        conn.report_failure(e.code(), std::chrono::steady_clock::now() - started);
        // Rethrowing the same object keeps its real type, so a BatchError still carries its index
        // and counts when it reaches execute_batch.
        throw;
    }
}

// A statement's failure as its caller reads it: a value its column cannot
// hold named with the column's limit, a failure of the link in Spanish.
DbError told(DriverConnection& conn, const DbError& error,
             std::chrono::steady_clock::time_point started) {
    // These two codes mean that the server is alive and refused a value, so it can be asked for
    // the column's limit. Every other error goes to readable_error, which needs the elapsed time
    // to recognise a stall.
    if (error.code() == ER_DATA_TOO_LONG || error.code() == ER_WARN_DATA_OUT_OF_RANGE)
        return DbError(error.code(), value_refusal(conn, error.code(), error.what()));
    return readable_error(error, std::chrono::steady_clock::now() - started, conn.reply_limit(),
                          conn.server());
}

// `value` as a literal of a statement's text, escaped by the driver for the
// connection's character set and mode. A decimal stays exact (an unquoted
// decimal literal); only its own digits can reach the text.
std::string literal(MYSQL* m, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return "NULL";
        case Value::Kind::Int:
            return std::to_string(value.to_int());
        case Value::Kind::Double:
        // A double is turned into decimal text first, so both kinds pass the same check. The check
        // matters because the number goes into the statement without quotes, where any other
        // character would become part of the SQL.
        case Value::Kind::Decimal: {
            std::string text = value.kind() == Value::Kind::Decimal
                                   ? value.to_string()
                                   : Value::decimal(value.to_string()).to_string();
            const bool number =
                !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
                    return std::isdigit(c) || c == '.' || c == '-' || c == 'e' || c == 'E' ||
                           c == '+';
                });
            if (!number) throw DbError(ER_WRONG_VALUE, "Valor numérico no válido: " + text);
            return text;
        }
        case Value::Kind::Text:
        case Value::Kind::Blob: {
            const std::string text = value.to_string();
            // In the worst case each byte is escaped into two, plus a terminator: 3 bytes need
            // room for 7. The text is then cut to the length the driver reports.
            std::string out(text.size() * 2 + 1, '\0');
            out.resize(mysql_real_escape_string(m, out.data(), text.data(), text.size()));
            // The _binary prefix keeps the server from reading the bytes as text in the
            // connection's character set.
            return (value.kind() == Value::Kind::Blob ? "_binary'" : "'") + out + "'";
        }
    }
    return "NULL";
}

// The statement's text with each `?` outside quotes replaced by its value.
std::string bound_text(MYSQL* m, const Statement& statement) {
    // Copies the text one character at a time and remembers which quote, if any, is open. In "a =
    // '?' AND b = ?" the first mark is copied as it is and only the second takes a value.
    std::string out;
    std::size_t next = 0;
    char quote = 0;
    const std::string& sql = statement.sql;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            out += c;
            // An escaped character is copied together with its backslash, so \' does not end the
            // string. Backslashes have no such meaning inside backticks.
            if (c == '\\' && quote != '`' && i + 1 < sql.size()) {
                out += sql[++i];
            } else if (c == quote) {
                // A doubled quote needs no case of its own: the first one closes the string and
                // the second opens it again at once.
                quote = 0;
            }
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
        } else if (c == '?') {
            if (next >= statement.params.size()) {
                throw DbError(CR_PARAMS_NOT_BOUND, "A batch statement has more ? than values");
            }
            out += literal(m, statement.params[next++]);
        } else {
            out += c;
        }
    }
    // The loop has caught too few values; this catches values left over, so the two numbers match
    // exactly before anything is sent.
    if (next != statement.params.size()) {
        throw DbError(CR_PARAMS_NOT_BOUND, "A batch statement has fewer ? than values");
    }
    return out;
}

BatchCounts run_batch(DriverConnection& conn, const std::string& text) {
    // All statements travel in one round trip, and their results come back in the same order. The
    // server stops at the first one that fails, so those before it have run and those after it
    // have not.
    MYSQL* m = conn.handle();
    BatchCounts out;
    const auto fail = [&]() {
        const unsigned code = mysql_errno(m);
        DbError error(code, mysql_error(m));
        if (is_connection_lost(code)) conn.mark_lost();
        // The number of counts collected so far is also the index of the statement that failed: if
        // the second of three fails, there is one count and the index is 1.
        throw BatchError(error, out.rowcounts.size(), out.rowcounts);
    };
    if (mysql_real_query(m, text.data(), text.size()) != 0) fail();
    for (;;) {
        if (MYSQL_RES* res = mysql_store_result(m)) {
            // A statement that returns rows adds their number; the rows themselves are dropped.
            out.rowcounts.push_back(mysql_num_rows(res));
            mysql_free_result(res);
        } else if (mysql_field_count(m) != 0) {
            fail();
        } else {
            out.rowcounts.push_back(mysql_affected_rows(m));
        }
        const int next = mysql_next_result(m);
        // Errors of the second and later statements show up here, whereas one in the first is
        // already reported by mysql_real_query.
        if (next > 0) fail();
        if (next != 0) break;
    }
    return out;
}

}  // namespace

MySQLCursor& MySQLCursor::execute(std::string_view query, const Params& params) {
    // Cleared before anything can fail, so after an exception the cursor is empty and does not
    // show the rows of the previous statement.
    description_.clear();
    rows_.clear();
    next_ = 0;
    lastrowid_ = 0;
    rowcount_ = 0;
    const std::string sql = _normalize_query(query);
    const auto started = std::chrono::steady_clock::now();
    Outcome out;
    try {
        // Errors leave the cursor untouched from here on, because the outcome is moved in only
        // after success. It holds complete rows, so the link is free for the next statement once
        // this returns.
        out = run_on_loan(*conn_, [&] { return run(*conn_, sql, params); });
    } catch (const DbError& e) {
        throw told(*conn_, e, started);
    }
    conn_->touch();
    description_ = std::move(out.description);
    rows_ = std::move(out.rows);
    lastrowid_ = out.lastrowid;
    rowcount_ = out.rowcount;
    return *this;
}

// Each set of values goes through execute, so the statement is normally prepared once and then
// found in the cache. The counts are added up: 1, 1 and 2 give 4. The first failure throws and
// ends the loop, with the earlier sets already sent. With no sets nothing is sent and the count is
// 0.
MySQLCursor& MySQLCursor::executemany(std::string_view query, const std::vector<Params>& rows) {
    std::uint64_t total = 0;
    for (const Params& params : rows) {
        execute(query, params);
        total += rowcount_;
    }
    rowcount_ = total;
    return *this;
}

// Moves the row out of the cursor, so each row can be had once; after the last one the answer is
// nullopt.
std::optional<Row> MySQLCursor::fetchone() {
    if (next_ >= rows_.size()) return std::nullopt;
    return std::move(rows_[next_++]);
}

// Returns only what is left: after two calls of fetchone on five rows it gives three. A second
// call gives an empty list.
std::vector<Row> MySQLCursor::fetchall() {
    std::vector<Row> rest;
    rest.reserve(rows_.size() - std::min(next_, rows_.size()));
    for (; next_ < rows_.size(); ++next_) rest.push_back(std::move(rows_[next_]));
    return rest;
}

// ---------------------------------------------------------------------------
// Pooled connection handle and transaction guard

MySQLConnection::MySQLConnection(ConnectionPool* pool, std::unique_ptr<DriverConnection> conn)
    : pool_(pool), conn_(std::move(conn)) {}

// The source is left with neither pool nor link, so its destructor has nothing to return and the
// link goes back only once.
MySQLConnection::MySQLConnection(MySQLConnection&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), conn_(std::move(other.conn_)) {}

MySQLConnection& MySQLConnection::operator=(MySQLConnection&& other) noexcept {
    // The link held so far is returned before the new one is taken over. Without the test, moving
    // an object onto itself would close its own link.
    if (this != &other) {
        close();
        pool_ = std::exchange(other.pool_, nullptr);
        conn_ = std::move(other.conn_);
    }
    return *this;
}

MySQLConnection::~MySQLConnection() { close(); }

namespace {
// Using a closed or moved-from connection is a mistake in the calling code, so it raises
// logic_error and slips past handlers that expect a DbError.
DriverConnection& live(const std::unique_ptr<DriverConnection>& conn) {
    if (!conn) throw std::logic_error("MySQLConnection used after close()");
    return *conn;
}
}  // namespace

MySQLCursor MySQLConnection::cursor() { return MySQLCursor(live(conn_)); }

MySQLCursor MySQLConnection::execute(std::string_view query, const Params& params) {
    // The cursor carries its rows with it but runs on this connection's link, so rows may be read
    // after close() while a new statement may not be run.
    MySQLCursor cur(live(conn_));
    cur.execute(query, params);
    return cur;
}

BatchCounts MySQLConnection::execute_batch(const std::vector<Statement>& statements) {
    DriverConnection& conn = live(conn_);
    const auto started = std::chrono::steady_clock::now();
    try {
        // The text is built inside the repeated part because escaping uses the handle, and a
        // repeat runs on a different one.
        BatchCounts out = run_on_loan(conn, [&] {
            std::string text;
            for (const Statement& statement : statements) {
                if (!text.empty()) text += ";\n";
                text += bound_text(conn.handle(), statement);
            }
            return run_batch(conn, text);
        });
        conn.touch();
        return out;
    } catch (const BatchError& e) {
        // The more specific type has to be caught first. The message is reworded, while the index
        // and the counts are carried over unchanged.
        throw BatchError(told(conn, e, started), e.index(), e.rowcounts());
    } catch (const DbError& e) {
        throw told(conn, e, started);
    }
}

namespace {
// COMMIT and ROLLBACK: a lost link closes the cached statements.
void end_transaction(DriverConnection& c, bool commit) {
    // Does not go through run_on_loan: a transaction ends with its link, so a COMMIT repeated on a
    // new one would confirm nothing. A link that breaks during COMMIT gives CommitUnconfirmed,
    // since the server may have carried it out; during ROLLBACK the same break gives a plain
    // error.
    const auto started = std::chrono::steady_clock::now();
    const int rc = commit ? mysql_commit(c.handle()) : mysql_rollback(c.handle());
    if (rc != 0) {
        // The error is copied before the link is marked lost, and the pool is told before the
        // exception leaves, so the next loan can already go elsewhere.
        const unsigned code = mysql_errno(c.handle());
        DbError error(code, mysql_error(c.handle()));
        c.mark_failed();
        if (is_connection_lost(code)) c.mark_lost();
        c.report_failure(code, std::chrono::steady_clock::now() - started);
        const DbError readable = readable_error(error, std::chrono::steady_clock::now() - started,
                                                c.reply_limit(), c.server());
        // A node that answers "not ready" kept nothing; a link that broke may have.
        if (commit && is_connection_lost(code) && code != ER_UNKNOWN_COM_ERROR)
            throw CommitUnconfirmed(readable);
        throw readable;
    }
    c.transaction_ended();
    c.touch();
}
}  // namespace

void MySQLConnection::commit() { end_transaction(live(conn_), true); }

void MySQLConnection::rollback() { end_transaction(live(conn_), false); }

void MySQLConnection::close() {
    // Makes a second call do nothing, so calling close() by hand and then running the destructor
    // is fine.
    if (!conn_) return;
    if (pool_ != nullptr) {
        pool_->give_back(std::move(conn_));  // rolls back what is open
    } else {
        // Without a pool, open work is still rolled back before the handle is closed. The answer
        // is ignored because the link is dropped either way.
        conn_->settle();
        conn_.reset();
    }
    pool_ = nullptr;
}

Transaction::~Transaction() {
    // Leaving the scope without a successful commit, by return or by exception, rolls back. The
    // failure is swallowed because a destructor must not throw, least of all while another
    // exception is on its way.
    if (done_) return;
    try {
        conn_.rollback();
    } catch (...) {
        // Nothing to do: an unusable connection is discarded by the pool.
    }
}

void Transaction::commit() {
    conn_.commit();
    // Set only after the server confirmed. A commit that throws leaves it false, and the
    // destructor then attempts a rollback.
    done_ = true;
}

// ---------------------------------------------------------------------------
// Row records

std::optional<RowRecord> row_to_dict(const MySQLCursor& cursor, const std::optional<Row>& row) {
    // An absent row passes through as an absent record, so the result of fetchone can be handed
    // over without a test.
    if (!row) return std::nullopt;
    const auto& labels = cursor.description();
    RowRecord record;
    // Labels and values are paired by position up to the shorter of the two lists.
    const std::size_t n = std::min(labels.size(), row->size());
    // set(): a repeated label keeps its first place and takes the later value.
    for (std::size_t i = 0; i < n; ++i) record.set(labels[i], (*row)[i]);
    return record;
}

std::vector<RowRecord> rows_to_dicts(const MySQLCursor& cursor, const std::vector<Row>& rows) {
    std::vector<RowRecord> out;
    out.reserve(rows.size());
    // Each row turns into a filled optional, so the record dereferenced here is always present.
    for (const Row& row : rows) out.push_back(*row_to_dict(cursor, row));
    return out;
}

}  // namespace pos
