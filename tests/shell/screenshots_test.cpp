// Pictures of the shell for a person to look at: written into
// $VELMORA_SCREENSHOT_DIR (scripts/screenshots.sh), else a temporary folder.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "core/demo_shop.h"
#include "core/net/updater.h"
#include "modules/accounts_receivable/accounts_receivable_module.h"
#include "modules/accounts_receivable/debtor_list_model.h"
#include "modules/accounts_receivable/payment_dialog.h"
#include "modules/bakery/bakery_module.h"
#include "modules/bakery/ingredient_quantity_dialog.h"
#include "modules/bakery/product_picker_dialog.h"
#include "modules/bakery/saved_recipes_dialog.h"
#include "modules/categories/category_dialog.h"
#include "modules/categories/category_module.h"
#include "modules/config/config_module.h"
#include "modules/config/payment_method_dialog.h"
#include "modules/config/payment_methods_tab.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/dashboard/sales_report_dialog.h"
#include "modules/inventory/inventory_category_dialog.h"
#include "modules/inventory/inventory_module.h"
#include "modules/inventory/product_dialog.h"
#include "modules/liquor_store/deposit_dialog.h"
#include "modules/liquor_store/dispatch_dialog.h"
#include "modules/liquor_store/liquor_store_module.h"
#include "modules/liquor_store/recent_purchase_model.h"
#include "modules/pos/checkout_dialog.h"
#include "modules/pos/pos_module.h"
#include "modules/reports/reports_module.h"
#include "modules/reports/sale_detail_dialog.h"
#include "modules/restaurant/order_dialog.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/restaurant/table_setup_view.h"
#include "modules/users/user_form_dialog.h"
#include "modules/users/users_module.h"
#include "modules/welcome/welcome_module.h"
#include "qt_support/checkout_driver.h"
#include "shell/rate_dialog.h"
#include "shell_fixture.h"
#include "support/exact_numbers.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

// Fixture on a shop filled with demo data and with the optional modules switched on. The tests
// bring a screen into the wanted state and hand the widget to shoot(), which fails on a missing,
// blank or unsaved picture; whether it looks right is left to the person. Picture names carry a
// number for sorting, and the numbers start again in several tests, so the rest of the name has to
// keep the files apart.
class Screenshots : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        // A variable that is set but empty counts as unset, so the pictures do not land in the
        // current directory.
        const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
        out_ = dir && *dir ? fs::path(dir) : home_ / "screenshots";
        fs::create_directories(out_);
        // Fonts are registered before start() builds the shell, so its widgets find them from the
        // beginning.
        Theme::register_fonts();
        start();
        const Result filled = fill_demo_shop(app_->db());
        ASSERT_TRUE(filled.ok) << filled.message;
        ASSERT_TRUE(app_->db().update_config("mod_restaurante", 1).ok);
        ASSERT_TRUE(app_->db().update_config("mod_panaderia", 1).ok);
        ASSERT_TRUE(app_->db().update_config("mod_licoreria", 1).ok);
        // With this flag at 1 a login lands on the dashboard; the wizard test sets it back to 0 to
        // get the first-run pages.
        ASSERT_TRUE(app_->db().update_config("setup_completado", 1).ok);
        // The demo rows are written after start(), so the stored rate is handed to the shell here.
        app_->set_tasa_val(app_->db().get_tasa_dolar());
        app_->resize(1280, 800);
        app_->showNormal();
    }

    // Grabs the widget and checks that the picture holds more than one colour.
    void shoot(QWidget* w, const std::string& name) {
        ASSERT_NE(w, nullptr) << name;
        // Gives layouts, style sheets and paint events time to finish, since grab() draws the
        // widget as it stands.
        QTest::qWait(50);
        const QPixmap pixmap = w->grab();
        ASSERT_FALSE(pixmap.isNull()) << name;
        const QImage image = pixmap.toImage();
        // Compares every seventh pixel in both directions with the top left one and stops at the
        // first difference. An image of 1366 x 768 has 196 x 110 such points, so a blank one costs
        // 21560 comparisons instead of about a million.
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

    // The dashboard's figures come from a thread of their own.
    void settle_dashboard() {
        auto* dashboard = qobject_cast<DashboardModule*>(app_->current_module());
        ASSERT_NE(dashboard, nullptr);
        // Ten seconds is the upper limit; the wait ends as soon as the figures are in. A picture
        // taken earlier could show the cards without them.
        ASSERT_TRUE(QTest::qWaitFor([dashboard] { return !dashboard->loading(); }, 10000));
    }

    fs::path out_;
};

