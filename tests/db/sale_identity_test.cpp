// A sale's identity is made at the till and kept by every run of it: a sale
// the server gave up (a deadlock, as a cluster's certification conflict is
// told) is run again whole and stored once; the same sale rung again is not
// stored a second time.

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::qty;
using test::usd;

class SaleIdentityTest : public test::ManagerFixture {
  protected:
    std::int64_t add_product(const std::string& nombre, const char* stock) {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_precio_venta_1", Value::decimal("1.00")},
                               {"producto_stock_total", Value::decimal(stock)}});
    }
    std::int64_t sales_under(const std::string& uuid) {
        return db.scalar("SELECT COUNT(*) FROM venta WHERE venta_uuid = ?", {uuid}).to_int();
    }
    static SaleRecord sale_of(std::vector<SaleItem> items) {
        SaleRecord r;
        r.usuario_id = 1;
        Money total;
        for (const auto& line : items) total += line.cantidad * line.precio;
        r.total = Value(total);
        r.items = std::move(items);
        return r;
    }
};

// Another transaction takes the second product, then (heavier, so the
// server picks the sale as the victim) the first one the sale holds: a
// deadlock. The sale runs again once that transaction is done.
TEST_F(SaleIdentityTest, ASaleGivenUpAsADeadlockRunsAgainAndIsStoredOnce) {
    const auto first = add_product("Harina", "100");
    const auto second = add_product("Azucar", "100");
    for (int i = 0; i < 40; ++i) add_product("Relleno " + std::to_string(i), "1");
    auto other = open_connection(db.settings());
    MySQLCursor cursor(*other);
    cursor.execute(
        "UPDATE producto SET producto_stock_total = producto_stock_total + 1 "
        "WHERE producto_nombre LIKE 'Relleno%'");
    cursor.execute(
        "UPDATE producto SET producto_stock_total = producto_stock_total + 1 "
        "WHERE producto_id = ?",
        {second});

    auto sale = std::async(std::launch::async, [&] {
        return manager.process_sale_answer(sale_of(
            {{first, "Harina", qty("5"), usd("1.00")}, {second, "Azucar", qty("1"), usd("1.00")}}));
    });
    ASSERT_TRUE(db.someone_waits_on("producto")) << "the sale never waited for the second product";
    // Only a sale given up lets this through: it holds the first product.
    EXPECT_NO_THROW(
        cursor.execute("UPDATE producto SET producto_stock_total = "
                       "producto_stock_total + 1 WHERE producto_id = ?",
                       {first}));
    cursor.execute("COMMIT");
    const SaleAnswer answer = sale.get();

    ASSERT_EQ(answer.fate, SaleFate::registered) << answer.result.message;
    EXPECT_TRUE(std::regex_match(
        answer.venta_uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                      "[0-9a-f]{12}")))
        << answer.venta_uuid;
    EXPECT_EQ(sales_under(answer.venta_uuid), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), 1);
    EXPECT_EQ(db.product_stock(first), "96.000");  // +1 by the other, -5 once
    EXPECT_EQ(db.product_stock(second), "100.000");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caja_movimiento WHERE venta_codigo = ?",
                        {answer.result.message})
                  .to_int(),
              1);
}

// The same sale handed over again with its identity (a till that did not
// hear the first answer): the stored sale's code comes back, nothing more
// is written, whichever way the registration goes.
TEST_F(SaleIdentityTest, ASaleRungAgainWithItsIdentityIsNotStoredTwice) {
    struct Case {
        const char* name;
        bool restaurant;  // an order paid goes step by step
    };
    const Case cases[] = {{"in one round trip", false}, {"step by step", true}};
    const auto id = add_product("Pan", "100");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleRecord record = sale_of({{id, "Pan", qty("2"), usd("1.00")}});
        if (c.restaurant) {
            const auto mesa = test::seed_row(db, "restaurante_mesa", {{"mesa_numero", "7"}});
            record.restaurante_orden_id =
                test::seed_row(db, "restaurante_orden", {{"mesa_id", mesa}, {"usuario_id", 1}});
        }
        const SaleAnswer first = manager.process_sale_answer(record);
        ASSERT_EQ(first.fate, SaleFate::registered) << first.result.message;
        const std::string stock = db.product_stock(id);

        record.venta_uuid = first.venta_uuid;
        clock.advance(std::chrono::seconds(5));  // another code, were it written again
        const SaleAnswer again = manager.process_sale_answer(record);
        EXPECT_EQ(again.fate, SaleFate::registered);
        EXPECT_EQ(again.result, first.result) << "the stored sale's code";
        EXPECT_EQ(sales_under(first.venta_uuid), 1);
        EXPECT_EQ(db.product_stock(id), stock);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta_detalle WHERE venta_codigo = ?",
                            {first.result.message})
                      .to_int(),
                  1);
    }
    // A sale of its own gets an identity of its own.
    const SaleAnswer other =
        manager.process_sale_answer(sale_of({{id, "Pan", qty("1"), usd("1.00")}}));
    EXPECT_EQ(sales_under(other.venta_uuid), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT venta_uuid) FROM venta").to_int(), 3);
}

}  // namespace
}  // namespace pos
