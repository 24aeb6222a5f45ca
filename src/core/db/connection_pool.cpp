#include "core/db/connection_pool.h"

#include <errmsg.h>

#include <utility>

#include "core/db/connection_errors.h"
#include "core/db/driver_connection.h"

namespace pos {

ConnectionPool::ConnectionPool(ConnectionSettings settings, PoolOptions options)
    : settings_(std::move(settings)), options_(options) {
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < options_.initial; ++i) {
        idle_.push_back(Idle{open_connection(settings_), now});
        ++open_;
    }
}

// Lent handles must not outlive the pool; the idle ones close here.
ConnectionPool::~ConnectionPool() = default;

MySQLConnection ConnectionPool::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!idle_.empty()) {
            // Most recently returned first: the warmest statement cache.
            Idle item = std::move(idle_.back());
            idle_.pop_back();
            const bool check =
                std::chrono::steady_clock::now() - item.since >= options_.check_after_idle ||
                item.conn->looks_closed();
            if (!check) return lend(std::move(item.conn));
            lock.unlock();
            const auto started = std::chrono::steady_clock::now();
            if (item.conn->ping()) return lend(std::move(item.conn));
            const auto limit = item.conn->reply_limit();
            item.conn.reset();
            // A ping that ran out of time met a stalled server: a new
            // connection would only wait again, so the caller hears it now.
            if (ran_out_of_time(CR_SERVER_LOST, std::chrono::steady_clock::now() - started,
                                limit)) {
                release_slot();
                throw DbError(CR_SERVER_LOST,
                              server_stalled_message(static_cast<unsigned>(limit.count()),
                                                     server_address(settings_)),
                              "ping sin respuesta");
            }
            // Broken while idle (server restart, killed): replace it, keeping its slot.
            return open_in_taken_slot();
        }
        if (open_ < options_.max_open) {
            ++open_;  // the slot is taken before connecting, outside the lock
            lock.unlock();
            return open_in_taken_slot();
        }
        returned_.wait(lock);
    }
}

MySQLConnection ConnectionPool::lend(std::unique_ptr<DriverConnection> conn) {
    conn->lend(&settings_);
    return MySQLConnection(this, std::move(conn));
}

MySQLConnection ConnectionPool::open_in_taken_slot() {
    try {
        return lend(open_connection(settings_));
    } catch (...) {
        release_slot();
        throw;
    }
}

void ConnectionPool::release_slot() noexcept {
    {
        std::lock_guard lock(mutex_);
        --open_;
    }
    returned_.notify_one();
}

void ConnectionPool::give_back(std::unique_ptr<DriverConnection> conn) noexcept {
    if (!conn) return;
    // Work not committed by its holder never reaches the next one; a
    // connection with nothing open goes back without a round trip.
    const bool usable = conn->settle();
    if (usable) {
        std::unique_lock lock(mutex_);
        if (idle_.size() < options_.max_idle) {
            idle_.push_back(Idle{std::move(conn), std::chrono::steady_clock::now()});
            lock.unlock();
            returned_.notify_one();
            return;
        }
    }
    conn.reset();  // closed outside the lock
    release_slot();
}

std::size_t ConnectionPool::open_count() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t ConnectionPool::idle_count() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

}  // namespace pos
