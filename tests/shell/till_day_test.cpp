// A shop's day through the whole program: the real shell, its sidebar, the
// register screen, the sales terminal in its window and the client picker,
// on a real database, driven the way a cashier drives them.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "components/credit_sale_dialog.h"
#include "core/base/constants.h"
#include "modules/cashier/cashier_module.h"
#include "modules/pos/checkout_dialog.h"
#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "modules/pos/weighing_dialog.h"
#include "qt_support/checkout_driver.h"
#include "shell/module_window.h"
#include "shell/sidebar.h"
#include "shell_fixture.h"

namespace pos::test {
namespace {

// The fixed clock's second: the first sale of a test gets this code.
const char* const FIRST_CODE = "V-20250303140509";

// These codes do double duty: scan() types them into the scanner entry, and click_card() and
// add_product() use them to find the grid card and the database row.
const std::string HARINA = "7591001000017";
const std::string QUESO = "2000450";  // sold by the kilogram
const std::string WHISKY = "5000267014005";
const std::string AREPA = "R-AREPA";
const std::string CLIENTE = "Bodega La Esquina";

// Fixture shared by the tests below. SetUp() fills the shop and stores the ids, and the helpers
// drive the widgets with mouse and key events. Helpers that use ASSERT must return void, and a
// failed ASSERT leaves only the helper, so the test body carries on. Helpers that return a value
// use EXPECT and hand back null or an empty result, which the caller has to check.
class TillDay : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Tickets go to <profile>/Desktop/Sistema_POS_Data/Tickets_PDF.
        if (const char* v = std::getenv("USERPROFILE")) old_profile_ = v;
        // The old value was copied into a std::string first because setenv may invalidate the
        // pointer that getenv returned.
        profile_ = home_ / "perfil";
        ::setenv("USERPROFILE", profile_.c_str(), 1);

        // Started only after USERPROFILE points at the test's own folder, so the program never
        // sees the real profile. The lines below need app_ and db_, which are used from here on.
        start();
        DatabaseManager& db = app_->db();
        ASSERT_TRUE(db.add_category("Víveres", "Pasillo 1").ok);
        // The id of the category just added is read back as the highest one, which holds because
        // nothing else adds categories in between.
        const auto cat = db_->scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
        // The tests spell out totals and stock worked out from these figures, so a changed price
        // or stock here means changed literals there. For example, one Harina sold leaves 20 - 1 =
        // "19.000".
        harina_ = add_product(HARINA, "Harina PAN 1kg", "1.50", "20", "Unidad", cat);
        queso_ = add_product(QUESO, "Queso Blanco", "6.40", "5", "Kilogramo", cat);
        whisky_ = add_product(WHISKY, "Whisky Old Parr", "45.00", "3", "Unidad", cat);
        arepa_ = add_product(AREPA, "Arepa Reina", "3.50", "40", "Unidad", cat);
        // The 50.00 limit is chosen to fall between the two credit cases: two Harina cost 3.00 and
        // fit, two Whisky cost 90.00 and do not.
        ASSERT_TRUE(
            db.add_client(CLIENTE, "J-40123456-7", "0414-5550101", Value::decimal("50.00")).ok);
        cliente_ = db_->scalar("SELECT cliente_id FROM cliente WHERE cliente_nombre = ?", {CLIENTE})
                       .to_int();
        ASSERT_TRUE(db.add_mesa("5", "Terraza").ok);
        mesa_ = db_->scalar("SELECT MAX(mesa_id) FROM restaurante_mesa").to_int();
        ASSERT_TRUE(db.update_config("setup_completado", 1).ok);

        // Clicks are sent to widget coordinates, so the window gets a fixed size and must be on
        // screen before the login starts.
        app_->resize(1280, 800);
        app_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
        login_admin();
    }
    // The base teardown runs first, while the test profile is still set. A variable that did not
    // exist before is removed again rather than left as an empty string.
    void TearDown() override {
        ShellTest::TearDown();
        if (old_profile_)
            ::setenv("USERPROFILE", old_profile_->c_str(), 1);
        else
            ::unsetenv("USERPROFILE");
    }

    // Returns the product's id, looked up by its code after the insert. The function returns a
    // value, so a refused insert is reported with EXPECT and the lookup still runs.
    std::int64_t add_product(const std::string& codigo, const std::string& nombre,
                             const char* precio, const char* stock, const std::string& unidad,
                             std::int64_t categoria) {
        const Result r =
            app_->db().add_product(codigo, nombre, Value::decimal("1.00"), Value::decimal(precio),
                                   Value::decimal(stock), unidad, categoria);
        EXPECT_TRUE(r.ok) << r.message;
        return db_->scalar("SELECT producto_id FROM producto WHERE producto_codigo = ?", {codigo})
            .to_int();
    }

    // --- the main window -------------------------------------------------------