TEST_F(Screenshots, LoginShellWindowsAndDialogs) {
    app_->show_login();
    app_->login_screen()->findChild<QLineEdit*>("entry_usuario")->setText("caja1");
    shoot(app_.get(), "01_login");

    login_admin();
    settle_dashboard();
    // The first rate is the one already in use, the second is made up for the picture, and the
    // empty third one stands for a rate that is not known.
    app_->apply_rates(app_->tasa_val(), test::rate("41.25"), Rate{});
    app_->set_status("Sistema listo", "success");
    shoot(app_.get(), "02_shell_sidebar_expanded");
    app_->sidebar()->toggle_sidebar();
    shoot(app_.get(), "03_shell_sidebar_collapsed");
    app_->sidebar()->toggle_sidebar();

    // Empty widgets are enough here because only the strip above the content is photographed; the
    // real screens have their own tests.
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
    // Matched to windows by index, so both lists must keep the same order and length.
    const char* names[] = {"04_window_pos_header", "05_window_inventory_header",
                           "06_window_cxc_header", "07_window_bakery_header"};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        (app_.get()->*windows[i].first)();
        ModuleWindow* w = (app_.get()->*windows[i].second)();
        ASSERT_NE(w, nullptr);
        w->showNormal();
        // The height hardly matters, as the header alone is grabbed; the width decides how its
        // texts are spread.
        w->resize(1100, 200);
        shoot(w->header(), names[i]);
    }

    app_->update_tasa_ui();
    // Lets the dialog finish opening before it is looked up by its object name.
    QTest::qWait(0);
    shoot(app_->findChild<RateDialog*>("rate_dialog"), "08_rate_dialog");
    app_->findChild<RateDialog*>("rate_dialog")->close();

    // The prompt is a box: draw its text the way the box shows it.
    QLabel prompt(QString::fromStdString(update_prompt_text(
        VersionInfo{"1.0.2", {"Cierre de caja más rápido", "Tickets con RIF"}})));
    prompt.setWindowTitle("Actualización Lista");
    prompt.setMargin(20);
    prompt.setStyleSheet("background: white;");
    // Comes after the margin and the style sheet, because the size is worked out from both.
    prompt.adjustSize();
    shoot(&prompt, "09_update_prompt");
}

