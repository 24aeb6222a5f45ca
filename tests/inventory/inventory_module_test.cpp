/*
 * Drives the inventory screen through its controls and compares what it shows with what the
 * database holds: figures, search, category filter, product and category windows, and deletions. A
 * test typically puts rows in through the store, opens the screen, acts on controls found by
 * object name, and then reads the table, the labels, the recorded dialogs or the stored columns.
 * The product list arrives from a background load, so wait_loaded has to stand between an action
 * that reloads and a look at the table. Yes/no answers must be set before the click that asks the
 * question.
 */
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "inventory_fixture.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

using Names = std::vector<std::string>;

// The stocks are chosen around the limit of 5 and around a rounding half. The value of the
// inventory is stock times purchase price: Leche gives 3 x 1.50 = 4.5, not 3 x 2.00.
TEST_F(InventoryTest, FiguresAndTableCoverTheWholeCatalogue) {
    const auto lacteos = category("Lácteos", "Pasillo 1");
    product("L-01", "Leche", "1.50", "2.00", "3", lacteos);  // low
    product("Q-9", "Queso", "2.25", "3.10", "5", lacteos);   // exactly 5: not low
    product("A-1", "Arroz", "0.80", "1.20", "4.999");        // low, no category
    product("P-1", "Pan", "0.10", "0.20", "120.125");
    open();

    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "4");
    // 4.5 + 11.25 + 3.9992 + 12.0125 = 31.7617, rounded once.
    EXPECT_EQ(text_of(screen_.get(), "lbl_valor_inventario"), "$ 31.76");
    // Low means strictly below 5 on the exact stock: 3 and 4.999 count, 5 does not. Rounding to
    // the two decimals shown would turn 4.999 into 5.00 and lose Arroz.
    EXPECT_EQ(text_of(screen_.get(), "lbl_bajo_stock"), "2");

    // The rows come by name, not in the order they were put in.
    EXPECT_EQ(names(), (Names{"Arroz", "Leche", "Pan", "Queso"}));
    auto* model = screen_->model();
    const std::int64_t leche_id = model->product(row_of("Leche")).id;
    EXPECT_EQ(model->shown_values(row_of("Leche")),
              (QStringList{QString::number(leche_id), "L-01", "Leche", "Lácteos", "$ 1.50",
                           "$ 2.00", "3.00", "Unidad"}));
    // A product without a category shows dashes, not an empty cell.
    EXPECT_EQ(model->shown_values(row_of("Arroz")).at(ProductTableModel::CATEGORIA), "---");
    // 120.125 lies exactly between two cents and goes up. Formatting it as a double with printf
    // rules would commonly round the half to even and show 120.12.
    EXPECT_EQ(model->shown_values(row_of("Pan")).at(ProductTableModel::STOCK), "120.13");

    // The figures stay those of the whole catalogue whatever is shown.
    type_search("queso");
    ASSERT_EQ(names(), (Names{"Queso"}));
    screen_->set_category_filter("Lácteos");
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "4");
    EXPECT_EQ(text_of(screen_.get(), "lbl_bajo_stock"), "2");
}

// Goes once through the whole path of an edit: double-click, window, save, background reload, new
// figures. It also fixes the limit from the other side: 5 is not low, 3 is.
TEST_F(InventoryTest, StockFiveIsNotLowAndThreeIsOnceSaved) {
    const auto id = product("H-1", "Harina", "1.00", "1.50", "5");
    open();
    ASSERT_EQ(text_of(screen_.get(), "lbl_bajo_stock"), "0");

    double_click_row(table(), row_of("Harina"));
    auto* window = shown_window<ProductDialog>("product_window");
    ASSERT_NE(window, nullptr);
    window->findChild<QLineEdit*>("entry_stock")->setText("3");
    // The save starts a new load, so the figures are read only after the wait that follows.
    click(window, "btn_guardar");
    wait_loaded();

    // The column keeps three decimals, while the table below shows two.
    EXPECT_EQ(stored(id, "producto_stock_total"), "3.000");
    EXPECT_EQ(text_of(screen_.get(), "lbl_bajo_stock"), "1");
    EXPECT_EQ(screen_->model()->shown_values(row_of("Harina")).at(ProductTableModel::STOCK),
              "3.00");
}

