// What the terminal asks of the shared server: a word typed costs one search
// once the keys pause, the screen goes on while a search is held up in the
// server, and a sale reads back only the products it sold.
#include <mysql.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "core/db/driver_connection.h"
#include "qt_support/terminal_fixture.h"

namespace pos::test {
namespace {

using Names = std::vector<std::string>;

class StoreTrafficTest : public TerminalTest {
  protected:
    QLineEdit* search() { return control<QLineEdit>("entry_search"); }

    // The cards on show now, without waiting for the store.
    Names names_now() const {
        Names out;
        ProductGrid* grid = terminal_->product_grid();
        for (int i = 0; i < grid->shown_count(); ++i) out.push_back(grid->shown(i).nombre);
        return out;
    }
    // The stock a product's card shows; none when it has no card.
    std::optional<Quantity> card_stock(const std::string& codigo) const {
        ProductGrid* grid = terminal_->product_grid();
        for (int i = 0; i < grid->shown_count(); ++i)
            if (grid->shown(i).codigo == codigo) return grid->shown(i).stock;
        return std::nullopt;
    }

    // Locks the product table from a connection of its own: the terminal's
    // searches then wait inside the server until UNLOCK TABLES.
    std::unique_ptr<DriverConnection> hold_products() {
        auto locker = admin_connection();
        const std::string lock =
            "LOCK TABLES " + quote_identifier(server().name()) + ".producto WRITE";
        EXPECT_EQ(mysql_query(locker->handle(), lock.c_str()), 0) << mysql_error(locker->handle());
        return locker;
    }
    bool a_search_waits() {
        return QTest::qWaitFor(
            [&] {
                return server()
                           .scalar(
                               "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                               "WHERE STATE LIKE '%metadata lock%'")
                           .to_int() > 0;
            },
            5000);
    }
};

TEST_F(StoreTrafficTest, AWordTypedCostsOneSearchPerPauseInTheKeys) {
    for (int i = 0; i < 12; ++i) {
        add_product("N" + std::to_string(i), "Jugo de Naranja " + std::to_string(i), 2, 5);
        add_product("P" + std::to_string(i), "Pan " + std::to_string(i), 1, 5);
    }
    open_terminal();

    struct Case {
        QString keys;
        int pause_ms;  // after each key
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"naranja", 0, {"naranja"}},
        {"pan", 120, {"pan"}},  // keys closer than the pause: still one search
        {"pa", ProductGrid::SEARCH_PAUSE_MS + 150, {"p", "pa"}},  // each key waited out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        search()->setText({});
        const std::int64_t before = rows_read("producto");
        for (const QChar key : c.keys) {
            QTest::keyClick(search(), key.toLatin1());
            if (c.pause_ms > 0) QTest::qWait(c.pause_ms);
        }
        if (c.pause_ms == 0) {
            EXPECT_EQ(names_now().size(), 12u) << "the cards follow the keys at once";
            EXPECT_EQ(rows_read("producto"), before) << "nothing asked before the pause";
        }
        settle_grid();
        QTest::qWait(ProductGrid::SEARCH_PAUSE_MS + 100);  // room for a late extra search
        const std::int64_t typed = rows_read("producto") - before;
        // The same searches asked of the store directly.
        for (const std::string& s : c.asked) (void)db().get_products(s, std::nullopt);
        EXPECT_EQ(typed, rows_read("producto") - before - typed);
        EXPECT_EQ(names_now().size(), 12u);
    }
}

TEST_F(StoreTrafficTest, TheScreenGoesOnWhileASearchIsHeldAndOnlyTheLatestWordIsShown) {
    add_product("L1", "Leche Entera", 1, 5);
    add_product("L2", "Leche Condensada", 1, 5);
    add_product("P1", "Pan", 1, 5);
    open_terminal();
    // Known only to the store: a stale answer would show them.
    add_product("Z1", "Zeta Nueva", 1, 5);
    add_product("L3", "Leche Soya", 1, 5);

    std::vector<Names> shown_by_resets;
    QObject scope;
    QObject::connect(term().product_grid()->model(), &QAbstractItemModel::modelReset, &scope,
                     [&] { shown_by_resets.push_back(names_now()); });

    auto locker = hold_products();
    QTest::keyClicks(search(), "zeta");
    ASSERT_TRUE(a_search_waits()) << "the search for the first word never reached the server";

    // The cashier types on: every key is taken and drawn while the server
    // still holds the first search.
    QElapsedTimer keys;
    keys.start();
    search()->selectAll();
    QTest::keyClicks(search(), "leche");
    EXPECT_LT(keys.elapsed(), 1000);
    EXPECT_EQ(search()->text(), "leche");
    EXPECT_EQ(names_now(), (Names{"Leche Condensada", "Leche Entera"})) << "drawn from memory";
    EXPECT_TRUE(term().product_grid()->settling());

    shown_by_resets.clear();
    mysql_query(locker->handle(), "UNLOCK TABLES");
    settle_grid();
    QTest::qWait(ProductGrid::SEARCH_PAUSE_MS + 100);
    EXPECT_EQ(names_now(), (Names{"Leche Condensada", "Leche Entera", "Leche Soya"}));
    for (const Names& shown : shown_by_resets)
        for (const std::string& n : shown)
            EXPECT_TRUE(n.starts_with("Leche")) << n << " from the older word was shown";
}

TEST_F(StoreTrafficTest, ASaleReadsBackOnlyTheProductsItSold) {
    for (int i = 0; i < 30; ++i)
        add_product("X" + std::to_string(i), "Otro " + std::to_string(i), 1, 10);
    add_product("A1", "Arroz", 2, 5);
    add_product("B1", "Bolsa", 1, 3);
    const std::int64_t cafe = add_product("C1", "Café", 3, 7);
    open_register();
    open_terminal();
    // Another till sells coffee meanwhile; this terminal is not told.
    server().exec("UPDATE producto SET producto_stock_total = 2 WHERE producto_id = ?",
                  {Value(static_cast<long long>(cafe))});
    add_to_cart("A1", 2);
    add_to_cart("B1", 3);

    QSignalSpy resets(term().product_grid()->model(), &QAbstractItemModel::modelReset);
    const std::int64_t before = rows_read("producto");
    dialogs_->answer_yes_no(true);
    finalizar();
    ASSERT_EQ(dialogs_->last().title, "Éxito");
    settle_grid();

    EXPECT_EQ(card_stock("A1"), Quantity::from_thousandths(3000));
    EXPECT_EQ(card_stock("B1"), std::nullopt) << "its last units were sold";
    EXPECT_EQ(card_stock("C1"), Quantity::from_thousandths(7000)) << "not read again";
    EXPECT_EQ(card_stock("X0"), Quantity::from_thousandths(10000));
    EXPECT_EQ(resets.count(), 0) << "the cards change where they stand";
    // The sale and the read-back together stay below one read of the 33
    // products, which a reload of the catalogue costs at the least.
    EXPECT_LT(rows_read("producto") - before, 33);
}

}  // namespace
}  // namespace pos::test
