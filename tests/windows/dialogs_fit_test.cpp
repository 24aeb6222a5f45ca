// Every dialog of the program on a 1366 x 768 laptop, opened from its screen
// as a person opens it: it lies on the screen, its texts are whole, a form
// shows its fields and buttons (or scrolls with the buttons in sight), and
// after a real activation the keys typed go where its user types next.
#include <functional>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>

#include "components/credit_sale_dialog.h"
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
#include "modules/pos/pos_module.h"
#include "modules/pos/weighing_dialog.h"
#include "modules/reports/reports_module.h"
#include "modules/reports/sale_detail_dialog.h"
#include "modules/restaurant/order_dialog.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/restaurant/table_dialog.h"
#include "modules/restaurant/table_setup_view.h"
#include "modules/users/user_form_dialog.h"
#include "modules/users/users_module.h"
#include "shell/rate_dialog.h"
#include "windows_fixture.h"

namespace pos::test {
namespace {

// Opens each dialog listed in one table and puts it through the same checks. A row of DIALOGS
// pairs an opener with the control that should hold the focus and with how much of the dialog must
// be in sight. The opener runs inside the test body, once the fixture has the demo shop filled and
// the administrator logged in, and reaches screens, products and tables through the fixture's
// public helpers. The test then waits for activation, checks place, texts and controls, and types
// last because typing changes the field. DialogCase needs the fixture's name before the fixture,
// which takes DialogCase as its parameter, can be defined.
class DialogsFitTest;

// What must be in sight of a dialog besides its texts.
enum class Form {
    whole,    // every field and button without scrolling
    buttons,  // its fields may scroll, its buttons stay in sight
    // The test skips the check for hidden controls altogether for this value; the other two differ
    // only in the flag they pass to it.
    none,     // a list or a preview: scrolling is its nature
};

struct DialogCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Returns the dialog already opened; the test does not delete it. A null result stops the test
    // at its first assertion.
    std::function<QWidget*(DialogsFitTest&)> open;
    // Compared with the object name of the focused widget. It may name a button or a combo box,
    // and then no keys are typed.
    const char* focused;  // the control the keys reach
    Form form;
};

// The helpers are public because the openers are plain lambdas outside the class and could not
// reach protected members such as app_.
class DialogsFitTest : public LaptopShellTest, public ::testing::WithParamInterface<DialogCase> {
  public:
    AppPOS* app() { return app_.get(); }
    // The screen of `kind` shown by the shell: the content frame's, or its
    // module window's.
    template <class Screen>
    Screen* screen(ScreenKind kind) {
        app_->show_screen(kind);
        QTest::qWait(0);
        // The module windows are searched before the content frame, since a screen living in its
        // own window need not be the current module. Windows that are null or hold another type
        // are passed over.
        for (ModuleWindow* w :
             {app_->pos_window(), app_->inv_window(), app_->cxc_window(), app_->bakery_window()})
            if (w && qobject_cast<Screen*>(w->content()))
                return qobject_cast<Screen*>(w->content());
        // Null when neither a window nor the frame holds a Screen.
        return qobject_cast<Screen*>(app_->current_module());
    }
    InventoryModule* inventory() {
        auto* s = screen<InventoryModule>(ScreenKind::Inventory);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void; after a timeout the failure is recorded and the opener goes on.
        EXPECT_TRUE(QTest::qWaitFor([s] { return !s->loading(); }, 10000));
        return s;
    }
    POSModule* terminal() { return screen<POSModule>(ScreenKind::Pos); }
    RestaurantModule* restaurant() { return screen<RestaurantModule>(ScreenKind::Restaurant); }
    LiquorStoreModule* liquor() { return screen<LiquorStoreModule>(ScreenKind::LiquorStore); }
    BakeryModule* bakery() { return screen<BakeryModule>(ScreenKind::Bakery); }
    // The bakery with the demo's recipe loaded: ingredients are added to one.
    BakeryModule* recipe_loaded() {
        BakeryModule* b = bakery();
        b->abrir_recetas_guardadas();
        QTest::qWait(0);
        // The event loop has run once since the list was asked for, so work queued by opening it
        // is done before row 0 is loaded.
        b->saved_recipes()->cargar(0);
        QTest::qWait(0);
        return b;
    }

