#pragma once

// Fixtures for tests that drive the stores through the facade, the way the
// screens do.

#include <atomic>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/database_manager.h"
#include "support/test_database.h"

namespace pos::test {

// A fresh database with the full schema, a log to read back, an in-memory
// credential store and a clock that stands still (3 March 2025, 14:05:09
// unless the fixture names another moment).
class DatabaseFixture : public ::testing::Test {
  protected:
    DatabaseFixture() = default;
    explicit DatabaseFixture(const std::tm& now) : clock(now) {}

    TestDatabase db;
    LogCapture log;
    MemoryCredentialStore creds;
    FixedClock clock;
};

// The same with one DatabaseManager on that database, as a program holds it.
class ManagerFixture : public DatabaseFixture {
  protected:
    explicit ManagerFixture(std::filesystem::path data_dir = std::filesystem::temp_directory_path())
        : manager(db.mysql_json(), log.logger(), std::move(data_dir), creds, clock) {}
    explicit ManagerFixture(const std::tm& now,
                            std::filesystem::path data_dir = std::filesystem::temp_directory_path())
        : DatabaseFixture(now),
          manager(db.mysql_json(), log.logger(), std::move(data_dir), creds, clock) {}

    DatabaseManager manager;
};

// `count` tills, each a program of its own: its own credential store and
// manager (so its own pool and connections), all on one database.
class Tills {
  public:
    Tills(std::size_t count, const TestDatabase& db, const std::shared_ptr<spdlog::logger>& logger,
          const Clock& clock = Clock::system(), const std::filesystem::path& data_dir = "/data") {
        for (std::size_t i = 0; i < count; ++i) {
            stores_.push_back(std::make_unique<MemoryCredentialStore>());
            managers_.push_back(std::make_unique<DatabaseManager>(db.mysql_json(), logger, data_dir,
                                                                  *stores_.back(), clock));
        }
    }

    DatabaseManager& operator[](std::size_t i) { return *managers_.at(i); }
    std::size_t size() const { return managers_.size(); }

  private:
    std::vector<std::unique_ptr<MemoryCredentialStore>> stores_;
    std::vector<std::unique_ptr<DatabaseManager>> managers_;
};

// Runs work(0) ... work(count - 1) on threads of their own that all start at
// the same moment, and waits for every one of them.
inline void run_together(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < count) std::this_thread::yield();
            work(i);
        });
    }
    for (auto& t : threads) t.join();
}

}  // namespace pos::test
