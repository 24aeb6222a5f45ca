// What the terminal asks of the shared server: a word typed costs one search
// once the keys pause, the screen goes on while a search is held up in the
// server, and a sale reads back only the products it sold.
#include <mysql.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "core/db/driver_connection.h"
#include "core/services/sale_service.h"
#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

using Names = std::vector<std::string>;

class StoreTrafficTest : public TerminalTest {
  protected:
    void TearDown() override {
        other_till_.reset();
        TerminalTest::TearDown();
    }

    QLineEdit* search() { return find<QLineEdit>(terminal_.get(), "entry_search"); }

    // Another till on the same server, with a manager and pool of its own.
    DatabaseManager& other_till() {
        if (!other_till_)
            other_till_ = std::make_unique<DatabaseManager>(
                server().mysql_json(), log_.logger(), home_ / "other_till", credentials_, clock_);
        return *other_till_;
    }
    void rename_on_other_till(const std::string& codigo, const std::string& new_code,
                              const std::string& new_name, std::int64_t categoria_id = 0) {
        const ProductRow p = product(codigo);
        const Result r = other_till().update_product(p.id, new_code, new_name,
                                                     Value(p.precio_compra), Value(p.precio_venta),
                                                     Value(p.stock), p.unidad, categoria_id);
        ASSERT_TRUE(r.ok) << r.message;
    }

    // Types over the search text, key by key, and waits for the store's answer.
    void type_search(const char* word) {
        search()->setFocus();
        search()->selectAll();
        QTest::keyClicks(search(), word);
        settle_grid();
    }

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

    std::unique_ptr<DatabaseManager> other_till_;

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
    age_product_stamps();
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
        // The same searches, each asked once and at once by the terminal.
        for (const std::string& s : c.asked) {
            search()->setText(QString::fromStdString(s));
            term().refresh_products();
            settle_grid();
        }
        EXPECT_GT(typed, 0);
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
    finalizar();
    answer_checkout(true);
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

TEST_F(StoreTrafficTest, AProductChangedOnAnotherTillIsFoundOnceTheKeysPause) {
    add_product("L1", "Leche Entera", 1, 5);
    add_product("J1", "Jugo de Mango", 1, 5);
    add_product("C1", "Café Molido", 1, 5);
    add_product("G1", "Galleta", 1, 5);
    for (int i = 0; i < 20; ++i)
        add_product("P" + std::to_string(i), "Pan " + std::to_string(i), 1, 5);
    open_terminal();
    type_search("pan");  // the catalogue is in memory and has been asked since

    struct Case {
        const char* what;
        std::string codigo, new_code, new_name;
        const char* typed;
        Names found;
    };
    const std::vector<Case> cases = {
        {"renamed", "J1", "J1", "Leche de Mango", "leche", {"Leche de Mango", "Leche Entera"}},
        {"recoded", "G1", "CAFE-7", "Galleta", "cafe", {"Café Molido", "Galleta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rename_on_other_till(c.codigo, c.new_code, c.new_name);
        type_search(c.typed);
        EXPECT_EQ(names_now(), c.found);
    }
    // The catalogue took the change in: the old word no longer previews it.
    search()->selectAll();
    QTest::keyClicks(search(), "mango");
    EXPECT_EQ(names_now(), (Names{"Leche de Mango"}));
    search()->selectAll();
    QTest::keyClicks(search(), "jugo");
    EXPECT_EQ(names_now(), Names{}) << "drawn from memory before the pause";
    settle_grid();
    EXPECT_EQ(names_now(), Names{});
}

TEST_F(StoreTrafficTest, AProductMovedIntoTheChosenCategoryOnAnotherTillIsShown) {
    const Result r = db().add_category("Bebidas", "");
    ASSERT_TRUE(r.ok) << r.message;
    const std::int64_t bebidas =
        server().scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
    add_product("B1", "Agua", 1, 5, "Unidad", bebidas);
    add_product("M1", "Malta", 1, 5);
    add_product("A1", "Arroz", 1, 5);
    open_terminal();
    type_search("a");

    rename_on_other_till("M1", "M1", "Malta", bebidas);
    auto* combo = find<QComboBox>(terminal_.get(), "combo_categoria");
    combo->setFocus();
    for (int i = 0; i < combo->count() && combo->currentText() != "Bebidas"; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), "Bebidas");
    settle_grid();
    EXPECT_EQ(names_now(), (Names{"Agua", "Malta"}));
}

TEST_F(StoreTrafficTest, StockSoldOnAnotherTillReachesTheCatalogueWithTheNextSearch) {
    add_product("L1", "Leche", 1, 5);
    const std::int64_t pan = add_product("P1", "Pan Dulce", 2, 9);
    const std::int64_t queso = add_product("Q1", "Queso Duro", 3, 3);
    open_register();
    open_terminal();

    SaleRecord venta;
    venta.usuario_id = user_id();
    venta.total = Value::decimal("17.00");
    venta.items = {{pan, "Pan Dulce", test::qty("4"), test::usd("2.00")},
                   {queso, "Queso Duro", test::qty("3"), test::usd("3.00")}};
    const Result sold = other_till().process_sale(venta);
    ASSERT_TRUE(sold.ok) << sold.message;

    // A search for another word takes the other till's changes in...
    type_search("leche");
    EXPECT_EQ(card_stock("L1"), Quantity::from_thousandths(5000));
    // ...so the cards of the next word are right before its own answer.
    search()->selectAll();
    QTest::keyClicks(search(), "du");
    EXPECT_TRUE(term().product_grid()->settling());
    EXPECT_EQ(names_now(), (Names{"Pan Dulce"})) << "the sold-out cheese has no card";
    EXPECT_EQ(card_stock("P1"), Quantity::from_thousandths(5000));
    settle_grid();
    EXPECT_EQ(names_now(), (Names{"Pan Dulce"}));
    EXPECT_EQ(card_stock("P1"), Quantity::from_thousandths(5000));
}

}  // namespace
}  // namespace pos::test
