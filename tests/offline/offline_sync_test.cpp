// Tills that lose their server keep selling into their own journal; when a
// server answers again every kept sale lands once, with the moment it was
// made and its ticket's provisional code, and the stock and the drawer's
// rows agree with what was sold.

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/offline/offline_syncer.h"
#include "platform/offline_journal.h"
#include "support/exact_numbers.h"
#include "support/link_proxy.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::qty;
using test::usd;

// With OFFLINE_PER_TILL this makes 3 * 167 = 501 kept sales. Each till also sells once while
// connected, so the server ends with 504.
constexpr int TILLS = 3;
// Sales each till makes while its server is gone.
constexpr int OFFLINE_PER_TILL = 167;

// Builds a local time in January 2027. tm_year counts from 1900 and tm_mon from 0, and the -1
// leaves daylight saving to the C library.
std::tm moment(int day, int hour) {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return t;
}

// Holds two clocks a day apart: the base fixture's stands at 4 January 09:00 for selling, later_
// at 5 January 10:00 for syncing. A row stamped with the time of sending is therefore told apart
// from one stamped with the time of sale.
class OfflineSyncTest : public test::DatabaseFixture {
  protected:
    OfflineSyncTest() : DatabaseFixture(moment(4, 9)), later_(moment(5, 10)) {
        dir_ = fs::temp_directory_path() / ("velmora-offline-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~OfflineSyncTest() override { fs::remove_all(dir_); }

    std::int64_t add_product(const std::string& nombre, const char* stock) {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_precio_venta_1", Value::decimal("1.50")},
                               {"producto_stock_total", Value::decimal(stock)}});
    }
    // Two units at 1.50 make the 3.00 total, so each sale takes 2 from the stock and adds 3.00 to
    // the drawer; the closing sums rely on both. No venta_uuid is set here.
    SaleRecord sale_of(std::int64_t producto, const std::string& tipo = "Contado") const {
        SaleRecord r;
        r.usuario_id = 1;
        r.total = Value(usd("3.00"));
        r.items = {{producto, "Harina", qty("2"), usd("1.50")}};
        r.tipo_pago = tipo;
        return r;
    }
    // A till of its own (manager, credential store, journal file) reaching
    // the server through `address`.
    struct Till {
        // Members are destroyed in reverse order, so the manager, which is handed a bare pointer
        // to the journal, goes before the journal does.
        test::MemoryCredentialStore creds;
        std::unique_ptr<OfflineJournal> journal;
        std::unique_ptr<DatabaseManager> manager;
    };
    std::unique_ptr<Till> till(int n, const std::string& address, const Clock& clock,
                               const fs::path& journal_file) {
        auto t = std::make_unique<Till>();
        nlohmann::json settings = db.mysql_json();
        // The given address replaces the whole server list, so once the link is cut there is no
        // second server to fall back on.
        settings["db_servers"] = {address};
        t->journal = std::make_unique<OfflineJournal>(journal_file, "T" + std::to_string(n));
        t->manager =
            std::make_unique<DatabaseManager>(settings, log.logger(), dir_, t->creds, clock);
        t->manager->set_offline_journal(t->journal.get());
        return t;
    }
    fs::path journal_of(int n) const { return dir_ / ("till" + std::to_string(n) + ".db"); }
    std::string direct() const { return "127.0.0.1:" + std::to_string(db.settings().port); }
    std::int64_t count(const std::string& sql) { return db.scalar(sql).to_int(); }

    test::FixedClock later_;
    fs::path dir_;
};

