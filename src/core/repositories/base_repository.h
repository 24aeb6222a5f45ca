#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "core/base/result.h"
#include "core/db/database_connection.h"

namespace spdlog {
class logger;
}

namespace pos {

class ConnectionPool;
class SimpleCache;

// A pooled connection; a failure is logged ("Error al obtener conexión del
// pool MySQL: {e}") and thrown on. The repositories and the manager use it.
MySQLConnection acquire_logged(ConnectionPool& pool, spdlog::logger* logger);

// Runs `body` and answers its result; an exception is logged as
// "{what}: {e}" (when there is a log) and answered as {false, e.what()}.
Result result_or_failure(spdlog::logger* logger, std::string_view what,
                         const std::function<Result()>& body);

// How often a whole write is run again after a lock conflict: `accept`
// names the failures worth another run (by default the server's deadlock and
// lock-wait errors, sql::is_retryable: on a cluster a certification conflict
// is told as a deadlock).
struct RetryPolicy {
    int max_attempts = 3;
    bool (*accept)(const std::exception&) = nullptr;
};

// Shared by every repository: the pool, the log and the (optional) cache.
class BaseRepository {
  public:
    BaseRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                   SimpleCache* cache = nullptr);
    virtual ~BaseRepository() = default;

    MySQLConnection get_connection() { return acquire_logged(pool_, logger_.get()); }

    // The cache entry of the triggers in place, dropped when the schema changes.
    static constexpr const char* TRIGGERS_KEY = "disparadores_en_su_sitio";

  protected:
    using WriteBody = std::function<Result(MySQLConnection&)>;

    // One write in one transaction, answered with the failure pair. The body
    // runs on a pooled connection; its result is committed when it is a
    // success and rolled back when it is a refusal. Any exception (also one
    // from the commit) rolls everything back, is logged as "{what}: {e}" and
    // answers {false, e.what()}. A failed run that the retry policy accepts
    // (by default a deadlock or a lock wait, three runs at most) starts over
    // on a fresh transaction, after a random pause. A run that lost its server before the COMMIT
    // starts over on the stand-by the pool moved to; one whose COMMIT went unanswered
    // (CommitUnconfirmed) never does.
    Result write(std::string_view what, const WriteBody& body, RetryPolicy retry = {});

    // A transaction whose body answers anything (an id, a status): committed
    // when the body returns, rolled back and thrown on when it throws.
    template <class Body>
    auto in_transaction(Body&& body) -> decltype(body(std::declval<MySQLConnection&>())) {
        auto conn = get_connection();
        Transaction tx(conn);
        auto out = body(conn);
        tx.commit();
        return out;
    }

    // Whether `trigger` is in place; with none named, every trigger of the
    // schema (the server keeps the statistics figures). The server is asked
    // again once a minute at most.
    bool triggers_in_place(MySQLConnection& conn, const char* trigger = nullptr);

    ConnectionPool& pool_;
    std::shared_ptr<spdlog::logger> logger_;
    SimpleCache* cache_;

  private:
    Result write_once(const WriteBody& body);
};

}  // namespace pos
