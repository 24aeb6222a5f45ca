#pragma once

// The live driver connection behind a MySQLConnection. Inside the core only:
// the db wing, and the facade and maintenance where they need the raw handle
// (statements the binary protocol cannot run); tests use it to reach the
// server directly. Screens and the program never include it.

#include <mysql.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/db/database_connection.h"

namespace pos {

class ConnectionPool;

class DriverConnection {
  public:
    // Takes ownership of an open handle whose reads and writes give up after
    // `reply_limit` (zero: no limit set); `server` ("host:port") is named by
    // the messages about the link.
    explicit DriverConnection(MYSQL* handle,
                              std::chrono::seconds reply_limit = std::chrono::seconds{0},
                              std::string server = {}) noexcept;
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;
    ~DriverConnection();

    MYSQL* handle() const { return mysql_; }

    // The prepared statement for a normalised query text, prepared on first
    // use and kept for the life of the connection. Returns nullptr when the
    // server cannot prepare this kind of statement (ER_UNSUPPORTED_PS); throws
    // DbError for any other failure.
    MYSQL_STMT* statement(const std::string& query);

    // Closes every cached statement; needed once the link to the server is
    // lost, because their server-side handles are gone with it.
    void forget_statements() noexcept;
    std::size_t cached_statements() const { return statements_.size(); }

    // The link to the server broke: the statements go, and the connection
    // is never lent again.
    void mark_lost() noexcept;
    bool lost() const { return lost_; }
    // A statement or an end of transaction failed during this loan, which
    // may leave a transaction open that the server status does not show.
    void mark_failed() noexcept { failed_ = true; }
    // A COMMIT or ROLLBACK went through: nothing is open any more.
    void transaction_ended() noexcept { failed_ = false; }

    // True while the server answers. Never reconnects.
    bool ping() noexcept;
    // True when the rollback went through, false when the connection broke.
    bool try_rollback() noexcept;
    // The server reports a transaction open on this connection.
    bool in_transaction() const noexcept;
    // Between statements the server owes nothing: a readable socket means it
    // closed its end (a KILL, a restart). Costs no round trip.
    bool looks_closed() const noexcept;
    // Leaves nothing open for the next holder: rolls back only when a
    // transaction may be open. False when the connection is no longer usable.
    bool settle() noexcept;

    // Lent by `pool`: the first statement of the loan may start over on a
    // new link when this one turns out dead, and a server that failed under
    // it is reported to the pool, which moves on to a stand-by.
    void lend(ConnectionPool* pool) noexcept;
    // True once per loan, for its first statement.
    bool take_first_statement() noexcept { return std::exchange(first_statement_, false); }
    // The first statement found the link gone before anything was written:
    // `code` is the driver's error and `waited` how long it took.
    bool may_start_over(unsigned code, std::chrono::steady_clock::duration waited) const noexcept;
    // Replaces the dead link by a new one from the pool's server in use.
    // Throws DbError when no server takes it.
    void reopen();
    // A statement or COMMIT failed with `code` after `waited`: when that says
    // the server itself is lost (gone, stalled, out of its cluster), the pool
    // hears of it.
    void report_failure(unsigned code, std::chrono::steady_clock::duration waited) noexcept;

    unsigned long thread_id() const;
    std::chrono::seconds reply_limit() const { return reply_limit_; }
    const std::string& server() const { return server_; }
    std::chrono::steady_clock::time_point last_use() const { return last_use_; }
    void touch() { last_use_ = std::chrono::steady_clock::now(); }

    // The most statements kept per connection; the least recently used one is
    // closed beyond it, so queries built per list length cannot exhaust the
    // server's statement limit.
    static constexpr std::size_t MAX_CACHED_STATEMENTS = 200;

  private:
    struct Cached {
        MYSQL_STMT* stmt = nullptr;
        std::uint64_t used = 0;
    };
    void evict_one() noexcept;

    MYSQL* mysql_;
    std::chrono::seconds reply_limit_;
    std::string server_;
    ConnectionPool* lender_ = nullptr;
    bool lost_ = false;
    bool failed_ = false;
    bool first_statement_ = false;
    std::unordered_map<std::string, Cached> statements_;
    std::uint64_t tick_ = 0;
    std::chrono::steady_clock::time_point last_use_;
};

// Error codes after which the connection is no longer usable.
bool is_connection_lost(unsigned code) noexcept;

// True when a lost link came after waiting (nearly) the whole reply limit: a
// stalled server rather than a cut line, which fails at once.
bool ran_out_of_time(unsigned code, std::chrono::steady_clock::duration waited,
                     std::chrono::seconds limit) noexcept;

// `error` as the caller should see it: a lost link after waiting the whole
// reply limit is a stalled server, a failure of the link itself the Spanish
// sentence naming `server` (and `database` where it is the cause); anything
// else stays as the driver said it. One already made readable passes as it is.
DbError readable_error(const DbError& error, std::chrono::steady_clock::duration waited,
                       std::chrono::seconds limit, const std::string& server,
                       const std::string& database = {});

}  // namespace pos
