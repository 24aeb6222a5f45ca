/*
 * Checks how a sale tab is tied to a restaurant table and its open order. A tab gets its order
 * either from the table selector or from an order sent by the floor. While tied, changes to the
 * cart are written back to the order, and the link is parked with the tab so that it survives a
 * reopen. Charging the tab marks the order as paid and frees the table. The tests act through the
 * terminal and compare its tabs with the order rows, the parked copies and the recorded message
 * boxes.
 */
#include "modules/pos/checkout_dialog.h"
#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"

namespace pos::test {
namespace {

// Starts each test with two products of 20 units and two free tables. The helpers make orders
// directly in the database, as if they came from the floor, and read their lines back.
class TableTabTest : public TerminalTest {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (HasFatalFailure()) return;
        arepa_ = add_product("880100", "Arepa Reina", 3.50, 20);
        jugo_ = add_product("880200", "Jugo de Parchita", 2.00, 20);
        ASSERT_TRUE(db().add_mesa("1", "Salón").ok);
        ASSERT_TRUE(db().add_mesa("2", "Terraza").ok);
        // The tables' ids are looked up by number, because the sale tabs and the orders refer to a
        // table by id and not by the number the cashier sees.
        mesa1_ = server()
                     .scalar("SELECT mesa_id FROM restaurante_mesa WHERE mesa_numero = '1'")
                     .to_int();
        mesa2_ = server()
                     .scalar("SELECT mesa_id FROM restaurante_mesa WHERE mesa_numero = '2'")
                     .to_int();
    }

    // The cashier picks an entry of the table selector.
    void choose_table(const QString& text) {
        QComboBox* combo = find<QComboBox>(terminal_.get(), "combo_mesa");
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt sends `activated` for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand to make the terminal react as it would to the cashier.
        emit combo->activated(index);
    }
    QString selector() { return find<QComboBox>(terminal_.get(), "combo_mesa")->currentText(); }

    // An order for a table with (product, quantity, price) lines, as the floor makes it.
    std::int64_t order_with(std::int64_t mesa,
                            const std::vector<std::tuple<std::int64_t, double, double>>& lines) {
        // Opens the order first, since its id is needed to save the lines. A line's price is given
        // separately from the product's, so a test can make the two differ.
        const CrearOrdenResult r = db().crear_orden_mesa(mesa, user_id());
        EXPECT_TRUE(r.ok) << r.message;
        std::vector<RowRecord> items;
        for (const auto& [id, cantidad, precio] : lines)
            items.emplace_back(std::vector<std::pair<std::string, Value>>{
                {"id", Value(static_cast<long long>(id))},
                {"cantidad", Value(cantidad)},
                {"precio", Value(precio)}});
        EXPECT_TRUE(db().save_orden_detalle(r.orden_id, items).ok);
        return r.orden_id;
    }
    // The order's lines in the database: (product, quantity) in insertion order.
    std::vector<std::pair<std::int64_t, std::string>> order_lines(std::int64_t orden) {
        // Quantities come back as the database writes them, with three decimals, so two units read
        // "2.000".
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const Row& r : server().query(
                 "SELECT producto_id, cantidad FROM restaurante_orden_detalle WHERE orden_id = ? "
                 "ORDER BY detalle_id",
                 {orden}))
            out.emplace_back(r[0].to_int(), r[1].to_string());
        return out;
    }

    // Ids assigned by the database in SetUp, valid for the current test's database.
    std::int64_t arepa_ = 0;
    std::int64_t jugo_ = 0;
    std::int64_t mesa1_ = 0;
    std::int64_t mesa2_ = 0;
};

TEST_F(TableTabTest, SelectorListsTheTablesOnlyWhenThereAreAny) {
    open_terminal();
    QComboBox* combo = find<QComboBox>(terminal_.get(), "combo_mesa");
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"Venta Directa", "Mesa 1", "Mesa 2"}));
    EXPECT_EQ(combo->currentText(), "Venta Directa");
    EXPECT_FALSE(combo->accessibleName().isEmpty());

    // With no tables left, a reopened terminal must not build the selector at all, rather than
    // show it with a lone entry.
    server().exec("DELETE FROM restaurante_mesa");
    open_terminal();
    EXPECT_EQ(term().findChild<QComboBox*>("combo_mesa"), nullptr);
}

