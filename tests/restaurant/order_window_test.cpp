// The order window and the product selector: lines and total from the store,
// additions that stay open, weighed quantities and bad input, the kitchen
// ticket, the pre-bill and the hand-over to the terminal.

#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>

#include "core/document_readers.h"
#include "restaurant_fixture.h"

namespace pos::test {
namespace {

// Seeds two products and one table before each test and keeps their row ids, so that tests can
// compare stored rows by id. The screen is not built here: a test first adds the products, orders
// or open register it needs, then calls build() and open_order().
class OrderWindowTest : public RestaurantTest {
  protected:
    void SetUp() override {
        RestaurantTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, not from this one.
        // Without this check the seeding would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        pollo_ = add_product("P-001", "Pollo Asado", 3.50, 20);
        // The stock of 0.5 and the unit "Kilogramo" matter: this is the product for which the
        // selector asks a weight, and 0.5 is the limit that the quantity cases are measured
        // against.
        queso_ = add_product("Q-001", "Queso Blanco", 8.00, 0.5, "Kilogramo");
        mesa_ = mesa("3", "Terraza");
    }

    // The floor's "VER PEDIDO" on the table.
    OrderDialog* open_order() {
        // Tests change rows straight in the database, behind the screen's back, so the tables are
        // loaded again before the card is clicked.
        screen().load_tables();
        click_card(mesa_);
        OrderDialog* w = order_window();
        // A missing window is recorded as a failure but still returned as null. Callers stop on it
        // themselves with ASSERT_NE or pass it to open_selector(), which copes with null.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Reads the first two columns of the window's model, the quantity with the name and the
    // amount, as display text. The comparison therefore covers the formatting as well as the
    // values.
    static std::vector<QStringList> shown_lines(OrderDialog* w) {
        std::vector<QStringList> out;
        const auto* model = w->model();
        // An order without lines gives an empty vector.
        for (int r = 0; r < model->rowCount(); ++r)
            out.push_back(
                {model->index(r, 0).data().toString(), model->index(r, 1).data().toString()});
        return out;
    }

    std::int64_t pollo_ = 0;
    std::int64_t queso_ = 0;
    std::int64_t mesa_ = 0;
};

// One order is taken through four states. For each the window is opened anew and its label, the
// label's style role, the lines and the total are compared.
TEST_F(OrderWindowTest, ShowsTheStoredLinesTotalAndState) {
    // The 0.75 of cheese is more than the 0.5 in stock. The fixture saves lines directly through
    // the store, which is expected to accept this; the stock limit is tested through the selector
    // instead.
    const auto orden = order_with(mesa_, {{pollo_, "2", "3.50"}, {queso_, "0.75", "8.00"}});
    build();
    struct Case {
        std::string estado;
        QString shown;
        StyleRole role;
    };
    // Two of the states share this role, so for them only the text tells one from the other.
    constexpr StyleRole on_strip = StyleRole::inverse_secondary_label;
    for (const Case& c : {Case{"abierta", "ESTADO: ABIERTA", on_strip},
                          Case{"en_preparacion", "ESTADO: EN PREPARACION", on_strip},
                          Case{"listo", "ESTADO: LISTO", StyleRole::success_label},
                          Case{"entregado", "ESTADO: ENTREGADO", StyleRole::accent_label}}) {
        SCOPED_TRACE(c.estado);
        // Written before the window opens, so the state shown has to come from the stored row.
        server().exec("UPDATE restaurante_orden SET orden_estado = ? WHERE orden_id = ?",
                      {c.estado, orden});
        OrderDialog* w = open_order();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->orden_id(), orden);
        EXPECT_EQ(text_of(w, "lbl_orden_estado"), c.shown);
        // The role property is compared by its name, so a change of colours in the theme does not
        // break this test.
        EXPECT_EQ(w->findChild<QLabel*>("lbl_orden_estado")->property("role").toString(),
                  Theme::role_name(c.role));
        // 2 x 3.50 = 7.00 and 0.75 x 8.00 = 6.00, which add up to the 13.00 below. Whole
        // quantities are shown without decimals.
        EXPECT_EQ(shown_lines(w), (std::vector<QStringList>{{"2x Pollo Asado", "$7.00"},
                                                            {"0.75x Queso Blanco", "$6.00"}}));
        EXPECT_EQ(text_of(w, "lbl_total_pedido"), "TOTAL PEDIDO: $13.00");
        // Closed so that the next pass goes through the card again and gets a window opened with
        // the new state.
        w->close();
    }
}

// Follows one selector from opening through searching to adding. It stays open throughout, so each
// search starts from what the previous step left in the field.
TEST_F(OrderWindowTest, TheSelectorListsInStockNamesAndAddsToOneLineStayingOpen) {
    add_product("A-001", "Arepa Reina", 2.00, 0);            // sold out: never listed
    add_product("POLLO-JUGO", "Jugo de Naranja", 1.75, 12);  // the code is not searched
    order_with(mesa_);
    build();
    OrderDialog* w = open_order();
    ProductSelectorDialog* s = open_selector(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "Añadir Productos a la Orden");
    // The search field has the focus on opening, so a name can be typed without clicking first.
    EXPECT_EQ(QApplication::focusWidget(), s->findChild<QLineEdit*>("entry_buscar_producto"));
    // The names come in alphabetical order, not in the order of insertion, which was Pollo, Queso,
    // Arepa, Jugo.
    EXPECT_EQ(listed(s),
              (std::vector<std::string>{"Jugo de Naranja", "Pollo Asado", "Queso Blanco"}));
    // Rows count from 0, so row 1 is "Pollo Asado". It was added without a unit and is shown with
    // "Unidad".
    EXPECT_EQ(s->model()->index(1).data(SelectorModel::DetailsRole).toString(),
              "Stock: 20 Unidad | $ 3.50");

    // Upper case finds "Pollo Asado", so case does not matter. The juice, whose code starts with
    // the same word, has to stay out.
    QTest::keyClicks(s->findChild<QLineEdit*>("entry_buscar_producto"), "POLLO");
    EXPECT_EQ(listed(s), std::vector<std::string>{"Pollo Asado"});
    // The key is appended to what is there, so the search is now "POLLOx" and matches nothing.
    QTest::keyClicks(s->findChild<QLineEdit*>("entry_buscar_producto"), "x");
    EXPECT_TRUE(listed(s).empty());
    EXPECT_TRUE(s->findChild<QWidget*>("estado_sin_resultados")->isVisible());
    // keyClicks() adds to the existing text, so the field is emptied before another word is typed.
    s->findChild<QLineEdit*>("entry_buscar_producto")->clear();
    // "arepa" would match "Arepa Reina" by name. An empty list here shows that searching does not
    // bring back a sold-out product.
    QTest::keyClicks(s->findChild<QLineEdit*>("entry_buscar_producto"), "arepa");
    EXPECT_TRUE(listed(s).empty()) << "a product with stock 0 was listed";

    s->findChild<QLineEdit*>("entry_buscar_producto")->clear();
    // Three clicks have to end in one line of quantity 3, not in three lines of 1: 3 x 3.50 =
    // 10.50.
    for (int i = 0; i < 3; ++i) click_add(s, "Pollo Asado");
    EXPECT_TRUE(s->isVisible()) << "the selector closed after an addition";
    EXPECT_EQ(s->windowTitle(), "Producto añadido: Pollo Asado");
    // The database gives quantities back with three decimals and prices with two, hence "3.000"
    // for the "3x" on the screen.
    EXPECT_EQ(stored_lines(w->orden_id()),
              (std::vector<std::tuple<std::int64_t, std::string, std::string>>{
                  {pollo_, "3.000", "3.50"}}));
    EXPECT_EQ(shown_lines(w), (std::vector<QStringList>{{"3x Pollo Asado", "$10.50"}}));
    EXPECT_EQ(text_of(w, "lbl_total_pedido"), "TOTAL PEDIDO: $10.50");
    // An addition that succeeds is confirmed in the window title alone. A dialog would stop the
    // user between one click and the next.
    EXPECT_TRUE(dialogs_->calls().empty());
}

// A failed read has to look different from an empty catalogue and must not leave the selector in
// its loading state.
TEST_F(OrderWindowTest, ACatalogueThatCannotBeReadIsSaidSo) {
    order_with(mesa_);
    build();
    OrderDialog* w = open_order();
    // Renamed only after the order window is open, so that the selector's own read is the one that
    // fails.
    server().exec("RENAME TABLE producto TO producto_fuera");
    ProductSelectorDialog* s = open_selector(w);
    // open_selector() returns once loading has ended, so the name can be put back here. It is done
    // before the ASSERT, which could otherwise leave the test with the table still renamed.
    server().exec("RENAME TABLE producto_fuera TO producto");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->findChild<QWidget*>("estado_sin_catalogo")->isVisible());
    EXPECT_FALSE(s->findChild<QWidget*>("estado_cargando")->isVisible());
    EXPECT_EQ(s->model()->rowCount(), 0);
}

// Each bad quantity is told and writes nothing; the stock compared is the
// stock now, not the one the list was read with.
TEST_F(OrderWindowTest, WeighedAndBadQuantitiesAreToldAndWriteNothing) {
    // This one is sold by the piece, so no weight is asked. A click adds 1, which is more than the
    // 0.5 left, and the refusal comes straight away.
    const auto torta = add_product("T-001", "Torta Entera", 12.00, 0.5);  // half a cake left
    // The order starts with one line, so the comparisons below would also notice an existing line
    // being changed or lost.
    const auto orden = order_with(mesa_, {{pollo_, "1", "3.50"}});
    build();
    OrderDialog* w = open_order();
    ProductSelectorDialog* s = open_selector(w);
    ASSERT_NE(s, nullptr);
    const QString pesaje = "Ingrese cantidad (Kilogramo):";
    const QString field = "El campo \"Cantidad (Kilogramo)\"";
    const QString invalid = field + " pide un número, como 0,750 o 0.750.";
    const QString above_zero = field + " debe ser mayor que 0.";
    struct Case {
        std::string product;
        std::optional<QString> typed;  // the weight typed; none: cancelled
        // Empty when nothing is told after the weight prompt.
        std::optional<DialogCall> told;
    };
    // 0.0001 is above zero as typed but gets the message for zero: at the three decimals of a
    // stored quantity it comes to 0.000. 1e309 is beyond the range of a double and is told as not
    // a number. "1,250" could be a thousands separator or a decimal comma, so it is refused rather
    // than guessed. A cancelled prompt and a blank answer both end quietly.
    const std::vector<Case> cases = {
        {"Queso Blanco", "0.75",
         DialogCall{DialogKind::error, "Stock Insuficiente", "Solo quedan 0.5 disponibles."}},
        {"Queso Blanco", "0", DialogCall{DialogKind::warning, "Atención", above_zero}},
        {"Queso Blanco", "-1", DialogCall{DialogKind::warning, "Atención", above_zero}},
        {"Queso Blanco", "0.0001", DialogCall{DialogKind::warning, "Atención", above_zero}},
        {"Queso Blanco", "medio", DialogCall{DialogKind::warning, "Atención", invalid}},
        {"Queso Blanco", "1e309", DialogCall{DialogKind::warning, "Atención", invalid}},
        {"Queso Blanco", "1,250",
         DialogCall{DialogKind::warning, "Atención",
                    field + " no deja claro si \"1,250\" es 1250 o 1,25: escriba 1250 o 1,25."}},
        {"Queso Blanco", std::nullopt, std::nullopt},
        {"Queso Blanco", "  ", std::nullopt},
        {"Torta Entera", std::nullopt,
         DialogCall{DialogKind::error, "Stock Insuficiente", "Solo quedan 0.5 disponibles."}},
    };
    const auto before = stored_lines(orden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product + " " + c.typed.value_or("(cancelado)").toStdString());
        // Cleared for each case, so that the list compared below holds this click's dialogs alone.
        dialogs_->clear_calls();
        const bool weighed = c.product == "Queso Blanco";
        // The answer has to be set before the click, because the prompt opens while the click is
        // being handled.
        if (weighed) dialogs_->answer_text(c.typed);
        click_add(s, c.product);
        // The expected dialogs in order: the weight prompt for the weighed product, then the
        // message if there is one. "Torta Entera" expects the error alone.
        std::vector<DialogCall> expected;
        if (weighed) expected.push_back({DialogKind::text, "Pesaje", pesaje});
        if (c.told) expected.push_back(*c.told);
        // The whole list is compared, so an extra or a missing dialog fails as well as a wrong
        // text.
        EXPECT_EQ(dialogs_->calls(), expected);
        EXPECT_EQ(stored_lines(orden), before);
    }