    // Clicks a sidebar entry ("menu_caja", "menu_pos", ...).
    void click_menu(const QString& name) {
        // The sidebar is there only while somebody is logged in, so this is checked before its
        // buttons are walked.
        ASSERT_NE(app_->sidebar(), nullptr) << "no sidebar: nobody is logged in";
        for (QPushButton* b : app_->sidebar()->menu_buttons()) {
            if (b->objectName() != name) continue;
            ASSERT_TRUE(b->isEnabled()) << name.toStdString() << " is greyed out";
            QTest::mouseClick(b, Qt::LeftButton);
            // Runs the event loop once so that work queued by the click is done before the caller
            // looks at the screen.
            QTest::qWait(0);
            return;
        }
        FAIL() << "no menu entry " << name.toStdString();
    }

    // Null when another module, or none, is on show. Ask again after every menu click instead of
    // keeping the pointer, since the screen can be rebuilt.
    CashierModule* caja() { return qobject_cast<CashierModule*>(app_->current_module()); }

    // "Caja Virtual", the opening amount typed in, " ABRIR CAJA AHORA".
    void open_register_from_screen(const QString& amount) {
        click_menu("menu_caja");
        CashierModule* screen = caja();
        ASSERT_NE(screen, nullptr) << "\"Caja Virtual\" did not show the register screen";
        // This entry is taken as the sign of a closed register, so the helper works only before
        // the register has been opened.
        auto* entry = screen->findChild<QLineEdit*>("entry_monto_inicial");
        ASSERT_NE(entry, nullptr) << "the register is not closed";
        // Selecting the text first makes the typed amount replace whatever the entry already holds
        // instead of being added to it.
        entry->selectAll();
        QTest::keyClicks(entry, amount);
        QTest::mouseClick(screen->findChild<QPushButton*>("btn_abrir_caja"), Qt::LeftButton);
        ASSERT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Caja abierta correctamente"))
            << dialogs_->last().text.toStdString();
        // Forgets the success box, so that later checks on the recorded dialogs see only what the
        // test itself brings up.
        dialogs_->clear_calls();
    }

    // --- the sales terminal ----------------------------------------------------

    // "Ventas (POS)": the terminal in its window, grid loaded, keys bound.
    POSModule* open_terminal() {
        // Every failure on the way is recorded and ends in a null return, so callers follow this
        // with ASSERT_NE. The register may be open or closed; the terminal opens in both cases.
        click_menu("menu_pos");
        ModuleWindow* window = app_->pos_window();
        EXPECT_NE(window, nullptr) << "\"Ventas (POS)\" opened no window";
        if (!window) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* pos = qobject_cast<POSModule*>(app_->pos_instance());
        EXPECT_NE(pos, nullptr);
        if (!pos) return nullptr;
        // Card positions are only dependable once the grid has stopped settling; the wait gives up
        // after 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor([pos] { return !pos->product_grid()->settling(); }, 10000));
        QTest::qWait(150);  // the keys are bound 100 ms after the terminal is built
        return pos;
    }

    template <class T>
    static T* control(QWidget* screen, const char* name) {
        // Searches the whole widget tree by type and object name. A missing control is recorded as
        // a failure and returned as null, so a caller that uses the result at once relies on the
        // control being there.
        T* w = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control " << name;
        return w;
    }
    static QString label(QWidget* screen, const char* name) {
        // A missing label gives an empty string, so the caller's comparison fails too instead of
        // crashing.
        auto* l = control<QLabel>(screen, name);
        return l ? l->text() : QString();
    }

    // The code typed into the scanner entry and Return.
    void scan(POSModule* pos, const std::string& code) {
        QLineEdit* scanner = control<QLineEdit>(pos, "entry_scanner");
        ASSERT_NE(scanner, nullptr);
        // Text left in the entry would otherwise become part of the typed code.
        scanner->clear();
        QTest::keyClicks(scanner, QString::fromStdString(code));
        QTest::keyClick(scanner, Qt::Key_Return);
    }

