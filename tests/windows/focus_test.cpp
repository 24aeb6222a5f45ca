// Where the keys go once a screen or a window has opened: after a real
// activation, keys typed into whatever has the focus land where its user
// types next.
#include <QLineEdit>
#include <QTest>

#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "windows_fixture.h"

namespace pos::test {
namespace {

struct Opened {
    const char* menu;     // the sidebar entry clicked
    const char* focused;  // the control the keys then reach
};

// Screens in the main window and the four module windows.
const Opened OPENED[] = {
    {"menu_caja", "entry_monto_inicial"},  // the demo shop leaves the register closed
    {"menu_clientes", "entry_buscar_cliente"},
    {"menu_categorias", "entry_buscar_categoria"},
    {"menu_usuarios", "entry_buscar_usuario"},
    {"menu_licoreria", "entry_buscar_deposito"},
    {"menu_pos", "entry_scanner"},
    {"menu_inventario", "entry_buscar"},
    {"menu_cxc", "entry_buscar_deudor"},
    {"menu_panaderia", "btn_producto"},  // Space opens the product picker
};

class FocusTest : public LaptopShellTest {};

TEST_F(FocusTest, EveryScreenAndWindowTakesTheKeysWhereItsUserTypesNext) {
    for (const Opened& o : OPENED) {
        SCOPED_TRACE(o.menu);
        click(app_->sidebar(), QString::fromUtf8(o.menu));
        QWidget* entry = focus_lands_on(QString::fromUtf8(o.focused));
        if (entry == nullptr) continue;
        ASSERT_TRUE(QTest::qWaitForWindowActive(entry->window()));
        if (auto* line = qobject_cast<QLineEdit*>(entry)) {
            QTest::keyClicks(QApplication::focusWidget(), "123");
            EXPECT_TRUE(line->text().endsWith("123"));
        }
        if (entry->window() != app_.get()) entry->window()->close();
        QTest::qWait(0);
    }
}

// The scanner's digits and Return, typed wherever the focus is, add the
// product: when the window opens, when the grid has loaded, and each time
// the terminal comes back to the front, whatever had the focus before.
TEST_F(FocusTest, TheScannerTakesTheCodeWheneverTheTerminalComesToTheFront) {
    QString code;
    for (const ProductRow& p : app_->db().get_products())
        if (p.unidad == "Unidad" && p.stock.thousandths() >= 10'000 && !p.codigo.empty()) {
            code = QString::fromStdString(p.codigo);
            break;
        }
    ASSERT_FALSE(code.isEmpty());
    click(app_->sidebar(), "menu_pos");
    auto* terminal = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    ModuleWindow* window = app_->pos_window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto scan = [&] {
        ASSERT_NE(focus_lands_on("entry_scanner"), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    auto quantity = [&] {
        const auto& cart = terminal->ventas_activas()[terminal->current_index()].carrito;
        return cart.empty() ? 0 : cart.front().cantidad.thousandths() / 1000;
    };

    scan();  // at once
    EXPECT_EQ(quantity(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !terminal->product_grid()->settling(); }, 10000));
    scan();  // the catalogue has come in meanwhile
    EXPECT_EQ(quantity(), 2);

    // The cashier typed in the search, went to the main window and clicked
    // "Ventas (POS)" again.
    click(window, "entry_search");
    app_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
    click(app_->sidebar(), "menu_pos");
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    scan();
    EXPECT_EQ(quantity(), 3);

    // Back by the window manager (a click on the window, Alt+Tab).
    click(window, "entry_search");
    app_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    scan();
    EXPECT_EQ(quantity(), 4);
}

}  // namespace
}  // namespace pos::test