TEST_F(TableTabTest, FreeTableGetsAnOrderAtOnce) {
    open_terminal();
    choose_table("Mesa 2");
    // Read before any product is added, to show that picking the table is enough to create the
    // order.
    const auto orden =
        server().scalar("SELECT orden_id FROM restaurante_orden WHERE mesa_id = ?", {mesa2_});
    ASSERT_FALSE(orden.is_null()) << "the order is opened before any product is added";
    EXPECT_EQ(term().current_tab().mesa_id, mesa2_);
    EXPECT_EQ(term().current_tab().orden_id, orden.to_int());
    EXPECT_EQ(server()
                  .scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?", {mesa2_})
                  .to_string(),
              "ocupada");
    EXPECT_EQ(selector(), "Mesa 2");

    // Products added now go to that order.
    add_to_cart("880100", 2);
    // The change in the cart has already reached the order's lines, without any saving step by the
    // cashier.
    EXPECT_EQ(order_lines(orden.to_int()),
              (std::vector<std::pair<std::int64_t, std::string>>{{arepa_, "2.000"}}));

    // Back to a direct sale: the tab lets go of the order, which stays open.
    choose_table("Venta Directa");
    EXPECT_EQ(term().current_tab().orden_id, std::nullopt);
    EXPECT_EQ(term().current_tab().mesa_id, std::nullopt);
    // The parked copy must forget the order too; otherwise a reopened terminal would tie the
    // direct sale to the table again.
    EXPECT_TRUE(nlohmann::json::parse(parked_text(1))["orden_id"].is_null());
    EXPECT_EQ(count("restaurante_orden"), 1);
}

TEST_F(TableTabTest, OccupiedTableAsksBeforeLoadingItsOrder) {
    // The juice is ordered at 1.75 while the product costs 2.00, so the cart's price shows which
    // of the two was used.
    const std::int64_t orden = order_with(mesa1_, {{arepa_, 2, 3.50}, {jugo_, 1, 1.75}});
    const QString question = QStringLiteral(
        "La Mesa 1 ya tiene una orden abierta. ¿Desea cargar los productos actuales de esa mesa?");
    open_terminal();
    add_to_cart("880200");
    // The tab holds a juice by now, so the refusal below has something to lose if it touched the
    // cart.
    const auto tab_before = term().current_tab();
    const std::string parked_before = parked_text(1);

    // The answer is set beforehand because the question is asked while the table is being chosen.
    dialogs_->answer_yes_no(false);
    choose_table("Mesa 1");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::question, "Mesa Ocupada", question}));
    // Saying no has to put the selector back as well, or it would name a table the tab is not tied
    // to.
    EXPECT_EQ(selector(), "Venta Directa");
    EXPECT_EQ(term().current_tab(), tab_before);
    EXPECT_EQ(parked_text(1), parked_before);
    EXPECT_EQ(count("restaurante_orden"), 1) << "no second order for the table";

    dialogs_->answer_yes_no(true);
    choose_table("Mesa 1");
    EXPECT_EQ(selector(), "Mesa 1");
    EXPECT_EQ(term().current_tab().orden_id, orden);
    EXPECT_EQ(term().current_tab().mesa_id, mesa1_);
    const std::vector<CartLine>& cart = term().carrito();
    ASSERT_EQ(cart.size(), 2u) << "the order's lines replace the cart";
    EXPECT_EQ(cart[0].id, arepa_);
    // Quantities are counted in thousandths and money in cents, so 2000 is two units and 350 is $
    // 3.50.
    EXPECT_EQ(cart[0].cantidad, Quantity::from_thousandths(2000));
    EXPECT_EQ(cart[0].precio, Money::from_cents(350));
    // Lines loaded through the selector get a ceiling of 9999 units instead of the product's
    // stock.
    EXPECT_EQ(cart[0].max_stock, Quantity::from_thousandths(9999000));
    EXPECT_EQ(cart[1].precio, Money::from_cents(175))
        << "the order line's price, not the product's";
    // 2 x 3.50 + 1 x 1.75 = 8.75; the juice that was in the cart before is not counted.
    EXPECT_EQ(find<QLabel>(terminal_.get(), "lbl_total_usd")->text(), "TOTAL: $ 8.75");
    const auto saved = nlohmann::json::parse(parked_text(1));
    EXPECT_EQ(saved["orden_id"], orden);
    EXPECT_EQ(saved["carrito"].size(), 2u);
    EXPECT_EQ(saved["carrito"][0]["max_stock"], 9999);

    // A look at the linked tab, when asked for.
    if (const char* out = std::getenv("VELMORA_SCREENSHOT_DIR")) {
        // Gives the window time to paint before the picture is taken. The result of the save is
        // not checked, so it cannot fail the test.
        QTest::qWait(100);
        term().grab().save(QString::fromLocal8Bit(out) + "/checkout-linked-tab.png");
    }
}

