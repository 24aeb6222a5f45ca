#pragma once

// A TCP pass-through to a MariaDB server that, when armed, breaks the line at
// the client's next COMMIT: either right after forwarding it (the server
// commits, the client never hears so) or instead of forwarding it (nothing
// is committed). Every other byte passes unchanged.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace pos::test {

class CommitCutter {
  public:
    enum class Cut { AfterForwarding, BeforeForwarding };

    explicit CommitCutter(int server_port);
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;
    ~CommitCutter();

    int port() const { return port_; }
    void arm(Cut how);                  // the next COMMIT of any connection
    int cuts() const { return cuts_; }  // lines broken so far

  private:
    void accept_loop();
    void relay(int client, int server);
    bool cut_here(const char* data, long size);

    int server_port_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> armed_{0};  // 0: no, 1 + Cut
    std::atomic<int> cuts_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> relays_;
};

}  // namespace pos::test
