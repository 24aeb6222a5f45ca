// A server that stops answering (SIGSTOP) must not hold any store call longer
// than the read time-out; each call answers the failure its caller handles.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/db/schema.h"
#include "core/services/sale_service.h"
#include "support/private_server.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

// Both time-outs are in seconds. READ_TIMEOUT serves for reads and writes alike, and the tests
// allow half a second on top, so an answer may take at most 2.5 s.
constexpr int READ_TIMEOUT = 2;
constexpr int CONNECT_TIMEOUT = 1;
// Opening part of the failure text. The dump test appends the seconds to it, giving " no responde
// (2 s sin respuesta)", so the trailing bracket belongs here.
const std::string STALLED = " no responde (";

nlohmann::json stall_settings(const ConnectionSettings& s) {
    auto json = test::mysql_json(s);
    json["connect_timeout"] = CONNECT_TIMEOUT;
    json["read_timeout"] = READ_TIMEOUT;
    json["write_timeout"] = READ_TIMEOUT;
    return json;
}

// One server serves the whole suite, while settings, log and credentials are new for each test. A
// test that pauses the server must resume it before any check that can return early, or the next
// test starts against a stopped server.
class StalledServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new test::PrivateServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    StalledServerTest() : settings_(stall_settings(server_->settings("velmora_stall"))) {}

    // The manager is returned as a temporary, so it is built in place in the caller's variable.
    // Each call makes a separate manager over the same fixture members.
    DatabaseManager make_manager() {
        return DatabaseManager(settings_, log_.logger(), std::filesystem::temp_directory_path(),
                               creds_, clock_);
    }

    static inline test::PrivateServer* server_ = nullptr;
    nlohmann::json settings_;
    test::LogCapture log_;
    test::MemoryCredentialStore creds_;
    test::FixedClock clock_;
};

// The total must agree with the line: 1000 thousandths is one unit, at 250 cents, which makes
// 2.50.
SaleRecord one_unit_sale(std::int64_t producto_id) {
    SaleRecord sale;
    sale.usuario_id = 1;
    sale.total = Value::decimal("2.50");
    sale.items = {
        SaleItem{producto_id, "Pan", Quantity::from_thousandths(1000), Money::from_cents(250)}};
    return sale;
}

struct StoreCall {
    const char* name;
    std::function<std::string()> run;  // the answer as text
};

