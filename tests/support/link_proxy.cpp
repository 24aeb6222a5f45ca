/*
 * Relays TCP connections to a server on the loopback through queues that hold each chunk until its
 * delay has passed. One thread accepts clients and starts a relay thread for each, which owns both
 * sockets of its line and closes them at the end. The test's thread steers them through atomics:
 * one arms a break at the next COMMIT, one raises a generation number that ends the lines already
 * open, one stops everything. Relays look at these between polls of at most 100 ms.
 */
#include "support/link_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace pos::test {
namespace {

using Clock = std::chrono::steady_clock;

// send may take only part of the data, so it repeats until nothing is left. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE.
bool send_all(int fd, const char* data, long size) {
    while (size > 0) {
        const long n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// One MySQL packet holding COM_QUERY "COMMIT" (what mysql_commit sends).
bool is_commit_packet(const char* data, long size) {
    // Two literals on purpose: in one, the C of COMMIT is a hex digit and would join the \x03
    // escape.
    constexpr char QUERY[] =
        "\x03"
        "COMMIT";
    // Four header bytes, the command byte and six letters: the chunk must be exactly these 11
    // bytes.
    return size == 4 + 7 && std::memcmp(data + 4, QUERY, 7) == 0;
}

// Bytes on their way in one direction, each chunk with the moment it is due.
struct Line {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Chunk> chunks;

    // Sends what is due; false when the other end is gone.
    bool deliver(int fd) {
        const auto now = Clock::now();
        // The delay is the same for every chunk, so the front one is the earliest due.
        while (!chunks.empty() && chunks.front().due <= now) {
            const std::string& bytes = chunks.front().bytes;
            if (!send_all(fd, bytes.data(), static_cast<long>(bytes.size()))) return false;
            chunks.pop_front();
        }
        return true;
    }
    // Milliseconds until the next chunk is due (at most `cap`).
    int wait_ms(int cap) const {
        if (chunks.empty()) return cap;
        // Rounded up: 0.4 ms left becomes 1, otherwise poll would spin with a zero wait until the
        // chunk is due.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(chunks.front().due - Clock::now());
        return std::clamp(static_cast<int>(left.count()), 0, cap);
    }
};

}  // namespace

// The port stays 0 in the address, so the kernel picks a free one, read back by getsockname.
LinkProxy::LinkProxy(int server_port, std::chrono::milliseconds delay)
    : server_port_(server_port), delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("link proxy: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

// Order matters: the flag ends the relays, and joining the acceptor ensures that no relay is added
// while the list is being joined. Relays never take this mutex, so holding it here cannot block
// them.
LinkProxy::~LinkProxy() {
    stopping_ = true;
    stop_listening();
    std::lock_guard lock(mutex_);
    for (auto& t : relays_) t.join();
}

void LinkProxy::arm(Cut how) { armed_ = 1 + static_cast<int>(how); }

void LinkProxy::stop_listening() {
    // The exchange lets only the first call through, so the destructor may follow an explicit call
    // without joining or closing twice.
    if (!listening_.exchange(false)) return;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);  // a connect now finds nothing listening
}

void LinkProxy::cut_all() { ++cut_generation_; }

void LinkProxy::accept_loop() {
    for (;;) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 || stopping_ || !listening_) return;
        if ((p.revents & POLLIN) == 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(server_port_));
        if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        // Each chunk goes on as it came: no wait for the previous one's ACK.
        const int on = 1;
        for (const int fd : {client, server})
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client, server] { relay(client, server); });
    }
}

bool LinkProxy::cut_here(const char* data, long size) {
    if (armed_ == 0 || !is_commit_packet(data, size)) return false;
    // If two connections commit at the same moment, only the one that takes the nonzero value is
    // cut.
    return armed_.exchange(0) != 0;
}

void LinkProxy::relay(int client, int server) {
    // Lines accepted after a cut_all start with the new number and live on.
    const int born = cut_generation_;
    char buf[65536];
    Line to_server;
    Line to_client;
    bool answered = true;      // the client's next bytes begin a round trip
    bool drop_answer = false;  // the COMMIT went on; its answer breaks the line
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!stopping_ && cut_generation_ == born) {
        // The inner result caps the outer one: chunks due in 30 and 50 ms give a wait of 30.
        const int wait = to_client.wait_ms(to_server.wait_ms(100));
        if (::poll(fds, 2, wait) < 0) break;
        if (fds[0].revents != 0) {
            const long n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            // A request arriving in several pieces counts once, until the server has answered.
            if (answered) ++round_trips_;
            answered = false;
            // Read before cut_here, which resets it to 0.
            const int how = armed_.load();
            if (cut_here(buf, n)) {
                ++cuts_;
                // Leaving before the chunk is queued keeps the COMMIT from the server.
                if (how != 1 + static_cast<int>(Cut::AfterForwarding)) break;
                drop_answer = true;
            }
            to_server.chunks.push_back({Clock::now() + delay_, std::string(buf, n)});
        }
        if (fds[1].revents != 0) {
            const long n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 || drop_answer) break;  // the COMMIT is done; its answer never arrives
            answered = true;
            to_client.chunks.push_back({Clock::now() + delay_, std::string(buf, n)});
        }
        // With no delay a chunk goes out in the same pass. Whatever is still queued when the loop
        // ends is dropped.
        if (!to_server.deliver(server) || !to_client.deliver(client)) break;
    }
    ::close(client);
    ::close(server);
}

}  // namespace pos::test
