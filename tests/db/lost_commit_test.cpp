// The line to the server breaks at a sale's COMMIT: the answer must say what
// the server kept, so that the cashier never rings a stored sale again.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "support/link_proxy.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using Cut = test::LinkProxy::Cut;

// The parse result is dereferenced without a check, so the text must be one that Money::parse
// accepts.
Money money(const char* text) { return *Money::parse(text); }

// Pairs a way of losing the COMMIT with what the server must hold afterwards. The two have to
// agree: a cut after forwarding means the server got the COMMIT, a cut before it means the sale is
// rolled back.
struct LostCommitCase {
    const char* name;
    Cut cut;
    bool stored;  // whether the server received the COMMIT
};

// Each sale is checked against the answer given to the caller and the row found under its code.
// After ten sales the totals are checked too, so an extra line or a stock change applied twice
// shows up even when each single answer looked right.
TEST(LostCommitTest, TheAnswerMatchesWhatTheServerKept) {
    const LostCommitCase cases[] = {
        {"cut after the COMMIT reached the server", Cut::AfterForwarding, true},
        {"cut before the COMMIT reached the server", Cut::BeforeForwarding, false},
    };
    constexpr int SALES = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase db;
        test::LinkProxy proxy(db.settings().port);
        auto settings = db.mysql_json();
        // Only the manager goes through the proxy. The test's own queries use db directly, so they
        // still reach the server after a cut.
        settings["port"] = proxy.port();
        test::LogCapture log;
        test::MemoryCredentialStore creds;
        test::FixedClock clock;
        DatabaseManager manager(settings, log.logger(), "/tmp", creds, clock);
        const auto product = test::seed_row(
            db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 100}});

        int reported_ok = 0;
        for (int i = 0; i < SALES; ++i) {
            // The cut is armed anew for each sale. The cuts() check after the loop expects ten, so
            // a sale whose COMMIT went through undisturbed fails the test.
            proxy.arm(c.cut);
            const std::string code = "V-CUT-" + std::to_string(i);
            const Result r = manager.registrar_venta(
                1, money("2.50"), {{product, "Pan", *Quantity::parse("1"), money("2.50")}}, 1,
                "Contado", ONE_TO_ONE_RATE, 1, 1, std::nullopt, code);
            if (r.ok) {
                ++reported_ok;
                // The code must come back unchanged; a repeat stored under another code would be
                // caught here.
                EXPECT_EQ(r.message, code);
            } else {
                EXPECT_FALSE(r.message.empty());
            }
            // An exact count catches a sale stored twice as well as one that was lost.
            EXPECT_EQ(
                db.scalar("SELECT COUNT(*) FROM venta WHERE venta_codigo = ?", {code}).to_int(),
                c.stored ? 1 : 0);
        }
        EXPECT_EQ(proxy.cuts(), SALES);
        const int stored = c.stored ? SALES : 0;
        EXPECT_EQ(reported_ok, stored);
        // Ten stored sales of one unit leave "90.000"; with none stored the stock stays "100.000".
        EXPECT_EQ(db.product_stock(product), std::to_string(100 - stored) + ".000");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta_detalle").to_int(), stored);
        std::printf("lost COMMIT (%s): %d of %d sales reported as registered, %d stored\n", c.name,
                    reported_ok, SALES, stored);
    }
}

// The line breaks at the COMMIT and its server is gone with it: the till
// moves to the stand-by and looks the sale's identity up there. Both
// "servers" are one server through two proxies, as the nodes of a cluster
// hold the same rows.
TEST(LostCommitTest, ACommitLostWithItsServerIsSettledByItsIdentityOnTheStandBy) {
    struct Case {
        const char* name;
        Cut cut;
        SaleFate fate;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"the COMMIT reached the server", Cut::AfterForwarding, SaleFate::registered, 1},
        {"the COMMIT never reached it", Cut::BeforeForwarding, SaleFate::failed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase db;
        test::LinkProxy first(db.settings().port);
        test::LinkProxy standby(db.settings().port);
        auto settings = db.mysql_json();
        const std::string standby_address = "127.0.0.1:" + std::to_string(standby.port());
        // The order matters: the sale has to start on the first address, because that is where the
        // cut is armed.
        settings["db_servers"] = {"127.0.0.1:" + std::to_string(first.port()), standby_address};
        test::LogCapture log;
        test::MemoryCredentialStore creds;
        test::FixedClock clock;
        DatabaseManager manager(settings, log.logger(), "/tmp", creds, clock);
        std::mutex mutex;
        std::vector<std::string> told;
        manager.on_server_change([&](const ServerNotice& n) {
            std::lock_guard lock(mutex);
            told.push_back(n.message);
        });
        const auto product = test::seed_row(
            db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 100}});
        SaleRecord sale;
        sale.usuario_id = 1;
        sale.total = Value::decimal("2.50");
        sale.items = {{product, "Pan", *Quantity::parse("1"), money("2.50")}};

        // Both calls come before the sale. Once the armed cut breaks the connection, a new one
        // through this proxy is refused, which leaves the stand-by as the only way to learn the
        // sale's fate.
        first.arm(c.cut);
        first.stop_listening();  // the lent connection carries on; no new one gets through
        const SaleAnswer answer = manager.process_sale_answer(sale);
        EXPECT_EQ(first.cuts(), 1);
        EXPECT_EQ(answer.fate, c.fate) << answer.result.message;
        EXPECT_EQ(answer.result.ok, c.stored == 1) << answer.result.message;
        // The test sets no code for this sale, so the identity in the answer is the key. It must
        // be usable in the failed case too, where it has to match no row.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta WHERE venta_uuid = ?", {answer.venta_uuid})
                      .to_int(),
                  c.stored);
        EXPECT_EQ(db.product_stock(product), c.stored == 1 ? "99.000" : "100.000");
        // The callback writes told under the same mutex, as a notice may come from another thread.
        std::lock_guard lock(mutex);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), "Conectado a " + standby_address);
        std::printf("lost COMMIT with its server (%s): %s on the stand-by\n", c.name,
                    answer.result.ok ? "registered" : "not registered");
    }
}

}  // namespace
}  // namespace pos
