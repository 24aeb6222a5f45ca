/*
 * Runs the repositories' work on pooled connections and turns exceptions into failure results. A
 * write passes through two loops: run_with_retry repeats write_once after a lock conflict, and the
 * loop around it repeats the whole after the pool has changed servers. A body may therefore run
 * several times, so whatever it does outside its transaction can happen more than once.
 */
#include "core/repositories/base_repository.h"

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <spdlog/logger.h>

#include "core/base/cache.h"
#include "core/db/connection_errors.h"
#include "core/db/connection_pool.h"
#include "core/db/schema.h"
#include "core/db/sql_helpers.h"

namespace pos {

BaseRepository::BaseRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                               SimpleCache* cache)
    : pool_(pool), logger_(std::move(logger)), cache_(cache) {}

MySQLConnection acquire_logged(ConnectionPool& pool, spdlog::logger* logger) {
    try {
        return pool.acquire();
    } catch (const std::exception& e) {
        if (logger) logger->error("Error al obtener conexión del pool MySQL: {}", error_for_log(e));
        throw;
    }
}

Result result_or_failure(spdlog::logger* logger, std::string_view what,
                         const std::function<Result()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        if (logger) logger->error("{}: {}", what, error_for_log(e));
        return {false, e.what()};
    }
}

Result BaseRepository::write_once(const WriteBody& body) {
    auto conn = get_connection();
    Transaction tx(conn);
    Result result = body(conn);
    // A refusal leaves here without a commit, and tx, destroyed before conn, rolls it back while
    // the connection is still held.
    if (result.ok) tx.commit();
    return result;
}

bool BaseRepository::triggers_in_place(MySQLConnection& conn, const char* trigger) {
    using Present = std::shared_ptr<const std::set<std::string>>;  // shared: asked on every sale
    Present present;
    // A missing entry becomes a null pointer, which sends the code below to the server; without a
    // cache that happens on every call.
    if (cache_) present = cache_->get_as<Present>(TRIGGERS_KEY).value_or(nullptr);
    if (!present) {
        MySQLCursor cursor = conn.cursor();
        present = std::make_shared<const std::set<std::string>>(
            SchemaInitializer::present_triggers(cursor));
        if (cache_) cache_->set(TRIGGERS_KEY, present, 60);
    }
    return trigger ? present->count(trigger) > 0
                   : SchemaInitializer::all_declared_triggers(*present);
}

Result BaseRepository::write(std::string_view what, const WriteBody& body, RetryPolicy retry) {
    return result_or_failure(logger_.get(), what, [&] {
        // With two servers, a first loss (moved = 1) may run again, and a second (moved = 2) is
        // thrown.
        for (std::size_t moved = 1;; ++moved) {
            // Read before the run, so that a switch made during it shows as a different count
            // afterwards.
            const std::uint64_t switches = pool_.switches();
            try {
                return sql::run_with_retry(
                    retry.max_attempts, [&] { return write_once(body); },
                    retry.accept ? retry.accept : sql::is_retryable);
            } catch (const CommitUnconfirmed&) {
                // The COMMIT may have taken effect, so another run could write everything twice.
                throw;
            } catch (const DbError& e) {
                // Lost with its server before the COMMIT: nothing was kept,
                // and the pool has moved on to a stand-by, where it runs again.
                if (!is_node_failure(e.code()) || pool_.switches() == switches ||
                    moved >= pool_.settings().servers.size())
                    throw;
                if (logger_) logger_->warn("{}: se repite en otro servidor: {}", what, e.what());
            }
        }
    });
}

}  // namespace pos