    // Clicks the product's card in the grid.
    void click_card(POSModule* pos, const std::string& code) {
        ProductGrid* grid = pos->product_grid();
        // Waits here as well, because the loop below pairs shown(i) with model row i and then
        // clicks at a position, and both need a grid at rest.
        ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->settling(); }, 10000));
        for (int i = 0; i < grid->shown_count(); ++i) {
            if (grid->shown(i).codigo != code) continue;
            const QModelIndex index = grid->model()->index(i, 0);
            // The card must be scrolled into view before visualRect() is asked, as that rectangle
            // is in viewport coordinates. The click goes to the viewport because that is the
            // widget on which an item view receives its mouse events.
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(index).center());
            return;
        }
        FAIL() << "no card for " << code;
    }

    // The visibility test skips a window that has been closed but not yet deleted. Null therefore
    // means that no weighing window is on show, which weigh() uses both before and after the
    // entry.
    static WeighingDialog* weighing_window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WeighingDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    // Clicks the card of a product sold by weight and types the amount.
    void weigh(POSModule* pos, const std::string& code, const QString& amount) {
        // The click has to return while the weighing window is still open, or the lines below
        // could never type into it. The amount is added to whatever the entry holds, as nothing is
        // selected or cleared first.
        click_card(pos, code);
        WeighingDialog* dialog = weighing_window();
        ASSERT_NE(dialog, nullptr) << "the card opened no weighing window";
        QLineEdit* entry = control<QLineEdit>(dialog, "entry_peso");
        ASSERT_NE(entry, nullptr);
        QTest::keyClicks(entry, amount);
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::qWait(0);
        EXPECT_EQ(weighing_window(), nullptr) << "the weighing window stayed open";
    }

    // Finds the client picker the same way as weighing_window(): the first visible top-level
    // window of that type, or null.
    static CreditSaleDialog* picker() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<CreditSaleDialog*>(w); m && m->isVisible()) return m;
        return nullptr;
    }

    // Clicks (or double-clicks) the row of a client list whose name column
    // holds `nombre`.
    static void click_client_row(QTableView* table, const std::string& nombre, bool twice = false) {
        ASSERT_NE(table, nullptr);
        QAbstractItemModel* model = table->model();
        int row = -1;
        // The loop does not stop at a match, so with two clients of the same name the last row
        // would be clicked. The tests keep to one client with this name.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == QString::fromStdString(nombre)) row = r;
        ASSERT_GE(row, 0) << nombre << " is not in the list";
        const QModelIndex cell = model->index(row, 1);
        // Scrolling comes before visualRect(), which gives an empty rectangle for a cell that
        // cannot be shown and moves with the scroll position.
        table->scrollTo(cell);
        const QPoint at = table->visualRect(cell).center();
        // A double click as the toolkit delivers it: press and release, then
        // the double-click event and its release.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        if (twice) {
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
        }
        QTest::qWait(0);
    }

    // In the open client picker: the client's row, then "CONFIRMAR SELECCIÓN".
    void pick_client(const std::string& nombre) {
        // Works for each button that opens the picker, "Crédito" as well as the client search; the
        // caller must have clicked one of them first.
        CreditSaleDialog* modal = picker();
        ASSERT_NE(modal, nullptr) << "no client picker on show";
        click_client_row(control<QTableView>(modal, "tabla_clientes"), nombre);
        QTest::mouseClick(control<QPushButton>(modal, "btn_confirmar"), Qt::LeftButton);
        QTest::qWait(0);
        EXPECT_EQ(picker(), nullptr) << "the picker stayed open after the confirmation";
    }

    // Return on the confirmation F5 brought up; its summary as shown.
    QString confirm_checkout() {
        // Without a confirmation on show this returns an empty string, and a caller that searches
        // the summary then fails on its own check.
        CheckoutDialog* checkout = test::checkout_with_keyboard();
        if (checkout == nullptr) return {};
        // The text is copied before Return is pressed, because the dialog may be gone afterwards.
        const QString summary = control<QLabel>(checkout, "lbl_resumen")->text();
        // The free function of the checkout driver has to be named in full: inside the fixture a
        // plain press() would be the member below, which sends the key to the terminal's window
        // instead of the confirmation.
        test::press(Qt::Key_Return);
        return summary;
    }

    // A key pressed on the terminal's window, whatever has the focus there.
    void press(Qt::Key key) {
        ModuleWindow* window = app_->pos_window();
        ASSERT_NE(window, nullptr);
        // After a menu click the main window may be the active one, so the terminal is brought to
        // the front first, as a cashier would do before using its keys.
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The key goes to the widget with the focus, as from a real keyboard. If the focus is
        // nowhere or in another window, the terminal's window itself receives it.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window) target = window;
        QTest::keyClick(target, key);
        QTest::qWait(0);
    }

    // Ids in tab order. They are not positions: the tab at index 0 has id 1 in these tests.
    static std::vector<std::int64_t> tab_ids(POSModule* pos) {
        std::vector<std::int64_t> ids;
        for (const auto& t : pos->ventas_activas()) ids.push_back(t.id);
        return ids;
    }
    // (product id, quantity as the database would write it) of a cart.
    static std::vector<std::pair<std::int64_t, std::string>> cart_of(const SaleTab& tab) {
        // Quantities are compared as text, so the number of decimals is checked too: "1.000"
        // matches and "1" would not.
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const auto& line : tab.carrito) out.emplace_back(line.id, line.cantidad.to_string());
        return out;
    }

    // --- the database ----------------------------------------------------------

    std::int64_t count(const std::string& table) {
        // A table name cannot be bound as a query parameter, so it is joined to the text; callers
        // pass literals.
        return db_->scalar("SELECT COUNT(*) FROM " + table).to_int();
    }
    std::string caja_estado() { return db_->scalar("SELECT caja_estado FROM caja").to_string(); }
    // Counts the parked rows of the logged-in user only, so it is meaningful between login and
    // logout.
    std::int64_t parked_count() {
        return db_
            ->scalar("SELECT COUNT(*) FROM carrito_temporal WHERE usuario_id = ?",
                     {static_cast<long long>(admin_id())})
            .to_int();
    }
    std::int64_t admin_id() {
        const auto& u = app_->auth().current_user();
        // 0 stands for nobody logged in.
        return u ? u->id : 0;
    }
    static QString money(const char* amount) {
        // Expected amounts go through the program's own formatter, so the tests check the figure
        // and not the currency layout. The parse result is used unchecked and needs a valid amount
        // literal.
        return QString::fromStdString(format_currency(*Money::parse(amount)));
    }

    fs::path ticket(const std::string& code) const {
        return profile_ / "Desktop" / "Sistema_POS_Data" / "Tickets_PDF" /
               ("Ticket_" + code + ".pdf");
    }
    // The success box of a sale: its type and code, and where its ticket goes.
    QString sold(const char* tipo, const char* code) const {
        // The box is compared with its full ticket path, so a match also shows that the program
        // used the test profile. The three values are filled in by one arg() call, so a percent
        // sign in the path is not taken for a placeholder.
        return QStringLiteral("Venta %1 registrada: %2\nTicket: %3")
            .arg(QString::fromUtf8(tipo), QString::fromUtf8(code),
                 QString::fromStdString(ticket(code).string()));
    }

    // Empty when the variable was not set at all, which TearDown() must tell apart from a variable
    // set to an empty string.
    std::optional<std::string> old_profile_;
    fs::path profile_;
    std::int64_t harina_ = 0, queso_ = 0, whisky_ = 0, arepa_ = 0;
    std::int64_t cliente_ = 0, mesa_ = 0;
};

