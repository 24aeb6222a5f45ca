/*
 * Keeps values of any type by key until their expiry, and counts the changes made by writers. A
 * reader compares that count before and after its slow read, so it cannot put back a value that a
 * writer has just replaced or dropped.
 */
#include "core/base/cache.h"

#include <utility>

namespace pos {

SimpleCache::SimpleCache(int default_ttl_s, TimeSource now)
    : default_ttl_(default_ttl_s), now_(std::move(now)) {}

void SimpleCache::set(const std::string& key, std::any value, int ttl_s) {
    const int ttl = ttl_s < 0 ? default_ttl_ : ttl_s;
    std::lock_guard lock(mutex_);
    const auto expires = now_() + std::chrono::seconds(ttl);
    entries_.insert_or_assign(key, Entry{std::move(value), expires});
    ++changes_;
}

std::uint64_t SimpleCache::version() {
    std::lock_guard lock(mutex_);
    return changes_;
}

bool SimpleCache::set_if_unchanged(const std::string& key, std::any value, std::uint64_t seen,
                                   int ttl_s) {
    const int ttl = ttl_s < 0 ? default_ttl_ : ttl_s;
    std::lock_guard lock(mutex_);
    // Seen 4 and still 4 stores the value; a remove in between makes it 5 and the fill is refused.
    // Check and insert share one lock, so no writer slips between them.
    if (changes_ != seen) return false;
    // A reader's fill says nothing new of the store: other readers' fills stand.
    entries_.insert_or_assign(key, Entry{std::move(value), now_() + std::chrono::seconds(ttl)});
    return true;
}

std::optional<std::any> SimpleCache::get(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    if (now_() >= it->second.expires) {
        entries_.erase(it);
        return std::nullopt;
    }
    return it->second.value;
}

void SimpleCache::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
    ++changes_;
}

void SimpleCache::remove_prefix(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    // The map is sorted, so keys sharing the prefix lie together from lower_bound on and the loop
    // stops at the first other key.
    for (auto it = entries_.lower_bound(prefix);
         it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = entries_.erase(it);
    // Counted even when nothing matched, since a reader may be about to fill such a key.
    ++changes_;
}

void SimpleCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    ++changes_;
}

}  // namespace pos
