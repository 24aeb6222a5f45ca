/*
 * Runs the terminal's checkout from the user's side and then checks what it left behind. A test
 * opens the register and the terminal, fills the cart, presses F5 or the button, and answers the
 * confirmation with Return or Escape. It then compares the recorded message boxes, the open tabs,
 * their parked copies and the rows in the database. Two tables drive the parameterised tests: one
 * of refusals, where nothing may change, and one of sales that go through. The remaining tests
 * cover a slow server, the product grid, the summary text, rounding and the choice of a client.
 */
#include <filesystem>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include "core/db/driver_connection.h"
#include "core/document_readers.h"
#include "modules/pos/checkout_dialog.h"
#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

// Long enough to be cut in the summary, where it reads "Harina Precocida…", while the stock error
// quotes it whole.
const char* const HARINA = "Harina Precocida Extra Fina";  // 27 characters
// The line of equals signs that the summary puts above and below the sold products; the expected
// texts are built with it.
const QString kRule(30, QLatin1Char('='));
// "V-" followed by the clock's time from year down to second. The sale row, the success box and
// the ticket's file name must all carry this same code.
const char* const CODE = "V-20250303140509";  // the fixture's clock

class CheckoutTest : public TerminalTest {
  protected:
    // A failed ASSERT in the base SetUp only returns from that function, so the check stops this
    // one from adding products to a database that may not be there.
    void SetUp() override {
        TerminalTest::SetUp();
        if (HasFatalFailure()) return;
        harina_ = add_product("750100", HARINA, 1.50, 10);
        queso_ = add_product("750200", "Queso Blanco", 4.25, 5);
    }

    // F5 as the cashier presses it (it works with the button disabled too).
    void press_f5() {
        // Must come before the key: the terminal binds its keys a moment after it is built, and an
        // F5 sent earlier would reach nothing.
        activate();
        QTest::keyClick(terminal_.get(), Qt::Key_F5);
    }

    // Filled by SetUp with the ids the database gave; the tests use them for stock checks and for
    // hand-made cart lines.
    std::int64_t harina_ = 0;
    std::int64_t queso_ = 0;
};

