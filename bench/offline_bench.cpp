// The offline journal's figures: a cashier's sale kept in the journal (the
// server refuses the connection) beside one the server takes, and the time
// the sync of 500 kept sales needs once the server answers again.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/services/sale_service.h"
#include "platform/offline_journal.h"
#include "support/exact_numbers.h"
#include "support/link_proxy.h"
#include "support/test_database.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Compares the same one-line sale on two paths: straight to the server, and into a journal file
// after the link has been cut. Three tills play the parts: one online, one behind a proxy that is
// cut, and one that opens the cut till's journal file and sends its sales on. The cut till must be
// gone before the last one opens that file. The goals are printed as MET or NOT MET and do not
// change the exit status; a sale with an unexpected fate does.
constexpr int ONLINE_SALES = 300;
constexpr int OFFLINE_SALES = 500;
constexpr double GOAL_SYNC_S = 10.0;
constexpr double GOAL_RATIO = 1.5;

pos::SaleRecord sale_of(long long producto) {
    pos::SaleRecord r;
    // The total is that of the single line, 2 x 1.50 = 3.00, and has to be changed along with it.
    r.usuario_id = 1;
    r.total = pos::Value(pos::test::usd("3.00"));
    r.items = {{producto, "Harina", pos::test::qty("2"), pos::test::usd("1.50")}};
    return r;
}

// A till reaching the server at `address`, keeping its offline sales in `journal`.
struct Till {
    pos::test::LogCapture log;
    pos::test::MemoryCredentialStore creds;
    // Declared before the manager, which keeps only a plain pointer to it, so the manager is
    // destroyed first.
    std::unique_ptr<pos::OfflineJournal> journal;
    std::unique_ptr<pos::DatabaseManager> manager;
    Till(TestDatabase& db, const std::string& address, const std::filesystem::path& file,
         const std::filesystem::path& home) {
        nlohmann::json settings = db.mysql_json();
        // Replaces the server list with one address, so that a cut link leaves the till no other
        // server to turn to.
        settings["db_servers"] = {address};
        journal = std::make_unique<pos::OfflineJournal>(file, "B1");
        manager = std::make_unique<pos::DatabaseManager>(settings, log.logger(), home, creds,
                                                         pos::Clock::system());
        manager->set_offline_journal(journal.get());
    }
};

// Milliseconds of each of `count` sales, failing loudly on any other fate.
std::vector<double> ring(pos::DatabaseManager& till, long long producto, int count,
                         pos::SaleFate expected) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        const pos::SaleAnswer answer = till.process_sale_answer(sale_of(producto));
        ms.push_back(ms_since(t0));
        // Checked after the time is taken. A sale that reached the server when it should have been
        // journaled would spoil the figure, so the first one stops the run.
        if (answer.fate != expected) throw std::runtime_error(answer.result.message);
    }
    return ms;
}

}  // namespace

int main() {
    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        // The stock covers the whole run: 300 + 1 + 500 sales of 2 units take 1,602 of the
        // 1,000,000.
        const long long harina =
            db.exec(
                  "INSERT INTO producto (producto_codigo, producto_nombre, "
                  "producto_precio_venta_1, producto_stock_total) VALUES (?, ?, ?, ?)",
                  {"C-H", "Harina", pos::Value::decimal("1.50"), pos::Value::decimal("1000000")})
                .lastrowid;
        const std::filesystem::path file = home / "ventas_offline.db";
        const std::string direct = "127.0.0.1:" + std::to_string(db.settings().port);

        // Has a journal file of its own, so nothing from this till can end up among the sales to
        // be synced.
        Till online(db, direct, home / "online.db", home);
        const std::vector<double> online_ms =
            ring(*online.manager, harina, ONLINE_SALES, pos::SaleFate::registered);

        pos::test::LinkProxy link(db.settings().port);
        std::vector<double> offline_ms;
        {
            Till cut(db, "127.0.0.1:" + std::to_string(link.port()), file, home);
            (void)ring(*cut.manager, harina, 1, pos::SaleFate::registered);
            // Stops new connections first; in the other order the till could connect again between
            // the two calls.
            link.stop_listening();
            link.cut_all();
            offline_ms = ring(*cut.manager, harina, OFFLINE_SALES, pos::SaleFate::journaled);
        }

        // The block above has closed the cut till, so the journal file has one user again. This
        // till goes to the server directly, past the stopped proxy.
        Till back(db, direct, file, home);
        const auto t0 = Clock::now();
        const pos::OfflineSync sync = back.manager->sync_offline_sales();
        const double sync_s = ms_since(t0) / 1000.0;
        const double online_median = percentile(online_ms, 50);
        const double offline_median = percentile(offline_ms, 50);
        // With medians of 2.0 ms online and 3.0 ms offline the ratio is 1.50, which still meets
        // the goal.
        const double ratio = offline_median / online_median;
        std::printf("online sale median=%.2f ms p99=%.2f ms (%d sales)\n", online_median,
                    percentile(online_ms, 99), ONLINE_SALES);
        std::printf("offline sale median=%.2f ms p99=%.2f ms (%d sales)\n", offline_median,
                    percentile(offline_ms, 99), OFFLINE_SALES);
        std::printf("offline/online median ratio=%.2f goal<=%.2f %s\n", ratio, GOAL_RATIO,
                    ratio <= GOAL_RATIO ? "MET" : "NOT MET");
        // A single refused or pending sale means NOT MET, however quick the sync was.
        std::printf(
            "sync of %d kept sales: synced=%d refused=%d pending=%d in %.2f s goal<=%.1f s %s\n",
            OFFLINE_SALES, sync.synced, sync.refused, sync.pending, sync_s, GOAL_SYNC_S,
            sync.synced == OFFLINE_SALES && sync_s <= GOAL_SYNC_S ? "MET" : "NOT MET");
    });
}
