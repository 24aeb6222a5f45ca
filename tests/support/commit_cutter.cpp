/*
 * Listens on a loopback port and joins each accepted client to a connection of its own to the
 * database server. One thread accepts; one thread per client copies bytes both ways until a side
 * closes, the object stops or an armed COMMIT arrives. Atomics carry the arming, the count and the
 * stop flag between threads, while mutex_ guards only the list of relay threads.
 */
#include "support/commit_cutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace pos::test {
namespace {

bool send_all(int fd, const char* data, long size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test program.
        const long n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// One MySQL packet holding COM_QUERY "COMMIT" (what mysql_commit sends).
bool is_commit_packet(const char* data, long size) {
    // Split in two because "\x03C" would be read as the one hex escape 0x3C. The packet is a
    // 4-byte header, the command byte and six letters, 11 bytes in all; a read of any other size
    // does not match.
    constexpr char QUERY[] =
        "\x03"
        "COMMIT";
    return size == 4 + 7 && std::memcmp(data + 4, QUERY, 7) == 0;
}

}  // namespace

CommitCutter::CommitCutter(int server_port) : server_port_(server_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so bind picks a free one and getsockname reads it back for
    // port().
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("commit cutter: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

CommitCutter::~CommitCutter() {
    // The flag goes first, as both kinds of thread look at it at least every 100 ms. The acceptor
    // is joined before the relays so that no thread is added to relays_ during the last loop.
    // Relays never take mutex_, so joining them under the lock cannot deadlock.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (auto& t : relays_) t.join();
}

void CommitCutter::arm(Cut how) { armed_ = 1 + static_cast<int>(how); }

void CommitCutter::accept_loop() {
    for (;;) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) < 0 || stopping_) return;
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
        std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client, server] { relay(client, server); });
    }
}

bool CommitCutter::cut_here(const char* data, long size) {
    if (armed_ == 0 || !is_commit_packet(data, size)) return false;
    // The exchange lets one relay win when two connections commit at once; the loser sees 0 and
    // forwards its COMMIT as usual.
    return armed_.exchange(0) != 0;
}

void CommitCutter::relay(int client, int server) {
    char buf[65536];
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!stopping_) {
        if (::poll(fds, 2, 100) <= 0) continue;
        if (fds[0].revents != 0) {
            const long n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            // Read before cut_here, which resets armed_ to 0 and so erases which kind of cut was
            // asked for: 1 for AfterForwarding, 2 for BeforeForwarding.
            const int how = armed_.load();
            if (cut_here(buf, n)) {
                ++cuts_;
                if (how == 1 + static_cast<int>(Cut::AfterForwarding)) {
                    send_all(server, buf, n);
                    // The server's answer is read and dropped: the COMMIT is done.
                    ::recv(server, buf, sizeof buf, 0);
                }
                break;
            }
            if (!send_all(server, buf, n)) break;
        }
        if (fds[1].revents != 0) {
            const long n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 || !send_all(client, buf, n)) break;
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace pos::test
