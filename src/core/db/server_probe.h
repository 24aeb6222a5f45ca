#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

struct st_mysql_res;

namespace pos {

class DriverConnection;

// Asks the server, without ever blocking its caller, what one client session
// is doing, and remembers when the server last answered. A watching loop
// drives it with step(); a server that stops answering simply leaves the
// question open, and its last answer grows old.
class ServerProbe {
  public:
    struct Session {
        std::string command;    // "Query", "Sleep", ...
        std::string state;      // "Waiting for table metadata lock", "Sending data", ...
        long long seconds = 0;  // in that state
    };

    // `conn` is opened with ConnectOptions::nonblocking; the server was
    // answering when it opened. The session looked for is `user`'s.
    ServerProbe(std::unique_ptr<DriverConnection> conn, std::string user,
                std::chrono::milliseconds every);
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;
    // Ends a question still open without waiting for its answer.
    ~ServerProbe();

    // Moves the open question on, or asks again `every` after the last answer.
    // `client_port`: the session's TCP port as the server shows it (none: only
    // whether the server answers is learnt).
    void step(std::optional<int> client_port);

    std::chrono::steady_clock::time_point last_answer() const { return last_answer_; }
    // The session as the last answer showed it; nothing when it was not there.
    const std::optional<Session>& session() const { return session_; }

  private:
    enum class Phase { idle, querying, storing, broken };
    void ask();
    void carry_on(int ready);
    void take_rows(st_mysql_res* result);
    int ready_events() const;

    std::unique_ptr<DriverConnection> conn_;
    std::string user_;
    std::chrono::milliseconds every_;
    Phase phase_ = Phase::idle;
    int waiting_for_ = 0;  // the library's MYSQL_WAIT_* bits
    int query_failed_ = 0;
    st_mysql_res* result_ = nullptr;
    std::optional<int> port_;
    std::chrono::steady_clock::time_point last_answer_;
    std::optional<Session> session_;
};

// The local TCP port of the first connected socket process `pid` holds, as
// the kernel lists it (Linux); nothing when it holds none (a Unix socket, or
// not connected yet).
std::optional<int> tcp_client_port(pid_t pid);

}  // namespace pos