// The text is matched anywhere in the name or the code after lowering, and blanks count as typed.
// The panel for an empty result must appear and go with the rows, which the loop checks for every
// text.
TEST_F(InventoryTest, SearchIsLoweredButNeverTrimmed) {
    const auto lacteos = category("Lácteos");
    const auto panaderia = category("Panadería");
    product("X-1", "Leche Entera", "1", "2", "10", lacteos);
    product("X-2", "Lechera Dulce", "1", "2", "10");
    product("LEC-7", "Queso Blanco", "1", "2", "10", lacteos);  // matched by its code
    product("X-3", "Pan Campesino", "1", "2", "10", panaderia);
    open();

    struct Case {
        QString typed;
        Names shown;
    };
    // "leche " with its blank is found in "leche entera" but not in "lechera dulce", where an r
    // follows. " leche" finds nothing, because no name has a blank before that word.
    const std::vector<Case> cases = {
        {"lec", {"Leche Entera", "Lechera Dulce", "Queso Blanco"}},
        {"LEC", {"Leche Entera", "Lechera Dulce", "Queso Blanco"}},
        {"leche", {"Leche Entera", "Lechera Dulce"}},
        {"leche ", {"Leche Entera"}},  // the trailing blank narrows
        {" leche", {}},
        {"", {"Leche Entera", "Lechera Dulce", "Pan Campesino", "Queso Blanco"}},
    };
    for (const Case& c : cases) {
        type_search(c.typed);
        EXPECT_EQ(names(), c.shown) << "'" << c.typed.toStdString() << "'";
        // The panel exists exactly when the table is empty, so one left over from the previous
        // text would be caught here.
        EXPECT_EQ(find("empty_state") != nullptr, c.shown.empty())
            << "'" << c.typed.toStdString() << "'";
    }

    type_search(" LECHE");
    auto* subtitle = find<QLabel>("empty_subtitle");
    ASSERT_NE(subtitle, nullptr);
    // The message quotes the text as it was searched: lowered, with its leading blank still there.
    EXPECT_EQ(subtitle->text(), "No hay coidencias para ' leche' en todas las categorías");
    EXPECT_EQ(find<QLabel>("empty_title")->text(), "No se encontraron productos");
    EXPECT_EQ(find("empty_state")->parentWidget(), find("panel_principal"));
    EXPECT_EQ(find("empty_icon"), nullptr) << "the main panel has no icon renderer";

    // A category and a search together.
    click(screen_.get(), QString("cat_%1").arg(lacteos).toLatin1().constData());
    // Both conditions must hold. "Lechera Dulce" matches the text but has no category, so it drops
    // out.
    type_search("lec");
    EXPECT_EQ(names(), (Names{"Leche Entera", "Queso Blanco"}));
    type_search("pan");
    EXPECT_EQ(names(), Names{});
    // With a filter set, the message names the category where it spoke of all categories before.
    EXPECT_EQ(find<QLabel>("empty_subtitle")->text(), "No hay coidencias para 'pan' en Lácteos");
    type_search("");
    // Clearing the text is enough to remove the panel, although the category filter is still on.
    EXPECT_EQ(find("empty_state"), nullptr);
}

// As the terminal searches: case and accents aside, in names and codes.
TEST_F(InventoryTest, TheSearchIgnoresCaseAndAccents) {
    product("AZ-1", "Azúcar Refinada", "1", "2", "10");
    product("CF-2", "Café Molido", "1", "2", "10");
    product("PÑ-3", "Pan de Año", "1", "2", "10");
    open();
    // Folding applies to both sides: the typed "café" finds "Café" just as the plain "CAFE MOL"
    // does, and ñ counts as n in names and codes alike.
    const std::pair<const char*, Names> cases[] = {
        {"azucar", {"Azúcar Refinada"}}, {"CAFE MOL", {"Café Molido"}}, {"café", {"Café Molido"}},
        {"ano", {"Pan de Año"}},         {"pn-3", {"Pan de Año"}},  // the code folded too
    };
    for (const auto& [typed, shown] : cases) {
        type_search(QString::fromUtf8(typed));
        EXPECT_EQ(names(), shown) << typed;
    }
}

// The text typed during the load must be remembered and applied once the rows come in; a filter
// that ran only on a key press would show both products.
TEST_F(InventoryTest, TypingBeforeTheListArrivesIsAppliedToIt) {
    product("A", "Azúcar", "1", "2", "10");
    product("B", "Café", "1", "2", "10");
    // Built by hand, because open() would wait for the list and leave no moment to type before it.
    screen_ = std::make_unique<InventoryModule>(nullptr, db());
    screen_->resize(1366, 720);
    screen_->show();
    checked_model_ = std::make_unique<CheckedModel>(screen_->model());
    type_search("CAF");
    wait_loaded();
    EXPECT_EQ(names(), (Names{"Café"}));
}

