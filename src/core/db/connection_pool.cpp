#include "core/db/connection_pool.h"

#include <errmsg.h>

#include <utility>
#include <vector>

#include "core/db/connection_errors.h"
#include "core/db/driver_connection.h"

namespace pos {

ConnectionPool::ConnectionPool(ConnectionSettings settings, PoolOptions options)
    : settings_(std::move(settings)), options_(options) {
    // One server: the one host and port name, whatever a caller changed since.
    if (settings_.servers.size() < 2)
        settings_.servers = {ServerAddress{settings_.host, settings_.port}};
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < options_.initial; ++i) {
        idle_.push_back(Idle{open_on_current(), now});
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
            const std::string server = item.conn->server();
            item.conn.reset();
            // A ping that ran out of time met a stalled server: a new
            // connection would only wait again. With stand-bys the next one
            // is taken; alone, the caller hears it now.
            if (ran_out_of_time(CR_SERVER_LOST, std::chrono::steady_clock::now() - started,
                                limit)) {
                if (settings_.servers.size() < 2) {
                    release_slot();
                    throw DbError(
                        CR_SERVER_LOST,
                        server_stalled_message(static_cast<unsigned>(limit.count()), server),
                        "ping sin respuesta");
                }
                server_failed(server, true);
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
    conn->lend(this);
    return MySQLConnection(this, std::move(conn));
}

MySQLConnection ConnectionPool::open_in_taken_slot() {
    try {
        return lend(open_on_current());
    } catch (...) {
        release_slot();
        throw;
    }
}

std::unique_ptr<DriverConnection> ConnectionPool::open_on_current() {
    const std::size_t at = current();
    try {
        return open_connection(settings_.on_server(at));
    } catch (const DbError& e) {
        if (settings_.servers.size() < 2 || !is_node_failure(e.code())) throw;
        return switch_from(at, e);
    }
}

std::unique_ptr<DriverConnection> ConnectionPool::switch_from(std::size_t failed,
                                                              const DbError& error) {
    std::lock_guard one_at_a_time(switching_);
    // Another caller may have moved on meanwhile: its server first.
    if (const std::size_t now = current(); now != failed) {
        try {
            return open_connection(settings_.on_server(now));
        } catch (const DbError& e) {
            if (!is_node_failure(e.code())) throw;
            failed = now;
        }
    }
    const std::size_t count = settings_.servers.size();
    for (std::size_t step = 1; step < count; ++step) {
        const std::size_t next = (failed + step) % count;
        const std::size_t lost = (failed + step - 1) % count;
        tell(ServerNotice::Kind::switching,
             "Se perdió el servidor " + address(lost) + "; cambiando a " + address(next) + "…");
        try {
            auto conn = open_connection(settings_.on_server(next));
            move_to(next);
            tell(ServerNotice::Kind::connected, "Conectado a " + address(next));
            return conn;
        } catch (const DbError& e) {
            if (!is_node_failure(e.code())) throw;
        }
    }
    tell(ServerNotice::Kind::none_left,
         "Ningún servidor de base de datos responde: compruebe la red y los servidores, y "
         "vuelva a intentarlo");
    throw error;
}

void ConnectionPool::server_failed(const std::string& server, bool stalled) noexcept {
    if (settings_.servers.size() < 2) return;
    const std::size_t at = current();
    if (address(at) != server) return;  // already left
    try {
        std::unique_ptr<DriverConnection> fresh;
        if (!stalled) {
            try {
                fresh = open_connection(settings_.on_server(at));
            } catch (const DbError& e) {
                if (!is_node_failure(e.code())) return;
            }
        }
        if (!fresh) {
            fresh = switch_from(at, DbError(CR_SERVER_LOST, "server lost"));
        }
        std::unique_lock lock(mutex_);
        if (open_ < options_.max_open && idle_.size() < options_.max_idle) {
            ++open_;
            idle_.push_back(Idle{std::move(fresh), std::chrono::steady_clock::now()});
            lock.unlock();
            returned_.notify_one();
        }
    } catch (...) {
        // Nobody answers: the caller's own error says so.
    }
}

void ConnectionPool::move_to(std::size_t server) {
    std::deque<Idle> gone;
    {
        std::lock_guard lock(mutex_);
        current_ = server;
        ++switches_;
        gone.swap(idle_);  // on the server left behind
        open_ -= gone.size();
    }
    returned_.notify_all();
}

void ConnectionPool::tell(ServerNotice::Kind kind, const std::string& message) {
    ServerListener listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) listener(ServerNotice{kind, message});
}

void ConnectionPool::on_server_change(ServerListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::size_t ConnectionPool::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::string ConnectionPool::address(std::size_t server) const {
    return server_address(settings_.on_server(server));
}

ConnectionSettings ConnectionPool::current_settings() const {
    return settings_.on_server(current());
}

std::uint64_t ConnectionPool::switches() const {
    std::lock_guard lock(mutex_);
    return switches_;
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
    // connection with nothing open goes back without a round trip. One to
    // a server left behind is closed.
    const bool usable = conn->settle() && conn->server() == address(current());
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