TEST_F(TableTabTest, CartChangesAreWrittenBackButAnEmptiedCartIsNot) {
    const std::int64_t orden = order_with(mesa1_, {{arepa_, 2, 3.50}, {jugo_, 1, 2.00}});
    open_terminal();
    dialogs_->answer_yes_no(true);
    choose_table("Mesa 1");
    ASSERT_EQ(term().carrito().size(), 2u);

    // Removes the first cart line, the arepa. The order's lines are replaced by what is left and
    // its total follows, 1 x 2.00.
    click(terminal_.get(), "btn_quitar_0");
    using Lines = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(order_lines(orden), (Lines{{jugo_, "1.000"}}));
    EXPECT_EQ(server()
                  .scalar("SELECT orden_total FROM restaurante_orden WHERE orden_id = ?", {orden})
                  .to_string(),
              "2.00");

    // The same product joins the existing line, so the order still has one line, now with two
    // units.
    add_to_cart("880200");
    EXPECT_EQ(order_lines(orden), (Lines{{jugo_, "2.000"}}));

    // Emptying is the one cart change here that is not written back: the table's order stays as it
    // was after the last addition.
    click(terminal_.get(), "btn_vaciar");
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_EQ(order_lines(orden), (Lines{{jugo_, "2.000"}})) << "the order keeps its last lines";
}

TEST_F(TableTabTest, OrderFromTheFloorOpensOneTabOnce) {
    const std::int64_t orden = order_with(mesa2_, {{arepa_, 1, 3.50}, {jugo_, 3, 2.00}});
    // Renamed after the order was made, so the name in the cart shows whether it comes from the
    // product or from the order.
    server().exec(
        "UPDATE producto SET producto_nombre = 'Arepa Reina Pepiada' WHERE producto_id = ?",
        {arepa_});
    open_terminal();
    // With two tabs already open, the order must land in a third one: index 2 counting from zero,
    // and tab id 3.
    term().nueva_venta();
    ASSERT_EQ(term().ventas_activas().size(), 2u);
    dialogs_->clear_calls();

    term().load_order_from_restaurant({.orden_id = orden, .mesa_id = mesa2_});
    ASSERT_EQ(term().ventas_activas().size(), 3u);
    EXPECT_EQ(term().current_index(), 2);
    EXPECT_EQ(term().current_tab().id, 3);
    EXPECT_EQ(term().current_tab().orden_id, orden);
    EXPECT_EQ(term().current_tab().mesa_id, mesa2_);
    EXPECT_EQ(selector(), "Mesa 2");
    // Told by a toast on the terminal's window; no box to dismiss.
    EXPECT_TRUE(dialogs_->calls().empty());
    EXPECT_TRUE(toast_shown(QStringLiteral("Orden #%1 cargada. Proceda al pago.").arg(orden)));
    const std::vector<CartLine>& cart = term().carrito();
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_EQ(cart[0].nombre, "Arepa Reina Pepiada") << "the product's current name";
    EXPECT_EQ(cart[0].codigo, "880100");
    EXPECT_EQ(cart[0].impuesto, Money());
    // Unlike an order loaded through the selector, one sent from the floor carries no ceiling on
    // its lines.
    EXPECT_EQ(cart[0].max_stock, std::nullopt);
    EXPECT_EQ(cart[1].cantidad, Quantity::from_thousandths(3000));
    // 3 x 2.00 = 6.00, worked out from the order line's quantity and price.
    EXPECT_EQ(cart[1].subtotal, Money::from_cents(600));
    // The stock is still the full 20 units: an open order takes nothing from it before the sale.
    EXPECT_EQ(cart[1].stock, Quantity::from_thousandths(20000));
    // Parked with the keys of a line sent from the floor.
    EXPECT_EQ(nlohmann::json::parse(parked_text(3))["carrito"][1],
              (nlohmann::json{{"id", jugo_},
                              {"codigo", "880200"},
                              {"nombre", "Jugo de Parchita"},
                              {"precio", 2.0},
                              {"cantidad", 3},
                              {"stock", 20.0},
                              {"impuesto", 0},
                              {"subtotal", 6.0},
                              {"unidad", "Unidad"}}));

    // Sent again: the same tab comes forward, nothing new opens or is said.
    term().cambiar_venta(0);
    dialogs_->clear_calls();
    // The terminal is moved to the first tab beforehand, so the index below proves that the
    // order's own tab was brought forward. It is recognised by its order, and no second tab is
    // made that could be charged again.
    term().load_order_from_restaurant({.orden_id = orden, .mesa_id = mesa2_});
    EXPECT_EQ(term().ventas_activas().size(), 3u);
    EXPECT_EQ(term().current_index(), 2);
    EXPECT_TRUE(dialogs_->calls().empty());
}