TEST_F(InventoryTest, AFailedLoadIsLoggedSaysWhatToDoAndTheNextLoadShowsTheList) {
    product("A-1", "Arroz", "1.00", "2.00", "10");
    // With its table renamed the read fails at the server, while the rows stay unharmed for the
    // second half of the test.
    server().exec("RENAME TABLE producto TO producto_aparte");
    // open() waits for loading() to become false, so a failed load has to end that state too.
    open();
    // The person reads what to do; the driver's words go to the log.
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          "No se pudieron cargar los productos. Verifique la conexión con el "
                          "servidor e intente de nuevo."}));
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando productos: "));
    // The fragment begins at the dot, which leaves the name of the database out of the comparison.
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, ".producto' doesn't exist"));
    EXPECT_EQ(names(), Names{});
    EXPECT_EQ(find("empty_state"), nullptr) << "nothing was searched: no list arrived";
    // After a failure the figures show zero.
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "0");

    server().exec("RENAME TABLE producto_aparte TO producto");
    screen_->load_products();
    wait_loaded();
    EXPECT_EQ(names(), (Names{"Arroz"}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "1");
    // Still the one error from the first load: the successful one added none.
    EXPECT_EQ(dialogs_->calls_of(DialogKind::error).size(), 1u);
}

// Follows the panel through its states: no filter, one category, another, and back to all. The
// filter is held as a name, while the buttons are told apart by id, and the two equal names show
// the difference.
TEST_F(InventoryTest, CategoryPanelFiltersByNameAndFollowsTheChoice) {
    const auto bebidas = category("Bebidas");
    const auto otra = category("Bebidas", "Depósito");  // same name, another id
    const auto limpieza = category("Limpieza");
    product("1", "Agua", "1", "2", "10", bebidas);
    product("2", "Jugo", "1", "2", "10", otra);
    product("3", "Cloro", "1", "2", "10", limpieza);
    product("4", "Sin Nada", "1", "2", "10");
    open();

    // The byte array made by toLatin1 lives until the end of the full expression, so the pointer
    // is valid for the call to find. Storing it in a variable first would leave it dangling.
    auto entry = [this](std::int64_t id) {
        return find<QPushButton>(QString("cat_%1").arg(id).toLatin1().constData());
    };
    auto pencil = [this](std::int64_t id) {
        return find<QPushButton>(QString("cat_edit_%1").arg(id).toLatin1().constData());
    };
    ASSERT_TRUE(find<QPushButton>("cat_todas")->font().bold());
    // With no category chosen, every entry offers its pencil.
    for (auto id : {bebidas, otra, limpieza}) ASSERT_NE(pencil(id), nullptr);

    click(screen_.get(), QString("cat_%1").arg(bebidas).toLatin1().constData());
    // Lets queued events run, deferred deletions among them, before the panel's buttons are looked
    // up again.
    QTest::qWait(0);
    // The filter is a name: both "Bebidas" are shown.
    EXPECT_EQ(names(), (Names{"Agua", "Jugo"}));
    EXPECT_EQ(screen_->category_filter(), std::optional<std::string>("Bebidas"));
    EXPECT_FALSE(find<QPushButton>("cat_todas")->font().bold());
    EXPECT_EQ(entry(bebidas)->property("role").toString(), "current_nav_button");
    EXPECT_EQ(entry(limpieza)->property("role").toString(), "nav_button");
    EXPECT_EQ(pencil(bebidas), nullptr) << "the active entry has no pencil";
    EXPECT_NE(pencil(limpieza), nullptr);

    click(screen_.get(), QString("cat_%1").arg(limpieza).toLatin1().constData());
    EXPECT_EQ(names(), (Names{"Cloro"}));
    click(screen_.get(), "cat_todas");
    // "Sin Nada" belongs to no category, so it is seen only when no filter is set.
    EXPECT_EQ(names(), (Names{"Agua", "Cloro", "Jugo", "Sin Nada"}));
    // No filter is nullopt, which keeps it distinct from any category name.
    EXPECT_EQ(screen_->category_filter(), std::nullopt);
    EXPECT_TRUE(find<QPushButton>("cat_todas")->font().bold());

    // The filter holds across a reload (here: after a save).
    screen_->set_category_filter("Limpieza");
    // A reload replaces the rows, and the filter must be applied to the new ones.
    screen_->load_products();
    wait_loaded();
    EXPECT_EQ(names(), (Names{"Cloro"}));
}