    // Another till sold the rest of the chicken since the list was read.
    server().exec("UPDATE producto SET producto_stock_total = 0 WHERE producto_id = ?", {pollo_});
    dialogs_->clear_calls();
    // The row is still in the open selector although the stock is now 0. click_add() needs that,
    // since it fails for a name that is not listed.
    click_add(s, "Pollo Asado");
    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{{DialogKind::error, "Stock Insuficiente",
                                                           "Solo quedan 0 disponibles."}}));
    EXPECT_EQ(stored_lines(orden), before);

    // A weight within the stock, typed with a decimal comma.
    dialogs_->clear_calls();
    // Two digits after the comma cannot be a group of thousands, so "0,25" is clear where "1,250"
    // was not. It is also within the stock of 0.5.
    dialogs_->answer_text(QStringLiteral("0,25"));
    click_add(s, "Queso Blanco");
    EXPECT_EQ(stored_lines(orden), (std::vector<std::tuple<std::int64_t, std::string, std::string>>{
                                       {pollo_, "1.000", "3.50"}, {queso_, "0.250", "8.00"}}));
    // 1 x 3.50 + 0.25 x 8.00 = 3.50 + 2.00 = 5.50.
    EXPECT_EQ(text_of(w, "lbl_total_pedido"), "TOTAL PEDIDO: $5.50");
    (void)torta;
}

