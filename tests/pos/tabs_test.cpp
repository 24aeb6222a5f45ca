/*
 * Drives the sales terminal through its widgets and its own methods, then checks three views of
 * the same sale: the tab records in memory, the labels on screen and the copies parked in the
 * store's carrito_temporal table. A change to a cart, client or payment method is written to the
 * parked copy, and a terminal opened later for the same user rebuilds its tabs from those copies.
 * Tests that edit a record directly must redraw before the labels follow. Several tables of cases
 * share one terminal, so a case may start from the state the one before it left.
 */
#include <algorithm>
#include <functional>

#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

using nlohmann::json;

// --- tabs ---------------------------------------------------------------------

TEST_F(TerminalTest, OpensWithOneEmptyTabWithoutCloseButton) {
    // Nothing is parked beforehand, so opening falls back to a fresh tab with id 1.
    open_terminal();
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(term().current_index(), 0);
    EXPECT_EQ(text_of(terminal_.get(), "tab_0"), "Venta #1");
    // Close buttons are named by tab index, and a lone tab has none.
    EXPECT_EQ(child<QPushButton>("tab_close_0"), nullptr);
    EXPECT_EQ(text_of(terminal_.get(), "lbl_cart_title"), "Carrito de Compras #1");
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 0.00");
    // A fresh database has no rate: no bolívares are made up.
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_bs"), "TOTAL Bs: ---");
    EXPECT_NE(child("empty_state"), nullptr);
    // The placeholder's sentence breaks inside the cart column.
    auto* subtitle = child<QLabel>("empty_subtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), "Busca productos a la izquierda para comenzar la venta.");
    // Wrapping is proved by two measures: the label is no wider than the cart list, and its height
    // holds at least two lines of text.
    EXPECT_LE(subtitle->width(), child("cart_list")->width());
    EXPECT_GE(subtitle->height(), 2 * subtitle->fontMetrics().lineSpacing());
    const SaleTab& tab = term().current_tab();
    // The record is compared whole, so a field that starts with another value fails here even if
    // no label shows it.
    EXPECT_EQ(tab, POSModule::_crear_nueva_venta_dict(1, "Efectivo"));
    // Parked, it is the seven keys of a tab record.
    EXPECT_EQ(json(tab), (json{{"id", 1},
                               {"carrito", json::array()},
                               {"tipo_pago", "Contado"},
                               {"metodo_pago", "Efectivo"},
                               {"cliente", "Seleccionar Cliente..."},
                               {"mesa_id", nullptr},
                               {"orden_id", nullptr}}));
    // A tab with neither products nor a client is not parked, so merely opening the terminal
    // leaves no copy behind.
    EXPECT_TRUE(parked_copies(user_id()).empty());
}

// Ids and indexes part ways once a tab is closed: the index is the position in the row, while the
// id is the largest open id plus one and is what the titles show.
TEST_F(TerminalTest, EightTabsAtMostAndNewIdsAreLargestPlusOne) {
    open_terminal();
    for (int i = 0; i < 7; ++i) child<QPushButton>("btn_nueva_venta")->click();
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(term().current_index(), 7);
    EXPECT_EQ(text_of(terminal_.get(), "lbl_cart_title"), "Carrito de Compras #8");

    // Cleared so that the warning found below can only come from the ninth tab.
    dialogs_->clear_calls();
    term().nueva_venta();
    EXPECT_EQ(term().ventas_activas().size(), 8u);
    EXPECT_TRUE(dialogs_->saw(DialogKind::warning, "Límite Alcanzado",
                              "No puede tener más de 8 ventas simultáneas."));

    // The cases build on each other, since the terminal is not reset between them. Closing index 2
    // removes id 3, and the next id is 8 + 1 = 9. Closing index 7 then removes that 9, which is
    // handed out again. Closing index 0 removes id 1, and the next id is 9 + 1 = 10.
    struct Case {
        int close_index;
        std::vector<std::int64_t> after_new;
    };
    // Closing a middle tab leaves a gap; closing the highest makes its id free.
    const std::vector<Case> cases = {
        {2, {1, 2, 4, 5, 6, 7, 8, 9}},
        {7, {1, 2, 4, 5, 6, 7, 8, 9}},  // 9 closed: largest open is 8
        {0, {2, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close_index);
        term().cerrar_venta_tab(c.close_index);
        EXPECT_EQ(term().ventas_activas().size(), 7u);
        term().nueva_venta();
        EXPECT_EQ(tab_ids(), c.after_new);
        // A new tab goes to the right end, so with eight open it is tab_7 and carries the last
        // expected id.
        EXPECT_EQ(text_of(terminal_.get(), "tab_7"),
                  QStringLiteral("Venta #%1").arg(c.after_new.back()));
    }
}

// Closing keeps the current index, not the current sale, and lowers the index only when it would
// run past the end. With ids 1 to 4 and index 2 current, closing index 0 leaves 2, 3, 4, and index
// 2 is now id 4 instead of 3.
TEST_F(TerminalTest, ClosingTabsPicksTheCurrentTabByIndex) {
    struct Case {
        const char* name;
        int tabs;
        int current;
        int close;
        std::int64_t current_id_after;
    };
    // In the third case index 3 no longer exists after the close, so it drops to 2, which is id 3.
    // In the fourth the closed tab lies to the right, so index 1 remains id 2.
    const std::vector<Case> cases = {
        {"left of current: right neighbour", 4, 2, 0, 4},
        {"current in the middle", 4, 1, 1, 3},
        {"current last", 4, 3, 3, 3},
        {"right of current", 4, 1, 3, 2},
    };
    open_terminal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (term().ventas_activas().size() > 1) term().cerrar_venta_tab(0);
        // The loop above stops at one tab, whose id may be anything. Closing that last one
        // replaces it with a fresh tab 1, so the ids of each case run from 1 up to its tab count.
        term().cerrar_venta_tab(0);  // back to the single tab 1
        for (int i = 1; i < c.tabs; ++i) term().nueva_venta();
        term().cambiar_venta(c.current);
        child<QPushButton>(QStringLiteral("tab_close_%1").arg(c.close))->click();
        // Runs the event loop once, so that work queued by the click, deferred deletions included,
        // is done before widgets are looked up by name.
        QTest::qWait(0);
        EXPECT_EQ(term().ventas_activas().size(), static_cast<std::size_t>(c.tabs - 1));
        EXPECT_EQ(term().current_tab().id, c.current_id_after);
        EXPECT_EQ(text_of(terminal_.get(), "lbl_cart_title"),
                  QStringLiteral("Carrito de Compras #%1").arg(c.current_id_after));
    }
}

// The last tab cannot simply disappear: closing it swaps in an empty tab 1. Tab 3 is made the
// survivor so that the change of id is visible.
TEST_F(TerminalTest, ClosingTheOnlyTabLeavesAnEmptyTabOneAndDeletesItsCopy) {
    add_product("P1", "Pan", 1.0, 10);
    open_terminal();
    term().nueva_venta();
    term().nueva_venta();
    term().cerrar_venta_tab(0);
    term().cerrar_venta_tab(0);  // tab 3 is the only one now
    ASSERT_EQ(tab_ids(), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(child<QPushButton>("tab_close_0"), nullptr);
    // The scan gives tab 3 a product and so a parked copy, without which the deletion checked at
    // the end would prove nothing.
    scan("P1");
    ASSERT_EQ(parked_copies(user_id()).size(), 1u);

    term().cerrar_venta_tab(0);
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_EQ(child<QPushButton>("tab_close_0"), nullptr);
    EXPECT_EQ(child<QPushButton>("tab_1"), nullptr);
    EXPECT_TRUE(parked_copies(user_id()).empty());
}

// The client is held as "id - name", and the tab shows what follows the last separator. A name
// that itself contains " - " therefore loses its first part.
TEST_F(TerminalTest, TabNamesShowTheClientCutAtTwelve) {
    struct Case {
        QStringList row;  // empty: no client
        QString expected;
    };
    const std::vector<Case> cases = {
        {{}, "Venta #1"},
        {{"7", "Ana"}, "Ana"},
        {{"7", "Exactamente1"}, "Exactamente1"},          // 12: whole
        {{"7", "Exactamente13"}, "Exactamente1.."},       // 13: 12 + ".."
        {{"7", "Ñandú Álvarez Ruiz"}, "Ñandú Álvare.."},  // characters, not bytes
        {{"7", "Pérez - Hijo"}, "Hijo"},                  // after the last " - "
    };
    open_terminal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The empty row stands for no client and has no columns to pass on, so it goes through the
        // clearing call instead.
        if (c.row.isEmpty()) {
            term().limpiar_cliente();
        } else {
            term().set_client_from_modal(c.row);
        }
        EXPECT_EQ(text_of(terminal_.get(), "tab_0"), c.expected);
    }
    // "Sin Clientes" counts as no client.
    term().set_client_from_modal({"x", "y"});
    // Written straight into the record, which redraws nothing by itself, hence the explicit
    // render_tabs(). The client set just before gives the tab another label, so the return to
    // "Venta #1" shows that the redraw took place.
    term().current_tab().cliente = "Sin Clientes";
    term().render_tabs();
    EXPECT_EQ(text_of(terminal_.get(), "tab_0"), "Venta #1");
}

// --- cart ---------------------------------------------------------------------

TEST_F(TerminalTest, TotalsRoundEachLineThenTheRunningTotal) {
    // Prices and quantities are given as text so that they reach the cart as exact decimals,
    // without passing through a binary double.
    struct Line {
        const char* precio;
        const char* cantidad;
        const char* unidad;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<QString> subtotals;
        QString total;
        QString cantidad_0;
    };
    // Worked through: 3.00 x 0.335 = 1.005 gives 1.01. Two lines of 0.005 each round to 0.01, and
    // with 0.30 they make 0.32, where rounding the exact 0.31 once would stay at 0.31. 1.99 x 1.5
    // = 2.985 gives 2.99.
    const std::vector<Case> cases = {
        {"0.335 kg x $ 3: the half cent rounds up",
         {{"3.00", "0.335", "Kilogramo"}},
         {"$ 1.01"},
         "TOTAL: $ 1.01",
         "0.335 Kilogramo"},
        // Charged, the same lines come to 0.31 (the exact sum, rounded once).
        {"rounded lines are summed",
         {{"1.00", "0.005", "Kilogramo"}, {"1.00", "0.005", "Kilogramo"}, {"0.10", "3", "Unidad"}},
         {"$ 0.01", "$ 0.01", "$ 0.30"},
         "TOTAL: $ 0.32",
         "0.005 Kilogramo"},
        {"weighed", {{"1.99", "1.5", "Kilogramo"}}, {"$ 2.99"}, "TOTAL: $ 2.99", "1.5 Kilogramo"},
        {"thousands",
         {{"12.50", "1000", "Unidad"}},
         {"$ 12,500.00"},
         "TOTAL: $ 12,500.00",
         "1000x"},
    };
    // The rate is stored before opening. The thousands case must stay last, because the bolívar
    // check after the loop reads what it leaves on screen: 12,500.00 x 10 = 125,000.00.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("10.0")).ok);
    open_terminal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reference to the current tab's own list. Clearing and filling it changes the sale at
        // once, but the screen shows the old lines until update_cart_ui() runs.
        std::vector<CartLine>& cart = term().carrito();
        cart.clear();
        int id = 100;
        for (const Line& l : c.lines)
            cart.push_back(cart_line(id++, "Linea", l.precio, l.cantidad, l.unidad));
        term().update_cart_ui();
        for (std::size_t i = 0; i < c.subtotals.size(); ++i) {
            auto* line = child<QFrame>(QStringLiteral("cart_line_%1").arg(i));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->findChild<QLabel*>("lbl_line_subtotal")->text(), c.subtotals[i]);
        }
        // No frame may exist one past the last line. This catches leftovers when a shorter cart
        // follows a longer one, as when the three rounded lines give way to the single weighed
        // one.
        EXPECT_EQ(child<QFrame>(QStringLiteral("cart_line_%1").arg(c.subtotals.size())), nullptr);
        EXPECT_EQ(child<QFrame>("cart_line_0")->findChild<QLabel*>("lbl_line_cantidad")->text(),
                  c.cantidad_0);
        EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), c.total);
        EXPECT_EQ(child("empty_state"), nullptr);
    }
    // The bolivar total is the rounded dollar total times the rate.
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_bs"), "TOTAL Bs (BCV): 125,000.00");
}

