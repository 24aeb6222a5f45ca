// Pictures of the shell for a person to look at: written into
// $VELMORA_SCREENSHOT_DIR (scripts/screenshots.sh), else a temporary folder.
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/demo_shop.h"
#include "core/net/updater.h"
#include "modules/categories/category_module.h"
#include "modules/categories/category_window.h"
#include "modules/inventory/inventory_category_window.h"
#include "modules/inventory/inventory_module.h"
#include "modules/inventory/product_window.h"
#include "modules/pos/pos_module.h"
#include "shell/rate_dialog.h"
#include "shell_fixture.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

class Screenshots : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
        out_ = dir && *dir ? fs::path(dir) : home_ / "screenshots";
        fs::create_directories(out_);
        Theme::register_fonts();
        start();
        const Result filled = fill_demo_shop(app_->db());
        ASSERT_TRUE(filled.ok) << filled.message;
        ASSERT_TRUE(app_->db().update_config("mod_restaurante", 1).ok);
        ASSERT_TRUE(app_->db().update_config("mod_panaderia", 1).ok);
        ASSERT_TRUE(app_->db().update_config("mod_licoreria", 1).ok);
        ASSERT_TRUE(app_->db().update_config("setup_completado", 1).ok);
        app_->set_tasa_val(app_->db().get_tasa_dolar());
        app_->resize(1280, 800);
        app_->showNormal();
    }

    // Grabs the widget and checks that the picture holds more than one colour.
    void shoot(QWidget* w, const std::string& name) {
        ASSERT_NE(w, nullptr) << name;
        QTest::qWait(50);
        const QPixmap pixmap = w->grab();
        ASSERT_FALSE(pixmap.isNull()) << name;
        const QImage image = pixmap.toImage();
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name << " is blank";
        const fs::path file = out_ / (name + ".png");
        ASSERT_TRUE(pixmap.save(QString::fromStdString(file.string()))) << file;
        EXPECT_GT(fs::file_size(file), 1000u) << file;
    }

    fs::path out_;
};

TEST_F(Screenshots, LoginShellWindowsAndDialogs) {
    app_->show_login();
    app_->login_screen()->findChild<QLineEdit*>("entry_usuario")->setText("caja1");
    shoot(app_.get(), "01_login");

    login_admin();
    app_->apply_rates(app_->tasa_val(), 41.25, 0.0);
    app_->set_status("Sistema listo", "success");
    shoot(app_.get(), "02_shell_sidebar_expanded");
    app_->sidebar()->toggle_sidebar();
    shoot(app_.get(), "03_shell_sidebar_collapsed");
    app_->sidebar()->toggle_sidebar();

    for (ScreenKind k :
         {ScreenKind::Pos, ScreenKind::Inventory, ScreenKind::Cxc, ScreenKind::Bakery})
        app_->set_screen_factory(k,
                                 [](QWidget* p, const ScreenContext&) { return new QWidget(p); });
    const std::vector<std::pair<void (AppPOS::*)(), ModuleWindow* (AppPOS::*)() const>> windows = {
        {&AppPOS::show_pos, &AppPOS::pos_window},
        {&AppPOS::show_inventory, &AppPOS::inv_window},
        {&AppPOS::show_cxc, &AppPOS::cxc_window},
        {&AppPOS::show_bakery, &AppPOS::bakery_window},
    };
    const char* names[] = {"04_window_pos_header", "05_window_inventory_header",
                           "06_window_cxc_header", "07_window_bakery_header"};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        (app_.get()->*windows[i].first)();
        ModuleWindow* w = (app_.get()->*windows[i].second)();
        ASSERT_NE(w, nullptr);
        w->showNormal();
        w->resize(1100, 200);
        shoot(w->header(), names[i]);
    }

    app_->update_tasa_ui();
    QTest::qWait(0);
    shoot(app_->findChild<RateDialog*>("rate_dialog"), "08_rate_dialog");
    app_->findChild<RateDialog*>("rate_dialog")->close();

    // The prompt is a box: draw its text the way the box shows it.
    QLabel prompt(QString::fromStdString(update_prompt_text(
        VersionInfo{"1.0.2", {"Cierre de caja más rápido", "Tickets con RIF"}})));
    prompt.setWindowTitle("Actualización Lista");
    prompt.setMargin(20);
    prompt.setStyleSheet("background: white;");
    prompt.adjustSize();
    shoot(&prompt, "09_update_prompt");
}

// The first window of the program with this title (modal windows are top-level).
QWidget* window_titled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

