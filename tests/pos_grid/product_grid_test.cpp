/*
 * Drives the product grid against a live MySQL database and checks what its cards show, when they
 * change and how many table rows each search reads. A search has two phases: show_matches fills
 * the model at once from the catalogue held in memory, then the database's answer arrives through
 * the event loop, corrects both cards and catalogue, and is announced by the settled signal. Tests
 * therefore look at the grid right after the call for the preview and again after settling for the
 * answer. Most change the tables behind the grid's back, lock them or rename them to tell the two
 * phases apart. The usual order is rows first, then make_grid, then load_catalogue, because rows
 * added later are unknown to the preview.
 */
#include <mysql.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "core/db/driver_connection.h"
#include "modules/pos/product_card_delegate.h"
#include "modules/pos/product_grid.h"
#include "qt_support/colour_checks.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_fixture.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

using Names = std::vector<std::string>;

// Polls a condition while the event loop keeps running, so answers queued for the grid can still
// be delivered between checks. The condition is tested before the clock, so one that already holds
// returns true even with a timeout of 0. Use it where no signal marks the end, such as a failed
// query.
bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        QTest::qWait(10);
    }
    return true;
}

class ProductGridTest : public ScreenTest {
  protected:
    // The order matters: the model checker watches a model obtained from the grid, so it goes
    // first, and the grid was built on db(), so it goes before the base fixture is torn down.
    // Resetting the checker is also what reports the model's complaints, while the test is still
    // running.
    void TearDown() override {
        checked_model_.reset();
        grid_.reset();
        ScreenTest::TearDown();
    }

    ProductGrid& make_grid(int width = 600, int height = 480) {
        grid_ = std::make_unique<ProductGrid>(db());
        grid_->resize(width, height);
        grid_->show();
        // One turn of the event loop lets the show and resize events be handled, so card positions
        // can be measured as soon as this returns.
        QTest::qWait(0);
        checked_model_ = std::make_unique<CheckedModel>(grid_->model());
        return *grid_;
    }

    std::int64_t category(const std::string& nombre) {
        const Result r = db().add_category(nombre, "");
        EXPECT_TRUE(r.ok) << r.message;
        // The new id is taken as the highest one in the table, which holds as long as ids grow and
        // nobody else adds categories at the same time.
        return server().scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
    }

    // Writes straight to the table, so the grid is not told; this is how the tests play a sale at
    // another till. The quantity is passed as decimal text, so "3.000" reaches the column without
    // going through a binary fraction.
    void set_stock(std::int64_t id, const std::string& stock) {
        server().exec("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
                      {Value::decimal(stock), Value(static_cast<long long>(id))});
    }

    // Shows the filter and waits for the store's answer.
    void settle(const std::string& search, std::optional<std::int64_t> categoria = std::nullopt) {
        // The spy has to exist before the filter is shown, or an early signal would be missed. A
        // failed ASSERT leaves only this helper, not the calling test, whose later checks still
        // run.
        QSignalSpy spy(grid_.get(), &ProductGrid::settled);
        grid_->show_matches(search, categoria);
        ASSERT_TRUE(spy.wait(5000)) << "no answer for '" << search << "'";
        EXPECT_FALSE(grid_->settling());
    }

    Names shown_names() const {
        Names out;
        for (int i = 0; i < grid_->shown_count(); ++i) out.push_back(grid_->shown(i).nombre);
        return out;
    }

    QModelIndex index(int row) const { return grid_->model()->index(row, 0); }