// Parked copies written by other tills or older versions: numbers as JSON
// numbers or as text, keys this program does not know.
TEST_F(TerminalTest, ParkedLinesAreReadAsWrittenAndSavedBackAsNumbers) {
    // The price and quantity are raw JSON because the form they were written in is what varies.
    // The saved values are doubles because saving must always give numbers back, even where text
    // was read.
    struct Case {
        const char* name;
        json precio;
        json cantidad;
        const char* unidad;
        QString subtotal;
        QString cantidad_shown;
        double precio_saved;
        double cantidad_saved;
    };
    // The price is rounded before it is multiplied: 0.335 becomes 0.34, and 0.34 x 3 = 1.02.
    // Rounding only the product would give 1.005, shown as 1.01. The quantity keeps its three
    // decimals, so 2.675 x 1.00 rounds up to 2.68.
    const std::vector<Case> cases = {
        {"2.675 kg x $ 1 as the decimal, not the binary 2.67499..", 1.0, 2.675, "Kilogramo",
         "$ 2.68", "2.675 Kilogramo", 1.0, 2.675},
        {"numbers as text", "2.50", "1.5", "Kilogramo", "$ 3.75", "1.5 Kilogramo", 2.5, 1.5},
        // No store column holds a third decimal of a price: it counts to the
        // cent, as the sale would store it.
        {"a price past the cent", 0.335, 3, "Unidad", "$ 1.02", "3x", 0.34, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy saved during the previous case, so that the terminal restores only the
        // one parked here.
        server().exec("DELETE FROM carrito_temporal");
        // "nota" on the line and "caja" on the tab are the unknown keys, one at each level, and
        // both must survive the round trip. "max_stock" is text in every case and must come back
        // as a number.
        park(1, {{"id", 1},
                 {"carrito", json::array({json{{"id", 100},
                                               {"nombre", "Linea"},
                                               {"precio", c.precio},
                                               {"cantidad", c.cantidad},
                                               {"max_stock", "9999"},
                                               {"unidad", c.unidad},
                                               {"nota", "sin bolsa"}}})},
                 {"tipo_pago", "Contado"},
                 {"metodo_pago", "Efectivo"},
                 {"cliente", "Seleccionar Cliente..."},
                 {"mesa_id", nullptr},
                 {"orden_id", nullptr},
                 {"caja", {{"equipo", "Caja 2"}}}});
        open_terminal();
        ASSERT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
        auto* line = child<QFrame>("cart_line_0");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->findChild<QLabel*>("lbl_line_subtotal")->text(), c.subtotal);
        EXPECT_EQ(line->findChild<QLabel*>("lbl_line_cantidad")->text(), c.cantidad_shown);
        EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: " + c.subtotal);

        // Opening redrew the cart and so saved the tab again.
        const json saved = json::parse(parked_text(1));
        EXPECT_EQ(saved.at("caja"), (json{{"equipo", "Caja 2"}}));
        const json& saved_line = saved.at("carrito").at(0);
        EXPECT_EQ(saved_line.at("nota"), "sin bolsa");
        EXPECT_TRUE(saved_line.at("precio").is_number());
        EXPECT_TRUE(saved_line.at("cantidad").is_number());
        EXPECT_TRUE(saved_line.at("max_stock").is_number());
        EXPECT_DOUBLE_EQ(saved_line.at("precio").get<double>(), c.precio_saved);
        EXPECT_DOUBLE_EQ(saved_line.at("cantidad").get<double>(), c.cantidad_saved);
    }
}