TEST_F(Screenshots, TerminalClientsAndRegister) {
    login_admin();
    app_->resize(1280, 800);

    ASSERT_TRUE(app_->db().cerrar_caja(1, Value(0)).ok);
    app_->show_caja();
    shoot(app_.get(), "10_caja_cerrada");
    auto* amount = app_->current_module()->findChild<QLineEdit*>("entry_monto_inicial");
    ASSERT_NE(amount, nullptr);
    amount->setText("150");
    app_->current_module()->findChild<QPushButton*>("btn_abrir_caja")->click();
    QTest::qWait(0);
    shoot(app_.get(), "11_caja_abierta");

    app_->show_clients();
    shoot(app_.get(), "12_clientes");

    app_->show_pos();
    ModuleWindow* window = app_->pos_window();
    ASSERT_NE(window, nullptr);
    window->showNormal();
    window->resize(1366, 768);
    auto* terminal = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    const std::vector<ProductRow> products = app_->db().get_products();
    int scanned = 0;
    for (const ProductRow& p : products) {
        if (p.stock.thousandths() <= 0 || p.unidad != "Unidad" || p.codigo.empty()) continue;
        terminal->scanner_entry()->setText(QString::fromStdString(p.codigo));
        QTest::keyClick(terminal->scanner_entry(), Qt::Key_Return);
        if (++scanned == 4) break;
    }
    const std::vector<ClientRow> clients = app_->db().get_clients();
    ASSERT_GT(clients.size(), 1u);
    terminal->set_client_from_modal({QString::number(clients[1].cliente_id),
                                     QString::fromStdString(clients[1].cliente_nombre), "", "", "",
                                     "", "Activo"});
    shoot(window, "13_terminal");

    for (const ProductRow& p : products) {
        if (p.unidad != "Kilogramo" || p.stock.thousandths() <= 0) continue;
        terminal->abrir_ventana_pesaje(p);
        QTest::qWait(0);
        shoot(window_titled(QString::fromStdString("Venta por Kilogramo: " + p.nombre)),
              "14_pesaje");
        window_titled(QString::fromStdString("Venta por Kilogramo: " + p.nombre))->close();
        break;
    }

    terminal->abrir_modal_credito();
    QTest::qWait(0);
    QWidget* picker = window_titled("Selección de Cliente - Velmora POS");
    shoot(picker, "15_selector_cliente");
    if (picker) picker->close();
    QTest::qWait(0);
}

TEST_F(Screenshots, InventoryAndCategories) {
    login_admin();
    app_->show_inventory();
    ModuleWindow* window = app_->inv_window();
    ASSERT_NE(window, nullptr);
    auto* inventory = qobject_cast<InventoryModule*>(window->content());
    ASSERT_NE(inventory, nullptr);
    auto settle = [inventory] {
        for (int i = 0; i < 2000 && inventory->loading(); ++i) QTest::qWait(5);
        ASSERT_FALSE(inventory->loading());
    };
    settle();
    window->showNormal();
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        window->resize(size);
        shoot(window, "16_inventario_" + std::to_string(size.width()) + "x" +
                          std::to_string(size.height()));
    }
    window->resize(1366, 768);

    const std::vector<CategoryRow> categories = app_->db().get_categories();
    ASSERT_GT(categories.size(), 1u);
    inventory->set_category_filter(categories[1].categoria_nombre);
    shoot(window, "17_inventario_filtro_categoria");
    auto* search = inventory->findChild<QLineEdit*>("entry_buscar");
    QTest::keyClicks(search, "zzz");
    shoot(window, "18_inventario_sin_resultados");
    search->clear();
    inventory->set_category_filter(std::nullopt);

    inventory->table()->selectRow(0);
    QWidget* product = inventory->edit_selected_product();
    shoot(product, "19_producto_editar");
    product->close();
    product = inventory->open_product_window(std::nullopt);
    shoot(product, "20_producto_nuevo");
    product->close();
    QWidget* category = inventory->open_category_window(categories[0]);
    shoot(category, "21_inventario_ventana_categoria");
    category->close();
    QTest::qWait(0);

    app_->resize(1366, 768);
    app_->show_categories();
    auto* screen = qobject_cast<CategoryModule*>(app_->current_module());
    ASSERT_NE(screen, nullptr);
    shoot(app_.get(), "22_categorias");
    screen->table()->selectRow(1);
    shoot(app_.get(), "23_categorias_seleccion");
    category = screen->open_category_window(categories[0]);
    shoot(category, "24_ventana_categoria");
    category->close();
    QTest::qWait(0);
}

// The terminal where cashiers use it: a laptop screen and a desktop one, the
// cart empty and full. The cart column must show at least six lines whole.
TEST_F(Screenshots, TerminalAtLaptopAndDesktopSizes) {
    login_admin();
    app_->show_pos();
    ModuleWindow* window = app_->pos_window();
    ASSERT_NE(window, nullptr);
    window->showNormal();
    auto* terminal = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    auto* list = terminal->findChild<NativeScrollableFrame*>("cart_list");
    ASSERT_NE(list, nullptr);
    // Cart lines wholly inside the cart's visible area.
    auto lines_in_sight = [list] {
        QWidget* viewport = list->canvas()->viewport();
        int whole = 0;
        for (QWidget* line : list->inner->findChildren<QWidget*>()) {
            if (!line->objectName().startsWith("cart_line_")) continue;
            const QRect shown(line->mapTo(viewport, QPoint(0, 0)), line->size());
            if (viewport->rect().contains(shown)) ++whole;
        }
        return whole;
    };
    std::vector<QString> codes;
    for (const ProductRow& p : app_->db().get_products())
        if (p.stock.thousandths() > 0 && p.unidad == "Unidad" && !p.codigo.empty())
            codes.push_back(QString::fromStdString(p.codigo));
    ASSERT_GE(codes.size(), 8u);

    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
        SCOPED_TRACE(tag);
        window->resize(size);
        terminal->vaciar_carrito();
        QTest::qWait(50);
        shoot(window, "25_terminal_vacio_" + tag);
        auto* combo = terminal->findChild<QComboBox*>("combo_categoria");
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 30,
                      combo->width())
                << combo->itemText(i).toStdString();
        for (std::size_t i = 0; i < 8; ++i) {
            terminal->scanner_entry()->setText(codes[i]);
            QTest::keyClick(terminal->scanner_entry(), Qt::Key_Return);
        }
        QTest::qWait(50);
        EXPECT_GE(lines_in_sight(), 6);
        shoot(window, "26_terminal_ocho_lineas_" + tag);
    }
}

}  // namespace
}  // namespace pos::test
