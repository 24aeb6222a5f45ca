#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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

// What the cashier is told while the till changes server: "Se perdió el
// servidor A; cambiando a B…", then "Conectado a B", or that none answers.
struct ServerNotice {
    enum class Kind { switching, connected, none_left };
    Kind kind = Kind::switching;
    std::string message;
};
using ServerListener = std::function<void(const ServerNotice&)>;

// Connections to the server in use: the first of the settings' servers that
// answers. When it is lost (it refuses, the link breaks, it stalls past the
// reply limit, or it is a cluster node out of its synced group) the next one
// that answers becomes the server in use, for every connection lent after.
class ConnectionPool {
  public:
    // Opens `initial` connections; throws DbError when no server takes them.
    ConnectionPool(ConnectionSettings settings, PoolOptions options = {});
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    ~ConnectionPool();

    // Blocks while max_open connections are lent. Throws DbError when a new
    // connection cannot be opened.
    MySQLConnection acquire();

    // A new connection to the server in use or, when that one is lost, to the
    // next that answers, which becomes the server in use. Throws DbError.
    std::unique_ptr<DriverConnection> open_on_current();
    // A connection to `server` ("host:port") failed in a way that says the
    // server is lost (`stalled`: it gave no answer within the reply limit).
    // While it is the server in use, a link that broke at once is tried
    // again there; a stalled server, or one that refuses, is left for the
    // next that answers.
    void server_failed(const std::string& server, bool stalled) noexcept;
    // Called, from whichever thread found out, as the server in use changes.
    void on_server_change(ServerListener listener);

    // The settings aimed at the server in use.
    ConnectionSettings current_settings() const;
    // How many times the server in use changed.
    std::uint64_t switches() const;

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
    // Tries the servers after `failed` in turn; the first that answers becomes
    // the server in use. Throws `error` when none does.
    std::unique_ptr<DriverConnection> switch_from(std::size_t failed, const DbError& error);
    void move_to(std::size_t server);
    void tell(ServerNotice::Kind kind, const std::string& message);
    std::size_t current() const;
    std::string address(std::size_t server) const;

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
    std::size_t current_ = 0;  // index into settings_.servers
    std::uint64_t switches_ = 0;
    ServerListener listener_;
    // One change of server at a time: a till whose connections all fail
    // together looks for the next server once.
    std::mutex switching_;
};

}  // namespace pos