TEST_F(TerminalTest, RemovingLinesAndEmptyingRedrawAndUnpark) {
    add_product("A1", "Arroz", 2.0, 10);
    add_product("B1", "Azúcar", 3.0, 10);
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    open_terminal();
    scan("A1");
    scan("B1");
    scan("A1");
    ASSERT_EQ(term().carrito().size(), 2u);
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 7.00");
    ASSERT_EQ(parked_copies(user_id()).size(), 1u);
    EXPECT_EQ(parked_copies(user_id())[0].second.at("carrito").size(), 2u);

    // Removes the whole line, not one unit, so both Arroz go and 3.00 remains.
    child<QPushButton>("btn_quitar_0")->click();
    QTest::qWait(0);
    ASSERT_EQ(term().carrito().size(), 1u);
    EXPECT_EQ(term().carrito()[0].nombre, "Azúcar");
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 3.00");
    EXPECT_EQ(parked_copies(user_id())[0].second.at("carrito").size(), 1u);

    child<QPushButton>("btn_vaciar")->click();
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_TRUE(term().current_tab().carrito.empty());                      // the tab's own list
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_bs"), "TOTAL Bs: 0,00");  // a rate is stored
    // An emptied cart deletes the parked copy rather than saving one with no lines, as the tab has
    // no client either.
    EXPECT_TRUE(parked_copies(user_id()).empty());
}