// The first window of the program with this title (modal windows are top-level).
QWidget* window_titled(const QString& title) {
    // Hidden windows are passed over, so a dialog that was closed but not yet deleted does not
    // match. The title must be equal to the letter, accents included, and the result is null when
    // none fits.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

TEST_F(Screenshots, TerminalClientsAndRegister) {
    login_admin();
    app_->resize(1280, 800);

    // The first picture shows the closed register, so the demo data must not have opened one for
    // this user.
    ASSERT_FALSE(app_->db().get_caja_abierta(1).has_value());
    app_->show_caja();
    shoot(app_.get(), "10_caja_cerrada");
    auto* amount = app_->current_module()->findChild<QLineEdit*>("entry_monto_inicial");
    ASSERT_NE(amount, nullptr);
    amount->setText("150");
    app_->current_module()->findChild<QPushButton*>("btn_abrir_caja")->click();
    // Lets the screen react to the opened register before the next picture is taken.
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
        // The scan needs a product with a code, sold by the unit and in stock. Goods sold by
        // weight go through the weighing window, pictured further down.
        if (p.stock.thousandths() <= 0 || p.unidad != "Unidad" || p.codigo.empty()) continue;
        terminal->scanner_entry()->setText(QString::fromStdString(p.codigo));
        QTest::keyClick(terminal->scanner_entry(), Qt::Key_Return);
        // Four products are enough to fill the cart for the picture.
        if (++scanned == 4) break;
    }
    const std::vector<ClientRow> clients = app_->db().get_clients();
    // The second client is used below, so there must be at least two.
    ASSERT_GT(clients.size(), 1u);
    // The terminal takes the client as a row of seven texts, the way the picker hands it over: the
    // number first, the name second and the state last. The four between are left blank.
    terminal->set_client_from_modal({QString::number(clients[1].cliente_id),
                                     QString::fromStdString(clients[1].cliente_nombre), "", "", "",
                                     "", "Activo"});
    shoot(window, "13_terminal");

    for (const ProductRow& p : products) {
        // Looks for the first product sold by the kilogram that is in stock; the break at the end
        // keeps it to one window.
        if (p.unidad != "Kilogramo" || p.stock.thousandths() <= 0) continue;
        terminal->abrir_ventana_pesaje(p);
        QTest::qWait(0);
        // The window's title contains the product's name, so it is searched for with the same
        // text.
        shoot(window_titled(QString::fromStdString("Venta por Kilogramo: " + p.nombre)),
              "14_pesaje");
        window_titled(QString::fromStdString("Venta por Kilogramo: " + p.nombre))->close();
        break;
    }

    terminal->abrir_modal_credito();
    QTest::qWait(0);
    QWidget* picker = window_titled("Selección de Cliente - Velmora POS");
    shoot(picker, "15_selector_cliente");
    // shoot() has already reported a missing picker, and the test goes on to its end.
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
    // The products load in the background. The loop polls in steps of 5 ms for at most 2000
    // rounds, about ten seconds, and qWait keeps the event loop running so that the result can be
    // delivered.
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
    // The filter takes the second category and the windows below take the first, so two are
    // needed.
    ASSERT_GT(categories.size(), 1u);
    inventory->set_category_filter(categories[1].categoria_nombre);
    shoot(window, "17_inventario_filtro_categoria");
    auto* search = inventory->findChild<QLineEdit*>("entry_buscar");
    // Typed key by key, as a cashier would, with a text that should match no product.
    QTest::keyClicks(search, "zzz");
    shoot(window, "18_inventario_sin_resultados");
    // Both the search and the category filter are taken off before row 0 is selected, as an empty
    // table would leave nothing to edit.
    search->clear();
    inventory->set_category_filter(std::nullopt);

    inventory->table()->selectRow(0);
    QWidget* product = inventory->edit_selected_product();
    shoot(product, "19_producto_editar");
    product->close();
    // No product given means an empty form for a new one; the call before it opened the form for
    // the selected row.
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

// The users screen with its form, and the three pages of the first-run
// wizard, at the two usual screen sizes.
TEST_F(Screenshots, UsersAndFirstRunWizard) {
    // Added before the login so that the list has a known second user, whom the edit form is then
    // opened for.
    ASSERT_TRUE(app_->db()
                    .add_user("maria", "clave-maria", "María", "González", "maria@bodega.ve",
                              "Administrador")
                    .ok);
    login_admin();
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string suffix = "_" + std::to_string(size.width());
        app_->resize(size);
        app_->show_users();
        auto* users = qobject_cast<UsersModule*>(app_->current_module());
        ASSERT_NE(users, nullptr);
        shoot(app_.get(), "20_usuarios" + suffix);
    }
    // The pointer in the loop ended with its block, and show_users() ran once per size, so the
    // current screen is asked for again.
    auto* users = qobject_cast<UsersModule*>(app_->current_module());
    const std::vector<UserRow> rows = app_->db().get_users("maria");
    ASSERT_FALSE(rows.empty());
    UserFormDialog* form = users->open_user_form(rows.front());
    shoot(form, "21_usuario_editar");
    form->close();
    // As with products, no row means a form for a new user.
    form = users->open_user_form(std::nullopt);
    shoot(form, "22_usuario_nuevo");
    form->close();
    QTest::qWait(0);

    // From here on a login leads to the first-run wizard instead of the dashboard.
    ASSERT_TRUE(app_->db().update_config("setup_completado", 0).ok);
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string suffix = "_" + std::to_string(size.width());
        app_->resize(size);
        // Going back through the login gives a wizard on its first page; the round before left it
        // on the last one. The wizard is not completed in between, so the flag stays 0 and the
        // second login gets it again.
        app_->show_login();
        login_admin();
        auto* wizard = qobject_cast<WelcomeModule*>(app_->current_module());
        ASSERT_NE(wizard, nullptr);
        wizard->findChild<QLineEdit*>("entry_empresa_email")->setText("dueno@bodega.ve");
        wizard->findChild<QLineEdit*>("entry_admin_password")->setText("clave-nueva");
        shoot(app_.get(), "23_asistente_empresa" + suffix);
        wizard->next_step();
        // Clicked so that the module page is pictured after a switch has been changed by hand.
        wizard->findChild<QAbstractButton*>("switch_mod_restaurante")->click();
        shoot(app_.get(), "24_asistente_modulos" + suffix);
        wizard->next_step();
        shoot(app_.get(), "25_asistente_finalizar" + suffix);
    }
    // Covers the whole test: no step of the wizard may have raised a message about the data
    // entered.
    EXPECT_TRUE(dialogs_->calls().empty());
}

