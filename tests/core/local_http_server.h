#pragma once

// A cpp-httplib server on 127.0.0.1 and a free port for the HTTP tests:
// answers every GET with what the test's handler returns and records the
// requests it saw.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pos::test {

struct Reply {
    int status = 200;
    std::string body;
    // Hold the answer back until release() (or 10 s), to outlast a client's time-out.
    bool hang = false;
};

struct SeenRequest {
    std::string path;
    std::map<std::string, std::string> params;
};

class LocalHttpServer {
  public:
    using Handler = std::function<Reply(const SeenRequest&)>;

    LocalHttpServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            SeenRequest seen{req.path, {}};
            for (const auto& [k, v] : req.params) seen.params[k] = v;
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(seen);
                handler = handler_;
            }
            Reply reply = handler ? handler(seen) : Reply{404, "not found"};
            if (reply.hang) {
                std::unique_lock lock(mutex_);
                released_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs is lost and join() would wait for ever:
        // hand the server out only once it listens.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LocalHttpServer() {
        release();
        server_.stop();
        thread_.join();
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void handle(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // Every request gets the same reply.
    void always(Reply reply) {
        handle([reply](const SeenRequest&) { return reply; });
    }

    std::vector<SeenRequest> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    Handler handler_;
    std::vector<SeenRequest> seen_;
};

// A port on 127.0.0.1 that nothing listens on: bound once, then closed.
inline int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace pos::test