// Each refusal, in the order the checkout checks: the first failing check
// answers, and nothing is written.
enum class Then { nothing, break_database, stock_below_cart };
// One refused checkout: the state to build, the change made behind the terminal's back, and the
// box expected. An empty `confirm` means the confirmation must not come up at all, which differs
// from `false`, where it comes up and is dismissed.
struct Refusal {
    const char* name;
    bool register_open;
    int units;  // of the flour in the cart
    bool credito;
    double client_limit;          // < 0: no client chosen
    std::optional<bool> confirm;  // the key on the confirmation, when it comes: Return or Escape
    Then then;
    std::optional<DialogKind> kind;  // the box that refuses (none: nothing is said)
    const char* title;
    const char* text;  // empty: the credit store's own words
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the struct would be shown as raw bytes. It has to stay in the struct's namespace.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

// Several rows fail more than one check at once, so the expected text shows which check ran first:
// a closed register with an empty cart must complain about the register. The limit case is 3 x
// 1.50 = 4.50 against a limit of 4.00. In the last row 3 units are in the cart when the stock
// drops to 2. A new row with an error and an empty text needs a client limit, because the test
// then asks the credit store about that client.
const Refusal REFUSALS[] = {
    {"closed register, empty cart",
     false,
     0,
     false,
     -1,
     {},
     Then::break_database,
     DialogKind::error,
     "Error",
     "Debe abrir caja antes de realizar ventas."},
    {"closed register comes before a credit sale without client",
     false,
     2,
     true,
     -1,
     {},
     Then::break_database,
     DialogKind::error,
     "Error",
     "Debe abrir caja antes de realizar ventas."},
    {"empty cart",
     true,
     0,
     true,
     -1,
     {},
     Then::break_database,
     DialogKind::warning,
     "Carrito Vacío",
     "No hay productos para vender."},
    {"credit without client, before any database call",
     true,
     2,
     true,
     -1,
     {},
     Then::break_database,
     DialogKind::error,
     "Error",
     "Debe seleccionar un cliente para ventas a crédito"},
    {"credit above the limit",
     true,
     3,
     true,
     4.00,
     {},
     Then::nothing,
     DialogKind::error,
     "Crédito Denegado",
     ""},
    {"Escape on the confirmation", true, 2, false, -1, false, Then::nothing, std::nullopt, "", ""},
    {"stock lowered below the cart meanwhile", true, 3, false, -1, true, Then::stock_below_cart,
     DialogKind::error, "Error",
     "No se pudo completar la venta: Stock insuficiente para Harina Precocida Extra Fina: "
     "Disponible 2.0"},
};

// The fixture already derives from GoogleTest's Test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class CheckoutRefusal : public CheckoutTest, public ::testing::WithParamInterface<Refusal> {};

// Builds the state, takes snapshots, breaks something if the row asks for it, then tries the sale.
// The order matters: snapshots need a working database, and the break must come after the terminal
// has loaded and the cart is full.
TEST_P(CheckoutRefusal, ComesInOrderAndChangesNothing) {
    const Refusal& c = GetParam();
    if (c.register_open) open_register(10.0);
    std::optional<std::int64_t> cliente;
    if (c.client_limit >= 0) cliente = add_client("Ana Pérez", c.client_limit);

    open_terminal();
    add_to_cart("750100", c.units);
    if (cliente)
        term().set_client_from_modal({QString::number(*cliente), QStringLiteral("Ana Pérez")});
    // Choosing credit without a client opens the picker. Closing it leaves the tab on credit with
    // no client, which is the state the refusal needs; the zero wait lets the event loop finish
    // the closing.
    if (c.credito) {
        click(terminal_.get(), "btn_credito");
        if (CreditSaleDialog* m = open_modal()) m->close();  // the picker came up
        QTest::qWait(0);
    }
    // Guards the setup: if closing the picker had put the tab back to cash, the credit rows would
    // be testing something else.
    ASSERT_EQ(term().current_tab().tipo_pago, c.credito ? "Crédito" : "Contado");

    QString expected = QString::fromUtf8(c.text);
    // The credit store's message is fetched rather than copied here, with the amount the cart will
    // ask for, 1.5 x 3 = 4.50. `cliente` is set in this row because its limit is not negative.
    if (c.kind == DialogKind::error && expected.isEmpty())
        expected = QString::fromStdString(
            db().verificar_cupo_credito(*cliente, Value(1.5 * c.units)).message);
    const auto tabs_before = term().ventas_activas();
    // Left empty when the database is about to be dropped, since there would be nothing to compare
    // it with afterwards.
    const std::string parked_before = c.then == Then::break_database ? "" : parked_text(1);
    const std::string cash_before = server().register_cash();
    // Changes the row directly, so the terminal's cart still holds 3 units and the shortage comes
    // to light when the sale is registered.
    if (c.then == Then::stock_below_cart)
        server().exec("UPDATE producto SET producto_stock_total = 2 WHERE producto_id = ?",
                      {harina_});
    // Any database call from here on would fail and say something else.
    if (c.then == Then::break_database) server().exec("DROP DATABASE `" + server().name() + "`");
    // Boxes raised while setting up must not count towards the single box expected below.
    dialogs_->clear_calls();

    // With the register closed the sale is tried with the key, which works even when the button is
    // disabled.
    if (c.register_open)
        finalizar();
    else
        press_f5();
    // `true` presses Return, so the refusal comes from the registration itself; `false` presses
    // Escape, which must end quietly with no box.
    if (c.confirm)
        answer_checkout(*c.confirm);
    else
        EXPECT_EQ(open_checkout(), nullptr) << "refused before the confirmation";
    EXPECT_EQ(open_checkout(), nullptr);

    // Nothing else was said: a refusal is one box.
    ASSERT_EQ(dialogs_->calls().size(), c.kind ? 1u : 0u);
    // Compares kind, title and text together. The Escape row has no kind, and the count above has
    // already shown that nothing was said.
    if (c.kind) {
        EXPECT_EQ(dialogs_->last(), (DialogCall{*c.kind, QString::fromUtf8(c.title), expected}));
    }
    // The tabs live in the terminal's memory, so this check also works for the rows whose database
    // is gone.
    EXPECT_EQ(term().ventas_activas(), tabs_before);
    // The remaining checks read the database, which these rows have dropped.
    if (c.then == Then::break_database) return;
    EXPECT_FALSE(parked_before.empty());
    EXPECT_EQ(parked_text(1), parked_before);
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(count("venta_detalle"), 0);
    EXPECT_EQ(count("cuenta_por_cobrar"), 0);
    EXPECT_EQ(server().register_cash(), cash_before);
    // The 2.000 is the test's own update, not a sale: a sale of 3 would have changed it again.
    EXPECT_EQ(server().product_stock(harina_),
              c.then == Then::stock_below_cart ? "2.000" : "10.000");
}

INSTANTIATE_TEST_SUITE_P(F5, CheckoutRefusal, ::testing::ValuesIn(REFUSALS));

// How the tab gets its client: `none` leaves the default text, `chosen` goes through the picker's
// callback, and `sin_clientes` restores a parked tab with that name. The first and last are both
// stored under client 1.
enum class Client { none, chosen, sin_clientes };
// One sale that goes through, with the rate it should use and the texts that follow from it.
// `live` holds the USDT rate first and the euro second; an empty Rate means it has not been
// fetched.
struct Sale {
    const char* name;
    bool credito;
    Client client;
    const char* preferencia;
    LiveRates live;
    const char* tasa;          // as the sale row holds it
    const char* summary_tail;  // after the total
    const char* total_bs;      // as the confirmation shows it
};
void PrintTo(const Sale& c, std::ostream* out) { *out << c.name; }

// Each total is 7.25 times the rate, rounded to cents: 36.50 gives 264.625, shown as 264.63, and
// 52.25 gives 378.8125, shown as 378.81. The live rates of the first row differ from the stored
// one, so using them by mistake would show. When USDT is preferred but missing, both the rate and
// the label fall back to BCV.
const Sale SALES[] = {
    {"cash, walk-in, stored rate",
     false,
     Client::none,
     "BCV",
     {test::rate("60"), test::rate("70")},
     "36.50000000",
     "",
     "TOTAL Bs (BCV): 264.63"},
    {"cash with a client, live USDT",
     false,
     Client::chosen,
     "USDT",
     {test::rate("52.25"), Rate{}},
     "52.25000000",
     "",
     "TOTAL Bs (USDT): 378.81"},
    {"cash with 'Sin Clientes', USDT not fetched yet",
     false,
     Client::sin_clientes,
     "USDT",
     {Rate{}, test::rate("41")},
     "36.50000000",
     "",
     "TOTAL Bs (BCV): 264.63"},
    {"credit, live euro",
     true,
     Client::chosen,
     "EURO",
     {test::rate("52.25"), test::rate("40")},
     "40.00000000",
     "TIPO: VENTA A CRÉDITO\n",
     "TOTAL Bs (EURO): 290.00"},
};

class CheckoutSale : public CheckoutTest, public ::testing::WithParamInterface<Sale> {};

// Follows one sale from the cart to the printed ticket: confirmation texts, success box, sale row,
// cash, debt, stock, the replaced tab and finally the lines of the PDF.
TEST_P(CheckoutSale, IsRegisteredPrintedAndItsTabClosed) {
    const Sale& c = GetParam();
    // Two flours at 1.50 make 3.00, and one cheese at 4.25 brings the total to 7.25.
    const QString body = QStringLiteral("Resumen de Venta\n") + kRule +
                         QStringLiteral(
                             "\nHarina Precocida… x 2 : $ 3.00\n"
                             "Queso Blanco x 1 : $ 4.25\n") +
                         kRule + QStringLiteral("\nTOTAL A PAGAR: $ 7.25\n");
    open_register(10.0);
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    ASSERT_TRUE(db().update_config("preferencia_tasa", Value(c.preferencia)).ok);
    live_ = c.live;
    const std::int64_t ana = add_client("Ana María Rodríguez", 100.0);
    // The tab is parked before the terminal opens, so that the terminal restores it with this
    // client name.
    if (c.client == Client::sin_clientes) {
        SaleTab tab = POSModule::_crear_nueva_venta_dict(1, "Efectivo");
        tab.cliente = "Sin Clientes";
        park(1, tab);
    }

    open_terminal();
    if (c.client == Client::sin_clientes) {
        ASSERT_EQ(term().current_tab().cliente, "Sin Clientes");
    }
    if (c.client == Client::chosen)
        term().set_client_from_modal({QString::number(ana), QStringLiteral("Ana María Rodríguez")});
    // Comes after the client has been set; in the other order the picker would open and the next
    // check would fail.
    if (c.credito) click(terminal_.get(), "btn_credito");
    EXPECT_EQ(open_modal(), nullptr) << "a chosen client needs no picker";
    add_to_cart("750100", 2);
    add_to_cart("750200");
    dialogs_->clear_calls();

    finalizar();

    CheckoutDialog* checkout = checkout_with_keyboard();
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(checkout->windowTitle(), "Confirmar Finalización");
    // The label has no trailing newline, so the expected text is trimmed after the optional credit
    // line has been added.
    EXPECT_EQ(text_of(checkout, "lbl_resumen"),
              (body + QString::fromUtf8(c.summary_tail)).trimmed());
    EXPECT_EQ(text_of(checkout, "lbl_total_usd"), "TOTAL: $ 7.25");
    EXPECT_EQ(text_of(checkout, "lbl_total_bs"), QString::fromUtf8(c.total_bs));
    EXPECT_EQ(checkout->findChild<QWidget*>("tender_panel") != nullptr, !c.credito)
        << "a credit sale has no tender";
    press(Qt::Key_Return);
    EXPECT_EQ(open_checkout(), nullptr);
    EXPECT_EQ(dialogs_->calls().size(), 1u) << "only the success is said";
    // The box says where the ticket goes, in full.
    const std::filesystem::path ticket = home_ / "Desktop" / "Sistema_POS_Data" / "Tickets_PDF" /
                                         (std::string("Ticket_") + CODE + ".pdf");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito",
                                            QStringLiteral("Venta %1 registrada: %2\nTicket: %3")
                                                .arg(c.credito ? "Crédito" : "Contado", CODE,
                                                     QString::fromStdString(ticket.string()))}));

    // Read straight from the table to check what was stored rather than what the screen says.
    const auto ventas = server().records(
        "SELECT venta_codigo, venta_tipo, cliente_id, tasa_cambio, venta_total FROM venta");
    ASSERT_EQ(ventas.size(), 1u);
    EXPECT_EQ(ventas[0].at("venta_codigo").to_string(), CODE);
    EXPECT_EQ(ventas[0].at("venta_tipo").to_string(), c.credito ? "Crédito" : "Contado");
    // Without a real client the sale is stored under client 1, for the untouched tab as well as
    // for "Sin Clientes".
    EXPECT_EQ(ventas[0].at("cliente_id").to_int(), c.client == Client::chosen ? ana : 1);
    EXPECT_EQ(ventas[0].at("tasa_cambio").to_string(), c.tasa);
    EXPECT_EQ(ventas[0].at("venta_total").to_string(), "7.25");
    // Cash adds the sale to the drawer, 10.00 + 7.25 = 17.25. Credit leaves the cash alone and
    // creates one receivable instead.
    EXPECT_EQ(server().register_cash(), c.credito ? "10.00" : "17.25");
    EXPECT_EQ(count("cuenta_por_cobrar"), c.credito ? 1 : 0);
    EXPECT_EQ(server().product_stock(harina_), "8.000");

    // The tab is gone with its parked copy; a fresh tab 1 takes its place.
    ASSERT_EQ(term().ventas_activas().size(), 1u);
    EXPECT_EQ(term().current_tab().id, 1);
    EXPECT_TRUE(term().carrito().empty());
    EXPECT_EQ(term().current_tab().cliente, "Seleccionar Cliente...");
    EXPECT_EQ(count("carrito_temporal"), 0);

    // The ticket is written in the background, so the file may not exist until the print service
    // is idle.
    ASSERT_TRUE(PrintService::wait_idle());
    ASSERT_TRUE(std::filesystem::exists(ticket));
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::info, "Ticket PDF generado: "));
    // The ticket says how it was sold and, when one was chosen, to whom.
    const PdfDoc pdf = read_pdf(ticket);
    EXPECT_TRUE(pdf.has_line(c.credito ? "TIPO: Crédito" : "TIPO: Contado")) << pdf.joined();
    // "Sin Clientes" must not be printed as a client; the line appears for a chosen one.
    EXPECT_EQ(pdf.has_line("CLIENTE: Ana María Rodríguez"), c.client == Client::chosen)
        << pdf.joined();
}