    // MySQL table locks belong to the session that took them, so the unlock must be sent on the
    // locker's own connection.
    static void release(DriverConnection& locker) { mysql_query(locker.handle(), "UNLOCK TABLES"); }
    // Returns once some session on the server is stuck on a metadata lock, which shows that the
    // grid's query has really been sent and is being held. It looks at the whole server and not at
    // one connection, so another blocked session would satisfy it too.
    bool wait_until_query_waits() {
        return wait_for([&] {
            return server()
                       .scalar(
                           "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                           "WHERE STATE LIKE '%metadata lock%'")
                       .to_int() > 0;
        });
    }

    // Declared before the checker on purpose: members are destroyed in reverse order, so the
    // checker goes before the grid even when TearDown has not run.
    std::unique_ptr<ProductGrid> grid_;
    std::unique_ptr<CheckedModel> checked_model_;
};

// The stocks sit around the limit: 0 and -2 are left out while 0.001, the smallest step of a
// thousandth, is kept. Three of the eight products drop out from between the others, so a grid
// that merely hid them would leave gaps.
TEST_F(ProductGridTest, LeavesOutWhatIsNotInStockAndKeepsTheRestInNameOrderWithoutHoles) {
    add_product("P5", "Pan", 1, 4);
    add_product("P1", "Arroz", 1, 10);
    add_product("P2", "Azúcar", 1, 0);
    add_product("P3", "Café", 1, -2);
    add_product("P4", "Harina", 1, 0.5);
    add_product("P6", "Queso", 1, 1);
    add_product("P7", "Sal", 1, 0.001);
    add_product("P8", "Yuca", 1, 0);
    make_grid(620);
    grid_->load_catalogue();

    const Names expected = {"Arroz", "Harina", "Pan", "Queso", "Sal"};
    // No event loop runs between this call and the checks below, so the names can come only from
    // the catalogue in memory and the request is still open.
    grid_->show_matches("", std::nullopt);
    EXPECT_TRUE(grid_->settling());
    EXPECT_EQ(shown_names(), expected) << "the instant preview";
    settle("");
    EXPECT_EQ(shown_names(), expected) << "the store's answer";

    // The n-th card sits in row n div 3, column n mod 3.
    const QSize cell = grid_->gridSize();
    // With five cards, n = 4 (Sal) must be at x = one cell width and y = one cell height: the
    // second column of the second row.
    for (int n = 0; n < grid_->shown_count(); ++n) {
        SCOPED_TRACE(n);
        const QRect r = grid_->visualRect(index(n));
        EXPECT_EQ(r.x(), (n % 3) * cell.width());
        EXPECT_EQ(r.y(), (n / 3) * cell.height());
    }
}

TEST_F(ProductGridTest, FiltersByNameOrCodeIgnoringCaseAndAccentsAndByCategory) {
    const std::int64_t bebidas = category("Bebidas");
    const std::int64_t granos = category("Granos");
    const std::int64_t vacia = category("Vacía");
    add_product("7591001", "Café Molido", 5, 3, "Unidad", bebidas);
    add_product("7591002", "Arroz Blanco", 2, 8, "Unidad", granos);
    add_product("JG-10", "Jugo de Naranja", 3, 2, "Unidad", bebidas);
    add_product("CAFE-2", "Té Negro", 4, 6, "Unidad", bebidas);
    add_product("XX-1", "Maíz", 1, 9);
    // Matches "cafe", "7591" and the Bebidas category but has no stock, so its absence from the
    // expected lists shows that the stock rule applies under each kind of filter.
    add_product("7591003", "Cafetera", 9, 0, "Unidad", bebidas);
    make_grid();
    grid_->load_catalogue();

    // Text matches anywhere in a name or code: "g-1" finds Jugo de Naranja through the middle of
    // "JG-10". Text and category must both hold, so "a" in Granos gives one product although other
    // names contain that letter. Category 0 means no category filter, the same as nullopt, and
    // Maíz, which has no category, appears in both of those cases.
    const struct {
        std::string search;
        std::optional<std::int64_t> categoria;
        Names expected;
    } cases[] = {
        {"", std::nullopt, {"Arroz Blanco", "Café Molido", "Jugo de Naranja", "Maíz", "Té Negro"}},
        {"mol", std::nullopt, {"Café Molido"}},
        {"cafe", std::nullopt, {"Café Molido", "Té Negro"}},  // name, and code "CAFE-2"
        {"CAFÉ", std::nullopt, {"Café Molido", "Té Negro"}},
        {"maiz", std::nullopt, {"Maíz"}},
        {"7591", std::nullopt, {"Arroz Blanco", "Café Molido"}},
        {"g-1", std::nullopt, {"Jugo de Naranja"}},
        {"", bebidas, {"Café Molido", "Jugo de Naranja", "Té Negro"}},
        {"a", granos, {"Arroz Blanco"}},
        {"", vacia, {}},
        {"", 0, {"Arroz Blanco", "Café Molido", "Jugo de Naranja", "Maíz", "Té Negro"}},
        {"zzz", std::nullopt, {}},
    };
    // Each case is checked twice, against the preview and against the database's answer, because
    // the two must agree on case, accents and order. If they differed, cards would jump when the
    // answer came in.
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.search + "' in " +
                     (c.categoria ? std::to_string(*c.categoria) : std::string("all")));
        grid_->show_matches(c.search, c.categoria);
        EXPECT_EQ(shown_names(), c.expected) << "the instant preview";
        settle(c.search, c.categoria);
        EXPECT_EQ(shown_names(), c.expected) << "the store's answer";
    }
}

