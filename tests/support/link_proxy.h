#pragma once

// A TCP pass-through on loopback to a MariaDB server, for faults of the link
// between a till and its server: each direction can be held back by a fixed
// delay (a slow line), the line can be broken at the client's next COMMIT
// (right after forwarding it: the server commits, the client never hears so;
// or instead of forwarding it: nothing is committed), and the proxy can stop
// taking connections (a server that is gone). It counts the round trips: the
// client's requests that follow an answer of the server.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace pos::test {

class LinkProxy {
  public:
    enum class Cut { AfterForwarding, BeforeForwarding };

    explicit LinkProxy(int server_port, std::chrono::milliseconds delay = {});
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;
    ~LinkProxy();

    int port() const { return port_; }
    void arm(Cut how);                  // the next COMMIT of any connection
    int cuts() const { return cuts_; }  // lines broken so far
    // Requests sent after an answer, over every connection so far.
    long round_trips() const { return round_trips_; }
    // New connections are refused from now on; open ones carry on.
    void stop_listening();
    // Breaks every open line at once.
    void cut_all();

  private:
    void accept_loop();
    void relay(int client, int server);
    bool cut_here(const char* data, long size);

    int server_port_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listening_{true};
    std::atomic<int> cut_generation_{0};  // lines older than this break
    std::atomic<int> armed_{0};           // 0: no, 1 + Cut
    std::atomic<int> cuts_{0};
    std::atomic<long> round_trips_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> relays_;
};

}  // namespace pos::test