// The stock is 2, so the third scan is refused: the quantity stays at 2000 thousandths, the total
// at 2 x 5.00, and the cashier is warned exactly once.
TEST_F(TerminalTest, AUnitLineStopsAtTheStockItWasReadWith) {
    add_product("C1", "Café", 5.0, 2);
    open_terminal();
    for (int i = 0; i < 3; ++i) scan("C1");
    ASSERT_EQ(term().carrito().size(), 1u);
    EXPECT_EQ(term().carrito()[0].cantidad, Quantity::from_thousandths(2000));
    // Whole units are parked as JSON integers.
    EXPECT_TRUE(json::parse(parked_text(1)).at("carrito").at(0).at("cantidad").is_number_integer());
    EXPECT_TRUE(dialogs_->saw(DialogKind::warning, "Sin Stock", "No hay más existencias de Café."));
    EXPECT_EQ(dialogs_->calls_of(DialogKind::warning).size(), 1u);
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 10.00");
}

// --- parked sales ---------------------------------------------------------------

TEST_F(TerminalTest, ParkedTabsComeBackForTheSameUserOnly) {
    add_product("A1", "Arroz", 2.5, 10);
    add_product("Q1", "Queso", 4.0, 5, "Kilogramo");
    open_terminal();
    // Tab 1: two lines, one weighed, one with a key of its own; method changed.
    scan("A1");
    scan("Q1");
    // Scanning a product sold by the kilogram opens the weighing dialog, and the line joins the
    // cart only once Return accepts the weight.
    WeighingDialog* d = pesaje();
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->entry(), "1.25");
    QTest::keyClick(d->entry(), Qt::Key_Return);
    QTest::qWait(0);
    ASSERT_EQ(term().carrito().size(), 2u);
    // Changes made directly to a line are not parked by themselves; the update_cart_ui() below
    // redraws the cart and saves the tab with them.
    term().carrito()[0].extra["nota"] = "sin bolsa";
    term().carrito()[0].subtotal = Money::from_cents(250);
    term().update_cart_ui();
    child<QComboBox>("combo_metodo")->setCurrentText("Pago Móvil");
    // Tab 2: a client and no product. Tab 3: nothing. Tab 4: one product.
    term().nueva_venta();
    term().set_client_from_modal({"5", "Distribuidora Sol"});
    term().nueva_venta();
    term().nueva_venta();
    scan("A1");

    // A copy by value, because the terminal that owns the tabs is destroyed before the comparison.
    const std::vector<SaleTab> before = term().ventas_activas();
    const auto copies = parked_copies(user_id());
    // Four tabs are open but three are parked: a client alone is enough to keep tab 2, while tab 3
    // has nothing to keep.
    ASSERT_EQ(copies.size(), 3u);
    // Prices and quantities are JSON numbers, text keys survive as they are.
    const json& line = copies[0].second.at("carrito").at(1);
    EXPECT_TRUE(line.at("precio").is_number());
    EXPECT_TRUE(line.at("cantidad").is_number_float());
    EXPECT_DOUBLE_EQ(line.at("cantidad").get<double>(), 1.25);
    EXPECT_EQ(copies[0].second.at("metodo_pago"), "Pago Móvil");

    // The old terminal is gone before the new one opens, so whatever the second shows must have
    // come from the store.
    terminal_.reset();
    QTest::qWait(0);
    open_terminal();
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1, 2, 4}));
    EXPECT_EQ(term().ventas_activas()[0], before[0]);
    EXPECT_EQ(term().ventas_activas()[1], before[1]);
    // Restored tabs keep their ids but close up their positions: tab 4 was at index 3 and is now
    // at index 2.
    EXPECT_EQ(term().ventas_activas()[2], before[3]);
    EXPECT_EQ(term().ventas_activas()[0].carrito[0].extra.at("nota"), "sin bolsa");
    EXPECT_EQ(text_of(terminal_.get(), "combo_metodo"), "Pago Móvil");
    EXPECT_EQ(text_of(terminal_.get(), "tab_1"), "Distribuidor..");
    // One Arroz at 2.50 plus 1.25 kg of Queso at 4.00, which is 5.00.
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 7.50");
    term().cambiar_venta(1);
    EXPECT_EQ(text_of(terminal_.get(), "btn_cliente"), "5 - Distribuidora Sol");
    // The method belongs to each tab: the change made in tab 1 did not reach tab 2.
    EXPECT_EQ(text_of(terminal_.get(), "combo_metodo"), "Efectivo");

    // Another user sees none of them.
    ASSERT_TRUE(db().add_user("cajero2", "clave-2", "Luis", "Mora", "l@x.com", "Vendedor").ok);
    AuthSystem other(db());
    ASSERT_TRUE(other.authenticate("cajero2", "clave-2").ok);
    terminal_.reset();
    QTest::qWait(0);
    open_terminal({}, &other);
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(term().carrito().empty());
    // The other user's session neither takes over nor deletes the first user's copies.
    EXPECT_EQ(parked_copies(user_id()).size(), 3u);
}