TEST_F(ProductGridTest, CardsShowNamePriceStockUnitAndCategory) {
    const std::int64_t lacteos = category("Lácteos");
    add_product("A1", "Leche Entera", 1234.5, 12, "Unidad", lacteos);
    add_product("A2", "Queso Blanco", 7.25, 2.5, "Kilogramo", lacteos);
    add_product("A3", "Tornillo", 0.1, 0.125, "Caja");
    make_grid();
    grid_->load_catalogue();
    settle("");

    // The rows are in name order, which is also the order of insertion here. Prices have two
    // decimals and a thousands separator (1234.5 becomes 1,234.50), quantities drop trailing zeros
    // (12, 2.5, 0.125), category names are upper-cased including the accented letter, and a
    // product without a category shows "---".
    const struct {
        std::string text, category, unit;
    } cards[] = {
        {"Leche Entera\n\n$ 1,234.50\nStock: 12", "LÁCTEOS", "Unidad"},
        {"Queso Blanco\n\n$ 7.25\nStock: 2.5", "LÁCTEOS", "Kilogramo"},
        {"Tornillo\n\n$ 0.10\nStock: 0.125", "---", "Caja"},
    };
    // Stops the test on a wrong count, since the loop below would otherwise read rows that do not
    // exist.
    ASSERT_EQ(grid_->shown_count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cards[i].text);
        EXPECT_EQ(index(i).data().toString().toStdString(), cards[i].text);
        EXPECT_EQ(index(i).data(ProductGrid::CategoryRole).toString().toStdString(),
                  cards[i].category);
        EXPECT_EQ(index(i).data(ProductGrid::UnitRole).toString().toStdString(), cards[i].unit);
    }
    EXPECT_EQ(grid_->accessibleName(), "Productos");
}

TEST_F(ProductGridTest, ThreeEqualColumnsFillTheWidthAtEveryWidth) {
    for (int i = 0; i < 7; ++i)
        add_product("C" + std::to_string(i), "Prod " + std::to_string(i), 1, 3);
    make_grid(450, 500);
    grid_->load_catalogue();
    settle("");
    // The widths go up and then down, so the columns must be worked out again both when the grid
    // grows and when it shrinks.
    for (const int width : {450, 960, 700}) {
        SCOPED_TRACE(width);
        grid_->resize(width, 500);
        QTest::qWait(0);
        // The columns are measured against the viewport, which excludes whatever the frame and a
        // scroll bar take from the widget's width.
        const int usable = grid_->viewport()->width();
        const int column = grid_->gridSize().width();
        for (int n = 0; n < 7; ++n) {
            SCOPED_TRACE(n);
            const QRect r = grid_->visualRect(index(n));
            EXPECT_EQ(r.width(), column);
            EXPECT_EQ(r.x(), (n % 3) * column);
            EXPECT_EQ(r.y(), (n / 3) * ProductCardDelegate::CELL_HEIGHT);
        }
        EXPECT_LE(3 * column, usable);
        // Whole-pixel columns cannot always fill the width: 700 usable pixels give columns of 233,
        // 699 together, with 1 left over. The tolerance covers that remainder, while the check
        // before it makes sure the third column is not cut off.
        EXPECT_GE(3 * column, usable - 3) << "the columns leave space at the right";
    }
}

