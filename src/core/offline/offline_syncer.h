#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pos {

class DatabaseManager;

// Sends the till's offline journal by itself once a server answers again:
// a thread of its own that looks every `interval` (and at once when woken),
// never the GUI's. Each pass is bounded by the pool's own waits; `changed`
// hears the number still pending after every pass that had any (on this
// thread: a screen posts it to its own).
class OfflineSyncer final {
  public:
    OfflineSyncer(DatabaseManager& db, std::chrono::milliseconds interval,
                  std::function<void(int pending)> changed);
    ~OfflineSyncer();  // stops and joins the thread
    OfflineSyncer(const OfflineSyncer&) = delete;
    OfflineSyncer& operator=(const OfflineSyncer&) = delete;

    // Looks now (a sale was just kept offline).
    void wake();

  private:
    void run();
    void pass();

    DatabaseManager& db_;
    std::chrono::milliseconds interval_;
    std::function<void(int)> changed_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;  // last: started once everything it reads exists
};

}  // namespace pos