TEST_F(TillDay, ACashSaleWithTheScannerAndTheScaleLandsInTheRegister) {
    open_register_from_screen("100");
    EXPECT_EQ(label(caja(), "lbl_total_efectivo"), money("100.00"));
    EXPECT_EQ(db_->register_cash(), "100.00");

    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    // Looked up with findChild and not control(), because here a missing label is as good as a
    // hidden one and must not count as a failure.
    const auto* warning = pos->findChild<QLabel*>("lbl_caja_cerrada");
    EXPECT_TRUE(warning == nullptr || !warning->isVisible())
        << "the closed-register warning shows with the register open";
    EXPECT_TRUE(control<QPushButton>(pos, "btn_finalizar")->isEnabled());

    scan(pos, HARINA);
    // An emptied entry shows that the terminal took the code and is ready for the next scan.
    EXPECT_TRUE(control<QLineEdit>(pos, "entry_scanner")->text().isEmpty());
    weigh(pos, QUESO, "1.25");
    ASSERT_EQ(cart_of(pos->current_tab()), (std::vector<std::pair<std::int64_t, std::string>>{
                                               {harina_, "1.000"}, {queso_, "1.250"}}));
    // 1.50 + 1.25 kg x 6.40
    EXPECT_EQ(label(pos, "lbl_total_usd"), "TOTAL: " + money("9.50"));
    EXPECT_EQ(parked_count(), 1) << "the tab was not parked while it was being rung up";

    press(Qt::Key_F5);
    const QString summary = confirm_checkout();
    EXPECT_TRUE(summary.contains("TOTAL A PAGAR: " + money("9.50"))) << summary.toStdString();
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", sold("Contado", FIRST_CODE)))
        << dialogs_->last().text.toStdString();

    // The sale, its lines, the stock and the cash.
    const auto venta =
        db_->query("SELECT venta_total, venta_tipo, cliente_id FROM venta WHERE venta_codigo = ?",
                   {FIRST_CODE});
    // Fatal, because the checks below index the first row.
    ASSERT_EQ(venta.size(), 1u);
    EXPECT_EQ(venta[0].at(0).to_string(), "9.50");
    EXPECT_EQ(venta[0].at(1).to_string(), "Contado");
    EXPECT_EQ(venta[0].at(2).to_int(), 1) << "a sale without client goes to the walk-in client";
    const auto lineas = db_->query(
        "SELECT producto_id, venta_detalle_cantidad, venta_detalle_precio_venta, "
        "venta_detalle_total FROM venta_detalle WHERE venta_codigo = ? ORDER BY venta_detalle_id",
        {FIRST_CODE});
    ASSERT_EQ(lineas.size(), 2u);
    EXPECT_EQ(lineas[0].at(0).to_int(), harina_);
    EXPECT_EQ(lineas[0].at(1).to_string(), "1.000");
    EXPECT_EQ(lineas[0].at(3).to_string(), "1.50");
    EXPECT_EQ(lineas[1].at(0).to_int(), queso_);
    EXPECT_EQ(lineas[1].at(1).to_string(), "1.250");
    EXPECT_EQ(lineas[1].at(2).to_string(), "6.40");
    EXPECT_EQ(lineas[1].at(3).to_string(), "8.00");
    EXPECT_EQ(db_->product_stock(harina_), "19.000");
    EXPECT_EQ(db_->product_stock(queso_), "3.750");
    EXPECT_EQ(db_->register_cash(), "109.50");
    EXPECT_EQ(count("cuenta_por_cobrar"), 0);

    // The ticket is written in the background.
    const fs::path pdf = ticket(FIRST_CODE);
    // The file can exist before anything is written to it, so the wait also asks for a size above
    // zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10000))
        << pdf;
    // If the read fails, the four zero characters stay and the comparison with the PDF signature
    // fails.
    std::string head(4, '\0');
    std::ifstream(pdf, std::ios::binary).read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");

    // An empty tab took the sold one's place, and nothing is parked.
    EXPECT_EQ(tab_ids(pos), std::vector<std::int64_t>{1});
    EXPECT_TRUE(pos->carrito().empty());
    EXPECT_EQ(label(pos, "lbl_total_usd"), "TOTAL: " + money("0.00"));
    EXPECT_EQ(parked_count(), 0);

    // The register screen, rebuilt, counts the sale.
    click_menu("menu_caja");
    // The pointer is fetched afresh after the menu click; the figure must now include the 9.50
    // just sold.
    ASSERT_NE(caja(), nullptr);
    EXPECT_EQ(label(caja(), "lbl_total_efectivo"), money("109.50"));
}