// An empty store still has to accept a first product: the window offers "General" by itself, and
// the product is written with category id 1 although no such row exists.
TEST_F(InventoryTest, NewProductWithNoCategoryInTheStoreGetsGeneralAndIdOne) {
    open();
    click(screen_.get(), "btn_nuevo_producto");
    auto* window = shown_window<ProductDialog>("product_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Nuevo Producto");
    EXPECT_EQ(window->size(), QSize(500, 700));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->findChild<QLabel*>("lbl_titulo_producto")->text(), "Crear Nuevo Producto");
    EXPECT_EQ(items(window, "combo_categoria"), QStringList{"General"});
    EXPECT_EQ(items(window, "combo_unidad").size(), 14);
    EXPECT_EQ(field(window, "combo_unidad"), "Unidad");
    for (const char* name : {"entry_codigo", "entry_nombre", "entry_precio_compra",
                             "entry_precio_venta", "entry_stock"})
        EXPECT_EQ(field(window, name), "") << name;

    // The purchase price is left empty, which is accepted and stored as 0.
    fill(window, {"7591", "General", "Galletas María", "", "1.25", "40", "Paquete"});
    click(window, "btn_guardar");

    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Ok"}));
    EXPECT_EQ(shown_window("product_window"), nullptr);
    // Read without waiting: the write is finished when the click returns, and only the reload of
    // the list runs in the background.
    const auto id = server().scalar("SELECT MAX(producto_id) FROM producto").to_int();
    EXPECT_EQ(stored(id, "categoria_id"), "1");
    EXPECT_EQ(stored(id, "producto_precio_compra"), "0.00");  // an empty price is 0
    EXPECT_EQ(stored(id, "producto_tipo_unidad"), "Paquete");
    wait_loaded();
    EXPECT_EQ(names(), (Names{"Galletas María"}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "1");
}