INSTANTIATE_TEST_SUITE_P(F5, CheckoutSale, ::testing::ValuesIn(SALES));

// A registration held up by the server (here another till's row lock) runs
// off the GUI thread: the window keeps painting, the button says the sale is
// on its way, and the sale is stored once when the server answers.
TEST_F(CheckoutTest, RegistrationWaitingOnTheServerLeavesTheWindowPainting) {
    open_register();
    open_terminal();
    add_to_cart("750100");

    // A second connection is needed because a transaction is not blocked by its own row locks.
    auto other_till = open_connection(server().settings());
    MYSQL* handle = other_till->handle();
    const std::string lock =
        "SELECT producto_stock_total FROM producto WHERE producto_id = " + std::to_string(harina_) +
        " FOR UPDATE";
    // Without the explicit transaction, autocommit would release the row lock as soon as the
    // SELECT ended.
    ASSERT_EQ(mysql_query(handle, "BEGIN"), 0);
    ASSERT_EQ(mysql_query(handle, lock.c_str()), 0);
    // The result has to be fetched and freed before this handle can send its next statement, the
    // ROLLBACK below.
    mysql_free_result(mysql_store_result(handle));

    constexpr int HELD_MS = 600;
    QElapsedTimer clock;
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    QTimer ticker;
    ticker.setInterval(20);
    // Records the longest pause between two ticks. The timer fires on the GUI thread, so a blocked
    // event loop shows up as one long gap.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
        last_tick = clock.elapsed();
    });
    QString text_while_held;
    bool enabled_while_held = true;
    press_f5();
    ASSERT_NE(checkout_with_keyboard(), nullptr);
    clock.start();
    ticker.start();
    // Armed before Return is pressed, because that call comes back only after the sale is done.
    // The lock is released from the GUI event loop, so a registration that blocked this thread
    // would keep its own lock from being released at the planned time.
    QTimer::singleShot(HELD_MS, [&] {
        text_while_held = text_of(terminal_.get(), "btn_finalizar");
        enabled_while_held = find<QPushButton>(terminal_.get(), "btn_finalizar")->isEnabled();
        mysql_query(handle, "ROLLBACK");
    });
    press(Qt::Key_Return);
    ticker.stop();

    EXPECT_GE(clock.elapsed(), HELD_MS) << "the sale did not wait for the lock";
    // The lock lasts 600 ms and ticks are due every 20 ms; 250 leaves room for a slow machine yet
    // stays well below the time held.
    EXPECT_LT(longest_gap, 250) << "the GUI thread was held";
    EXPECT_EQ(text_while_held, " REGISTRANDO VENTA...");
    EXPECT_FALSE(enabled_while_held);
    EXPECT_EQ(text_of(terminal_.get(), "btn_finalizar"), " FINALIZAR (F5)");
    EXPECT_TRUE(find<QPushButton>(terminal_.get(), "btn_finalizar")->isEnabled());
    EXPECT_EQ(dialogs_->last().title, "Éxito");
    EXPECT_EQ(count("venta"), 1);
    EXPECT_EQ(server().product_stock(harina_), "9.000");
    EXPECT_TRUE(term().carrito().empty());
}