// A refused save is told with the store's answer and leaves nothing behind
// for a later addition to write as well.
TEST_F(OrderWindowTest, ARefusedAdditionIsToldAndNotSavedLater) {
    // The order starts with quantity 1, which lets the final quantity tell how many of the two
    // clicks below were written.
    const auto orden = order_with(mesa_, {{pollo_, "1", "3.50"}});
    build();
    OrderDialog* w = open_order();
    ProductSelectorDialog* s = open_selector(w);
    ASSERT_NE(s, nullptr);
    // The order is charged at a till while the selector is open.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?",
                  {orden});
    // The open selector does not know of the payment. The refusal comes from the store at the
    // moment of saving.
    click_add(s, "Pollo Asado");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error", "La orden ya fue pagada"}));
    // The order is opened again in the database so that the next addition, made in the same
    // selector, can succeed.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'abierta' WHERE orden_id = ?",
                  {orden});
    dialogs_->clear_calls();
    click_add(s, "Pollo Asado");
    // 1 stored at the start and 1 from the second click make 2.000. Had the refused click been
    // kept as pending, it would be 3.000.
    EXPECT_EQ(stored_lines(orden), (std::vector<std::tuple<std::int64_t, std::string, std::string>>{
                                       {pollo_, "2.000", "3.50"}}))
        << "the refused addition was written too";
}

