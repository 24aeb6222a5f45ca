// A table's evening through the whole program: the waiter seats guests from
// the sidebar's "Restaurante", takes and sends the order, prints the
// pre-bill, and the cashier charges it at the terminal; the floor then shows
// the table free again.

#include <cstdlib>
#include <optional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "modules/restaurant/order_dialog.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/restaurant/selector_list.h"
#include "qt_support/checkout_driver.h"
#include "shell/module_window.h"
#include "shell/shell_fixture.h"
#include "shell/sidebar.h"

namespace pos::test {
namespace {

// Drives the real widgets with mouse and key events and checks the outcome in the database as well
// as on screen. The fixture leaves the administrator logged in, the restaurant module switched on,
// two products in stock and one table whose id is kept in mesa_.
class WholeLoop : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A fatal failure in the base SetUp ends just that function, so it has to be tested here
        // before db_ or home_ is used.
        if (HasFatalFailure()) return;
        // Copied into a string before setenv, because the pointer from getenv may stop being valid
        // once the variable changes.
        if (const char* v = std::getenv("USERPROFILE")) old_profile_ = v;
        ::setenv("USERPROFILE", (home_ / "perfil").c_str(), 1);
        start();
        DatabaseManager& db = app_->db();
        ASSERT_TRUE(db.add_product("R-AREPA", "Arepa Reina", Value::decimal("1.00"),
                                   Value::decimal("3.50"), Value::decimal("40"), "Unidad")
                        .ok);
        ASSERT_TRUE(db.add_product("R-JUGO", "Jugo de Parchita", Value::decimal("0.50"),
                                   Value::decimal("2.00"), Value::decimal("15"), "Unidad")
                        .ok);
        ASSERT_TRUE(db.add_mesa("5", "Terraza").ok);
        // Takes the highest id as that of the table just added, which holds as long as new tables
        // get growing ids.
        mesa_ = db_->scalar("SELECT MAX(mesa_id) FROM restaurante_mesa").to_int();
        ASSERT_TRUE(db.update_config("setup_completado", 1).ok);
        ASSERT_TRUE(db.update_config("mod_restaurante", 1).ok);
        app_->resize(1280, 800);
        app_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
        login_admin();
    }
    // The base goes first, so the variable is put back after the fixture has finished. A variable
    // that was not set before is removed again, not left empty.
    void TearDown() override {
        ShellTest::TearDown();
        if (old_profile_)
            ::setenv("USERPROFILE", old_profile_->c_str(), 1);
        else
            ::unsetenv("USERPROFILE");
    }

    void click_menu(const QString& name) {
        for (QPushButton* b : app_->sidebar()->menu_buttons()) {
            if (b->objectName() != name) continue;
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(0);
            return;
        }
        // FAIL leaves this helper but not the test, so the caller has to check for itself that the
        // module came up.
        FAIL() << "no menu entry " << name.toStdString();
    }
    RestaurantModule* restaurant() {
        return qobject_cast<RestaurantModule*>(app_->current_module());
    }
    // The object name carries the table id, so with mesa_ 7 this finds "btn_mesa_7". Callers look
    // the button up again each time and keep no pointer across a refresh.
    QPushButton* card_button(RestaurantModule* r) {
        return r->findChild<QPushButton*>(QStringLiteral("btn_mesa_%1").arg(mesa_));
    }
    OrderDialog* order_window(RestaurantModule* r) {
        QTest::qWait(0);
        auto* w = r->findChild<OrderDialog*>("order_window");
        // A dialog that exists but is hidden counts as no window, so callers get null for both.
        return w && w->isVisible() ? w : nullptr;
    }
    static void add(ProductSelectorDialog* s, const std::string& nombre) {
        for (int i = 0; i < s->model()->rowCount(); ++i) {
            if (s->model()->product(i).nombre != nombre) continue;
            const QModelIndex index = s->model()->index(i);
            // The click is aimed at the list's viewport, the widget that takes mouse events in an
            // item view; visualRect is in the same coordinates, and the delegate tells where in
            // the row its button lies.
            QTest::mouseClick(
                s->list()->viewport(), Qt::LeftButton, {},
                SelectorRowDelegate::button_rect(s->list()->visualRect(index)).center());
            return;
        }
        ADD_FAILURE() << nombre << " is not listed";
    }
    std::string estado_mesa() {
        return db_->scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?", {mesa_})
            .to_string();
    }

    std::int64_t mesa_ = 0;
    std::optional<std::string> old_profile_;
};

