// The line to the server breaks at a sale's COMMIT: the answer must say what
// the server kept, so that the cashier never rings a stored sale again.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/database_manager.h"
#include "support/commit_cutter.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using Cut = test::CommitCutter::Cut;

Money money(const char* text) { return *Money::parse(text); }

struct LostCommitCase {
    const char* name;
    Cut cut;
    bool stored;  // whether the server received the COMMIT
};

TEST(LostCommitTest, TheAnswerMatchesWhatTheServerKept) {
    const LostCommitCase cases[] = {
        {"cut after the COMMIT reached the server", Cut::AfterForwarding, true},
        {"cut before the COMMIT reached the server", Cut::BeforeForwarding, false},
    };
    constexpr int SALES = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase db;
        test::CommitCutter cutter(db.settings().port);
        auto settings = db.mysql_json();
        settings["port"] = cutter.port();
        test::LogCapture log;
        test::MemoryCredentialStore creds;
        test::FixedClock clock;
        DatabaseManager manager(settings, log.logger(), "/tmp", creds, clock);
        const auto product = test::seed_row(
            db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 100}});

        int reported_ok = 0;
        for (int i = 0; i < SALES; ++i) {
            cutter.arm(c.cut);
            const std::string code = "V-CUT-" + std::to_string(i);
            const Result r = manager.registrar_venta(
                1, money("2.50"), {{product, "Pan", *Quantity::parse("1"), money("2.50")}}, 1,
                "Contado", ONE_TO_ONE_RATE, 1, 1, std::nullopt, code);
            if (r.ok) {
                ++reported_ok;
                EXPECT_EQ(r.message, code);
            } else {
                EXPECT_FALSE(r.message.empty());
            }
            EXPECT_EQ(
                db.scalar("SELECT COUNT(*) FROM venta WHERE venta_codigo = ?", {code}).to_int(),
                c.stored ? 1 : 0);
        }
        EXPECT_EQ(cutter.cuts(), SALES);
        const int stored = c.stored ? SALES : 0;
        EXPECT_EQ(reported_ok, stored);
        EXPECT_EQ(db.product_stock(product), std::to_string(100 - stored) + ".000");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta_detalle").to_int(), stored);
        std::printf("lost COMMIT (%s): %d of %d sales reported as registered, %d stored\n", c.name,
                    reported_ok, SALES, stored);
    }
}

}  // namespace
}  // namespace pos
