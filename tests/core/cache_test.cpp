#include "core/base/cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace pos {
namespace {

using std::chrono::seconds;
using steady = std::chrono::steady_clock;

// A hand-moved time source: tests step it to the exact instants that matter.
class CacheTest : public ::testing::Test {
  protected:
    steady::time_point now_ = steady::time_point{} + std::chrono::hours(1);
    // Captures the fixture, not a copy of the time, so a cache already built sees each later
    // advance. The callable must not outlive the fixture.
    SimpleCache::TimeSource source() {
        return [this] { return now_; };
    }
    void advance(steady::duration d) { now_ += d; }
};

TEST_F(CacheTest, EntryLivesExactlyItsLifetime) {
    struct Case {
        int ttl;                  // as passed to set (-1 = the cache's default)
        steady::duration expiry;  // the instant the entry must be gone
    };
    const std::vector<Case> cases = {
        {-1, seconds(600)}, {1800, seconds(1800)}, {300, seconds(300)}, {1, seconds(1)}};
    for (const auto& c : cases) {
        // The cache is new for each case but the clock runs on: the second case starts 599 s after
        // the first did. Only differences between instants count.
        SimpleCache cache(600, source());
        cache.set("k", 42, c.ttl);
        advance(c.expiry - std::chrono::nanoseconds(1));
        EXPECT_EQ(cache.get_as<int>("k"), 42) << "ttl " << c.ttl << ": still alive just before";
        advance(std::chrono::nanoseconds(1));
        EXPECT_FALSE(cache.get("k").has_value()) << "ttl " << c.ttl << ": a miss at the instant";
        // The expired read removed it: moving time back does not bring it back.
        now_ -= seconds(1);
        EXPECT_FALSE(cache.get("k").has_value()) << "ttl " << c.ttl << ": entry was removed";
    }
}

TEST_F(CacheTest, ZeroLifetimeIsAnImmediateMiss) {
    SimpleCache cache(600, source());
    // Zero is a real lifetime, unlike -1, which picks the default. The clock stands still between
    // set and get, so the entry has already expired.
    cache.set("k", std::string("v"), 0);
    EXPECT_FALSE(cache.get("k").has_value());
}

TEST_F(CacheTest, SetAgainReplacesValueAndRestartsLifetime) {
    SimpleCache cache(300, source());
    cache.set("tasa_dolar", 36.5);
    advance(seconds(200));
    cache.set("tasa_dolar", 37.0);
    advance(seconds(200));  // 400 s after the first set, 200 after the second
    // Had the second set kept the first expiry at 300 s, this read at 400 s would miss.
    EXPECT_EQ(cache.get_as<double>("tasa_dolar"), 37.0);
    advance(seconds(100));
    EXPECT_FALSE(cache.get("tasa_dolar").has_value());
}

TEST_F(CacheTest, RemoveAndClearTouchOnlyWhatTheyName) {
    SimpleCache cache(600, source());
    cache.set("empresa_config", std::string("cfg"));
    cache.set("tasa_dolar", 36.5);
    cache.remove("empresa_config");
    EXPECT_FALSE(cache.get("empresa_config").has_value());
    EXPECT_EQ(cache.get_as<double>("tasa_dolar"), 36.5);
    cache.remove("absent");  // no effect, no error
    EXPECT_EQ(cache.get_as<double>("tasa_dolar"), 36.5);

    // Put back so that clear has two entries to drop; otherwise the earlier remove alone would
    // explain the miss below.
    cache.set("empresa_config", std::string("cfg"));
    cache.clear();
    EXPECT_FALSE(cache.get("empresa_config").has_value());
    EXPECT_FALSE(cache.get("tasa_dolar").has_value());
    cache.set("tasa_dolar", 40.0);  // usable after clear
    EXPECT_EQ(cache.get_as<double>("tasa_dolar"), 40.0);
}

TEST_F(CacheTest, GetAsOfTheWrongTypeIsAMissButKeepsTheEntry) {
    SimpleCache cache(600, source());
    cache.set("k", 42);
    EXPECT_FALSE(cache.get_as<std::string>("k").has_value());
    EXPECT_EQ(cache.get_as<int>("k"), 42);
    EXPECT_FALSE(cache.get_as<int>("missing").has_value());
}

// A reader that read the store before a writer's commit and invalidation must
// not put its old value back over the change.
TEST_F(CacheTest, AValueReadBeforeAnInvalidationIsNotKept) {
    struct Case {
        const char* between;  // what happens between the reader's version and its store
        void (*change)(SimpleCache&);
        bool kept;
    };
    const Case cases[] = {
        {"nothing", [](SimpleCache&) {}, true},
        {"the key removed", [](SimpleCache& c) { c.remove("tasa"); }, false},
        {"the key set", [](SimpleCache& c) { c.set("tasa", 40); }, false},
        {"the cache cleared", [](SimpleCache& c) { c.clear(); }, false},
        {"the keys of a prefix removed", [](SimpleCache& c) { c.remove_prefix("ta"); }, false},
        // Another reader filling its own key changes nothing in the store.
        {"another key filled", [](SimpleCache& c) { c.set_if_unchanged("config", 1, c.version()); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        SimpleCache cache(600, source());
        const std::uint64_t seen = cache.version();
        c.change(cache);
        EXPECT_EQ(cache.set_if_unchanged("tasa", 36, seen), c.kept);
        if (c.kept)
            EXPECT_EQ(cache.get_as<int>("tasa"), 36);
        else
            EXPECT_NE(cache.get_as<int>("tasa"), 36);
    }
}

TEST(SimpleCacheDefaults, DefaultLifetimeIs300Seconds) {
    SimpleCache plain;
    EXPECT_EQ(plain.default_ttl(), 300);

    auto now = steady::time_point{} + std::chrono::hours(5);
    SimpleCache cache(300, [&] { return now; });
    EXPECT_EQ(cache.default_ttl(), 300);
    cache.set("k", 1);
    now += seconds(299);
    EXPECT_TRUE(cache.get("k").has_value());
    now += seconds(1);
    EXPECT_FALSE(cache.get("k").has_value());
}

TEST(SimpleCacheThreads, ConcurrentSetGetRemoveStayConsistent) {
    SimpleCache cache(600);
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value because the loop goes on changing it; the locals captured by
        // reference stay alive until the joins.
        threads.emplace_back([&, t] {
            const std::string own = "own_" + std::to_string(t);
            for (int i = 0; i < ROUNDS; ++i) {
                cache.set(own, i);
                // Only this thread writes its key: it must read back what it wrote.
                if (cache.get_as<int>(own) != i) ++wrong;
                // A key every thread fights over: any value seen is a whole one.
                cache.set("shared", std::string(16, static_cast<char>('a' + t)));
                // A miss is allowed here, since another thread may just have removed the key.
                if (auto v = cache.get_as<std::string>("shared")) {
                    if (v->size() != 16 || v->find_first_not_of(v->front()) != std::string::npos)
                        ++wrong;
                }
                if (i % 100 == 0) cache.remove("shared");
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Own keys are never removed, so each must still hold the last round's value, 1999.
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(cache.get_as<int>("own_" + std::to_string(t)), ROUNDS - 1);
}

}  // namespace
}  // namespace pos