    ProductRow product_sold_by(const std::string& unit) {
        // One thousandth in stock is enough. Without a match the test is marked failed and an
        // empty row is returned, so the caller still runs.
        for (const ProductRow& p : app_->db().get_products())
            if (p.unidad == unit && p.stock.thousandths() > 0) return p;
        ADD_FAILURE() << "no product sold by " << unit;
        return {};
    }
    // The demo's first table with an order on it, and the order.
    std::pair<std::int64_t, std::int64_t> busy_table() {
        // The pair holds the order first and the table second, and callers unpack it as [orden,
        // mesa]. Both are 64-bit integers, so a swap would compile unnoticed.
        for (const MesaRow& m : app_->db().get_mesas())
            if (const auto order = app_->db().get_mesa_orden_activa(m.mesa_id))
                return {order->at("orden_id").to_int(), m.mesa_id};
        // Reached only when no table has an active order: one is opened on the first table, so the
        // shop must have at least one.
        const CrearOrdenResult made =
            app_->db().crear_orden_mesa(app_->db().get_mesas()[0].mesa_id, 1);
        EXPECT_TRUE(made.ok) << made.message;
        return {made.orden_id, app_->db().get_mesas()[0].mesa_id};
    }
};

// Each row runs as a test of its own with a new fixture, so an opener may leave orders, selections
// or an open register behind without touching the next row.
const DialogCase DIALOGS[] = {
    {"tasa",
     [](DialogsFitTest& t) -> QWidget* {
         t.app()->update_tasa_ui();
         // The call above hands back no dialog, so it is looked up by type and object name.
         return t.app()->findChild<RateDialog*>("rate_dialog");
     },
     "entry_tasa", Form::whole},
    {"reporte_ventas",
     [](DialogsFitTest& t) -> QWidget* {
         return t.screen<DashboardModule>(ScreenKind::Dashboard)->open_report();
     },
     "entry_desde", Form::buttons},
    {"producto_nuevo",
     [](DialogsFitTest& t) -> QWidget* { return t.inventory()->open_product_window(std::nullopt); },
     "entry_codigo", Form::whole},
    {"producto_editar",
     [](DialogsFitTest& t) -> QWidget* {
         InventoryModule* inv = t.inventory();
         // The edit call is given no product, so a row has to be selected first.
         inv->table()->selectRow(0);
         return inv->edit_selected_product();
     },
     "entry_codigo", Form::whole},
    {"inventario_categoria",
     [](DialogsFitTest& t) -> QWidget* {
         return t.inventory()->open_category_window(t.app()->db().get_categories().front());
     },
     "entry_nombre_categoria", Form::whole},
    {"categoria",
     [](DialogsFitTest& t) -> QWidget* {
         return t.screen<CategoryModule>(ScreenKind::Categories)
             ->open_category_window(std::nullopt);
     },
     "entry_nombre", Form::whole},
    {"usuario_nuevo",
     [](DialogsFitTest& t) -> QWidget* {
         return t.screen<UsersModule>(ScreenKind::Users)->open_user_form(std::nullopt);
     },
     "entry_usuario", Form::whole},
    {"usuario_editar",
     [](DialogsFitTest& t) -> QWidget* {
         return t.screen<UsersModule>(ScreenKind::Users)
             ->open_user_form(t.app()->db().get_users("").front());
     },
     "entry_usuario", Form::whole},
    {"cliente_nuevo",
     [](DialogsFitTest& t) -> QWidget* {
         t.app()->show_clients();
         click(t.app()->current_module(), "btn_nuevo_cliente");
         // The click hands back no dialog, so the active modal widget is taken. This works only
         // because the click returns while the dialog is still open.
         return QApplication::activeModalWidget();
     },
     "entry_nombre", Form::whole},
    {"selector_cliente",
     [](DialogsFitTest& t) -> QWidget* { return t.terminal()->abrir_modal_credito(); },
     "entry_buscar_cliente", Form::none},
    {"pesaje",
     [](DialogsFitTest& t) -> QWidget* {
         return t.terminal()->abrir_ventana_pesaje(t.product_sold_by("Kilogramo"));
     },
     "entry_peso", Form::whole},
    {"abono",
     [](DialogsFitTest& t) -> QWidget* {
         // The demo shop leaves the register closed; it is opened here before the payment dialog
         // is asked for.
         EXPECT_TRUE(t.app()->db().abrir_caja(1, Value(100)).ok);
         auto* cxc = t.screen<AccountsReceivableModule>(ScreenKind::Cxc);
         cxc->select_client(cxc->debtor_model()->debtors().front().cliente_id);
         return cxc->open_payment_modal_auto();
     },
     "entry_monto_abono", Form::whole},
    {"metodo_pago",
     [](DialogsFitTest& t) -> QWidget* {
         auto* config = t.screen<ConfigModule>(ScreenKind::Config);
         return config->findChild<PaymentMethodsTab*>()->abrir_metodo(false);
     },
     "entry_nombre_metodo", Form::whole},
    {"recetas_guardadas",
     [](DialogsFitTest& t) -> QWidget* {
         BakeryModule* b = t.bakery();
         b->abrir_recetas_guardadas();
         QTest::qWait(0);
         return b->saved_recipes();
     },
     "entry_filtrar_recetas", Form::none},
    {"insumos",
     [](DialogsFitTest& t) -> QWidget* {
         BakeryModule* b = t.recipe_loaded();
         b->agregar_ingrediente();
         QTest::qWait(0);
         return b->picker();
     },
     "entry_buscar", Form::none},
    {"cantidad_insumo",
     [](DialogsFitTest& t) -> QWidget* {
         BakeryModule* b = t.recipe_loaded();
         b->agregar_ingrediente();
         QTest::qWait(0);
         QListView* list = b->picker()->list();
         // The click goes to the viewport because visualRect gives viewport coordinates and an
         // item view takes its mouse events there. The quantity dialog is then found as a child of
         // the picker.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                           list->visualRect(list->model()->index(0, 0)).center());
         QTest::qWait(0);
         return b->picker()->findChild<IngredientQuantityDialog*>();
     },
     "entry_cantidad_insumo", Form::whole},
    {"deposito",
     [](DialogsFitTest& t) -> QWidget* {
         LiquorStoreModule* l = t.liquor();
         l->registrar_consumo();
         QTest::qWait(0);
         DepositDialog* d = l->deposit_dialog();
         // The first client with purchases to keep, the way a click picks it.
         for (int row = 1; row < d->client_combo()->count(); ++row) {
             d->client_combo()->setCurrentIndex(row);
             // Setting the index from code does not emit QComboBox's activated signal, so the
             // purchases are loaded explicitly. If row 1 has none and row 2 has some, the loop
             // loads both and stops at 2.
             d->load_purchases(row);
             if (d->purchases()->rowCount() > 0) break;
         }
         EXPECT_GT(d->purchases()->rowCount(), 0);
         // The combo goes back to row 0, the entry the loop skipped, before the dialog is checked.
         d->client_combo()->setCurrentIndex(0);
         return d;
     },
     "combo_cliente", Form::whole},
    {"despacho",
     [](DialogsFitTest& t) -> QWidget* {
         LiquorStoreModule* l = t.liquor();
         l->table()->selectRow(0);
         l->despachar();
         QTest::qWait(0);
         return l->dispatch_dialog();
     },
     "entry_cantidad_despacho", Form::whole},
    {"detalle_venta",
     [](DialogsFitTest& t) -> QWidget* {
         auto* history = t.screen<ReportsModule>(ScreenKind::Reports);
         history->findChild<QTableView*>("tabla_ventas")->selectRow(0);
         return history->ver_detalles();
     },
     "btn_reimprimir", Form::buttons},
    {"orden_mesa",
     [](DialogsFitTest& t) -> QWidget* {
         // The order is settled before the restaurant screen is shown, so one made just now
         // already exists when the screen opens.
         const auto [orden, mesa] = t.busy_table();
         return t.restaurant()->open_order_window(orden, mesa);
     },
     "btn_anadir_productos", Form::buttons},
    {"selector_productos",
     [](DialogsFitTest& t) -> QWidget* {
         const auto [orden, mesa] = t.busy_table();
         // The order window is only the way to the selector; the selector is what gets checked.
         return t.restaurant()->open_order_window(orden, mesa)->abrir_selector();
     },
     "entry_buscar_producto", Form::none},
    {"mesa",
     [](DialogsFitTest& t) -> QWidget* {
         return t.restaurant()->setup()->open_table_window(t.app()->db().get_mesas().front());
     },
     "entry_numero", Form::whole},
};

TEST_P(DialogsFitTest, OpensOnTheScreenWholeWithTheKeysWhereTheyGo) {
    const DialogCase& c = GetParam();
    QWidget* dialog = c.open(*this);
    ASSERT_NE(dialog, nullptr);
    // Focus belongs to the active window, so the focus check further down means nothing before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::qWait(50);

    EXPECT_TRUE(lies_on_screen(dialog));
    const std::vector<std::string> cut = cut_texts(dialog);
    EXPECT_TRUE(cut.empty()) << listed(cut);
    if (c.form != Form::none) {
        const std::vector<std::string> hidden =
            controls_out_of_sight(dialog, c.form == Form::buttons);
        EXPECT_TRUE(hidden.empty()) << listed(hidden);
    }

    QWidget* target = focus_lands_on(QString::fromUtf8(c.focused));
    ASSERT_NE(target, nullptr);
    if (auto* entry = qobject_cast<QLineEdit*>(target)) {
        // Text already in the field would spoil the comparison: a prefilled 5 could end as 512.
        entry->clear();
        // The keys go to whatever holds the focus and the text is read from the named entry, so a
        // focus that moved on clearing would show.
        QTest::keyClicks(QApplication::focusWidget(), "12");
        EXPECT_EQ(entry->text(), "12");
    }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in DialogCase's namespace;
// without it a failure would print the raw bytes of the case.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

// The name generator turns the row "tasa" into a test ending in /tasa, which lets one dialog be
// run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Every, DialogsFitTest, ::testing::ValuesIn(DIALOGS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::test
