#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/db/db_value.h"

namespace pos {

// A failure reported by the server or the client library. what() is what a
// user reads: the driver's own text, or for a failure of the link itself the
// Spanish sentence, and then detail() keeps the driver's text for the log.
class DbError : public std::runtime_error {
  public:
    DbError(unsigned code, const std::string& message, std::string detail = {})
        : std::runtime_error(message), code_(code), detail_(std::move(detail)) {}
    unsigned code() const { return code_; }
    const std::string& detail() const { return detail_; }

  private:
    unsigned code_;
    std::string detail_;
};

// The link broke while a COMMIT was on its way or its answer was: the server
// may or may not have kept the transaction. Never run again blindly.
class CommitUnconfirmed : public DbError {
  public:
    explicit CommitUnconfirmed(const DbError& error) : DbError(error) {}
};

// A failure as a log line gives it: what() and, where a Spanish sentence
// replaced the driver's text, the driver's code and text.
std::string error_for_log(const std::exception& e);

// One server a till may use.
struct ServerAddress {
    std::string host;
    int port = 3306;
    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// The connection entries after normalisation; anything else is dropped.
struct ConnectionSettings {
    std::string host = "127.0.0.1";
    std::string user = "root";
    std::string password;
    std::string database = "ventas_pomarela";
    int port = 3306;
    // Seconds the client waits for the server before giving up, so a stalled
    // server cannot hold a caller without bound.
    unsigned connect_timeout_s = 5;
    unsigned read_timeout_s = 15;
    unsigned write_timeout_s = 15;
    // Every server the till may use, in the order they are tried: the first
    // that answers is written to, the others are stand-bys. Host and port
    // above are the first. One entry when the settings name one server.
    std::vector<ServerAddress> servers;

    // These settings aimed at servers[i].
    ConnectionSettings on_server(std::size_t i) const;

    // Missing or null input counts as empty; a port given as text is read as
    // an integer. A port that is not a whole number in 1-65535 throws
    // std::invalid_argument with a Spanish message naming it. The time-outs
    // ("connect_timeout", "read_timeout", "write_timeout") keep their default
    // unless given as a positive whole number. "db_servers", a list of
    // "host:port" texts (a port left out is "port"'s), names several servers;
    // a malformed entry throws std::invalid_argument in Spanish. With more than
    // one server the default waits are shorter (STANDBY_*), so that a server
    // that stalls hands the till to a stand-by within seconds.
    static ConnectionSettings normalize(const nlohmann::json& input);

    static constexpr unsigned STANDBY_CONNECT_TIMEOUT_S = 2;
    static constexpr unsigned STANDBY_READ_TIMEOUT_S = 7;
};

class DriverConnection;

// Options of one direct connection.
struct ConnectOptions {
    bool select_database = true;
    bool autocommit = false;
    std::optional<unsigned> connect_timeout_s;  // none: the settings' own
    // The asynchronous calls (mysql_*_start / _cont) may be used on it.
    bool nonblocking = false;
};

// Opens one live connection (utf8mb4). Throws DbError: the Spanish sentence
// naming the server for a failure to reach it, else the driver's text.
std::unique_ptr<DriverConnection> open_connection(const ConnectionSettings& settings,
                                                  const ConnectOptions& options = {});

// The cursor of the query adaptor. Executes prepared statements only; the
// whole result is fetched when a statement runs.
class MySQLCursor {
  public:
    explicit MySQLCursor(DriverConnection& conn) : conn_(&conn) {}

    // Normalises the query, prepares (cached per connection), binds, runs.
    MySQLCursor& execute(std::string_view query, const Params& params = {});
    MySQLCursor& executemany(std::string_view query, const std::vector<Params>& rows);

    std::optional<Row> fetchone();
    std::vector<Row> fetchall();  // the remaining rows
    std::uint64_t lastrowid() const { return lastrowid_; }
    std::uint64_t rowcount() const { return rowcount_; }
    // Result-column labels, aliases included, in column order.
    const std::vector<std::string>& description() const { return description_; }

    // "begin transaction" in any case and spacing becomes "START TRANSACTION";
    // otherwise every "%s" becomes "?", the placeholder of prepared statements.
    static std::string _normalize_query(std::string_view query);

  private:
    DriverConnection* conn_;
    std::vector<std::string> description_;
    std::vector<Row> rows_;
    std::size_t next_ = 0;
    std::uint64_t lastrowid_ = 0;
    std::uint64_t rowcount_ = 0;
};

// One statement of a batch: its text with `?` placeholders and their values.
struct Statement {
    std::string sql;
    Params params;
};

// A statement of a batch failed: the ones before it ran (their affected
// rows in `rowcounts`), the ones after it did not.
class BatchError : public DbError {
  public:
    BatchError(const DbError& error, std::size_t index, std::vector<std::uint64_t> rowcounts)
        : DbError(error), index_(index), rowcounts_(std::move(rowcounts)) {}
    std::size_t index() const { return index_; }
    const std::vector<std::uint64_t>& rowcounts() const { return rowcounts_; }

  private:
    std::size_t index_;
    std::vector<std::uint64_t> rowcounts_;
};

// What a batch's statements changed: affected rows, in order.
struct BatchCounts {
    std::vector<std::uint64_t> rowcounts;
};

class ConnectionPool;

// A pooled connection lent to one caller. close() (or destruction) rolls
// back anything uncommitted and returns it to the pool.
class MySQLConnection {
  public:
    MySQLConnection() = default;
    MySQLConnection(ConnectionPool* pool, std::unique_ptr<DriverConnection> conn);
    MySQLConnection(MySQLConnection&&) noexcept;
    MySQLConnection& operator=(MySQLConnection&&) noexcept;
    MySQLConnection(const MySQLConnection&) = delete;
    MySQLConnection& operator=(const MySQLConnection&) = delete;
    ~MySQLConnection();

    MySQLCursor cursor();
    // Opens a cursor, executes and returns it, for chaining fetchone/fetchall.
    MySQLCursor execute(std::string_view query, const Params& params = {});
    // Writes that need no answer but their affected rows, sent in one round
    // trip: each value is put into its text with the driver's own escaping,
    // and the server runs them in order, stopping at the first that fails
    // (BatchError). Statements whose rows are read go through execute().
    BatchCounts execute_batch(const std::vector<Statement>& statements);
    void commit();
    void rollback();
    void close();
    bool is_open() const { return conn_ != nullptr; }

  private:
    ConnectionPool* pool_ = nullptr;
    std::unique_ptr<DriverConnection> conn_;
};

// A multi-statement change: rolls back on destruction unless committed. A
// commit whose link breaks throws CommitUnconfirmed.
class Transaction {
  public:
    explicit Transaction(MySQLConnection& conn) : conn_(conn) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

  private:
    MySQLConnection& conn_;
    bool done_ = false;
};

// Row records from a cursor's labels.
std::optional<RowRecord> row_to_dict(const MySQLCursor& cursor, const std::optional<Row>& row);
std::vector<RowRecord> rows_to_dicts(const MySQLCursor& cursor, const std::vector<Row>& rows);

}  // namespace pos