// Goes through an empty order, a served order with a line and an order already paid. Only the
// second may produce a ticket, so exactly one file exists at the end.
TEST_F(OrderWindowTest, KitchenTicketPrintsEveryLineAndPutsTheOrderBackInTheKitchen) {
    const auto orden = order_with(mesa_);
    build();
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    // With no lines the user is warned, the state stays as it was and no file is written.
    click(w, "btn_comanda");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Vacío", "No hay productos para enviar a cocina."}));
    EXPECT_EQ(orden_estado(orden), "abierta");
    EXPECT_TRUE(files_in(documents(PrintService::COMANDAS_DIR)).empty());

    // Saved through the store while the window is already open on an empty order, so the window
    // has to read the order again to print this line.
    ASSERT_TRUE(
        db().save_orden_detalle(orden, {RowRecord({{"id", Value(static_cast<long long>(pollo_))},
                                                   {"cantidad", Value(2)},
                                                   {"precio", Value("3.50")}})})
            .ok);
    // A served order sent again goes back on the kitchen board.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'entregado' WHERE orden_id = ?",
                  {orden});
    // Drops the earlier warning, so that what is looked for below comes from the second click.
    dialogs_->clear_calls();
    click(w, "btn_comanda");
    // The state is already changed and the window already closed when click() returns. The message
    // about the ticket may come later and is waited for below.
    EXPECT_EQ(orden_estado(orden), "en_preparacion");
    EXPECT_EQ(order_window(), nullptr) << "the window stayed open";
    // Printing reports back later, so the event loop is kept running until the message arrives,
    // for 10 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs_->saw(DialogKind::info, "Cocina", "Comanda generada y enviada a cocina");
        },
        10000));
    const auto files = files_in(documents(PrintService::COMANDAS_DIR));
    ASSERT_EQ(files.size(), 1u);
    // rfind() with position 0 tests how the name starts. The rest of the file name is left open.
    EXPECT_EQ(files[0].filename().string().rfind("Comanda_Mesa_3_", 0), 0u) << files[0];
    const PdfDoc pdf = read_pdf(files[0]);
    EXPECT_TRUE(pdf.has_line("COMANDA DE COCINA")) << pdf.joined();
    EXPECT_TRUE(pdf.has_line("MESA 3")) << pdf.joined();
    EXPECT_TRUE(pdf.has_line("2x Pollo Asado")) << pdf.joined();
    // The text of the whole document is searched, so a price on any line would be found.
    EXPECT_EQ(pdf.joined().find("$"), std::string::npos) << "prices on a kitchen ticket";

    // The card still opens the order, now in preparation.
    OrderDialog* again = open_order();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text_of(again, "lbl_orden_estado"), "ESTADO: EN PREPARACION");

    // Charged at a till meanwhile: no ticket, and the user is told.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?",
                  {orden});
    dialogs_->clear_calls();
    click(again, "btn_comanda");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error", "La orden ya fue pagada"}));
    // Waits for printing to finish before counting, because a ticket written by mistake could
    // otherwise appear after the check. The one file left is the ticket from before.
    PrintService::wait_idle();
    EXPECT_EQ(files_in(documents(PrintService::COMANDAS_DIR)).size(), 1u);
}