// Two Harina make 2 x 1.50 = 3.00, which becomes an open account with the full amount still owed.
// The stock goes down as in a cash sale, but the register stays at its opening 100.00.
TEST_F(TillDay, ACreditSaleBecomesTheClientsReceivableAndLeavesTheCashAlone) {
    open_register_from_screen("100");
    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    scan(pos, HARINA);
    scan(pos, HARINA);

    // No client is chosen yet, so the button has to ask for one; the choice then shows on the
    // client button and in the tab's name.
    QTest::mouseClick(control<QPushButton>(pos, "btn_credito"), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr) << "\"Crédito\" without a client opened no client picker";
    pick_client(CLIENTE);
    const QString cliente = QString::number(cliente_) + " - " + QString::fromStdString(CLIENTE);
    EXPECT_EQ(control<QPushButton>(pos, "btn_cliente")->text(), cliente);
    // The tab shows the first 12 characters of the name followed by two dots.
    EXPECT_EQ(control<QPushButton>(pos, "tab_0")->text(), "Bodega La Es..");

    press(Qt::Key_F5);
    EXPECT_TRUE(confirm_checkout().contains("TIPO: VENTA A CRÉDITO"));
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", sold("Crédito", FIRST_CODE)))
        << dialogs_->last().text.toStdString();

    // The query has no filter, so a single row also proves that no other account was opened.
    const auto cuentas = db_->query(
        "SELECT cliente_id, cuenta_monto_total, cuenta_saldo, cuenta_fecha_vencimiento, "
        "cuenta_estado, venta_codigo FROM cuenta_por_cobrar");
    ASSERT_EQ(cuentas.size(), 1u);
    EXPECT_EQ(cuentas[0].at(0).to_int(), cliente_);
    EXPECT_EQ(cuentas[0].at(1).to_string(), "3.00");
    EXPECT_EQ(cuentas[0].at(2).to_string(), "3.00");
    EXPECT_EQ(cuentas[0].at(3).to_string(), "2025-03-18") << "due 15 days after the sale";
    EXPECT_EQ(cuentas[0].at(4).to_string(), "pendiente");
    EXPECT_EQ(cuentas[0].at(5).to_string(), FIRST_CODE);
    EXPECT_EQ(db_->scalar("SELECT venta_tipo FROM venta WHERE venta_codigo = ?", {FIRST_CODE})
                  .to_string(),
              "Crédito");
    EXPECT_EQ(db_->register_cash(), "100.00") << "a credit sale brought cash into the register";
    EXPECT_EQ(db_->product_stock(harina_), "18.000");
}

TEST_F(TillDay, ACreditSaleAboveTheClientsLimitIsDeniedAndNothingIsWritten) {
    open_register_from_screen("100");
    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    scan(pos, WHISKY);
    scan(pos, WHISKY);  // 90.00 against a limit of 50.00
    QTest::mouseClick(control<QPushButton>(pos, "btn_credito"), Qt::LeftButton);
    pick_client(CLIENTE);
    // Taken after the client is picked and before F5, so it is the exact state that the denied
    // sale must leave behind.
    const std::string parked_before =
        db_->scalar("SELECT carrito_data FROM carrito_temporal WHERE usuario_id = ?",
                    {static_cast<long long>(admin_id())})
            .to_string();

    press(Qt::Key_F5);
    EXPECT_EQ(test::open_checkout(), nullptr) << "denied before the confirmation";
    // The store is asked directly for the same client and amount to get the expected wording. The
    // two checks that follow make sure it really refuses and gives a reason, since an empty text
    // would make the comparison worthless.
    const Result store = app_->db().verificar_cupo_credito(cliente_, Value::decimal("90.00"));
    ASSERT_FALSE(store.ok);
    ASSERT_FALSE(store.message.empty());
    // Compares the whole list of error boxes, so a second one would fail the test as well.
    EXPECT_EQ(dialogs_->calls_of(DialogKind::error),
              (std::vector<DialogCall>{
                  {DialogKind::error, "Crédito Denegado", QString::fromStdString(store.message)}}));
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(count("venta_detalle"), 0);
    EXPECT_EQ(count("cuenta_por_cobrar"), 0);
    EXPECT_EQ(db_->product_stock(whisky_), "3.000");
    EXPECT_EQ(db_->register_cash(), "100.00");
    // The tab is as it was, parked copy included.
    EXPECT_EQ(cart_of(pos->current_tab()),
              (std::vector<std::pair<std::int64_t, std::string>>{{whisky_, "2.000"}}));
    // The raw stored text is compared, so the parked copy must match in full, not just in products
    // and quantities.
    EXPECT_EQ(db_->scalar("SELECT carrito_data FROM carrito_temporal WHERE usuario_id = ?",
                          {static_cast<long long>(admin_id())})
                  .to_string(),
              parked_before);
}