TEST_F(ProductGridTest, ClickingOrReturnOnACardEmitsItsProduct) {
    for (const char* n : {"Ajo", "Berro", "Cebolla", "Durazno", "Espinaca"})
        add_product(n, n, 2, 5);
    make_grid();
    grid_->load_catalogue();
    settle("");
    std::vector<ProductRow> got;
    // Declared after the vector the lambda writes to, so it is destroyed first and the connection
    // ends while that vector still exists.
    QObject scope;
    QObject::connect(grid_.get(), &ProductGrid::product_activated, &scope,
                     [&](const ProductRow& p) { got.push_back(p); });

    for (const int row : {4, 0, 2}) {
        SCOPED_TRACE(row);
        got.clear();
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the grid itself.
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                          grid_->visualRect(index(row)).center());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], grid_->shown(row));
    }

    got.clear();
    grid_->setFocus();
    // Return acts on the current card, so one is chosen first. Rows count from 0, which makes row
    // 3 the fourth name, Durazno.
    grid_->setCurrentIndex(index(3));
    QTest::keyClick(grid_.get(), Qt::Key_Return);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].nombre, "Durazno");
}

TEST_F(ProductGridTest, TheStoresAnswerReplacesAStaleCatalogue) {
    const std::int64_t cambia = add_product("S1", "Salsa", 3, 10);
    const std::int64_t agotado = add_product("S2", "Sardina", 2, 4);
    add_product("S3", "Sopa", 1, 6);
    make_grid();
    grid_->load_catalogue();

    // Another till sells while the catalogue is in memory.
    set_stock(cambia, "3.000");
    set_stock(agotado, "0.000");
    add_product("S4", "Sal Marina", 1, 9);

    // The preview still lists Sardina, now sold out, and lacks Sal Marina, because it knows
    // nothing of the three changes just made.
    grid_->show_matches("s", std::nullopt);
    EXPECT_EQ(shown_names(), (Names{"Salsa", "Sardina", "Sopa"})) << "the preview is the catalogue";
    EXPECT_EQ(index(0).data().toString().toStdString(), "Salsa\n\n$ 3.00\nStock: 10");
    settle("s");
    // The answer has to remove a card, add one and update one. Sal Marina sorts before Salsa, so
    // Salsa moves from row 0 to row 1.
    EXPECT_EQ(shown_names(), (Names{"Sal Marina", "Salsa", "Sopa"}));
    EXPECT_EQ(index(1).data().toString().toStdString(), "Salsa\n\n$ 3.00\nStock: 3");

    // What the store said is now the preview of the next search too.
    grid_->show_matches("", std::nullopt);
    // Read before any new answer can arrive, so these names prove that the previous answer was
    // merged into the catalogue and not just drawn.
    EXPECT_EQ(shown_names(), (Names{"Sal Marina", "Salsa", "Sopa"}));
    EXPECT_EQ(grid_->shown(1).stock, Quantity::from_thousandths(3000));
}

TEST_F(ProductGridTest, OnlyTheLatestFilterIsAnswered) {
    add_product("L1", "Leche Entera", 1, 5);
    add_product("L2", "Leche Condensada", 1, 5);
    add_product("P1", "Pan", 1, 5);
    make_grid();
    grid_->load_catalogue();
    // Known only to the store: a wrong answer would show them.
    add_product("Z1", "Zeta Nueva", 1, 5);
    add_product("L3", "Leche Soya", 1, 5);

    std::vector<Names> resets;
    QObject scope;  // ends the connection with this test's locals
    QObject::connect(grid_->model(), &QAbstractItemModel::modelReset, &scope,
                     [&] { resets.push_back(shown_names()); });
    QSignalSpy spy(grid_.get(), &ProductGrid::settled);

    // The first filter's query is held inside the server while the cashier
    // types on, so its answer comes back after the later filters were asked.
    auto locker = hold_products();
    grid_->show_matches("zeta", std::nullopt);
    // Without this wait the later filters could replace the first one before its query was sent,
    // and there would be no late answer to test.
    ASSERT_TRUE(wait_until_query_waits());
    grid_->show_matches("pan", std::nullopt);
    grid_->show_matches("leche", std::nullopt);
    // The previews of the three filters have already reset the model, and those for "zeta" and
    // "pan" rightly showed other names. From here on only resets caused by answers are recorded.
    resets.clear();
    release(*locker);
    ASSERT_TRUE(spy.wait(5000));
    QTest::qWait(300);  // room for a late answer to an older filter

    EXPECT_EQ(spy.count(), 1);
    // Leche Soya was added after the catalogue was read, so its presence shows that this is the
    // database's answer to the last filter and not its preview.
    EXPECT_EQ(shown_names(), (Names{"Leche Condensada", "Leche Entera", "Leche Soya"}));
    for (const Names& shown : resets) {
        for (const std::string& n : shown) {
            EXPECT_TRUE(n.starts_with("Leche")) << n << " from an older filter was shown";
        }
    }
}