// A parked method that is no longer offered is replaced in the tab's record as well as in the
// combo box, so the sale cannot carry a method the cashier does not see.
TEST_F(TerminalTest, ARestoredMethodNoLongerOfferedShowsTheFirst) {
    struct Case {
        std::int64_t tab;
        const char* parked;  // the tab's method as parked
        const char* shown;
    };
    const std::vector<Case> cases = {
        {1, "Pago Móvil", "Pago Móvil"},
        {2, "Cheque", "Efectivo"},  // not among the active methods
        {3, "Transferencia", "Transferencia"},
    };
    for (const Case& c : cases) {
        SaleTab tab = POSModule::_crear_nueva_venta_dict(static_cast<int>(c.tab), c.parked);
        tab.cliente = "3 - Ana";
        // Parked directly in the store, since a method that is not offered could not be picked in
        // the terminal's combo box.
        ASSERT_TRUE(db().save_temp_cart(user_id(), c.tab, json(tab).dump()).ok);
    }
    open_terminal();
    ASSERT_EQ(tab_ids(), (std::vector<std::int64_t>{1, 2, 3}));
    // Back and forth, so each tab follows one that showed another method.
    for (int index : {0, 1, 2, 1, 0}) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.parked);
        term().cambiar_venta(index);
        EXPECT_EQ(text_of(terminal_.get(), "combo_metodo"), c.shown);
        EXPECT_EQ(term().current_tab().metodo_pago, c.shown);
    }
}