// The manager raises the client's limit on the clients screen while the
// denied sale waits in its tab; the same sale then goes through.
TEST_F(TillDay, ALimitRaisedOnTheClientsScreenLetsTheWaitingCreditSaleThrough) {
    open_register_from_screen("100");
    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    scan(pos, WHISKY);
    scan(pos, WHISKY);
    QTest::mouseClick(control<QPushButton>(pos, "btn_credito"), Qt::LeftButton);
    pick_client(CLIENTE);
    press(Qt::Key_F5);
    // Confirms the starting point: if the sale were not denied here, the rest would prove nothing
    // about the raised limit.
    ASSERT_EQ(dialogs_->last().title, "Crédito Denegado");

    // The terminal's window stays open meanwhile, with the two Whisky still in its tab.
    click_menu("menu_clientes");
    QWidget* clientes = app_->current_module();
    ASSERT_NE(clientes, nullptr) << "\"Clientes\" showed no screen";
    click_client_row(control<QTableView>(clientes, "tabla_clientes"), CLIENTE, /*twice=*/true);
    // The form is a separate top-level window and not a child of the clients screen, so it is
    // searched among the application's windows by object name.
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "client_form" && w->isVisible()) form = w;
    ASSERT_NE(form, nullptr) << "double-clicking the client opened no form";
    EXPECT_EQ(form->windowTitle(), "Editar Cliente");
    auto* limite = control<QLineEdit>(form, "entry_limite");
    ASSERT_NE(limite, nullptr);
    limite->selectAll();
    QTest::keyClicks(limite, "100");
    QTest::mouseClick(control<QPushButton>(form, "btn_guardar"), Qt::LeftButton);
    ASSERT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Operación completada"))
        << dialogs_->last().text.toStdString();
    // Checked in the database, because the success box alone does not show which limit was stored.
    EXPECT_EQ(db_->scalar("SELECT cliente_limite_credito FROM cliente WHERE cliente_id = ?",
                          {static_cast<long long>(cliente_)})
                  .to_string(),
              "100.00");

    // Nothing is scanned or picked again. press() brings the terminal back to the front, and the
    // waiting 90.00 now fits the limit of 100.00.
    press(Qt::Key_F5);
    confirm_checkout();
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", sold("Crédito", FIRST_CODE)))
        << dialogs_->last().text.toStdString();
    EXPECT_EQ(db_->scalar("SELECT cuenta_saldo FROM cuenta_por_cobrar WHERE cliente_id = ?",
                          {static_cast<long long>(cliente_)})
                  .to_string(),
              "90.00");
    // 3 - 2 = 1 Whisky left: the stock moved once, for the second attempt only.
    EXPECT_EQ(db_->product_stock(whisky_), "1.000");
    EXPECT_EQ(db_->register_cash(), "100.00");
}

