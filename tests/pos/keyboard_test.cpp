// The terminal worked as a cashier works it: a keyboard-wedge scanner types
// the code and Return into whatever holds the keyboard, and the keys do the rest.
#include <deque>

#include <QAbstractItemView>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>

#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

class KeyboardTest : public TerminalTest {
  protected:
    QWidget* focused() const { return QApplication::focusWidget(); }

    // The scanner's keys, sent to the widget holding the keyboard.
    void wedge_scan(const QString& code) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "nothing holds the keyboard";
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }

    // Each key in turn answers the next message box that comes up, pressed
    // where that box has the keyboard; the boxes' titles are kept.
    void answer_boxes_with(std::deque<Qt::Key> keys) {
        auto* timer = new QTimer(terminal_.get());
        auto last = std::make_shared<QPointer<QWidget>>();
        auto pending = std::make_shared<std::deque<Qt::Key>>(std::move(keys));
        QObject::connect(timer, &QTimer::timeout, [this, timer, last, pending] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == last->data()) return;
            *last = box;
            box_titles_ << box->windowTitle();
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(target, pending->front());
            pending->pop_front();
            if (pending->empty()) timer->deleteLater();
        });
        timer->start(20);
    }

    // The cart line is wholly inside the cart's visible area.
    bool line_in_view(int index) const {
        auto* list = child<NativeScrollableFrame>("cart_list");
        auto* line = child<QWidget>(QStringLiteral("cart_line_%1").arg(index));
        if (list == nullptr || line == nullptr) return false;
        QWidget* viewport = list->canvas()->viewport();
        const QRect shown(line->mapTo(viewport, QPoint(0, 0)), line->size());
        return viewport->rect().contains(shown);
    }

    QStringList box_titles_;
};

TEST_F(KeyboardTest, ScanF5ReturnReturnSells) {
    open_register(50);
    add_product("7701", "Arroz", 2.0, 10);
    add_product("7702", "Azúcar", 1.5, 10);
    open_terminal();
    activate();
    ASSERT_EQ(focused(), term().scanner_entry());
    wedge_scan("7701");
    wedge_scan("7702");
    wedge_scan("7701");
    ASSERT_EQ(term().carrito().size(), 2u);

    Dialogs::install(std::make_unique<QtDialogs>());  // the real boxes and their default buttons
    answer_boxes_with({Qt::Key_Return});
    QTest::keyClick(focused(), Qt::Key_F5);
    answer_checkout(true);  // the confirmation offers the exact amount in the tab's method
    EXPECT_EQ(box_titles_, (QStringList{"Éxito"}));
    EXPECT_EQ(count("venta"), 1);
    EXPECT_EQ(server().scalar("SELECT venta_total FROM venta").to_string(), "5.50");
    EXPECT_TRUE(term().carrito().empty());
    // The next customer's first scan goes where it belongs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == term().scanner_entry(); }, 2000));
    wedge_scan("7702");
    EXPECT_EQ(term().carrito().size(), 1u);
}

TEST_F(KeyboardTest, EscapeOnTheConfirmationSellsNothing) {
    open_register(50);
    add_product("7701", "Arroz", 2.0, 10);
    open_terminal();
    activate();
    wedge_scan("7701");
    Dialogs::install(std::make_unique<QtDialogs>());
    QTest::keyClick(focused(), Qt::Key_F5);
    answer_checkout(false);
    EXPECT_EQ(open_checkout(), nullptr);
    EXPECT_TRUE(box_titles_.isEmpty());
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(term().carrito().size(), 1u);
}

// A click anywhere in the cart column leaves the keyboard to the scanner:
// the next scan lands in the cart, not in the control.
TEST_F(KeyboardTest, AClickInTheCartColumnLeavesTheNextScanToTheScanner) {
    open_register(50);
    add_product("7701", "Arroz", 2.0, 100);
    ASSERT_TRUE(db().add_category("Bebidas", "Pasillo 1").ok);
    const std::int64_t cliente = add_client("Ana Pérez", 100);
    open_terminal();
    activate();
    // With a client, "Crédito" opens no picker; the picker's own keys are tested below.
    term().set_client_from_modal({QString::number(cliente), "Ana Pérez"});
    wedge_scan("7701");

    struct Case {
        const char* control;
        Qt::Key key;  // Qt::Key_unknown: a mouse click
    };
    const std::vector<Case> cases = {
        {"btn_credito", Qt::Key_unknown},         {"btn_contado", Qt::Key_unknown},
        {"btn_refresh_metodos", Qt::Key_unknown}, {"combo_metodo", Qt::Key_Down},
        {"combo_categoria", Qt::Key_Down},        {"btn_finalizar", Qt::Key_unknown},
        {"btn_quitar_0", Qt::Key_unknown},        {"btn_vaciar", Qt::Key_unknown},
        {"btn_limpiar_cliente", Qt::Key_unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* w = find<QWidget>(terminal_.get(), c.control);
        ASSERT_NE(w, nullptr);
        if (c.key == Qt::Key_unknown) {
            QTest::mouseClick(w, Qt::LeftButton);
            if (w == child("btn_finalizar")) {
                // Escape on the confirmation gives the keyboard back to the scanner.
                answer_checkout(false);
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return focused() == term().scanner_entry(); }, 2000));
            }
        } else {
            w->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(w, c.key);
        }
        const std::size_t lines = term().carrito().size();
        const Quantity before =
            lines ? term().carrito().front().cantidad : Quantity::from_thousandths(0);
        wedge_scan("7701");
        ASSERT_EQ(term().carrito().size(), std::max<std::size_t>(lines, 1u));
        EXPECT_EQ(term().carrito().front().cantidad, before + Quantity::from_thousandths(1000));
    }
}

