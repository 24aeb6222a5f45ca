// A till with a stand-by server: when the server it writes to is lost (gone,
// or stalled), it sells again on the stand-by within seconds, and the cashier
// is told while it switches. Two real servers: a private one (the one lost,
// reached through a loopback proxy) and the test command's (the stand-by),
// each with the shop's tables; the till's account exists on both.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "support/link_proxy.h"
#include "support/private_server.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

// The same id is inserted on both servers, so one sale record is valid on whichever of them the
// till uses.
constexpr std::int64_t PRODUCT = 500;
constexpr double SWITCH_GOAL_S = 10.0;

// The server to be lost lives for the whole suite and the stand-by database for one test. Both
// hold a database of the same name, reached with the same account, so the two sets of settings
// differ only in the port.
class StandByTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        lost_ = new test::PrivateServer();
        // This account must exist before the fixture's constructor runs, as that signs in on the
        // private server with the shared user and password.
        const ConnectionSettings shared = test::server_settings();
        // The till signs in on both servers with one account, as on a cluster.
        lost_->admin("CREATE USER '" + shared.user + "'@'127.0.0.1' IDENTIFIED BY '" +
                     shared.password + "'");
        lost_->admin("GRANT ALL PRIVILEGES ON *.* TO '" + shared.user + "'@'127.0.0.1'");
    }
    static void TearDownTestSuite() {
        delete lost_;
        lost_ = nullptr;
    }

    StandByTest() {
        // The same tables and product on the server to be lost.
        ConnectionSettings first = standby_.settings();
        // Only the port is taken from these settings, so the database name passed here has no
        // effect.
        first.port = lost_->settings("x").port;
        DatabaseManager maker(test::mysql_json(first), log_.logger(), "/tmp", creds_, clock_);
        maker.create_schema(
            {test::TestDatabase::admin_login(), test::TestDatabase::admin_password()}, "Tienda");
        first_ = first;
        // The insert relies on both databases having their tables: the first got them from
        // create_schema just above, the stand-by brings its own.
        for (const ConnectionSettings& s : {first_, standby_.settings()}) {
            auto conn = open_connection(s);
            MySQLCursor(*conn).execute(
                "INSERT INTO producto (producto_id, producto_codigo, producto_nombre, "
                "producto_precio_venta_1, producto_stock_total) VALUES (?, 'P', 'Pan', 1, 100)",
                {PRODUCT});
            // Each connection closes at the end of its round, and without a commit an open
            // transaction would be rolled back with it.
            MySQLCursor(*conn).execute("COMMIT");
        }
    }
    // The private server outlives the test, so its copy of the database is dropped here. The name
    // can still be read because members are destroyed after this body.
    ~StandByTest() override { lost_->admin("DROP DATABASE IF EXISTS `" + standby_.name() + "`"); }

    static SaleRecord one_bread() {
        SaleRecord r;
        r.usuario_id = 1;
        r.total = Value::decimal("1.00");
        r.items = {{PRODUCT, "Pan", Quantity::from_thousandths(1000), Money::from_cents(100)}};
        return r;
    }
    // How many sales stand under `uuid` on the server of `settings`.
    static std::int64_t stored(const ConnectionSettings& settings, const std::string& uuid) {
        auto conn = open_connection(settings);
        return MySQLCursor(*conn)
            .execute("SELECT COUNT(*) FROM venta WHERE venta_uuid = ?", {uuid})
            .fetchone()
            ->at(0)
            .to_int();
    }

    static inline test::PrivateServer* lost_ = nullptr;
    test::TestDatabase standby_;
    ConnectionSettings first_;
    test::LogCapture log_;
    test::MemoryCredentialStore creds_;
    test::FixedClock clock_;
};

struct Loss {
    const char* name;
    std::function<void(test::LinkProxy&)> lose;
};

