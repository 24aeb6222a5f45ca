#pragma once

// A MariaDB server of the test's own (scripts/db_server.sh in a fresh
// folder), for faults the shared test server must not see: stopping it with
// SIGSTOP, a server-wide sql_mode. Slow to start (seconds): one per suite.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/db/database_connection.h"

namespace pos::test {

class PrivateServer {
  public:
    // Starts the server and makes an account with every privilege for the
    // tests; throws std::runtime_error when it does not come up.
    PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    ~PrivateServer();  // resumes a stopped server, stops it, removes its folder

    // Host, port and account of the server; the database is `database`.
    ConnectionSettings settings(const std::string& database) const;
    // A statement run as the server's owner through its private socket.
    void admin(std::string_view sql) const;

    void pause();   // SIGSTOP: the server keeps its sockets but answers nothing
    void resume();  // SIGCONT

  private:
    int pid() const;

    std::filesystem::path dir_;
    int port_ = 0;
    std::string password_;
    bool paused_ = false;
};

}  // namespace pos::test