TEST_F(KeyboardTest, EachScanLeavesItsLineInSightAndMarked) {
    constexpr int SCANS = 14;  // more lines than the column shows at once
    for (int i = 1; i <= SCANS; ++i)
        add_product("880" + std::to_string(i), "Producto " + std::to_string(i), 1.0, 10);
    open_terminal();
    terminal_->resize(1366, 768);
    activate();
    for (int i = 1; i <= SCANS; ++i) {
        SCOPED_TRACE(i);
        wedge_scan(QString::fromStdString("880" + std::to_string(i)));
        QTest::qWait(30);  // the new line is laid out, then scrolled to
        ASSERT_TRUE(line_in_view(i - 1));
    }
    ASSERT_FALSE(line_in_view(0)) << "all lines fit: the test proves no scrolling";
    auto* last = child<QWidget>(QStringLiteral("cart_line_%1").arg(SCANS - 1));
    EXPECT_EQ(last->property("role").toString(), Theme::role_name(StyleRole::shadow_card));
    EXPECT_EQ(child<QWidget>("cart_line_0")->property("role").toString(),
              Theme::role_name(StyleRole::card));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return last->property("role").toString() == Theme::role_name(StyleRole::card); },
        3000));

    // A second scan of the first product scrolls back to its line.
    wedge_scan("8801");
    QTest::qWait(30);
    EXPECT_TRUE(line_in_view(0));
    EXPECT_EQ(term().carrito().front().cantidad, Quantity::from_thousandths(2000));
}

TEST_F(KeyboardTest, ThePickerWorksFromTheKeyboardAlone) {
    add_client("Ana Pérez", 100);
    add_client("Bruno Díaz", 100);
    open_terminal();
    activate();
    click(terminal_.get(), "btn_credito");
    CreditSaleDialog* picker = open_modal();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    auto* search = picker->findChild<QLineEdit*>("entry_buscar_cliente");
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == search; }, 1000));

    QTest::keyClick(focused(), Qt::Key_Down);
    auto* table = picker->findChild<QTableView*>("tabla_clientes");
    ASSERT_EQ(focused(), table);
    QTest::keyClick(focused(), Qt::Key_Down);
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    const QString chosen = table->model()->index(rows.front().row(), 1).data().toString();
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open_modal() == nullptr; }, 1000));
    QTest::qWait(10);  // the closed picker is gone
    EXPECT_TRUE(text_of(terminal_.get(), "btn_cliente").endsWith(" - " + chosen))
        << text_of(terminal_.get(), "btn_cliente").toStdString();
    EXPECT_EQ(rows.front().row(), 1)
        << "Down from the search selects the first row, Down again the second";

    // Escape closes the picker and changes nothing.
    const std::string before = term().current_tab().cliente;
    click(terminal_.get(), "btn_buscar_cliente");
    picker = open_modal();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QTest::keyClick(focused() ? focused() : picker, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open_modal() == nullptr; }, 1000));
    EXPECT_EQ(term().current_tab().cliente, before);
    // The terminal's window hands the keyboard to the scanner when it is active again.
    EXPECT_EQ(term().window()->focusWidget(), term().scanner_entry());
}

// A code scanned while the picker's list has the keyboard shows in its
// search instead of vanishing.
TEST_F(KeyboardTest, AScanIntoThePickersListShowsInItsSearch) {
    add_client("Ana Pérez", 100);
    open_terminal();
    activate();
    CreditSaleDialog* picker = term().abrir_modal_credito();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    auto* table = picker->findChild<QTableView*>("tabla_clientes");
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == table; }, 1000));
    QTest::keyClicks(focused(), "7701");
    EXPECT_EQ(picker->findChild<QLineEdit*>("entry_buscar_cliente")->text(), "7701");
    EXPECT_EQ(table->model()->rowCount(), 0);
}

// The register opened on the main window while the terminal is open: the
// terminal sees it when it is activated again, without a reopen.
TEST_F(KeyboardTest, ARegisterOpenedElsewhereEnablesTheCheckout) {
    open_terminal();
    activate();
    auto* finalizar = find<QPushButton>(terminal_.get(), "btn_finalizar");
    auto* warning = find<QLabel>(terminal_.get(), "lbl_caja_cerrada");
    ASSERT_FALSE(finalizar->isEnabled());
    ASSERT_TRUE(warning->isVisibleTo(terminal_.get()));

    QWidget main_window;  // where the cashier opened the register
    auto flip_windows = [&] {
        main_window.show();
        main_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main_window));
        activate();
    };
    open_register(20);
    flip_windows();
    EXPECT_TRUE(finalizar->isEnabled());
    EXPECT_FALSE(warning->isVisibleTo(terminal_.get()));
    EXPECT_TRUE(toast_shown("Caja abierta: ya puede finalizar ventas."));
    add_product("7701", "Arroz", 2.0, 10);
    wedge_scan("7701");
    QTest::keyClick(focused(), Qt::Key_F5);
    answer_checkout(true);
    EXPECT_EQ(count("venta"), 1);

    close_register(20);
    flip_windows();
    EXPECT_FALSE(finalizar->isEnabled());
    EXPECT_TRUE(warning->isVisibleTo(terminal_.get()));
}

}  // namespace
}  // namespace pos::test