// What is saved follows from the text in the drop-down: an exact match with a category name gives
// that category's id, and any other text gives 1. The product's old category id plays no part.
TEST_F(InventoryTest, TheCategoryTextDecidesTheCategoryId) {
    const auto a = category("Abarrotes");
    const auto b = category("Bebidas");
    // No category has id 999, so the product stands for one whose category was removed.
    const auto id = product("C-1", "Cola", "1.00", "2.00", "10", 999);  // its category is gone
    open();
    ASSERT_EQ(screen_->model()->shown_values(0).at(ProductTableModel::CATEGORIA), "---");

    struct Case {
        std::optional<QString> typed;  // none: the drop-down left as it opens
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, a},        // no category: the first name is offered
        {QString("Bebidas"), b},  // an existing name
        {QString("bebidas"), 1},  // names compare exactly
        {QString("Inexistente"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<untouched>").toStdString());
        // The previous round's save gave the product another category, so the missing one is put
        // back directly in the table.
        server().exec("UPDATE producto SET categoria_id = 999 WHERE producto_id = ?",
                      {Value(static_cast<long long>(id))});
        // The change was made behind the screen's back; without a reload the window would open on
        // the old row.
        screen_->load_products();
        wait_loaded();
        double_click_row(table(), 0);
        auto* window = shown_window<ProductDialog>("product_window");
        ASSERT_NE(window, nullptr);
        // The missing category cannot be shown, so the first name stands in the box. Saving
        // without touching it therefore moves the product to "Abarrotes".
        EXPECT_EQ(field(window, "combo_categoria"), "Abarrotes");
        if (c.typed) window->findChild<QComboBox*>("combo_categoria")->setCurrentText(*c.typed);
        click(window, "btn_guardar");
        EXPECT_EQ(stored(id, "categoria_id"), std::to_string(c.expected));
        // Lets this round's reload finish before the next one changes the row and loads again.
        wait_loaded();
    }
}

// The first half checks how stored values are turned into field text, the second how field text is
// turned into stored values. All seven fields are changed, so a column left out of the update
// would keep its old value and be noticed.
TEST_F(InventoryTest, EditingShowsTheStoredValuesAndWritesAllSeven) {
    const auto a = category("Abarrotes");
    const auto b = category("Charcutería");
    const auto id = product("J-7", "Jamón", "4.10", "6.50", "2.5", b, "Kilogramo");
    open();
    double_click_row(table(), row_of("Jamón"));
    auto* window = shown_window<ProductDialog>("product_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Editar Producto");
    EXPECT_EQ(window->findChild<QLabel*>("lbl_titulo_producto")->text(), "Editar: Jamón");
    EXPECT_EQ(field(window, "entry_codigo"), "J-7");
    EXPECT_EQ(field(window, "combo_categoria"), "Charcutería");
    EXPECT_EQ(field(window, "entry_nombre"), "Jamón");
    EXPECT_EQ(field(window, "entry_precio_compra"), "4.10");
    EXPECT_EQ(field(window, "entry_precio_venta"), "6.50");
    // The column holds three decimals and the table would show 2.50, but the field drops the
    // trailing zeros. Prices keep their two, as 4.10 does.
    EXPECT_EQ(field(window, "entry_stock"), "2.5");
    EXPECT_EQ(field(window, "combo_unidad"), "Kilogramo");

    // Code and name as typed (blanks kept); the stock replaces the stored one.
    fill(window, {" J-8 ", "Abarrotes", "Jamón Serrano ", "5", "4.9991", "0.0004", "Libra"});
    click(window, "btn_guardar");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Ok"}));
    EXPECT_EQ(stored(id, "producto_codigo"), " J-8 ");
    EXPECT_EQ(stored(id, "producto_nombre"), "Jamón Serrano ");
    EXPECT_EQ(stored(id, "producto_precio_compra"), "5.00");
    EXPECT_EQ(stored(id, "producto_precio_venta_1"), "5.00");  // 4.9991 to cents
    // 0.0004 is less than half of the last decimal kept, 0.001, so it becomes zero.
    EXPECT_EQ(stored(id, "producto_stock_total"), "0.000");
    EXPECT_EQ(stored(id, "producto_tipo_unidad"), "Libra");
    EXPECT_EQ(stored(id, "categoria_id"), std::to_string(a));
    // The product was changed in place, not added a second time.
    EXPECT_EQ(product_count(), 1);
}

// What the three number fields refuse, typed with the keys: the warning
// names the field as its caption reads, the window stays open with what was
// typed, nothing is written.
TEST_F(InventoryTest, NumberFieldsRefuseByNameAndWriteNothing) {
    open();
    // The text a refusal must contain for each field: its caption, an example of a number, and the
    // largest value as the message prints it.
    struct Field {
        const char* name;
        const char* caption;
        const char* example;
        const char* most;
    };
    // Prices allow ten digits before the point and two after it, stock nine and three. The
    // messages differ accordingly.
    const Field fields[] = {
        {"entry_precio_compra", "Precio Compra ($)", "12,50 o 12.50", "9,999,999,999.99"},
        {"entry_precio_venta", "Precio Venta ($)", "12,50 o 12.50", "9,999,999,999.99"},
        {"entry_stock", "Stock Actual", "0,750 o 0.750", "999,999,999.999"},
    };
    for (const Field& f : fields) {
        const QString named = QStringLiteral("El campo \"%1\"").arg(QString::fromUtf8(f.caption));
        const QString not_a_number =
            named + QStringLiteral(" pide un número, como %1.").arg(QLatin1String(f.example));
        // "1e309" and "nan" are forms that strtod takes, so they show that the fields follow a
        // stricter rule. "2,500" could be 2500 or 2.5 and is refused rather than guessed.
        // 10000000000 is just one cent above the largest price, and the limit holds for negative
        // numbers too.
        const std::vector<std::pair<QString, QString>> bad = {
            {"abc", not_a_number},
            {"1e309", not_a_number},
            {"nan", not_a_number},
            {"$5", not_a_number},
            {"--1", not_a_number},
            {"1 000", not_a_number},
            {"1.2.3", named +
                          " tiene los separadores de miles mal puestos: escriba el número "
                          "sin ellos, como " +
                          QLatin1String(f.example) + "."},
            {"2,500", named + " no deja claro si \"2,500\" es 2500 o 2,5: escriba 2500 o 2,5."},
            {"10000000000", named + " admite como máximo " + QLatin1String(f.most) + "."},
            {"-10000000000", named + " admite como máximo " + QLatin1String(f.most) + "."},
        };
        for (const auto& [value, refusal] : bad) {
            SCOPED_TRACE(std::string(f.name) + " = '" + value.toStdString() + "'");
            click(screen_.get(), "btn_nuevo_producto");
            auto* window = shown_window<ProductDialog>("product_window");
            ASSERT_NE(window, nullptr);
            // Every field first gets a valid value, so the one retyped next is the only possible
            // cause of the refusal.
            fill(window, {"C", "General", "Nombre", "1", "2", "3", "Unidad"});
            retype(window, f.name, value);
            // The list is compared as a whole below, so it must hold nothing but this save's
            // dialogs.
            dialogs_->clear_calls();
            click(window, "btn_guardar");
            // Exactly one warning: the save stops at the refusal and adds no second message.
            EXPECT_EQ(dialogs_->calls(),
                      (std::vector<DialogCall>{{DialogKind::warning, "Atención", refusal}}));
            EXPECT_TRUE(window->isVisible()) << "the window stays open";
            EXPECT_EQ(window->findChild<QLineEdit*>(f.name)->text(), value)
                << "with what was typed";
            EXPECT_EQ(product_count(), 0);
            // The refused window would otherwise stay open and could be found in place of the next
            // round's.
            window->close();
            QTest::qWait(0);
        }
    }
}

// A decimal comma or point, thousands where they are clear, an empty field
// as 0 and negatives passed on, typed with the keys into the edit window.
TEST_F(InventoryTest, NumberFieldsTakeACommaEmptyAsZeroAndPassNegativesOn) {
    const auto id = product("N", "Nuez", "1.00", "2.00", "3");
    open();
    struct Case {
        QString compra, venta, stock;
        const char *compra_db, *venta_db, *stock_db;
    };
    // When both separators appear, the last one is the decimal: "1.234,50" and "1,234.5" both give
    // 1234.50. "0,750" is clear where "2,500" is not, since no group of thousands starts with a
    // lone zero. Extra decimals are rounded: 1.0051 becomes 1.01 and 2.0004 becomes 2.000. The
    // last row holds the largest values the columns' limits admit for cost and stock.
    const std::vector<Case> cases = {
        {"", "", "", "0.00", "0.00", "0.000"},
        {"0,90", "1,5", "0,750", "0.90", "1.50", "0.750"},
        {"1.234,50", "1,234.5", "1.250,5", "1234.50", "1234.50", "1250.500"},
        {" 7 ", "+8", "9.", "7.00", "8.00", "9.000"},
        {".5", "1.0051", "2.0004", "0.50", "1.01", "2.000"},
        // No other check is made: negatives and a price below cost go as typed.
        {"-3", "-1,5", "-2.25", "-3.00", "-1.50", "-2.250"},
        {"9999999999.99", "0.01", "999999999.999", "9999999999.99", "0.01", "999999999.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.compra + "|" + c.venta + "|" + c.stock).toStdString());
        // There is one product, so row 0 is the same one in every round, each time with the values
        // saved by the round before.
        double_click_row(table(), 0);
        auto* window = shown_window<ProductDialog>("product_window");
        ASSERT_NE(window, nullptr);
        retype(window, "entry_precio_compra", c.compra);
        retype(window, "entry_precio_venta", c.venta);
        retype(window, "entry_stock", c.stock);
        click(window, "btn_guardar");
        EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Ok"}));
        EXPECT_EQ(stored(id, "producto_precio_compra"), c.compra_db);
        EXPECT_EQ(stored(id, "producto_precio_venta_1"), c.venta_db);
        EXPECT_EQ(stored(id, "producto_stock_total"), c.stock_db);
        // The next double-click needs the reloaded row; a load still running could replace the
        // rows under it.
        wait_loaded();
    }
}

// Here the numbers are fine and the refusal comes from the store, so the error arrives by another
// way than the warnings about number fields.
TEST_F(InventoryTest, AStoreRefusalKeepsTheWindowOpenWithItsText) {
    open();
    click(screen_.get(), "btn_nuevo_producto");
    auto* window = shown_window<ProductDialog>("product_window");
    ASSERT_NE(window, nullptr);
    // 300 characters exceed the 255 the name may have.
    fill(window, {"C", "General", QString(300, 'n'), "1", "2", "3", "Unidad"});
    click(window, "btn_guardar");
    // Named as the form labels the field, not as its column.
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          "El campo \"Nombre del Producto\" admite como máximo 255 caracteres"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(product_count(), 0);
}

// The button follows the selection, and the question states how many rows are selected. Saying no
// must change nothing, and saying yes removes just those rows.
TEST_F(InventoryTest, DeletingSelectedProductsAsksWithTheCount) {
    for (const char* n : {"Ajo", "Berro", "Cebolla", "Durazno", "Espinaca"})
        product(n, n, "1", "2", "10");
    open();
    auto* eliminar = find<QPushButton>("btn_eliminar_productos");
    EXPECT_FALSE(eliminar->isEnabled());
    // A plain click starts the selection and the control clicks add to it, leaving out the rows in
    // between.
    click_row(table(), row_of("Ajo"));
    click_row(table(), row_of("Cebolla"), Qt::ControlModifier);
    click_row(table(), row_of("Durazno"), Qt::ControlModifier);
    EXPECT_TRUE(eliminar->isEnabled());

    // Set beforehand, because the question is answered while the click is still being handled.
    dialogs_->answer_yes_no(false);
    click(screen_.get(), "btn_eliminar_productos");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::question, "Confirmar", "Eliminar 3 productos?"}));
    EXPECT_EQ(product_count(), 5);

    dialogs_->answer_yes_no(true);
    // The rows are not selected again: the three are still selected after the refusal, and the
    // count falls from 5 to 2.
    click(screen_.get(), "btn_eliminar_productos");
    wait_loaded();
    EXPECT_EQ(product_count(), 2);
    EXPECT_EQ(names(), (Names{"Berro", "Espinaca"}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_productos"), "2");
    // The deleted rows took the selection with them, so there is nothing left to delete.
    EXPECT_FALSE(eliminar->isEnabled());
    // The two calls are the question asked twice.
    EXPECT_EQ(dialogs_->calls().size(), 2u) << "no message follows a deletion";

    // Taking the last row out of the selection disables the button again.
    click_row(table(), 0);
    ASSERT_TRUE(eliminar->isEnabled());
    // A control click on a selected row takes it out of the selection.
    click_row(table(), 0, Qt::ControlModifier);
    EXPECT_FALSE(eliminar->isEnabled());
}

// Deletions stand on their own: one that fails neither stops the others nor undoes them, and the
// person is told at the end.
TEST_F(InventoryTest, AProductTheServerKeepsIsReportedAndTheOthersStillGo) {
    product("1", "Ajo", "1", "2", "10");
    const auto kept = product("2", "Protegido", "1", "2", "10");
    product("3", "Zanahoria", "1", "2", "10");
    // Refuses a single row by its name and lets the other two go.
    server().exec(
        "CREATE TRIGGER no_borrar_protegido BEFORE DELETE ON producto FOR EACH ROW "
        "IF OLD.producto_nombre = 'Protegido' THEN "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Producto protegido'; END IF");
    open();
    // Control clicks from the first row on gather all three rows.
    for (int row = 0; row < 3; ++row) click_row(table(), row, Qt::ControlModifier);
    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_productos");
    wait_loaded();

    const DialogCall call = dialogs_->last();
    EXPECT_EQ(call.kind, DialogKind::error);
    EXPECT_EQ(call.title, "Error");
    // The first line counts failures against the number selected, 1 of 3; the server's reason
    // comes after the line break.
    EXPECT_TRUE(call.text.startsWith("No se pudieron eliminar 1 de 3 productos.\n"))
        << call.text.toStdString();
    EXPECT_TRUE(call.text.contains("Producto protegido")) << call.text.toStdString();
    EXPECT_EQ(product_count(), 1);
    EXPECT_EQ(stored(kept, "producto_nombre"), "Protegido");
    // The list was reloaded in spite of the error, so the two deleted products are no longer
    // shown.
    EXPECT_EQ(names(), (Names{"Protegido"}));
}

// Takes one category through its whole life in the window and watches three places after each
// step: the stored row, the entry in the panel, and the category shown beside a product.
TEST_F(InventoryTest, CategoryWindowCreatesRenamesAndDeletes) {
    const auto otros = category("Otros");
    open();
    click(screen_.get(), "btn_nueva_categoria");
    auto* window = shown_window<InventoryCategoryDialog>("inventory_category_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Nueva Categoría");
    EXPECT_EQ(window->size(), QSize(400, 300));
    // A category that is not stored yet cannot be deleted, so the button is missing.
    EXPECT_EQ(window->findChild<QPushButton*>("btn_eliminar"), nullptr);

    // Blanks alone count as no name, since the text is trimmed before it is checked.
    window->findChild<QLineEdit*>("entry_nombre_categoria")->setText("   ");
    click(window, "btn_guardar");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Error", "Nombre requerido"}));
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM categoria").to_int(), 1);

    // Unlike the name of a product, both texts lose their outer blanks before they are stored.
    window->findChild<QLineEdit*>("entry_nombre_categoria")->setText("  Bebidas ");
    window->findChild<QLineEdit*>("entry_ubicacion")->setText(" Pasillo 2 ");
    click(window, "btn_guardar");
    EXPECT_EQ(shown_window("inventory_category_window"), nullptr);
    const auto bebidas = server().scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
    EXPECT_EQ(server()
                  .scalar("SELECT CONCAT(categoria_nombre, '|', categoria_ubicacion) FROM "
                          "categoria WHERE categoria_id = ?",
                          {Value(static_cast<long long>(bebidas))})
                  .to_string(),
              "Bebidas|Pasillo 2");
    // Kept as a string because the entry is looked up again at the end, when it must be gone. It
    // is built from the id, so the renaming does not affect it.
    const std::string bebidas_entry = "cat_" + std::to_string(bebidas);
    // The panel shows the new entry without waiting for the product list.
    ASSERT_NE(find<QPushButton>(bebidas_entry.c_str()), nullptr);
    auto toasts = screen_->findChildren<ToastNotification*>();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.back()->accessibleName(), "Cambios guardados con éxito");
    EXPECT_EQ(toasts.back()->property("kind").toString(), "success");
    wait_loaded();

    product("A", "Agua", "1", "2", "10", bebidas);
    // The product went in through the store, so the screen learns of it only by loading again.
    screen_->load_products();
    wait_loaded();
    // Renamed from its pencil: the table shows the new name at once.
    click(screen_.get(), ("cat_edit_" + std::to_string(bebidas)).c_str());
    // The first window was closed by its save, so the pointer has to be fetched anew for each
    // window.
    window = shown_window<InventoryCategoryDialog>("inventory_category_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Gestión de Categoría");
    EXPECT_EQ(window->findChild<QLineEdit*>("entry_nombre_categoria")->text(), "Bebidas");
    EXPECT_EQ(window->findChild<QLineEdit*>("entry_ubicacion")->text(), "Pasillo 2");
    window->findChild<QLineEdit*>("entry_nombre_categoria")->setText("Refrescos");
    click(window, "btn_guardar");
    wait_loaded();
    EXPECT_EQ(screen_->model()->shown_values(row_of("Agua")).at(ProductTableModel::CATEGORIA),
              "Refrescos");

    // Deleted while another filter is set: the filter goes, the product stays.
    click(screen_.get(), ("cat_" + std::to_string(otros)).c_str());
    // The pencil is there because the filter stands on another category; an active entry would
    // have none.
    click(screen_.get(), ("cat_edit_" + std::to_string(bebidas)).c_str());
    window = shown_window<InventoryCategoryDialog>("inventory_category_window");
    ASSERT_NE(window, nullptr);
    dialogs_->answer_yes_no(true);
    click(window, "btn_eliminar");
    EXPECT_TRUE(dialogs_->saw(DialogKind::question, "Confirmar",
                              "¿Eliminar categoría? Los productos quedarán sin categoría."));
    wait_loaded();
    EXPECT_EQ(shown_window("inventory_category_window"), nullptr);
    // The filter was on "Otros", not on the deleted category, and is dropped all the same.
    EXPECT_EQ(screen_->category_filter(), std::nullopt);
    EXPECT_EQ(find(bebidas_entry.c_str()), nullptr);
    EXPECT_EQ(names(), (Names{"Agua"}));
    // Deleting the category left its product in place and only took the name away, as the question
    // had announced.
    EXPECT_EQ(screen_->model()->shown_values(0).at(ProductTableModel::CATEGORIA), "---");
    EXPECT_EQ(product_count(), 1);
    // Fetched again, since the earlier list was taken before this toast existed.
    toasts = screen_->findChildren<ToastNotification*>();
    EXPECT_EQ(toasts.back()->accessibleName(), "Categoría eliminada");
    // A completed deletion is announced as a warning, where a save is a success.
    EXPECT_EQ(toasts.back()->property("kind").toString(), "warning");
}

TEST_F(InventoryTest, ARefusedCategoryDeletionKeepsTheWindowOpen) {
    const auto fija = category("Fija");
    // Refuses the deletion of any category, so the window's request reaches the server and fails
    // there.
    server().exec(
        "CREATE TRIGGER no_borrar_fija BEFORE DELETE ON categoria FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Categoría fija'");
    open();
    click(screen_.get(), ("cat_edit_" + std::to_string(fija)).c_str());
    auto* window = shown_window<InventoryCategoryDialog>("inventory_category_window");
    ASSERT_NE(window, nullptr);
    dialogs_->answer_yes_no(true);
    click(window, "btn_eliminar");
    const DialogCall call = dialogs_->last();
    EXPECT_EQ(call.kind, DialogKind::error);
    // The server's own text is passed on to the person, unlike a failed product load, where it
    // goes to the log.
    EXPECT_TRUE(call.text.contains("Categoría fija")) << call.text.toStdString();
    EXPECT_TRUE(window->isVisible());
    // The entry must stay in the panel, because the category is still stored.
    EXPECT_NE(find(("cat_" + std::to_string(fija)).c_str()), nullptr);
}

}  // namespace
}  // namespace pos::test