TEST_F(ProductGridTest, AStoreFailureKeepsThePreviewAndIsLogged) {
    add_product("F1", "Fideos", 1, 5);
    add_product("F2", "Frijoles", 1, 5);
    make_grid();
    grid_->load_catalogue();
    // With the table gone under another name the grid's query fails, while the connection itself
    // stays up.
    server().exec("RENAME TABLE producto TO producto_fuera");
    QSignalSpy spy(grid_.get(), &ProductGrid::settled);
    grid_->show_matches("f", std::nullopt);
    // A failure ends the settling state without emitting settled, so settle() would time out here.
    // The table gets its name back only after this wait, or the query might still succeed.
    ASSERT_TRUE(wait_for([&] { return !grid_->settling(); }));
    server().exec("RENAME TABLE producto_fuera TO producto");

    EXPECT_EQ(shown_names(), (Names{"Fideos", "Frijoles"}));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando productos: "));
}

TEST_F(ProductGridTest, AFailedFirstReadLeavesAnEmptyGridAndIsLogged) {
    add_product("F1", "Fideos", 1, 5);
    make_grid();
    server().exec("RENAME TABLE producto TO producto_fuera");
    grid_->load_catalogue();
    server().exec("RENAME TABLE producto_fuera TO producto");
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando productos: "));
    // Nothing was read, so the preview has nothing to show. The settle call that follows shows
    // that a failed first read does not stop later searches from filling the grid.
    grid_->show_matches("", std::nullopt);
    EXPECT_EQ(grid_->shown_count(), 0);
    settle("");
    EXPECT_EQ(shown_names(), (Names{"Fideos"}));
}