// Unlike the kitchen ticket, the pre-bill keeps the window open and the order in its state, and an
// empty order is passed over without a word.
TEST_F(OrderWindowTest, PreBillIsWrittenAndTheOrderLeftAsItWas) {
    const auto orden = order_with(mesa_);
    build();
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    click(w, "btn_precuenta");
    PrintService::wait_idle();
    // After printing is idle, one turn of the event loop delivers any message still queued. Only
    // then does an empty list of calls mean that nothing was told.
    QTest::qWait(0);
    EXPECT_TRUE(dialogs_->calls().empty()) << "an empty order printed or told something";
    EXPECT_TRUE(files_in(documents(PrintService::PRECUENTAS_DIR)).empty());

    // The line's price of 1.25 differs from the product's 3.50, so the amounts below show that the
    // pre-bill uses the price stored with the order.
    ASSERT_TRUE(
        db().save_orden_detalle(orden, {RowRecord({{"id", Value(static_cast<long long>(pollo_))},
                                                   {"cantidad", Value(3)},
                                                   {"precio", Value("1.25")}})})
            .ok);
    click(w, "btn_precuenta");
    // The message is the sign that the file is complete, so it is awaited before the folder is
    // read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs_->saw(DialogKind::info, "Impresión",
                                 "Pre-cuenta de la Mesa 3 generada en el Escritorio");
        },
        10000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(orden_estado(orden), "abierta");
    const auto files = files_in(documents(PrintService::PRECUENTAS_DIR));
    ASSERT_EQ(files.size(), 1u);
    const PdfDoc pdf = read_pdf(files[0]);
    EXPECT_TRUE(pdf.has_line("QUENARO POS")) << pdf.joined();
    // 3 x 1.25 = 3.75. The line prints it with one decimal, as 3.8, while the total below keeps
    // two.
    EXPECT_TRUE(pdf.has_line("3x Pollo Asado $3.8")) << pdf.joined();
    EXPECT_TRUE(pdf.has_line("TOTAL A PAGAR: $3.75")) << pdf.joined();
}

// With the table's row gone there is no number to look up. The pre-bill is still made, and the
// message names the table by its row id instead of its number "3".
TEST_F(OrderWindowTest, ATableNoLongerListedLabelsTheTicketByItsId) {
    const auto orden = order_with(mesa_, {{pollo_, "1", "3.50"}});
    build();
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    // Gone from the table list behind the store's back.
    server().exec("DELETE FROM restaurante_mesa WHERE mesa_id = ?", {mesa_});
    // The window was opened before the row was deleted and goes on working from the order it
    // holds.
    click(w, "btn_precuenta");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs_->saw(
                DialogKind::info, "Impresión",
                QStringLiteral("Pre-cuenta de la Mesa %1 generada en el Escritorio").arg(mesa_));
        },
        10000));
    (void)orden;
}