TEST_F(Screenshots, SettingsTabs) {
    login_admin();
    ASSERT_TRUE(app_->db().update_config("empresa_email", Value("ventas@bodega.ve")).ok);
    const struct {
        int width, height;
        const char* suffix;
    } sizes[] = {{1366, 768, "1366"}, {1920, 1080, "1920"}};
    // Listed in the order of the tabs, because the index picks the name: tab 0 at the smaller size
    // gives 20_config_1_metodos_pago_1366. A tab added or removed makes the count check below fail
    // until this list follows.
    const std::vector<const char*> tabs = {"metodos_pago",      "datos_empresa", "modulos",
                                           "ajustes_avanzados", "red_respaldo",  "conexion_hibrida",
                                           "impresora"};
    for (const auto& size : sizes) {
        app_->resize(size.width, size.height);
        // Shown again for each size, so the pictures start from a freshly requested screen, and
        // the tabs are then walked by index.
        app_->show_config();
        auto* config = qobject_cast<ConfigModule*>(app_->current_module());
        ASSERT_NE(config, nullptr);
        ASSERT_EQ(static_cast<std::size_t>(config->tabs()->count()), tabs.size())
            << "a tab without its picture name here";
        for (int i = 0; i < config->tabs()->count(); ++i) {
            config->tabs()->setCurrentIndex(i);
            shoot(app_.get(), std::string("20_config_") + std::to_string(i + 1) + "_" +
                                  tabs[static_cast<std::size_t>(i)] + "_" + size.suffix);
        }
    }
    auto* config = qobject_cast<ConfigModule*>(app_->current_module());
    // Goes back to the payment methods tab, as the loop ended on the last one, so the dialog opens
    // over the tab it belongs to.
    config->tabs()->setCurrentIndex(0);
    QWidget* dialog = config->findChild<PaymentMethodsTab*>()->abrir_metodo(false);
    QTest::qWait(0);
    shoot(dialog, "21_config_metodo_pago");
    dialog->close();
    QTest::qWait(0);
}

TEST_F(Screenshots, AccountsReceivable) {
    login_admin();
    ASSERT_TRUE(app_->db().abrir_caja(1, Value(100)).ok);
    app_->show_cxc();
    ModuleWindow* window = app_->cxc_window();
    ASSERT_NE(window, nullptr);
    auto* screen = qobject_cast<AccountsReceivableModule*>(window->content());
    ASSERT_NE(screen, nullptr);
    // front() is called on this list below and is undefined on an empty one.
    ASSERT_GT(screen->debtor_model()->rowCount(), 0);
    window->showNormal();
    window->resize(1366, 768);
    shoot(window, "16_cxc_lista");
    // The largest debtor, with one receivable overdue to show it in red.
    const std::int64_t first = screen->debtor_model()->debtors().front().cliente_id;
    // One pending receivable gets a due date far in the past. The order and the limit pick the one
    // with the lowest number, so the client's other receivables keep their dates and the picture
    // can show both kinds.
    db_->exec(
        "UPDATE cuenta_por_cobrar SET cuenta_fecha_vencimiento = '2000-01-01' "
        "WHERE cliente_id = ? AND cuenta_estado = 'pendiente' ORDER BY cuenta_id LIMIT 1",
        {static_cast<long long>(first)});
    // The statement above went straight to the database, so the screen still holds the old date.
    // The reload has to come before the client is selected, or the detail would be built from the
    // old data.
    screen->load_global_data();
    screen->select_client(first);
    shoot(window, "17_cxc_detalle_1366");
    window->resize(1920, 1080);
    shoot(window, "17_cxc_detalle_1920");
    // Opens for the client selected above, so the selection must still stand.
    PaymentDialog* dialog = screen->open_payment_modal_auto();
    ASSERT_NE(dialog, nullptr);
    shoot(dialog, "18_cxc_abono");
    dialog->close();
    QTest::qWait(0);
}