// The register stays closed here, since tabs can be filled and parked without it. Tab 1 holds two
// Harina and no client, tab 2 half a kilogram of Queso and a client, so any mix-up between them
// shows after the restart.
TEST_F(TillDay, ParkedSalesComeBackAfterTheProgramIsRestarted) {
    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    scan(pos, HARINA);
    scan(pos, HARINA);
    // F2 opens a second tab and makes it the current one, so the Queso and the client below go to
    // tab 2.
    press(Qt::Key_F2);
    ASSERT_EQ(tab_ids(pos), (std::vector<std::int64_t>{1, 2}));
    weigh(pos, QUESO, "0.5");
    QTest::mouseClick(control<QPushButton>(pos, "btn_buscar_cliente"), Qt::LeftButton);
    pick_client(CLIENTE);
    const std::string cliente = std::to_string(cliente_) + " - " + CLIENTE;

    // The cashier closes the terminal, logs out, and the program ends.
    app_->pos_window()->close();
    // Lets the closed window be taken down, which the next line checks; from here on the old pos
    // pointer must not be used.
    QTest::qWait(0);
    ASSERT_EQ(app_->pos_window(), nullptr);
    QTest::mouseClick(app_->sidebar()->findChild<QPushButton*>("btn_cerrar_sesion"),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return app_->login_screen() != nullptr; }, 2000))
        << "\"Cerrar Sesión\" did not go back to the login screen";
    // The running program is destroyed before start() makes a new one on the same data, so what
    // comes back can only have been read from storage.
    app_.reset();
    QTest::qWait(0);

    start();
    app_->resize(1280, 800);
    app_->show();
    login_admin();
    // The variable is reused for the new terminal; the first one went away with its window.
    pos = open_terminal();
    ASSERT_NE(pos, nullptr);

    ASSERT_EQ(tab_ids(pos), (std::vector<std::int64_t>{1, 2}));
    // A reference to the terminal's own list, used only until the tab click further down.
    const auto& tabs = pos->ventas_activas();
    EXPECT_EQ(cart_of(tabs[0]),
              (std::vector<std::pair<std::int64_t, std::string>>{{harina_, "2.000"}}));
    EXPECT_EQ(tabs[0].cliente, "Seleccionar Cliente...");
    EXPECT_EQ(cart_of(tabs[1]),
              (std::vector<std::pair<std::int64_t, std::string>>{{queso_, "0.500"}}));
    EXPECT_EQ(tabs[1].cliente, cliente);

    // What the cashier sees: both tabs by name, each with its own cart.
    EXPECT_EQ(control<QPushButton>(pos, "tab_0")->text(), "Venta #1");
    EXPECT_EQ(control<QPushButton>(pos, "tab_1")->text(), "Bodega La Es..");
    // The first tab is the one on show after the restart: 2 x 1.50 = 3.00.
    EXPECT_EQ(label(pos, "lbl_total_usd"), "TOTAL: " + money("3.00"));
    // Buttons are named by position from 0, while titles use the ids from 1, so "tab_1" leads to
    // "#2".
    QTest::mouseClick(control<QPushButton>(pos, "tab_1"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(pos->current_index(), 1);
    EXPECT_EQ(label(pos, "lbl_cart_title"), "Carrito de Compras #2");
    EXPECT_EQ(label(pos, "lbl_total_usd"), "TOTAL: " + money("3.20"));  // 0.5 kg x 6.40
    EXPECT_EQ(control<QPushButton>(pos, "btn_cliente")->text(), QString::fromStdString(cliente));
}

// The order is written straight through the database layer, then handed to the terminal as the
// restaurant screens do. Two Arepa at 3.50 and one Harina at 1.50 make 8.50.
TEST_F(TillDay, ARestaurantOrderIsChargedAtTheTillAndFreesItsTable) {
    open_register_from_screen("100");
    DatabaseManager& db = app_->db();
    const CrearOrdenResult orden = db.crear_orden_mesa(mesa_, admin_id());
    ASSERT_TRUE(orden.ok) << orden.message;
    const Result saved = db.save_orden_detalle(
        orden.orden_id, {RowRecord({{"id", Value(static_cast<long long>(arepa_))},
                                    {"cantidad", Value(2)},
                                    {"precio", Value::decimal("3.50")}}),
                         RowRecord({{"id", Value(static_cast<long long>(harina_))},
                                    {"cantidad", Value(1)},
                                    {"precio", Value::decimal("1.50")}})});
    ASSERT_TRUE(saved.ok) << saved.message;
    // Checks that the table is taken first, so that finding it "disponible" at the end is a real
    // change.
    ASSERT_EQ(db_->scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?",
                          {static_cast<long long>(mesa_)})
                  .to_string(),
              "ocupada");

    // The restaurant screens' hand-over.
    app_->show_pos_with_order({.orden_id = orden.orden_id, .mesa_id = mesa_});
    ASSERT_NE(app_->pos_window(), nullptr);
    auto* pos = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(pos, nullptr);
    const QString loaded =
        QStringLiteral("Orden #%1 cargada. Proceda al pago.").arg(orden.orden_id);
    // Must run right after the hand-over, before any wait that would give the delayed loading time
    // to happen.
    EXPECT_FALSE(toast_shown(app_->pos_window(), loaded)) << "the order must arrive 300 ms later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast_shown(app_->pos_window(), loaded); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([pos] { return !pos->product_grid()->settling(); }, 10000));

    // The order gets a tab of its own and becomes the current one; the terminal's empty first tab
    // stays.
    ASSERT_EQ(tab_ids(pos), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(pos->current_index(), 1);
    EXPECT_EQ(pos->current_tab().orden_id, orden.orden_id);
    EXPECT_EQ(cart_of(pos->current_tab()), (std::vector<std::pair<std::int64_t, std::string>>{
                                               {arepa_, "2.000"}, {harina_, "1.000"}}));
    EXPECT_EQ(label(pos, "lbl_total_usd"), "TOTAL: " + money("8.50"));
    EXPECT_EQ(control<QComboBox>(pos, "combo_mesa")->currentText(), "Mesa 5");

    press(Qt::Key_F5);
    const QString summary = confirm_checkout();
    EXPECT_TRUE(summary.contains("UBICACIÓN: Mesa 5")) << summary.toStdString();
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", sold("Contado", FIRST_CODE)))
        << dialogs_->last().text.toStdString();

    EXPECT_EQ(db_->scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?",
                          {static_cast<long long>(orden.orden_id)})
                  .to_string(),
              "pagada");
    EXPECT_EQ(db_->scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?",
                          {static_cast<long long>(mesa_)})
                  .to_string(),
              "disponible");
    EXPECT_EQ(db_->scalar("SELECT venta_total FROM venta WHERE venta_codigo = ?", {FIRST_CODE})
                  .to_string(),
              "8.50");
    EXPECT_EQ(db_->register_cash(), "108.50");
    // 40 - 2 = 38, taken off by the charge at the till.
    EXPECT_EQ(db_->product_stock(arepa_), "38.000");
    EXPECT_EQ(tab_ids(pos), std::vector<std::int64_t>{1}) << "the paid order's tab stayed open";
}