// Sells the only unit of one product together with one of ten flours, so the flour serves as the
// control that stays on the grid.
TEST_F(CheckoutTest, LastUnitSoldTakesItsCardOffTheGrid) {
    const std::int64_t ultimo = add_product("750300", "Mantequilla", 3.00, 1);
    open_register();
    open_terminal();
    ProductGrid* grid = term().product_grid();
    ASSERT_NE(grid, nullptr);
    // The grid loads its cards asynchronously; looking before it settles could miss a card that is
    // on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->settling(); }, 5000));
    auto shown = [&](std::int64_t id) {
        for (int i = 0; i < grid->shown_count(); ++i)
            if (grid->shown(i).id == id) return true;
        return false;
    };
    ASSERT_TRUE(shown(ultimo));
    add_to_cart("750300");
    add_to_cart("750100");

    finalizar();
    answer_checkout(true);
    ASSERT_EQ(dialogs_->last().title, "Éxito");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->settling(); }, 5000));
    // A short extra turn of the event loop for refreshes that start just after the sale.
    QTest::qWait(50);
    EXPECT_FALSE(shown(ultimo));
    EXPECT_TRUE(shown(harina_)) << "a product with stock left keeps its card";
    // The scanner gets the focus back 100 ms after the sale.
    ASSERT_TRUE(QTest::qWaitFor([&] { return term().scanner_entry()->hasFocus(); }, 1000));
}