// Restoring is all or nothing: the copy of tab 1 is valid and names a client, yet the broken copy
// of tab 2 discards it too. The label "Venta #1" rather than "Ana" shows that a fresh tab was
// opened.
TEST_F(TerminalTest, UnreadableParkedCopiesRestoreNothingAndAreLogged) {
    const json readable{{"id", 1}, {"carrito", json::array()}, {"cliente", "3 - Ana"}};
    ASSERT_TRUE(db().save_temp_cart(user_id(), 1, readable.dump()).ok);
    ASSERT_TRUE(db().save_temp_cart(user_id(), 2, "{no es json").ok);
    open_terminal();
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(text_of(terminal_.get(), "tab_0"), "Venta #1");
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando ventas recuperadas: "));
}

// A store that cannot read the parked tabs is not taken for one with none:
// the terminal opens with a fresh tab and says why in the log.
TEST_F(TerminalTest, ParkedCopiesTheStoreCannotReadAreLogged) {
    ASSERT_TRUE(db().save_temp_cart(user_id(), 2,
                                    json(POSModule::_crear_nueva_venta_dict(2, "Efectivo")).dump())
                    .ok);
    server().exec("RENAME TABLE carrito_temporal TO carrito_temporal_fuera");
    open_terminal();
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    const auto lines = log_.lines();
    // Both texts must be in the same log line: the terminal's own prefix and the server's reason
    // for the failure.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.level == spdlog::level::err &&
               l.message.starts_with("Error cargando ventas recuperadas: ") &&
               l.message.find("carrito_temporal' doesn't exist") != std::string::npos;
    }));
}