// Sells online, then offline, then syncs from fresh tills that open the same journal files, and
// finally sends one journal a second time to show that a replay adds nothing.
TEST_F(OfflineSyncTest, SalesKeptOfflineLandOnceWithTheirTimeAndCode) {
    const std::int64_t harina = add_product("Harina", "100000");
    test::LinkProxy link(db.settings().port);
    const std::string through_link = "127.0.0.1:" + std::to_string(link.port());
    std::vector<std::unique_ptr<Till>> tills;
    for (int n = 1; n <= TILLS; ++n) tills.push_back(till(n, through_link, clock, journal_of(n)));
    for (auto& t : tills)
        ASSERT_EQ(t->manager->process_sale_answer(sale_of(harina)).fate, SaleFate::registered);

    // Listening stops before the open connections are cut; the other way round, a till could
    // reconnect in between and register its sale on the server.
    link.stop_listening();
    link.cut_all();
    std::vector<std::string> codes;
    for (int i = 0; i < OFFLINE_PER_TILL; ++i) {
        // Tills take turns within each round, so the first code collected is T1's number 1 and the
        // last is T3's number 167.
        for (int n = 0; n < TILLS; ++n) {
            const SaleAnswer answer = tills[n]->manager->process_sale_answer(sale_of(harina));
            ASSERT_EQ(answer.fate, SaleFate::journaled) << answer.result.message;
            codes.push_back(answer.result.message);
        }
    }
    EXPECT_EQ(codes.front(), "OFF-T1-1");
    EXPECT_EQ(codes.back(), "OFF-T3-" + std::to_string(OFFLINE_PER_TILL));
    const SaleAnswer credit = tills[0]->manager->process_sale_answer(sale_of(harina, "Crédito"));
    EXPECT_EQ(credit.fate, SaleFate::refused);
    EXPECT_EQ(credit.result.message,
              "Sin conexión con el servidor: las ventas a crédito no se pueden registrar hasta "
              "que vuelva.");
    EXPECT_EQ(tills[0]->manager->offline_pending(), OFFLINE_PER_TILL);
    // A sync cut off before its marks were kept: this copy of the first
    // till's journal still holds every sale as pending.
    tills[0]->journal.reset();
    // The journal is closed before the copy because, in write-ahead mode, recent rows can sit in a
    // side file until the last connection closes. A copy of the main file alone could lack them.
    fs::copy_file(journal_of(1), dir_ / "unmarked.db");
    tills.clear();

    // The server answers again; each till sends its journal.
    const auto started = std::chrono::steady_clock::now();
    for (int n = 1; n <= TILLS; ++n) {
        auto t = till(n, direct(), later_, journal_of(n));
        const OfflineSync sync = t->manager->sync_offline_sales();
        EXPECT_EQ(sync.synced, OFFLINE_PER_TILL);
        EXPECT_EQ(sync.refused + sync.pending, 0);
        EXPECT_EQ(t->manager->offline_pending(), 0);
    }
    std::printf("sync of %d offline sales: %.2f s\n", TILLS * OFFLINE_PER_TILL,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // The server already holds these 167 sales. They still have to be reported as synced, so that
    // the journal can let go of them, while the counts below stay unchanged.
    auto again = till(1, direct(), later_, dir_ / "unmarked.db");
    EXPECT_EQ(again->manager->sync_offline_sales().synced, OFFLINE_PER_TILL);

    const int sold = TILLS * (OFFLINE_PER_TILL + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta"), sold);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT venta_uuid FROM venta GROUP BY venta_uuid "
                    "HAVING COUNT(*) > 1) d"),
              0);
    // COUNT(DISTINCT) skips NULL, so the three sales made online, which have no provisional code,
    // stay out and 501 remain.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT venta_codigo_offline) FROM venta"),
              TILLS * OFFLINE_PER_TILL);
    // Each kept sale bears the day it was made, not the day it was sent.
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta WHERE venta_codigo_offline IS NOT NULL AND "
                    "venta_fecha = '2027-01-04' AND venta_hora = '09:00:00'"),
              TILLS * OFFLINE_PER_TILL);
    // 504 sales of 2 units leave 100000 - 1008 = 98992. A replayed sale that took stock again
    // would lower this.
    EXPECT_EQ(db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {harina})
                  .to_quantity(),
              qty("100000") - qty(std::to_string(2 * sold)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja_movimiento WHERE movimiento_tipo = 'venta'"), sold);
    // 504 sales at 3.00 come to 1512.00, compared as exact money and not as floating point.
    EXPECT_EQ(db.scalar("SELECT SUM(movimiento_monto_usd) FROM caja_movimiento WHERE "
                        "movimiento_tipo = 'venta'")
                  .to_money(),
              qty(std::to_string(sold)) * usd("3.00"));
}

// The worker sends the journal by itself once a server answers, off the
// thread that sells, and says when nothing is left.
TEST_F(OfflineSyncTest, TheWorkerSendsTheJournalWhenAServerAnswers) {
    constexpr int KEPT = 20;
    const std::int64_t harina = add_product("Harina", "1000");
    {
        // This scope ends the offline till and closes its journal before another till opens the
        // same file below.
        test::LinkProxy link(db.settings().port);
        auto offline = till(1, "127.0.0.1:" + std::to_string(link.port()), clock, journal_of(1));
        link.stop_listening();
        link.cut_all();
        for (int i = 0; i < KEPT; ++i)
            ASSERT_EQ(offline->manager->process_sale_answer(sale_of(harina)).fate,
                      SaleFate::journaled);
    }
    auto back = till(1, direct(), later_, journal_of(1));
    std::mutex mutex;
    std::condition_variable told;
    // Stays empty until the first report, so the wait for 0 cannot be satisfied by an initial
    // value.
    std::optional<int> last;
    std::thread::id teller;
    {
        // The callback writes locals of this test from another thread, so they are declared
        // outside this scope and outlive the syncer.
        OfflineSyncer syncer(*back->manager, std::chrono::milliseconds(50), [&](int pending) {
            std::lock_guard lock(mutex);
            last = pending;
            teller = std::this_thread::get_id();
            told.notify_all();
        });
        // Declared after the syncer, so it is released before the syncer is destroyed; a callback
        // waiting for the mutex at that moment can then go on.
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a report that came before this line is not
        // lost.
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(10), [&] { return last == 0; }))
            << "the worker never reported an empty journal";
        EXPECT_NE(teller, std::this_thread::get_id());
    }
    // Taken together with the plain count below: equal numbers mean that each kept sale landed,
    // and landed once.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT venta_uuid) FROM venta"), KEPT);
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta"), KEPT);
    EXPECT_EQ(back->manager->offline_pending(), 0);
}

}  // namespace
}  // namespace pos