TEST_F(Screenshots, RestaurantFloorBoardsSetupAndOrder) {
    login_admin();
    DatabaseManager& db = app_->db();
    // Two more orders besides the demo's, one of them ready to serve.
    const std::vector<ProductRow> products = db.get_products();
    std::vector<MesaRow> mesas = db.get_mesas();
    // Table index 3 gets products 3, 4 and 5, and index 6 gets 6, 7 and 8. The quantity is p % 3 +
    // 1, so both orders hold 1, 2 and 3 of their products. The demo shop must have at least seven
    // tables.
    for (const std::size_t i : {3u, 6u}) {
        const CrearOrdenResult r = db.crear_orden_mesa(mesas[i].mesa_id, 1);
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<RowRecord> lines;
        for (std::size_t p = i; p < i + 3 && p < products.size(); ++p) {
            lines.push_back(RowRecord({{"id", Value(static_cast<long long>(products[p].id))},
                                       {"cantidad", Value(static_cast<int>(p % 3 + 1))},
                                       {"precio", Value(products[p].precio_venta)}}));
        }
        ASSERT_TRUE(db.save_orden_detalle(r.orden_id, lines).ok);
        // The order marked ready gives the deliveries tab something to show, while the other one
        // stays with the kitchen.
        if (i == 6) {
            ASSERT_TRUE(db.actualizar_estado_orden(r.orden_id, "listo").ok);
        }
    }
    app_->show_restaurant();
    auto* screen = qobject_cast<RestaurantModule*>(app_->current_module());
    ASSERT_NE(screen, nullptr);
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        app_->resize(size);
        // Loaded again after the resize, so that the tables are laid out for the new width.
        screen->load_tables();
        shoot(app_.get(), "20_restaurante_mesas_" + std::to_string(size.width()));
    }
    app_->resize(1366, 768);

    // The list read earlier still has the states from before the two orders, so it is read again
    // to find an occupied table.
    mesas = db.get_mesas();
    const auto busy = std::find_if(mesas.begin(), mesas.end(),
                                   [](const MesaRow& m) { return m.mesa_estado == "ocupada"; });
    ASSERT_NE(busy, mesas.end());
    const auto activa = db.get_mesa_orden_activa(busy->mesa_id);
    ASSERT_TRUE(activa);
    OrderDialog* order = screen->open_order_window(activa->at("orden_id").to_int(), busy->mesa_id);
    shoot(order, "21_restaurante_orden");
    ProductSelectorDialog* selector = order->abrir_selector();
    ASSERT_NE(selector, nullptr);
    // The selector fills itself in the background, so its picture waits until the products are
    // there.
    ASSERT_TRUE(QTest::qWaitFor([selector] { return !selector->loading(); }, 10000));
    shoot(selector, "22_restaurante_selector");
    selector->close();
    order->close();
    QTest::qWait(0);

    // Starts at tab 1 because tab 0, the floor with its tables, was pictured above at both sizes.
    const std::vector<std::pair<int, std::string>> tabs = {{1, "23_restaurante_cocina"},
                                                           {2, "24_restaurante_entregas"},
                                                           {3, "25_restaurante_gestion"}};
    for (const auto& [index, name] : tabs) {
        screen->tabs()->setCurrentIndex(index);
        QTest::qWait(0);
        shoot(app_.get(), name);
    }
    screen->setup()->open_table_window(mesas.front());
    QTest::qWait(0);
    shoot(window_titled("Editar Mesa"), "26_restaurante_editar_mesa");
    window_titled("Editar Mesa")->close();
    QTest::qWait(0);
}