// Names are cut where a word ends and say so: a cut name never reads as a
// quantity.
TEST_F(CheckoutTest, SummaryCutsNamesOnAWordAndShowsWeightsAsWritten) {
    // The lines go straight into the cart, bypassing the stock rules, so their names and weights
    // can be chosen freely. The amounts are 8.40 x 0.75 = 6.30, 2.10 and 4.25 x 3 = 12.75,
    // together 21.15. "Mortadela rebanada 250 g" loses its "250 g", which could be taken for a
    // quantity.
    open_register();
    open_terminal();
    term().carrito().push_back(
        cart_line(harina_, "Chorizo Ahumado de la Casa Extra", "8.40", "0.75", "Kilogramo"));
    term().carrito().push_back(cart_line(queso_, "Mortadela rebanada 250 g", "2.10", "1"));
    term().carrito().push_back(cart_line(queso_, "Queso", "4.25", "3"));
    // Needed because pushing into the cart vector does not redraw anything.
    term().update_cart_ui();
    finalizar();
    CheckoutDialog* checkout = checkout_with_keyboard();
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(text_of(checkout, "lbl_resumen"),
              QStringLiteral("Resumen de Venta\n") + kRule +
                  QStringLiteral("\nChorizo Ahumado de… x 0.75 : $ 6.30\n"
                                 "Mortadela rebanada… x 1 : $ 2.10\n"
                                 "Queso x 3 : $ 12.75\n") +
                  kRule + QStringLiteral("\nTOTAL A PAGAR: $ 21.15"));
    press(Qt::Key_Escape);
    EXPECT_EQ(open_checkout(), nullptr);
    EXPECT_EQ(count("venta"), 0);
}