TEST_F(ProductGridTest, RereadingProductsUpdatesOnlyThoseCardsWhereTheyStand) {
    const std::int64_t ron = add_product("R1", "Ron", 10, 2);
    const std::int64_t refresco = add_product("R2", "Refresco", 1, 8);
    const std::int64_t rabano = add_product("R3", "Rábano", 1, 5);
    const std::int64_t ravioles = add_product("R4", "Ravioles", 3, 4);
    make_grid();
    grid_->load_catalogue();
    settle("r");
    ASSERT_EQ(shown_names(), (Names{"Rábano", "Ravioles", "Refresco", "Ron"}));

    // The sale took Ron's last units and three of Refresco; another till
    // meanwhile changed Rábano, which this grid is not asked to read.
    set_stock(ron, "0.000");
    set_stock(refresco, "5.000");
    set_stock(rabano, "1.000");
    // Taken after the stock updates, so that the rows they touch are not counted as reads by the
    // grid.
    const std::int64_t rows_before = rows_read("producto");
    QSignalSpy resets(grid_->model(), &QAbstractItemModel::modelReset);
    grid_->reread_products({ron, refresco});
    EXPECT_TRUE(grid_->settling());
    ASSERT_TRUE(wait_for([&] { return !grid_->settling(); }));

    // Ron's stock is now 0, so its card is removed, but through a row removal and not a model
    // reset, which the check on resets below confirms.
    EXPECT_EQ(shown_names(), (Names{"Rábano", "Ravioles", "Refresco"}));
    EXPECT_EQ(index(2).data().toString().toStdString(), "Refresco\n\n$ 1.00\nStock: 5");
    // The table already says 1 for Rábano. The card still says 5 because its id was not in the
    // list, which shows that the grid neither read it nor guessed.
    EXPECT_EQ(index(0).data().toString().toStdString(), "Rábano\n\n$ 1.00\nStock: 5")
        << "a product not asked for keeps what it showed";
    EXPECT_EQ(resets.count(), 0) << "the cards are changed where they stand";
    EXPECT_EQ(rows_read("producto") - rows_before, 2) << "only the two products are read";

    // A product deleted meanwhile leaves the grid and the preview.
    server().exec("DELETE FROM producto WHERE producto_id = ?",
                  {Value(static_cast<long long>(ravioles))});
    // An id that no longer has a row must be treated as gone. Skipping it because the query
    // returned nothing for it would leave a dead card on screen.
    grid_->reread_products({ravioles});
    ASSERT_TRUE(wait_for([&] { return !grid_->settling(); }));
    EXPECT_EQ(shown_names(), (Names{"Rábano", "Refresco"}));
    grid_->show_matches("", std::nullopt);
    EXPECT_EQ(shown_names(), (Names{"Rábano", "Refresco"})) << "the preview";

    // A store failure is logged and the cards stay.
    server().exec("RENAME TABLE producto TO producto_fuera");
    grid_->reread_products({refresco});
    ASSERT_TRUE(wait_for([&] { return !grid_->settling(); }));
    server().exec("RENAME TABLE producto_fuera TO producto");
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando productos: "));
    EXPECT_EQ(shown_names(), (Names{"Rábano", "Refresco"}));
}

TEST_F(ProductGridTest, WithEveryProductInMemoryASearchReadsOnlyItsMatchesAndNewerProducts) {
    const std::int64_t entera = add_product("L1", "Leche Entera", 1, 5);
    const std::int64_t soya = add_product("L2", "Leche de Soya", 1, 5);
    add_product("L3", "Leche Condensada", 1, 5);
    for (int i = 0; i < 40; ++i)
        add_product("P" + std::to_string(i), "Pan " + std::to_string(i), 1, 3);
    // Done before the catalogue is read, so that these rows do not count as newer products in the
    // search below, which would make it read them all again.
    age_product_stamps();
    make_grid();
    grid_->load_catalogue();
    // Meanwhile in the store: one sold out, one deleted, one added.
    set_stock(entera, "0.000");
    server().exec("DELETE FROM producto WHERE producto_id = ?",
                  {Value(static_cast<long long>(soya))});
    add_product("L4", "Leche Descremada", 1, 5);

    const std::int64_t before = rows_read("producto");
    settle("leche");
    EXPECT_EQ(shown_names(), (Names{"Leche Condensada", "Leche Descremada"}));
    // The table again holds 43 products: 3 Leche and 40 Pan, less the deleted one, plus the added
    // one. A full scan would read at least that many, so a smaller number means the search was
    // narrowed down.
    EXPECT_LT(rows_read("producto") - before, 43) << "a pass over every product";
    grid_->show_matches("", std::nullopt);
    // Of the 43 products Leche Entera has no stock, which leaves the 40 Pan, Leche Condensada and
    // Leche Descremada.
    EXPECT_EQ(shown_names().size(), 42u) << "the preview knows of the change too";
}