// The bakery window with the demo recipe loaded from the saved recipes, its
// pickers and windows; the liquor store with its deposit and windows. Each
// main screen at 1366 x 768 and 1920 x 1080.
TEST_F(Screenshots, BakeryAndLiquorStore) {
    login_admin();
    const std::vector<std::pair<int, int>> sizes = {{1366, 768}, {1920, 1080}};

    app_->show_bakery();
    ModuleWindow* window = app_->bakery_window();
    ASSERT_NE(window, nullptr);
    window->showNormal();
    auto* bakery = qobject_cast<BakeryModule*>(window->content());
    ASSERT_NE(bakery, nullptr);
    bakery->abrir_recetas_guardadas();
    QTest::qWait(0);
    shoot(bakery->saved_recipes(), "20_panaderia_recetas");
    // Loads the first saved recipe into the bakery. The main pictures come after it, so they show
    // a costing with its ingredients and not an empty sheet.
    bakery->saved_recipes()->cargar(0);
    QTest::qWait(0);
    for (const auto& [w, h] : sizes) {
        window->resize(w, h);
        shoot(window, "21_panaderia_" + std::to_string(w));
    }
    bakery->agregar_ingrediente();
    QTest::qWait(0);
    ProductPickerDialog* picker = bakery->picker();
    ASSERT_NE(picker, nullptr);
    // A few letters narrow the list, so the picture shows the search at work; at least one match
    // is needed for the click below.
    QTest::keyClicks(picker->search_entry(), "har");
    shoot(picker, "22_panaderia_insumos");
    QListView* list = picker->list();
    ASSERT_GT(list->model()->rowCount(), 0);
    // Item views take their mouse events on the viewport, and visualRect() is given in its
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QTest::qWait(0);
    // The quantity dialog is a child of the picker, so it is found through it and closed first.
    auto* quantity = picker->findChild<IngredientQuantityDialog*>();
    ASSERT_NE(quantity, nullptr);
    QTest::keyClicks(quantity->entry(), "0.125");
    shoot(quantity, "23_panaderia_cantidad");
    quantity->close();
    picker->close();
    QTest::qWait(0);

    app_->show_liquor_store();
    auto* liquor = qobject_cast<LiquorStoreModule*>(app_->current_module());
    ASSERT_NE(liquor, nullptr);
    for (const auto& [w, h] : sizes) {
        app_->resize(w, h);
        shoot(app_.get(), "24_licoreria_" + std::to_string(w));
    }
    // The dispatch below works on the selected deposit, so a row has to be selected before it is
    // called.
    liquor->table()->selectRow(0);
    liquor->despachar();
    QTest::qWait(0);
    shoot(liquor->dispatch_dialog(), "25_licoreria_despacho");
    liquor->dispatch_dialog()->close();
    liquor->registrar_consumo();
    QTest::qWait(0);
    DepositDialog* deposit = liquor->deposit_dialog();
    ASSERT_NE(deposit, nullptr);
    // The first client with purchases that can be kept.
    for (int row = 0; row < deposit->client_combo()->count(); ++row) {
        // Setting the index a combo box already has emits no change signal, which is the case for
        // row 0 at the start. The explicit load below covers that row as well.
        deposit->client_combo()->setCurrentIndex(row);
        deposit->load_purchases(row);
        if (deposit->purchases()->rowCount() > 0) break;
    }
    // Takes the purchase in the first row of the client the loop stopped at, so the form is
    // pictured filled in.
    deposit->use_purchase(0);
    shoot(deposit, "26_licoreria_nuevo_consumo");
    deposit->close();
    QTest::qWait(0);
}