TEST_F(StandByTest, ATillThatLosesItsServerSellsOnTheStandByWithinTenSeconds) {
    const std::vector<Loss> losses = {
        {"gone as the sale starts: the line breaks and connections are refused",
         [](test::LinkProxy& link) {
             // Listening stops before the lines are cut; in the other order the till could
             // reconnect through the proxy in between.
             link.stop_listening();
             link.cut_all();
         }},
        {"gone while the till waits for its next sale",
         [](test::LinkProxy& link) {
             link.stop_listening();
             link.cut_all();
             // The lines are closed before the sale: it finds them so as it starts.
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
         }},
        {"stalled: SIGSTOP, the line stays open and silent",
         [](test::LinkProxy&) { lost_->pause(); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        // The stand-by's address is the same in each round, so without this a line logged in an
        // earlier round would satisfy the log check at the end.
        log_.clear();
        // Each round needs a new proxy and a new till, because the losses leave the old link
        // unusable and the old till on the stand-by.
        test::LinkProxy link(first_.port);
        nlohmann::json settings = test::mysql_json(standby_.settings());
        const std::string first_address = "127.0.0.1:" + std::to_string(link.port());
        const std::string standby_address = "127.0.0.1:" + std::to_string(standby_.settings().port);
        // The order matters: the till is expected to write to the first address, which the stored
        // count checks before the loss.
        settings["db_servers"] = {first_address, standby_address};
        DatabaseManager till(settings, log_.logger(), "/tmp", creds_, clock_);
        std::mutex mutex;
        std::vector<std::string> told;
        till.on_server_change([&](const ServerNotice& notice) {
            // The notice may arrive on another thread, so the list is guarded both here and where
            // it is compared.
            std::lock_guard lock(mutex);
            told.push_back(notice.message);
        });

        const SaleAnswer before = till.process_sale_answer(one_bread());
        ASSERT_EQ(before.fate, SaleFate::registered) << before.result.message;
        EXPECT_EQ(stored(first_, before.venta_uuid), 1) << "the first server is written to";

        loss.lose(link);
        const auto lost_at = std::chrono::steady_clock::now();
        SaleAnswer after;
        int tries = 0;
        // Tries at least once, then again every 100 ms or so until a sale is registered. The 30 s
        // limit is above the 10 s goal, so a switch that takes 15 s is still measured and reported
        // as too slow.
        do {
            if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The till's clock moves on one second per try, whatever real time passes; the time
            // reported comes from steady_clock and is not affected.
            clock_.advance(std::chrono::seconds(1));
            after = till.process_sale_answer(one_bread());
            ++tries;
        } while (after.fate != SaleFate::registered &&
                 std::chrono::steady_clock::now() - lost_at < std::chrono::seconds(30));
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - lost_at).count();
        // Runs for all three losses, though only the last one pauses the server. It must come
        // before the checks, since the count on the first server needs an answer and a failed
        // ASSERT would leave it stopped.
        lost_->resume();
        std::printf(
            "stand-by (%s): sold again on the stand-by %.2f s after the loss, %d tries "
            "(goal <= %.0f s)\n",
            loss.name, took, tries, SWITCH_GOAL_S);
        ASSERT_EQ(after.fate, SaleFate::registered) << after.result.message;
        EXPECT_LE(took, SWITCH_GOAL_S);
        EXPECT_EQ(stored(standby_.settings(), after.venta_uuid), 1);
        // The sale must stand on one server only: once on the stand-by and not at all on the
        // first, which would otherwise hold a second copy.
        EXPECT_EQ(stored(first_, after.venta_uuid), 0);
        std::lock_guard lock(mutex);
        // Compares the whole list, so the cashier must be told exactly twice and in this order,
        // however many tries the switch took.
        EXPECT_EQ(told, (std::vector<std::string>{"Se perdió el servidor " + first_address +
                                                      "; cambiando a " + standby_address + "…",
                                                  "Conectado a " + standby_address}));
        EXPECT_TRUE(log_.contains(spdlog::level::info, "Conectado a " + standby_address));
    }
}

}  // namespace
}  // namespace pos
