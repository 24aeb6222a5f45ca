// Ten tills ringing cash sales at once, each with a manager of its own, on
// the real clock: every sale of one second shares the code's date and time,
// so each after the first needs a free suffix. Side by side with the same
// tills on clocks whose codes never meet (each till a day of its own, one
// second per sale), which is what the suffix search costs nothing in.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures per clock: latency of one sale (median, p99), sales per second, and
// the highest suffix given in one second.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/services/sale_service.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

constexpr int PRODUCTS = 2000;
constexpr int TILLS = 10;
constexpr int ROUNDS = 3;
constexpr auto ROUND_TIME = std::chrono::seconds(3);
// A ten-till burst is to cost at most this much more per sale than sales
// whose codes never meet.
constexpr double GOAL_RATIO = 2.0;

struct Till {
    Till(const TestDatabase& db, const std::filesystem::path& home, const pos::Clock& clock)
        : manager(db.mysql_json(), log.logger(), home / "data", credentials, clock) {}

    // One unit of a product drawn from the till's own sequence.
    bool sell(std::mt19937& rng) {
        std::uniform_int_distribution<long long> pick(1, PRODUCTS);
        pos::SaleRecord venta;
        venta.usuario_id = 1;
        venta.total = pos::Value::decimal("1.00");
        venta.items = {pos::SaleItem{pick(rng), "Producto", pos::Quantity::from_thousandths(1000),
                                     pos::Money::from_cents(100)}};
        const pos::Result r = manager.process_sale(venta);
        if (!r.ok) std::fprintf(stderr, "sale refused: %s\n", r.message.c_str());
        return r.ok;
    }

    pos::test::LogCapture log;
    pos::test::MemoryCredentialStore credentials;
    pos::DatabaseManager manager;
};

struct Figures {
    std::vector<double> ms;
    double per_second = 0;
};

// Every till sells for ROUND_TIME; the latency of each sale is kept.
Figures ring(std::vector<std::unique_ptr<Till>>& tills) {
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::mutex mutex;
    Figures out;
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int t = 0; t < TILLS; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(100u + static_cast<unsigned>(t));
            std::vector<double> mine;
            ready.fetch_add(1);
            while (ready.load() < TILLS) std::this_thread::yield();
            while (!stop.load()) {
                const auto s0 = Clock::now();
                if (tills[static_cast<std::size_t>(t)]->sell(rng)) mine.push_back(ms_since(s0));
            }
            std::lock_guard lock(mutex);
            out.ms.insert(out.ms.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(ROUND_TIME);
    stop = true;
    for (auto& th : threads) th.join();
    out.per_second = static_cast<double>(out.ms.size()) /
                     std::chrono::duration<double>(Clock::now() - t0).count();
    return out;
}

long long highest_suffix(TestDatabase& db) {
    return db
        .scalar("SELECT COALESCE(MAX(CAST(SUBSTRING(venta_codigo, 18) AS UNSIGNED)), 0) FROM venta")
        .to_int();
}

Figures run_rounds(const char* name, std::vector<std::unique_ptr<Till>>& tills) {
    Figures all;
    double per_second = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        Figures f = ring(tills);
        all.ms.insert(all.ms.end(), f.ms.begin(), f.ms.end());
        per_second += f.per_second;
        std::printf("%s round=%d sales/s=%.0f median=%.2f p99=%.2f ms\n", name, round + 1,
                    f.per_second, percentile(f.ms, 50), percentile(f.ms, 99));
        std::fflush(stdout);
    }
    all.per_second = per_second / ROUNDS;
    return all;
}

}  // namespace

int main() {
    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        fill_products(db, PRODUCTS, "1000000", "'Unidad'");
        db.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 0 WHERE caja_id = 1");

        std::vector<std::unique_ptr<TickingClock>> apart;
        std::vector<std::unique_ptr<Till>> real_clock, distinct;
        for (int t = 0; t < TILLS; ++t) {
            apart.push_back(std::make_unique<TickingClock>(t));
            real_clock.push_back(std::make_unique<Till>(db, home, pos::Clock::system()));
            distinct.push_back(std::make_unique<Till>(db, home, *apart.back()));
        }
        const Figures d = run_rounds("codes_apart", distinct);
        const Figures r = run_rounds("real_clock", real_clock);
        std::printf("codes_apart ten_tills median=%.2f p99=%.2f ms sales/s=%.0f\n",
                    percentile(d.ms, 50), percentile(d.ms, 99), d.per_second);
        std::printf(
            "real_clock ten_tills median=%.2f p99=%.2f ms sales/s=%.0f highest_suffix=%lld\n",
            percentile(r.ms, 50), percentile(r.ms, 99), r.per_second, highest_suffix(db));
        const double ratio = percentile(r.ms, 50) / percentile(d.ms, 50);
        std::printf("real_clock/codes_apart median ratio=%.2f goal<=%.2f %s\n", ratio, GOAL_RATIO,
                    ratio <= GOAL_RATIO ? "MET" : "NOT MET");
    });
}