// A failed refresh keeps the methods already loaded, and a failed save keeps the cart in memory.
// Both are logged without a dialog.
TEST_F(TerminalTest, StoreFailuresAreLoggedAndTheCashierGoesOn) {
    add_product("A1", "Arroz", 2.0, 10);
    open_terminal();
    struct Case {
        const char* table;  // renamed away: every call on it fails
        std::function<void()> act;
        const char* logged;
    };
    // Tables stay renamed for the rest of the test, so the second case runs with both missing. Its
    // three steps reach the parked copies by saving a cart, opening a tab and closing one.
    const std::vector<Case> cases = {
        {"metodo_pago", [this] { click(terminal_.get(), "btn_refresh_metodos"); },
         "Error al refrescar métodos: "},
        {"carrito_temporal",
         [this] {
             scan("A1");
             term().nueva_venta();
             term().cerrar_venta_tab(1);
         },
         "Error persistiendo venta: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        server().exec(std::string("RENAME TABLE ") + c.table + " TO " + c.table + "_fuera");
        // Done after the rename and before the action, so that the dialogs counted are those of
        // this case alone. The log is not cleared, but each case looks for a different message.
        dialogs_->clear_calls();
        c.act();
        EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, c.logged));
        EXPECT_TRUE(dialogs_->calls().empty()) << "nothing interrupts the cashier";
    }
    // The line is in the cart and the methods read at opening are still offered.
    EXPECT_EQ(tab_ids(), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(term().carrito().size(), 1u);
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 2.00");
    EXPECT_EQ(find<QComboBox>(terminal_.get(), "combo_metodo")->count(), 5);
}

// Emptying must reach the tab's own list, not just the lines drawn. If the old list stayed in the
// record, the two units would return on switching away and back.
TEST_F(TerminalTest, F12ThenSwitchingTabsKeepsTheCartEmpty) {
    add_product("A1", "Arroz", 2.0, 10);
    open_terminal();
    activate();
    scan("A1");
    scan("A1");
    term().nueva_venta();
    scan("A1");
    term().cambiar_venta(0);
    QTest::keyClick(child<QLineEdit>("entry_search"), Qt::Key_F12);
    EXPECT_TRUE(term().carrito().empty());
    term().cambiar_venta(1);
    EXPECT_EQ(term().carrito().size(), 1u);
    term().cambiar_venta(0);
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 0.00");
    const auto copies = parked_copies(user_id());
    ASSERT_EQ(copies.size(), 1u);
    // The first member of each pair is the tab id: the copy of tab 1 was deleted with its cart,
    // and that of tab 2 is untouched.
    EXPECT_EQ(copies[0].first, 2);
}

}  // namespace
}  // namespace pos::test