TEST_F(Screenshots, DashboardReportAndSalesHistory) {
    login_admin();
    const std::pair<QSize, const char*> sizes[] = {{QSize(1366, 768), "20_dashboard_1366x768"},
                                                   {QSize(1920, 1080), "21_dashboard_1920x1080"}};
    for (const auto& [size, name] : sizes) {
        app_->resize(size);
        app_->show_dashboard();
        // Showing the dashboard starts its figures anew, so the wait is repeated for each size.
        settle_dashboard();
        shoot(app_.get(), name);
    }
    app_->resize(1366, 768);
    auto* dashboard = qobject_cast<DashboardModule*>(app_->current_module());
    ASSERT_NE(dashboard, nullptr);
    SalesReportDialog* report = dashboard->open_report();
    shoot(report, "22_reporte_ventas");
    report->close();
    QTest::qWait(0);

    for (const auto& [size, name] : {std::pair{QSize(1366, 768), "23_historial_1366x768"},
                                     std::pair{QSize(1920, 1080), "24_historial_1920x1080"}}) {
        app_->resize(size);
        app_->show_reports();
        shoot(app_.get(), name);
    }
    auto* history = qobject_cast<ReportsModule*>(app_->current_module());
    ASSERT_NE(history, nullptr);
    // The detail window is opened for the selected sale, so the row is selected first.
    history->findChild<QTableView*>("tabla_ventas")->selectRow(0);
    SaleDetailDialog* detail = history->ver_detalles();
    shoot(detail, "25_detalle_venta");
    detail->close();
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
            // findChildren also returns the labels and buttons inside the lines; the name prefix
            // keeps the count to the lines themselves.
            if (!line->objectName().startsWith("cart_line_")) continue;
            // The line's corner is moved into viewport coordinates, where a line scrolled out at
            // the top has a negative y. contains() asks for the whole rectangle, so a line cut off
            // at the bottom edge is not counted.
            const QRect shown(line->mapTo(viewport, QPoint(0, 0)), line->size());
            if (viewport->rect().contains(shown)) ++whole;
        }
        return whole;
    };
    std::vector<QString> codes;
    for (const ProductRow& p : app_->db().get_products())
        if (p.stock.thousandths() > 0 && p.unidad == "Unidad" && !p.codigo.empty())
            codes.push_back(QString::fromStdString(p.codigo));
    // Eight different products are needed, as scanning the same one again would not give the cart
    // eight lines.
    ASSERT_GE(codes.size(), 8u);

    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
        SCOPED_TRACE(tag);
        window->resize(size);
        // The cart still holds the eight lines of the size before, so it is emptied before the
        // empty picture.
        terminal->vaciar_carrito();
        QTest::qWait(50);
        shoot(window, "25_terminal_vacio_" + tag);
        auto* combo = terminal->findChild<QComboBox*>("combo_categoria");
        // Each category name must fit with 30 pixels to spare: a text 150 pixels wide asks for a
        // box of at least 180. Otherwise the closed box would cut the name off.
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
        // Sales kept offline: the warning takes its room and the lines stay in sight.
        terminal->show_offline_pending(3);
        QTest::qWait(50);
        auto* offline = terminal->findChild<QLabel*>("lbl_sin_conexion");
        ASSERT_NE(offline, nullptr);
        EXPECT_TRUE(offline->isVisible());
        // The warning must be readable in full, so its text may not be wider than the label.
        EXPECT_LE(offline->fontMetrics().horizontalAdvance(offline->text()), offline->width());
        // Under the closed-register warning too, five lines stay whole at 1366 x 768.
        EXPECT_GE(lines_in_sight(), 5);
        shoot(window, "27_terminal_sin_conexion_" + tag);
        // Takes the count back to zero, so the next size starts without the warning.
        terminal->show_offline_pending(0);
    }
}