TEST_F(StalledServerTest, EveryStoreCallAnswersWithinTheReadTimeout) {
    DatabaseManager manager = make_manager();
    // The tables are created only when there are none, because the server and its data outlive a
    // single test.
    if (manager.is_schema_empty()) {
        manager.create_schema(
            {test::TestDatabase::admin_login(), test::TestDatabase::admin_password()}, "Tienda");
    }
    ASSERT_TRUE(
        manager
            .add_product("STALL-1", "Pan", Value(1), Value::decimal("2.50"), Value(100), "Unidad")
            .ok);
    // The id is read while the server still answers; the sale calls below capture it and run
    // during the stall.
    const std::int64_t producto_id = manager.get_products_by_code("STALL-1").at(0).id;

    // Nothing runs while this list is built. The lambdas hold references to locals of this test,
    // and their text is only printed: the loop judges the time, not the wording.
    const std::vector<StoreCall> calls = {
        {"sale", [&] { return manager.process_sale(one_unit_sale(producto_id)).message; }},
        {"cart save", [&] { return manager.save_temp_cart(1, 1, "[]").message; }},
        {"scanner look-up",
         [&] { return std::to_string(manager.get_products_by_code("STALL-1").size()) + " found"; }},
        {"register read", [&] { return manager.get_caja_total().to_string(); }},
        {"login",
         [&] {
             const bool in =
                 manager
                     .login(test::TestDatabase::admin_login(), test::TestDatabase::admin_password())
                     .has_value();
             return std::string(in ? "logged in" : "refused");
         }},
        {"backup",
         [&] { return manager.backup_database(std::filesystem::temp_directory_path()).message; }},
        {"manager construction",
         [&] {
             try {
                 // The temporary is destroyed at the end of this statement, so the time measured
                 // covers tearing the manager down as well as building it.
                 make_manager();
                 return std::string("constructed");
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
         }},
    };

    // A till that has sold before: the methods and the rate it reads first
    // are at hand, so each call below meets the stall in one exchange.
    ASSERT_TRUE(manager.process_sale(one_unit_sale(producto_id)).ok);
    server_->pause();
    double worst = 0;
    for (const auto& call : calls) {
        const auto started = std::chrono::steady_clock::now();
        std::string answer;
        try {
            answer = call.run();
        } catch (const std::exception& e) {
            // A throw counts as an answer here, since what matters in this loop is how long the
            // caller was held.
            answer = std::string("threw: ") + e.what();
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        worst = std::max(worst, took);
        std::printf("stalled server: %-22s answered in %.2f s: %s\n", call.name, took,
                    answer.c_str());
        // Flushed at once so that the lines already printed stay visible if a later call hangs.
        std::fflush(stdout);
        // EXPECT rather than ASSERT: a slow call must not end the test, or the remaining calls go
        // unmeasured and the server stays paused.
        EXPECT_LE(took, READ_TIMEOUT + 0.5) << call.name;
    }
    std::printf("stalled server: worst answer %.2f s (read time-out %d s)\n", worst, READ_TIMEOUT);
    // The result is kept and checked only after the server has been resumed.
    const Result sale = manager.process_sale(one_unit_sale(producto_id));
    server_->resume();
    EXPECT_FALSE(sale.ok);
    EXPECT_NE(sale.message.find(STALLED), std::string::npos) << sale.message;

    // Once the server answers again the same manager sells, once.
    const Result again = manager.process_sale(one_unit_sale(producto_id));
    EXPECT_TRUE(again.ok) << again.message;
    // Of the 100 units, one went in the sale before the pause and one in the sale after it,
    // leaving 98. The two sales tried during the stall must leave no trace; had one been stored
    // late, this would read 97.
    EXPECT_EQ(manager.get_products_by_code("STALL-1").at(0).stock.to_string(), "98.000");
}

// The server stops answering while a dump runs that writes nothing: the
// watch, which asks the server itself, ends it as a silent server within the
// read time-out of the moment it fell silent.
TEST_F(StalledServerTest, ADumpWhoseServerFallsSilentIsEndedAsSuch) {
    DatabaseManager manager = make_manager();
    test::TempDir dir{"velmora-stall-dump"};
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    // This script takes the place of the dump program and stays silent. With exec, sleep replaces
    // the shell under the same process id, so ending that process leaves no child behind. The
    // unnamed stream closes at the end of the statement, so the script is complete before it is
    // run.
    std::ofstream(bin / "mysqldump") << "#!/bin/sh\nexec sleep 60\n";
    std::filesystem::permissions(bin / "mysqldump", std::filesystem::perms::owner_all);
    // The script's directory comes first so that it is found before an installed mysqldump; the
    // rest of PATH is kept because the script itself needs sleep.
    test::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));

    // The async policy forces a thread of its own. A deferred task would not start until get(),
    // and the pause would come before any dump.
    auto backup =
        std::async(std::launch::async, [&] { return manager.backup_database(dir.path() / "out"); });
    // Gives the backup time to reach the dump, so that the server falls silent during it and not
    // before.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server_->pause();
    const auto paused = std::chrono::steady_clock::now();
    // The ten-second limit lies well under the script's 60 s, so a result that is ready here
    // cannot come from the script ending by itself.
    const bool answered = backup.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - paused).count();
    server_->resume();
    ASSERT_TRUE(answered);
    const Result r = backup.get();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(STALLED + std::to_string(READ_TIMEOUT) + " s sin respuesta)"),
              std::string::npos)
        << r.message;
    EXPECT_LE(took, READ_TIMEOUT + 0.5);
    // is_empty throws if the directory does not exist, so the backup must have created it and left
    // no partial file inside.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace pos