// The hand-over passes two ids and writes nothing: order and table keep their states.
TEST_F(OrderWindowTest, ChargingHandsTheOrderToTheTerminalAndChangesNothing) {
    const auto orden = order_with(mesa_, {{pollo_, "1", "3.50"}});
    // Opened before the screen is built, so the notice about a closed register has to be hidden
    // from the start.
    open_register();
    build();
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->findChild<QLabel*>("lbl_caja_cerrada")->isVisible());
    // First answer no: nothing may be handed over, and the window has to stay.
    dialogs_->answer_yes_no(false);
    click(w, "btn_cobrar");
    EXPECT_TRUE(handed_.empty());
    EXPECT_TRUE(w->isVisible());

    dialogs_->answer_yes_no(true);
    click(w, "btn_cobrar");
    // The question has been asked twice by now, once for each click, so the last one is compared.
    EXPECT_EQ(dialogs_->calls_of(DialogKind::question).back(),
              (DialogCall{DialogKind::question, "Finalizar",
                          "¿Abrir terminal de ventas para cobrar la Mesa 3?"}));
    // Exactly one pair, order id then table id. Two pairs would mean that a click was handed over
    // twice.
    EXPECT_EQ(handed_, (std::vector<std::pair<std::int64_t, std::int64_t>>{{orden, mesa_}}));
    EXPECT_EQ(order_window(), nullptr);
    EXPECT_EQ(mesa_estado(mesa_), "ocupada");
    EXPECT_EQ(orden_estado(orden), "abierta");
}

// The waiter learns it in the order window, not at the terminal: a line says
// the register is closed and the hand-over is refused without a question.
TEST_F(OrderWindowTest, AClosedRegisterIsToldInTheOrderWindowAndNothingIsHandedOver) {
    const auto orden = order_with(mesa_, {{pollo_, "1", "3.50"}});
    // The register is closed as the shop starts.
    build();
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    // The label is kept in a variable because the same one is looked at again after refresh().
    auto* closed = w->findChild<QLabel*>("lbl_caja_cerrada");
    EXPECT_TRUE(closed->isVisible());
    EXPECT_EQ(closed->text(),
              "La caja está cerrada: ábrala en \"Caja Virtual\" para poder cobrar esta orden.");
    click(w, "btn_cobrar");
    // The full list is compared: a warning and no question before it.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::warning, "Caja Cerrada",
                                        "La caja está cerrada. Ábrala en \"Caja Virtual\" antes de "
                                        "cobrar la Mesa 3; la orden sigue abierta."}}));
    EXPECT_TRUE(handed_.empty());
    EXPECT_EQ(order_window(), w) << "the window stays with the order";
    EXPECT_EQ(orden_estado(orden), "abierta");

    // Opened meanwhile at the register: the next look says nothing more.
    open_register();
    // Called by hand, so that the test does not depend on when the window would look at the
    // register by itself.
    w->refresh();
    EXPECT_FALSE(closed->isVisible());
    // Now that the register is open the question is asked again, so an answer has to be ready.
    dialogs_->answer_yes_no(true);
    click(w, "btn_cobrar");
    EXPECT_EQ(handed_, (std::vector<std::pair<std::int64_t, std::int64_t>>{{orden, mesa_}}));
}

// The register is open here, so the refusal can only come from the missing terminal.
TEST_F(OrderWindowTest, WithoutATerminalChargingIsRefused) {
    order_with(mesa_, {{pollo_, "1", "3.50"}});
    open_register();
    build(/*with_terminal=*/false);
    OrderDialog* w = open_order();
    ASSERT_NE(w, nullptr);
    // A yes is kept ready in case the question comes first. The test fixes only the last dialog
    // and that the window stays open.
    dialogs_->answer_yes_no(true);
    click(w, "btn_cobrar");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error",
                                            "No se pudo conectar con el terminal de ventas."}));
    EXPECT_NE(order_window(), nullptr);
}

}  // namespace
}  // namespace pos::test