// One Whisky brings the drawer to 100.00 + 45.00 = 145.00, but only 140 is counted. The test
// checks the closing with a shortage of 5.00 and then that the terminal refuses to sell.
TEST_F(TillDay, ClosingTheRegisterWithAShortCountStopsTheTill) {
    open_register_from_screen("100");
    POSModule* pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    scan(pos, WHISKY);
    press(Qt::Key_F5);
    confirm_checkout();
    ASSERT_EQ(db_->register_cash(), "145.00");
    press(Qt::Key_Escape);  // the cashier leaves the terminal
    ASSERT_TRUE(QTest::qWaitFor([this] { return app_->pos_window() == nullptr; }, 2000))
        << "Escape did not close the terminal's window";
    // Drops the sale's own boxes, so that the list of questions below holds only the closing.
    dialogs_->clear_calls();

    click_menu("menu_caja");
    CashierModule* screen = caja();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(label(screen, "lbl_total_efectivo"), money("145.00"));
    auto* counted = control<QLineEdit>(screen, "entry_monto_real");
    ASSERT_NE(counted, nullptr);
    // The entry is offered with the expected amount, so it has to be selected before the counted
    // one is typed over it.
    EXPECT_EQ(counted->text(), "145.00");
    counted->selectAll();
    QTest::keyClicks(counted, "140");
    // The answer is set before the click, because the question comes up while the click is being
    // handled.
    dialogs_->answer_yes_no(true);
    QTest::mouseClick(control<QPushButton>(screen, "btn_cerrar_caja"), Qt::LeftButton);

    // The bolívars of the drawer are counted too: none came in.
    const QString question = QStringLiteral("¿Cerrar caja ahora?\n\nEsperado: ") + money("145.00") +
                             "\nReal: " + money("140.00") +
                             "\nEsperado: Bs 0.00\nReal: Bs 0.00\n\nDiferencia: " + money("-5.00");
    // The difference is counted minus expected, 140.00 - 145.00 = -5.00, so a shortage is
    // negative.
    EXPECT_EQ(dialogs_->calls_of(DialogKind::question),
              (std::vector<DialogCall>{{DialogKind::question, "Confirmar Cierre", question}}));
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Caja Cerrada",
                              "Caja cerrada correctamente\n\nEl resumen Z se guarda en la "
                              "carpeta Reportes_Exportados."));
    EXPECT_EQ(caja_estado(), "cerrada");
    // After closing, the register holds the counted amount and not the expected 145.00.
    EXPECT_EQ(db_->register_cash(), "140.00");
    ASSERT_NE(caja(), nullptr);
    EXPECT_NE(caja()->findChild<QWidget*>("vista_cerrada"), nullptr)
        << "the screen still shows the open register";

    // The till now refuses to sell, F5 included.
    pos = open_terminal();
    ASSERT_NE(pos, nullptr);
    // Here the label must exist, so control() is used, unlike in the cash sale test where it may
    // be missing.
    auto* warning = control<QLabel>(pos, "lbl_caja_cerrada");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "⚠ CAJA CERRADA. Abra caja antes de vender.");
    EXPECT_FALSE(control<QPushButton>(pos, "btn_finalizar")->isEnabled());
    // Puts an article in the cart, so that the refusal of F5 is due to the closed register and not
    // to an empty sale.
    scan(pos, HARINA);
    // Cleared after the scan, so that the next check on all recorded dialogs sees only what F5
    // brings up.
    dialogs_->clear_calls();
    press(Qt::Key_F5);
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::error, "Error", "Debe abrir caja antes de realizar ventas."}}));
    // The one sale is the Whisky from before the closing; the scanned Harina left no sale and its
    // stock is still the full 20.
    EXPECT_EQ(count("venta"), 1);
    EXPECT_EQ(db_->product_stock(harina_), "20.000");
    EXPECT_EQ(db_->register_cash(), "140.00");
}

}  // namespace
}  // namespace pos::test