// Money at the counter where cashiers look at it: the confirmation with a
// split tender, the history and the detail of that sale, and the screens
// without a rate ("Tasa no disponible"), at a laptop's and a desktop's size.
TEST_F(Screenshots, MoneyAtTheCounter) {
    login_admin();
    const std::int64_t user = app_->auth().current_user()->id;
    // A sale needs an open register, and opening a second one for the same user is avoided by
    // asking first.
    if (!app_->db().get_caja_abierta(user)) ASSERT_TRUE(app_->db().abrir_caja(user, 20).ok);
    app_->show_pos();
    ModuleWindow* window = app_->pos_window();
    ASSERT_NE(window, nullptr);
    window->showNormal();
    auto* terminal = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    std::vector<QString> codes;
    for (const ProductRow& p : app_->db().get_products())
        if (p.stock.thousandths() > 10000 && p.unidad == "Unidad" && !p.codigo.empty())
            codes.push_back(QString::fromStdString(p.codigo));
    ASSERT_GE(codes.size(), 3u);
    // Asked anew for every key, because the focus moves from field to field as the keys are
    // handled.
    const auto focused = [] { return QApplication::focusWidget(); };

    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
        SCOPED_TRACE(tag);
        window->resize(size);
        for (std::size_t i = 0; i < 3; ++i) {
            terminal->scanner_entry()->setText(codes[i]);
            QTest::keyClick(terminal->scanner_entry(), Qt::Key_Return);
        }
        window->activateWindow();
        // Without an active window there may be no focus widget, and the keys below are sent to
        // whatever has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::qWait(150);
        QTest::keyClick(focused(), Qt::Key_F5);
        CheckoutDialog* checkout = test::checkout_with_keyboard();
        ASSERT_NE(checkout, nullptr);
        // A dollar in cash, the rest by Pago Móvil.
        QTest::keyClicks(focused(), "1");
        // The order of the keys matters: the cash amount is typed first, F3 goes on to the second
        // payment, "Pago" picks its method by name, and two Tabs lead to the field for the
        // reference.
        QTest::keyClick(focused(), Qt::Key_F3);
        QTest::keyClicks(focused(), "Pago");
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), "0412-778899");
        // The frame counts too: 768 less 40 leaves 728 pixels, and this limit holds at the desktop
        // size as well.
        EXPECT_LE(checkout->frameGeometry().height(), 768 - 40) << "taller than a laptop screen";
        shoot(checkout, "30_confirmacion_pago_mixto_" + tag);
        // Taken while the confirmation is still open, so it shows the terminal as it stands behind
        // the dialog.
        shoot(window, "31_terminal_tras_confirmacion_" + tag);
        QTest::keyClick(focused(), Qt::Key_Return);
        // Return must have closed the confirmation; were it still open, the next size would scan
        // into a blocked terminal.
        ASSERT_EQ(test::open_checkout(), nullptr) << "the sale was not registered";
    }

    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
        app_->resize(size);
        app_->show_reports();
        shoot(app_.get(), "32_historial_metodos_" + tag);
    }
    auto* history = qobject_cast<ReportsModule*>(app_->current_module());
    ASSERT_NE(history, nullptr);
    history->findChild<QTableView*>("tabla_ventas")->selectRow(0);
    SaleDetailDialog* detail = history->ver_detalles();
    ASSERT_NE(detail, nullptr);
    // The box with the payments has to be there for a sale paid in two ways.
    EXPECT_NE(detail->findChild<QWidget*>("box_pagos"), nullptr);
    shoot(detail, "33_detalle_pago_mixto");
    detail->close();
    QTest::qWait(0);

    // No rate stored, none fetched.
    db_->exec("DELETE FROM tasa_dia");
    // The DELETE goes past the application, so a rate read earlier could still come from the
    // cache. The shell holds its own values too, and the empty rates replace those.
    app_->db().cache().clear();
    app_->apply_rates(Rate{}, Rate{}, Rate{});
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const std::string tag = std::to_string(size.width()) + "x" + std::to_string(size.height());
        app_->resize(size);
        app_->show_dashboard();
        settle_dashboard();
        EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_bcv")->text(),
                  "Tasa no disponible");
        shoot(app_.get(), "34_sin_tasa_" + tag);
        // The terminal's window has stayed open since the sales, so it gets the change of rate
        // while in use instead of being built without one.
        window->resize(size);
        terminal->scanner_entry()->setText(codes[0]);
        QTest::keyClick(terminal->scanner_entry(), Qt::Key_Return);
        shoot(window, "35_terminal_sin_tasa_" + tag);
    }
}

}  // namespace
}  // namespace pos::test