TEST_F(TableTabTest, OrderLinesOfVanishedProductsAreDropped) {
    const std::int64_t orden = order_with(mesa1_, {{arepa_, 1, 3.50}, {jugo_, 2, 2.00}});
    // The product goes after the order was saved, so the order still has two lines but one of them
    // no longer has a product to describe it. That line is left out and the other one still loads.
    server().exec("DELETE FROM producto WHERE producto_id = ?", {arepa_});
    open_terminal();
    term().load_order_from_restaurant({.orden_id = orden, .mesa_id = mesa1_});
    ASSERT_EQ(term().carrito().size(), 1u);
    EXPECT_EQ(term().carrito()[0].id, jugo_);
}

TEST_F(TableTabTest, OrderFromTheFloorOpensANinthTab) {
    const std::int64_t orden = order_with(mesa1_, {{jugo_, 1, 2.00}});
    open_terminal();
    // The terminal opens with one tab, and seven more make eight. An order from the floor must
    // still get a tab of its own, with the next id.
    for (int i = 0; i < 7; ++i) term().nueva_venta();
    ASSERT_EQ(term().ventas_activas().size(), 8u);
    term().load_order_from_restaurant({.orden_id = orden, .mesa_id = mesa1_});
    EXPECT_EQ(term().ventas_activas().size(), 9u);
    EXPECT_EQ(term().current_tab().id, 9);
    EXPECT_TRUE(toast_shown(QStringLiteral("Orden #%1 cargada. Proceda al pago.").arg(orden)));
}

TEST_F(TableTabTest, LinkedTabSurvivesAReopenAndIsChargedToItsOrder) {
    open_register();
    open_terminal();
    choose_table("Mesa 1");
    add_to_cart("880100", 2);
    // Throws if the tab has no order, which ends the test here instead of comparing against a
    // made-up id.
    const std::int64_t orden = term().current_tab().orden_id.value();

    // The new terminal is built before the old one is destroyed, so it can restore only what was
    // parked while the old one was in use, not something saved on closing.
    open_terminal();  // closed and opened again
    ASSERT_EQ(term().ventas_activas().size(), 1u);
    EXPECT_EQ(term().current_tab().orden_id, orden);
    EXPECT_EQ(selector(), "Mesa 1");
    EXPECT_EQ(term().carrito().size(), 1u);

    finalizar();
    CheckoutDialog* checkout = checkout_with_keyboard();
    ASSERT_NE(checkout, nullptr);
    const QString summary = text_of(checkout, "lbl_resumen");
    // The total is 2 x 3.50 = 7.00. A tab tied to a table adds a line with its place after the
    // total, so only the end of the summary is compared.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("TOTAL A PAGAR: $ 7.00\nUBICACIÓN: Mesa 1")))
        << summary.toStdString();
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs_->last().title, "Éxito");
    // One charge has to do three things: store the sale, mark the order as paid and make the table
    // available again.
    EXPECT_EQ(server()
                  .scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
                  .to_string(),
              "pagada");
    EXPECT_EQ(server()
                  .scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?", {mesa1_})
                  .to_string(),
              "disponible");
    EXPECT_EQ(count("venta"), 1);
    EXPECT_EQ(selector(), "Venta Directa") << "the fresh tab is a direct sale";
}

// Another till charged the order while this tab still held it: the refused
// charge closes the stale tab with a word, and nothing is stored twice.
TEST_F(TableTabTest, AChargeRefusedForAnOrderPaidAtAnotherTillClosesItsTab) {
    open_register(10.0);
    const std::int64_t orden = order_with(mesa2_, {{arepa_, 1, 3.50}});
    open_terminal();
    term().load_order_from_restaurant({.orden_id = orden, .mesa_id = mesa2_});
    // The empty tab the terminal opened with, plus the one made for the order.
    ASSERT_EQ(term().ventas_activas().size(), 2u);
    ASSERT_EQ(term().current_tab().orden_id, orden);
    // Kept so that the tab left at the end can be told apart from the one that should have closed.
    const std::int64_t stale = term().current_tab().id;
    // What the other till's sale left behind.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?",
                  {orden});

    dialogs_->clear_calls();
    finalizar();
    // The confirmation still comes up, because this tab does not know yet that the order is paid;
    // the refusal arrives when the sale is registered.
    answer_checkout(true);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Orden ya Cobrada",
                          "Otra caja ya cobró esta orden; aquí no se cobró nada. La pestaña se "
                          "cierra."}));
    ASSERT_EQ(term().ventas_activas().size(), 1u);
    EXPECT_NE(term().current_tab().id, stale);
    EXPECT_EQ(term().current_tab().orden_id, std::nullopt);
    EXPECT_TRUE(term().carrito().empty()) << "the paid order's lines are gone";
    // The refused charge leaves no sale row, the cash stays at 10.00 and all 20 units remain in
    // stock.
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(server().register_cash(), "10.00");
    EXPECT_EQ(server().product_stock(arepa_), "20.000");
}

}  // namespace
}  // namespace pos::test
