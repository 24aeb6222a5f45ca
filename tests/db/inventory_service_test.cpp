/*
 * Checks stock figures and stock changes against a test database, through the inventory service
 * and through the manager that provides it. Products are inserted directly, which lets a test
 * start from a negative stock that an adjustment would refuse to produce. Most tests compare
 * results, stored stock or log lines one call at a time; the last one lets several managers and a
 * plain SQL connection change the same product at once, and the final totals show whether an
 * update was lost.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/services/inventory_service.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::LogCapture;
using test::MemoryCredentialStore;
using test::TestDatabase;

Quantity qty(const char* text) { return *Quantity::parse(text); }

// manager is built from db, log and credentials, and inventory refers to a service reached through
// manager, so the declaration order has to stay as it is.
class InventoryServiceTest : public ::testing::Test {
  protected:
    TestDatabase db;
    LogCapture log;
    MemoryCredentialStore credentials;
    DatabaseManager manager{db.mysql_json(), log.logger(), "/data", credentials};
    InventoryService& inventory = manager.inventory_service();

    // Writes the row past the service, so the rule against negative stock is not applied and the
    // value goes in as given. Returns the id of the new product.
    std::int64_t product(const std::string& nombre, const char* compra, const char* stock) {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", ""},
                               {"producto_nombre", nombre},
                               {"producto_precio_compra", Value::decimal(compra)},
                               {"producto_precio_venta_1", Value::decimal("1.00")},
                               {"producto_stock_total", Value::decimal(stock)},
                               {"producto_tipo_unidad", "Unidad"}});
    }
};

TEST_F(InventoryServiceTest, FiguresCoverTheWholeCatalogue) {
    product("Aceite", "2.50", "4.999");  // low
    product("Bolsa", "0.01", "5.500");   // 0.055
    product("Clavo", "0.01", "5.500");   // 0.055: summed before rounding
    product("Detergente", "3.00", "5");  // exactly at the threshold: not low
    product("Espagueti", "1.20", "0");   // low
    product("Fósforos", "0.33", "-2");   // a direct edit may leave it negative: low

    const InventoryKpis k = inventory.get_inventory_kpis();
    EXPECT_EQ(k.total_items, 6);
    // 12.4975 + 0.055 + 0.055 + 15 + 0 - 0.66 = 26.9475 -> 26.95 (rounding
    // each product first would give 26.96)
    EXPECT_EQ(k.inventory_value, Money::from_cents(2695));
    EXPECT_EQ(k.low_stock_count, 3);
    std::vector<std::string> low;
    for (const auto& p : k.low_stock_items) low.push_back(p.nombre);
    EXPECT_EQ(low, (std::vector<std::string>{"Aceite", "Espagueti", "Fósforos"}));

    // The facade answers the same figures; the totals alone agree with them.
    EXPECT_EQ(manager.get_inventory_kpis(), k);
    EXPECT_EQ(manager.get_inventory_totals(), (InventoryTotals{6, Money::from_cents(2695), 3}));
}

// The figures are summed by the server from one index on (stock, cost), so
// a catalogue of any size is not read row by row.
TEST_F(InventoryServiceTest, FiguresHaveAnIndexOnStockAndCost) {
    std::vector<std::string> columns;
    // seq_in_index is the column's position inside the index, so the comparison below fails if
    // stock and cost are swapped, not just if one is absent.
    for (const Row& r :
         db.query("SELECT column_name FROM information_schema.statistics WHERE "
                  "table_schema = DATABASE() AND index_name = 'idx_producto_stock_compra' "
                  "ORDER BY seq_in_index"))
        columns.push_back(r.at(0).to_string());
    EXPECT_EQ(columns,
              (std::vector<std::string>{"producto_stock_total", "producto_precio_compra"}));
}

TEST_F(InventoryServiceTest, EmptyCatalogueAndUnreadableCatalogue) {
    EXPECT_EQ(inventory.get_inventory_kpis(), InventoryKpis{});
    EXPECT_EQ(inventory.get_inventory_totals(), InventoryTotals{});

    product("Aceite", "2.50", "1");
    // With the table gone the query fails. The service has to answer with empty figures and an
    // error line instead of throwing, so the log is what tells a failure from an empty catalogue.
    db.exec("DROP TABLE producto");
    EXPECT_EQ(inventory.get_inventory_kpis(), InventoryKpis{});
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Error calculando KPIs de inventario: "));
    // Drops the line left by the first call, which would otherwise satisfy the check for the
    // second.
    log.clear();
    EXPECT_EQ(inventory.get_inventory_totals(), InventoryTotals{});
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Error calculando KPIs de inventario: "));
}

TEST_F(InventoryServiceTest, AdjustStockAddsTheSignedQuantity) {
    struct Case {
        const char* start;
        Value cantidad;
        Result expected;
        const char* final_stock;
    };
    const Result ok{true, "Stock actualizado correctamente"};
    const Result negative{false, "Error: El ajuste resultaría en un stock negativo."};
    const Result invalid{false, "Cantidad inválida"};
    // What counts is the resulting stock, not the sign of the change: 2 - 2.001 gives -0.001 and
    // is refused, and -4 + 1 gives -3 and is refused although it is an increase, while -4 + 5
    // gives 1 and passes. Landing exactly on zero is allowed. Text that is no number, empty text
    // and null leave the stock untouched.
    const std::vector<Case> cases = {
        {"2", -3, negative, "2.000"},
        {"2", -2, ok, "0.000"},
        {"2", "-2.001", negative, "2.000"},
        {"2.5", "1.25", ok, "3.750"},
        {"0.125", Value(-0.125), ok, "0.000"},
        {"10", 0, ok, "10.000"},
        {"-4", 1, negative, "-4.000"},  // still below zero afterwards
        {"-4", 5, ok, "1.000"},
        {"3", "tres", invalid, "3.000"},
        {"3", "", invalid, "3.000"},
        {"3", Value(), invalid, "3.000"},
    };
    for (const auto& c : cases) {
        const auto id = product("P", "1.00", c.start);
        EXPECT_EQ(manager.adjust_stock(id, c.cantidad), c.expected)
            << c.start << " + " << c.cantidad.to_string();
        EXPECT_EQ(db.product_stock(id), c.final_stock)
            << c.start << " + " << c.cantidad.to_string();
    }
    EXPECT_EQ(inventory.adjust_stock(999999, 1), (Result{false, "Producto no encontrado"}));
}

TEST_F(InventoryServiceTest, AppliedAdjustmentIsLoggedWithItsReason) {
    const auto id = product("Harina", "1.00", "5");
    ASSERT_TRUE(inventory.adjust_stock(id, "-2.50").ok);
    ASSERT_TRUE(inventory.adjust_stock(id, 4, "Conteo físico").ok);
    // The stock is 5 - 2.5 + 4 = 6.5 here, so taking 100 is refused; its reason must not reach the
    // log as if it had been applied.
    ASSERT_FALSE(inventory.adjust_stock(id, -100, "Merma").ok);

    const std::string prefix = "Ajuste de stock aplicado - ProdID: " + std::to_string(id);
    // The quantity is logged without trailing zeros, -2.50 as -2.5, and a call without a reason
    // gets the default one.
    EXPECT_TRUE(log.contains(spdlog::level::info, prefix + ", Cant: -2.5, Razón: Ajuste manual"));
    EXPECT_TRUE(log.contains(spdlog::level::info, prefix + ", Cant: 4, Razón: Conteo físico"));
    EXPECT_FALSE(log.contains_fragment(spdlog::level::info, "Razón: Merma"));
}

TEST_F(InventoryServiceTest, StockAvailability) {
    const auto id = product("Queso", "1.00", "2.5");
    struct Case {
        std::int64_t producto;
        const char* requerido;
        bool expected;
    };
    // The limit is inclusive: 2.5 of 2.5 is available, a thousandth more is not. An unknown
    // product has nothing available.
    const std::vector<Case> cases = {
        {id, "2.5", true}, {id, "2.501", false}, {id, "0", true}, {999999, "0.001", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(inventory.validate_stock_availability(c.producto, qty(c.requerido)), c.expected)
            << c.requerido;
    }
}

// Several tills, each with its own manager and connections, adjusting one
// product at the same moment.
TEST_F(InventoryServiceTest, ConcurrentAdjustmentsAreNeitherLostNorTakeStockBelowZero) {
    constexpr int TILLS = 6;
    constexpr int ROUNDS = 15;

    test::Tills tills(TILLS, db, log.logger());

    // Mixed increases and decreases that never need a refusal, while a till
    // sells from the same product with its own statement: the total must
    // come out exact.
    const auto busy = product("Mixto", "1.00", "100");
    std::atomic<int> mixed_failures{0};
    constexpr int SALES = 30;
    {
        // A jthread joins when it is destroyed, so the end of this block waits for the workers and
        // the checks after it see final values.
        std::vector<std::jthread> threads;
        threads.emplace_back([&] {
            // This thread sells through its own connection, outside the service. Autocommit ends
            // each UPDATE by itself, so the row lock is not held between sales and the tills can
            // get in between.
            ConnectOptions options;
            options.autocommit = true;
            auto conn = open_connection(db.settings(), options);
            for (int s = 0; s < SALES; ++s) {
                MySQLCursor(*conn).execute(
                    "UPDATE producto SET producto_stock_total = producto_stock_total - 1 "
                    "WHERE producto_id = ?",
                    {static_cast<long long>(busy)});
            }
        });
        // Each till adds 2.5 before it takes 1, so its own net effect never drops below zero; with
        // at most 30 sold from 100 the stock cannot fall under 70, and a refusal here is a real
        // failure.
        for (int t = 0; t < TILLS; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < ROUNDS; ++r) {
                    if (!tills[t].adjust_stock(busy, "2.5").ok) ++mixed_failures;
                    if (!tills[t].adjust_stock(busy, -1).ok) ++mixed_failures;
                }
            });
        }
    }
    EXPECT_EQ(mixed_failures.load(), 0);
    // 100 + 6 * 15 * (2.5 - 1) - 30
    EXPECT_EQ(db.product_stock(busy), "205.000");

    // Every till takes one unit at a time from a stock of 10: exactly 10
    // succeed and the stock ends at zero, never below.
    const auto scarce = product("Escaso", "1.00", "10");
    std::atomic<int> taken{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    {
        std::vector<std::jthread> threads;
        // 6 tills with 5 tries each make 30 attempts for 10 units, so 20 have to be refused.
        for (int t = 0; t < TILLS; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < 5; ++r) {
                    const Result res = tills[t].adjust_stock(scarce, -1);
                    if (res.ok) {
                        ++taken;
                    } else if (res.message == "Error: El ajuste resultaría en un stock negativo.") {
                        ++refused;
                    } else {
                        // Kept apart from refusals so that an unexpected error, such as a lock
                        // failure, cannot pass as a normal one.
                        ++other;
                    }
                }
            });
        }
    }
    EXPECT_EQ(taken.load(), 10);
    EXPECT_EQ(refused.load(), TILLS * 5 - 10);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(db.product_stock(scarce), "0.000");
    std::cout << "[stock-concurrency] tills=" << TILLS << " adjustments=" << TILLS * ROUNDS * 2
              << " final=" << db.product_stock(busy) << " expected=205.000 taken=" << taken.load()
              << " refused=" << refused.load() << " final_scarce=" << db.product_stock(scarce)
              << "\n";
}

}  // namespace
}  // namespace pos