// The cart shows each line rounded and adds those; the sale is charged the
// exact sum, rounded once: with weighed goods the two may part by a cent.
TEST_F(CheckoutTest, TheSaleIsChargedTheExactSumRoundedOnce) {
    // The exact sum is 1.005 + 1.005 = 2.010, charged as 2.01, while the two rounded lines add up
    // to 2.02. The cart label shows the second figure; the confirmation, the sale and the cash use
    // the first.
    open_register(10.0);
    open_terminal();
    // Two lines of 0.335 kg at $ 3.00: 1.005 each, shown as 1.01.
    term().carrito().push_back(cart_line(harina_, "Harina", "3.00", "0.335", "Kilogramo"));
    term().carrito().push_back(cart_line(queso_, "Queso", "3.00", "0.335", "Kilogramo"));
    term().update_cart_ui();
    EXPECT_EQ(text_of(terminal_.get(), "lbl_total_usd"), "TOTAL: $ 2.02");

    finalizar();
    CheckoutDialog* checkout = checkout_with_keyboard();
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(text_of(checkout, "lbl_resumen"), QStringLiteral("Resumen de Venta\n") + kRule +
                                                    QStringLiteral("\nHarina x 0.335 : $ 1.01\n"
                                                                   "Queso x 0.335 : $ 1.01\n") +
                                                    kRule +
                                                    QStringLiteral("\nTOTAL A PAGAR: $ 2.01"));
    EXPECT_EQ(text_of(checkout, "entry_monto_0"), "2.01") << "the exact sum is offered";
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    EXPECT_EQ(server().scalar("SELECT venta_total FROM venta").to_string(), "2.01");
    EXPECT_EQ(server().register_cash(), "12.01");
    // Each line is stored as it was in the cart, its own total rounded.
    std::vector<std::string> lines;
    for (const Row& r : server().query(
             "SELECT venta_detalle_cantidad, venta_detalle_precio_venta, venta_detalle_total "
             "FROM venta_detalle ORDER BY producto_id"))
        lines.push_back(r[0].to_string() + " x " + r[1].to_string() + " = " + r[2].to_string());
    // The stored lines add up to 2.02 although the sale holds 2.01, so code that sums the details
    // must not expect the sale's total.
    EXPECT_EQ(lines, (std::vector<std::string>{"0.335 x 3.00 = 1.01", "0.335 x 3.00 = 1.01"}));
    EXPECT_EQ(server().product_stock(harina_), "9.665");
}