// A product saved on another till while the catalogue is read, and
// committed only after, is missing from that read; the next search brings it.
TEST_F(ProductGridTest, AChangeCommittedWhileTheCatalogueIsReadComesWithTheNextSearch) {
    const std::int64_t jugo = add_product("J1", "Jugo", 1, 5);
    add_product("L1", "Leche Entera", 1, 5);
    age_product_stamps();
    make_grid();

    // A second connection keeps its transaction open across the catalogue read, so the read sees
    // the old name although the change was made earlier. A search that looked only for changes
    // made after the read began would miss this one.
    auto other_till = admin_connection();
    const std::string table = quote_identifier(server().name()) + ".producto";
    ASSERT_EQ(mysql_query(other_till->handle(), "START TRANSACTION"), 0);
    const std::string rename =
        "UPDATE " + table +
        " SET producto_nombre = 'Leche de Soya' WHERE producto_id = " + std::to_string(jugo);
    ASSERT_EQ(mysql_query(other_till->handle(), rename.c_str()), 0)
        << mysql_error(other_till->handle());
    QTest::qWait(20);  // the read starts after the change was stamped
    grid_->load_catalogue();
    ASSERT_EQ(mysql_query(other_till->handle(), "COMMIT"), 0);

    grid_->show_matches("leche", std::nullopt);
    EXPECT_EQ(shown_names(), (Names{"Leche Entera"})) << "the read missed it";
    settle("leche");
    EXPECT_EQ(shown_names(), (Names{"Leche de Soya", "Leche Entera"}));
    // The renamed product must replace its old entry under the same id. Had it been added beside
    // it, "jugo" would still find the old name.
    grid_->show_matches("jugo", std::nullopt);
    EXPECT_EQ(shown_names(), Names{}) << "the catalogue holds the new name";
}

TEST_F(ProductGridTest, KeysAskTheStoreOnceTheyPause) {
    // Odd numbers become Leche and even ones Pan, 15 of each. Each prefix from "l" to "leche"
    // matches exactly the Leche products, so the preview count stays at 15 for every key.
    for (int i = 0; i < 30; ++i)
        add_product("K" + std::to_string(i), (i % 2 ? "Leche " : "Pan ") + std::to_string(i), 1, 3);
    age_product_stamps();
    make_grid();
    grid_->load_catalogue();
    const std::int64_t before = rows_read("producto");

    QSignalSpy spy(grid_.get(), &ProductGrid::settled);
    QElapsedTimer typing;
    typing.start();
    for (const char* typed : {"l", "le", "lec", "lech", "leche"}) {
        SCOPED_TRACE(typed);
        grid_->show_matches(typed, std::nullopt, ProductGrid::Ask::after_pause);
        EXPECT_TRUE(grid_->settling());
        EXPECT_EQ(grid_->shown_count(), 15) << "the preview follows every key";
        // The gap between keys is meant to be shorter than the pause, so each key starts the wait
        // again.
        QTest::qWait(60);
    }
    // No key waited the pause out: nothing reached the server yet.
    ASSERT_LT(typing.elapsed(), ProductGrid::SEARCH_PAUSE_MS + 200);
    EXPECT_EQ(rows_read("producto"), before);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_GE(typing.elapsed(), ProductGrid::SEARCH_PAUSE_MS);
    QTest::qWait(ProductGrid::SEARCH_PAUSE_MS + 100);  // room for a late second search
    EXPECT_EQ(spy.count(), 1);
    // What one search for the word costs the server, asked here at once.
    const std::int64_t typed = rows_read("producto") - before;
    settle("leche");
    EXPECT_GT(typed, 0);
    EXPECT_EQ(typed, rows_read("producto") - before - typed) << "exactly one search's worth";

    // Asking at once does not wait for a pause.
    grid_->show_matches("pan", std::nullopt);
    QElapsedTimer now;
    now.start();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_LT(now.elapsed(), ProductGrid::SEARCH_PAUSE_MS);
}

TEST_F(ProductGridTest, TheFirstUnfilteredAnswerBecomesTheCatalogue) {
    // The terminal opens without reading the catalogue itself: the answer to
    // the empty filter must leave a catalogue that previews later searches,
    // categories included.
    const std::int64_t bebidas = category("Bebidas");
    add_product("B1", "Café Negro", 2, 5, "Unidad", bebidas);
    add_product("B2", "Cacao", 2, 5);
    add_product("B3", "Malta", 2, 5, "Unidad", bebidas);
    make_grid();
    // The catalogue is empty at this point, so the cards come from the database alone. The
    // previews checked next can work only if this answer was kept.
    settle("");
    ASSERT_EQ(shown_names(), (Names{"Cacao", "Café Negro", "Malta"}));

    grid_->show_matches("ca", std::nullopt);
    EXPECT_TRUE(grid_->settling());
    EXPECT_EQ(shown_names(), (Names{"Cacao", "Café Negro"})) << "the preview, before any answer";
    grid_->show_matches("", bebidas);
    EXPECT_EQ(shown_names(), (Names{"Café Negro", "Malta"})) << "the category preview";
    settle("", bebidas);
}

