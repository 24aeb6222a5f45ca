#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pos {

// Process-wide in-memory cache; every operation runs under one lock.
class SimpleCache {
  public:
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

    explicit SimpleCache(int default_ttl_s = 300, TimeSource now = std::chrono::steady_clock::now);

    // ttl_s < 0 means the cache's default lifetime.
    void set(const std::string& key, std::any value, int ttl_s = -1);
    // A miss for absent keys; an entry read at or after its expiry instant is
    // removed and is a miss.
    std::optional<std::any> get(const std::string& key);
    template <class T>
    std::optional<T> get_as(const std::string& key) {
        auto v = get(key);
        if (!v) return std::nullopt;
        if (auto* p = std::any_cast<T>(&*v)) return *p;
        return std::nullopt;
    }
    void remove(const std::string& key);
    // Every key that starts with `prefix` (entries kept per day, per till).
    void remove_prefix(const std::string& prefix);
    void clear();

    // A reader that fills the cache from the store takes version() before its
    // read and stores with set_if_unchanged: when any set, remove or clear came
    // in between (a writer invalidating after its commit), the value it read
    // may be older than the store and is not kept. Another reader's fill
    // does not count, so reads that fill several keys in turn keep them all.
    // False when not kept.
    std::uint64_t version();
    bool set_if_unchanged(const std::string& key, std::any value, std::uint64_t seen,
                          int ttl_s = -1);
    int default_ttl() const { return default_ttl_; }

  private:
    struct Entry {
        std::any value;
        std::chrono::steady_clock::time_point expires;
    };
    int default_ttl_;
    TimeSource now_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::uint64_t changes_ = 0;
};

}  // namespace pos