// --- the client row and its picker ------------------------------------------

TEST_F(CheckoutTest, PickerAssignsTheSelectedClientToTheTab) {
    const std::int64_t ana = add_client("Ana María Rodríguez", 50.0);
    open_register();
    open_terminal();
    ASSERT_TRUE(find<QWidget>(terminal_.get(), "btn_cliente")->isVisible())
        << "the client row shows at opening";
    add_to_cart("750100");

    click(terminal_.get(), "btn_buscar_cliente");
    CreditSaleDialog* modal = open_modal();
    ASSERT_NE(modal, nullptr);
    auto* table = modal->findChild<QTableView*>("tabla_clientes");
    ASSERT_NE(table, nullptr);
    int row = -1;
    // Looks for the client by the id in the first column, since the picker may list other clients
    // and in any order.
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (table->model()->index(r, 0).data().toString() == QString::number(ana)) row = r;
    ASSERT_GE(row, 0);
    table->selectRow(row);
    modal->findChild<QPushButton*>("btn_confirmar")->click();
    QTest::qWait(0);

    // A tab keeps its client as one text, id and name joined by " - "; the client button and the
    // parked copy carry the same text.
    const QString text = QString::number(ana) + QStringLiteral(" - Ana María Rodríguez");
    EXPECT_EQ(open_modal(), nullptr);
    EXPECT_EQ(term().current_tab().cliente, text.toStdString());
    EXPECT_EQ(find<QPushButton>(terminal_.get(), "btn_cliente")->text(), text);
    // The tab's title drops the id and keeps the first 12 characters of the name, followed by two
    // dots.
    EXPECT_EQ(find<QPushButton>(terminal_.get(), "tab_0")->text(), "Ana María Ro..");
    EXPECT_EQ(nlohmann::json::parse(parked_text(1))["cliente"], text.toStdString());

    // Clearing must also reach the parked copy, or reopening the terminal would bring the client
    // back.
    click(terminal_.get(), "btn_limpiar_cliente");
    EXPECT_EQ(term().current_tab().cliente, "Seleccionar Cliente...");
    EXPECT_EQ(find<QPushButton>(terminal_.get(), "tab_0")->text(), "Venta #1");
    EXPECT_EQ(nlohmann::json::parse(parked_text(1))["cliente"], "Seleccionar Cliente...");
}

TEST_F(CheckoutTest, CreditWithoutClientOpensThePicker) {
    const std::int64_t ana = add_client("Ana", 50.0);
    struct Case {
        const char* name;
        bool client;
        const char* segment;
        bool picker;
    };
    open_register();
    open_terminal();
    for (const Case& c : std::vector<Case>{{"credit, no client", false, "btn_credito", true},
                                           {"cash, no client", false, "btn_contado", false},
                                           {"credit, client chosen", true, "btn_credito", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts again from cash, with its client set or cleared and no picker open, so
        // that the result does not depend on the case before it.
        click(terminal_.get(), "btn_contado");
        if (c.client)
            term().set_client_from_modal({QString::number(ana), QStringLiteral("Ana")});
        else
            term().limpiar_cliente();
        if (CreditSaleDialog* m = open_modal()) m->close();
        QTest::qWait(0);

        click(terminal_.get(), c.segment);
        EXPECT_EQ(open_modal() != nullptr, c.picker);
        EXPECT_TRUE(find<QPushButton>(terminal_.get(), c.segment)->isChecked());
        // The payment type changes at once, even while the picker is still waiting for an answer.
        EXPECT_EQ(term().current_tab().tipo_pago,
                  std::string(c.segment) == "btn_credito" ? "Crédito" : "Contado");
        if (CreditSaleDialog* m = open_modal()) m->close();
        QTest::qWait(0);
    }
}

}  // namespace
}  // namespace pos::test