TEST_F(ProductGridTest, DestroyingTheGridWhileTheStoreIsAskedIsSafe) {
    add_product("D1", "Durazno", 1, 5);
    make_grid();
    grid_->load_catalogue();

    auto locker = hold_products();
    grid_->show_matches("d", std::nullopt);
    ASSERT_TRUE(wait_until_query_waits()) << "the grid's query never reached the server";

    // Destroying the grid blocks this thread until the held query returns, so the lock has to be
    // released from another thread. Releasing it here first would let the query end before the
    // destruction, and waiting to release it afterwards would never get that far.
    std::thread release_later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release(*locker);
    });
    grid_.reset();  // waits for the query; its answer then finds no grid
    // The thread uses the locker by reference, so it must end before the locker goes out of scope.
    // A std::thread destroyed without being joined would also end the whole program.
    release_later.join();
    // Gives an answer still queued for the destroyed grid time to be delivered, so that any harm
    // it does shows up in this test.
    QTest::qWait(100);
    EXPECT_FALSE(log_.contains_fragment(spdlog::level::err, "Error cargando productos"));
}

// A picture for a person to look at ($VELMORA_SCREENSHOT_DIR, else the test's
// temporary folder), and the colours a card must show.
TEST_F(ProductGridTest, CardsAreDrawnWithTheThemesColours) {
    Theme::register_fonts();
    const std::int64_t bebidas = category("Bebidas");
    add_product("7591001", "Café Molido Premium 500 g", 5.5, 12, "Paquete", bebidas);
    add_product("7591002", "Agua Mineral", 1, 48, "Botella", bebidas);
    add_product("Q1", "Queso Llanero", 7.25, 2.5, "Kilogramo");
    add_product("T1", "Tornillos", 0.1, 300, "Caja");
    make_grid(720, 330);
    grid_->load_catalogue();
    settle("");
    // The pointer may already rest there from an earlier test: leave and
    // come back, so the view sees it arrive.
    const QRect hovered = grid_->visualRect(index(1));
    QTest::mouseMove(grid_->viewport(), grid_->visualRect(index(0)).center());
    QTest::qWait(20);
    QTest::mouseMove(grid_->viewport(), hovered.center());
    QImage image;
    // Each poll grabs the grid again and keeps the picture, so the image saved and examined below
    // is the one in which the hover colour was found.
    const auto hover_drawn = [&] {
        image = grid_->grab().toImage();
        return colour_is(image.pixelColor(hovered.center().x(), hovered.top() + 20),
                         Theme::BG_ACCENT);
    };
    EXPECT_TRUE(QTest::qWaitFor(hover_drawn, 2000)) << "hover feedback";
    const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
    // An empty variable counts as unset, and the picture then goes to the test's own folder.
    const std::filesystem::path out = dir && *dir ? std::filesystem::path(dir) : home_;
    std::filesystem::create_directories(out);
    ASSERT_TRUE(image.save(QString::fromStdString((out / "pos_product_grid.png").string())));

    const QRect first = grid_->visualRect(index(0));
    EXPECT_TRUE(image_has_colour(image.copy(first), hex(Theme::ACCENT), 8)) << "card frame";
    EXPECT_TRUE(image_has_colour(image.copy(first), hex(Theme::TEXT_PRIMARY), 40)) << "card text";
    EXPECT_TRUE(image_has_colour(image.copy(first), hex(Theme::TEXT_MUTED), 30)) << "unit";
    // The pointer has moved from this card to the next, so it must be back to its normal
    // background. The point is the same distance from the top as the one checked on the hovered
    // card.
    EXPECT_TRUE(
        colour_is(image.pixelColor(first.center().x(), first.top() + 20), Theme::BG_SECONDARY));
}

}  // namespace
}  // namespace pos::test
