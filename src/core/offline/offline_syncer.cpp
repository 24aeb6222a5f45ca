/*
 * Runs one background thread that makes a pass at start and then after each interval or wake, with
 * `mutex_` guarding only the two flags that wake() and the destructor set.
 */
#include "core/offline/offline_syncer.h"

#include <exception>

#include <spdlog/logger.h>

#include "core/database_manager.h"

namespace pos {

OfflineSyncer::OfflineSyncer(DatabaseManager& db, std::chrono::milliseconds interval,
                             std::function<void(int pending)> changed)
    : db_(db), interval_(interval), changed_(std::move(changed)), thread_([this] { run(); }) {}

OfflineSyncer::~OfflineSyncer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // A pass under way is finished first, so destruction can take as long as that pass.
    thread_.join();
}

void OfflineSyncer::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void OfflineSyncer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The lock is released during the pass so that wake() need not wait for the server. A wake
        // arriving meanwhile leaves woken_ set, and the wait below then returns at once for
        // another pass.
        lock.unlock();
        pass();
        lock.lock();
        cv_.wait_for(lock, interval_, [this] { return stopping_ || woken_; });
        woken_ = false;
    }
}

void OfflineSyncer::pass() {
    try {
        if (db_.offline_pending() == 0) return;
        (void)db_.sync_offline_sales();
        if (changed_) changed_(db_.offline_pending());
    } catch (const std::exception& e) {
        // The journal unreadable: the next pass tries again.
        db_.logger()->error("Error sincronizando ventas sin conexión: {}", e.what());
    }
}

}  // namespace pos
