#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "core/db/database_connection.h"

namespace pos {

struct PoolOptions {
    std::size_t initial = 2;    // opened when the pool is created
    std::size_t max_open = 10;  // a request beyond this waits, with no time-out
    std::size_t max_idle = 5;   // idle connections kept; extra returns are closed
    // A connection idle for at least this long is pinged before it is lent,
    // and replaced when the ping fails. One used a moment ago is lent as it
    // is: a socket the server closed is seen without a round trip, and a
    // first statement that finds the link dead runs again on a new one.
    std::chrono::milliseconds check_after_idle{std::chrono::seconds(10)};
};

class ConnectionPool {
  public:
    // Opens `initial` connections; throws DbError when the server refuses.
    ConnectionPool(ConnectionSettings settings, PoolOptions options = {});
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    ~ConnectionPool();

    // Blocks while max_open connections are lent. Throws DbError when a new
    // connection cannot be opened.
    MySQLConnection acquire();

    std::size_t open_count() const;  // lent plus idle
    std::size_t idle_count() const;
    const ConnectionSettings& settings() const { return settings_; }

  private:
    friend class MySQLConnection;
    void give_back(std::unique_ptr<DriverConnection> conn) noexcept;
    // Called without the lock, for a slot already counted in open_; frees the
    // slot again when the server refuses.
    MySQLConnection open_in_taken_slot();
    MySQLConnection lend(std::unique_ptr<DriverConnection> conn);
    void release_slot() noexcept;

    struct Idle {
        std::unique_ptr<DriverConnection> conn;
        std::chrono::steady_clock::time_point since;
    };

    ConnectionSettings settings_;
    PoolOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    std::deque<Idle> idle_;
    std::size_t open_ = 0;
};

}  // namespace pos