TEST_F(WholeLoop, SeatOrderSendPreBillChargeAndTheTableIsFreeAgain) {
    ASSERT_TRUE(app_->db().abrir_caja(app_->auth().current_user()->id, Value(50)).ok);
    click_menu("menu_restaurante");
    RestaurantModule* floor = restaurant();
    ASSERT_NE(floor, nullptr) << "\"Restaurante\" did not show the restaurant";

    // Seat the guests.
    dialogs_->answer_yes_no(true);
    // mouseClick returns after the click has been handled, so the "yes" must be set up before it.
    QTest::mouseClick(card_button(floor), Qt::LeftButton);
    OrderDialog* w = order_window(floor);
    ASSERT_NE(w, nullptr);
    // Kept apart from the dialog, since w is looked up again later while the order stays the same.
    const std::int64_t orden = w->orden_id();
    EXPECT_EQ(estado_mesa(), "ocupada");

    // Take the order.
    QTest::mouseClick(w->findChild<QPushButton*>("btn_anadir_productos"), Qt::LeftButton);
    auto* s = w->findChild<ProductSelectorDialog*>("product_selector");
    ASSERT_NE(s, nullptr);
    // add() reads the model's rows, so the clicks have to wait until the selector has finished
    // loading.
    ASSERT_TRUE(QTest::qWaitFor([s] { return !s->loading(); }, 10000));
    add(s, "Arepa Reina");
    add(s, "Arepa Reina");
    add(s, "Jugo de Parchita");
    s->close();
    // Two arepas at 3.50 and one juice at 2.00: 7.00 + 2.00 = 9.00. The sale below must reach the
    // same total.
    EXPECT_EQ(w->findChild<QLabel*>("lbl_total_pedido")->text(), "TOTAL PEDIDO: $9.00");

    // Send it to the kitchen; the table card opens it again.
    QTest::mouseClick(w->findChild<QPushButton*>("btn_comanda"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs_->saw(DialogKind::info, "Cocina", "Comanda generada y enviada a cocina");
        },
        10000));
    QTest::mouseClick(card_button(floor), Qt::LeftButton);
    w = order_window(floor);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>("lbl_orden_estado")->text(), "ESTADO: EN PREPARACION");

    // The pre-bill.
    QTest::mouseClick(w->findChild<QPushButton*>("btn_precuenta"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs_->saw(DialogKind::info, "Impresión",
                                 "Pre-cuenta de la Mesa 5 generada en el Escritorio");
        },
        10000));

    // Charge it at the terminal.
    dialogs_->answer_yes_no(true);
    QTest::mouseClick(w->findChild<QPushButton*>("btn_cobrar"), Qt::LeftButton);
    ASSERT_NE(app_->pos_window(), nullptr) << "the terminal did not open";
    auto* pos = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(pos, nullptr);
    const QString loaded = QStringLiteral("Orden #%1 cargada. Proceda al pago.").arg(orden);
    // Said by a toast on the terminal: no box to dismiss.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast_shown(app_->pos_window(), loaded); }, 3000));
    EXPECT_FALSE(dialogs_->saw(DialogKind::info, "Carga Exitosa", loaded));
    ASSERT_TRUE(QTest::qWaitFor([pos] { return !pos->product_grid()->settling(); }, 10000));
    // Loading the order at the terminal must not release the table; that comes with the payment.
    EXPECT_EQ(estado_mesa(), "ocupada") << "freed before the sale";
    ModuleWindow* window = app_->pos_window();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::qWait(150);  // the terminal binds its keys 100 ms after it is built
    QWidget* target = QApplication::focusWidget();
    // The key goes to the focused widget, as from a keyboard, but just when that widget belongs to
    // the terminal; with no focus or focus in another window, the terminal window gets it.
    QTest::keyClick(target && target->window() == window ? target : window, Qt::Key_F5);
    test::answer_checkout(true);
    QTest::qWait(0);
    EXPECT_EQ(db_->scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
                  .to_string(),
              "pagada");
    // The query has no WHERE clause: it relies on this being the one sale in the test's database.
    EXPECT_EQ(db_->scalar("SELECT venta_total FROM venta").to_string(), "9.00");
    EXPECT_EQ(estado_mesa(), "disponible");

    // Back on the floor, the next refresh shows the table free.
    floor->refresh_shown_tab();
    EXPECT_EQ(card_button(floor)->text(), "TOMAR PEDIDO");
}

}  // namespace
}  // namespace pos::test
