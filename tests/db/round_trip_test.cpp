// Round trips between the till and its server per sale, counted on the line
// itself (a loopback proxy), and a sale's time over a slow line (50 ms each
// way): a far server costs a sale its round trips times the line's delay.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "support/exact_numbers.h"
#include "support/link_proxy.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::qty;
using test::usd;

// Two round trips and the COMMIT.
constexpr long MOST_ROUND_TRIPS = 3;
// The delay applies each way, so one round trip costs about 100 ms, and a sale at the limit of
// three spends about 300 ms on the line alone.
constexpr auto SLOW_LINE = std::chrono::milliseconds(50);

class RoundTripTest : public ::testing::Test {
  protected:
    // Stock and credit limit are far above what the test uses up. The first product is sold 45
    // times out of 1000, and the client's 15 credit sales of 5.00 come to 75 against a limit of
    // 1000, so no sale is refused for either reason.
    RoundTripTest() {
        for (int i = 0; i < 5; ++i) {
            products_.push_back(test::seed_row(db_, "producto",
                                               {{"producto_nombre", "Art " + std::to_string(i)},
                                                {"producto_precio_venta_1", 1},
                                                {"producto_stock_total", 1000}}));
        }
        client_ = test::seed_row(db_, "cliente",
                                 {{"cliente_nombre", "Ana"},
                                  {"cliente_numero_documento", "V-2"},
                                  {"cliente_limite_credito", 1000}});
    }

    // Uses the first products in order, so lines must not exceed the five seeded ones: the index
    // is not checked. At 1.00 a line the total equals the line count.
    SaleRecord sale(std::size_t lines, const char* tipo) const {
        SaleRecord r;
        r.usuario_id = 1;
        r.tipo_pago = tipo;
        for (std::size_t i = 0; i < lines; ++i)
            r.items.push_back({products_[i], "Art " + std::to_string(i), qty("1"), usd("1.00")});
        r.total = Value(static_cast<long long>(lines));
        // The conversion to std::string compares the text; == on two char pointers would compare
        // addresses.
        if (std::string(tipo) == "Crédito") r.cliente_id = client_;
        return r;
    }

    test::TestDatabase db_;
    test::LogCapture log_;
    test::MemoryCredentialStore creds_;
    test::FixedClock clock_;
    std::vector<std::int64_t> products_;
    std::int64_t client_ = 0;
};

TEST_F(RoundTripTest, ASaleTakesAtMostTwoRoundTripsAndItsCommit) {
    struct Case {
        const char* name;
        std::size_t lines;
        const char* tipo;
    };
    const std::vector<Case> cases = {
        {"5-line cash sale", 5, "Contado"},
        {"1-line cash sale", 1, "Contado"},
        {"5-line credit sale", 5, "Crédito"},
    };
    for (const auto& [delay, sales] :
         {std::pair{std::chrono::milliseconds(0), 10}, std::pair{SLOW_LINE, 3}}) {
        // Only the port in the settings changes, so the till's traffic passes through the proxy,
        // where it is counted and delayed.
        test::LinkProxy line(db_.settings().port, delay);
        auto settings = db_.mysql_json();
        settings["port"] = line.port();
        DatabaseManager till(settings, log_.logger(), "/tmp", creds_, clock_);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Once per connection: the statements the sale prepares.
            clock_.advance(std::chrono::seconds(1));
            // This sale stays out of the figures, because the counter and the clock are read only
            // after it.
            ASSERT_TRUE(till.process_sale(sale(c.lines, c.tipo)).ok);
            const long before = line.round_trips();
            const auto started = std::chrono::steady_clock::now();
            for (int i = 0; i < sales; ++i) {
                clock_.advance(std::chrono::seconds(1));  // a code of its own
                const Result r = till.process_sale(sale(c.lines, c.tipo));
                ASSERT_TRUE(r.ok) << r.message;
            }
            // The time is printed but not checked; only the trip count can fail the test.
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count() /
                              sales;
            // An average over the batch, so a single extra trip shows: 31 trips in 10 sales give
            // 3.1 and fail.
            const double trips = static_cast<double>(line.round_trips() - before) / sales;
            std::printf(
                "round trips: %s over a %lld ms line: %.1f per sale (goal <= %ld), "
                "%.0f ms per sale\n",
                c.name, static_cast<long long>(delay.count()), trips, MOST_ROUND_TRIPS, ms);
            EXPECT_LE(trips, MOST_ROUND_TRIPS);
        }
    }
    // The first product is in every sale: 3 cases on 2 lines make 6 uncounted sales, and 3 cases
    // of 10 + 3 make 39 counted ones, which leaves 955.000.
    EXPECT_EQ(db_.product_stock(products_[0]), std::to_string(1000 - 3 * 2 - 3 * 13) + ".000");
}

}  // namespace
}  // namespace pos
