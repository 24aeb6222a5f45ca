/*
 * Checks the bakery screen from end to end: costing a recipe, suggesting and storing a sale price,
 * producing from stock, and managing saved recipes. Most tests seed the same small shop, work the
 * screen through the fixture's helpers, then compare labels, table rows and recorded dialogs with
 * the rows left in the database. Expected amounts are worked out by hand from the seeded prices,
 * so changing a price or a stock in shop() shifts figures in many tests. Steps within a test build
 * on each other, since typed quantities, margins and filters stay in place until something
 * replaces them.
 */
#include <string>
#include <vector>

#include <QSignalSpy>

#include "bakery_fixture.h"
#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"

namespace pos::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Flour at 1.20 and yeast at 5.00 a kilo; bread sold at 0.50.
struct Shop {
    // Product ids, in the order shop() lists them; its braces set the fields by position.
    std::int64_t harina, levadura, pan;
};

class BakeryScreenTest : public BakeryTest {
  protected:
    // Flour is the ingredient that runs out first: at 0.250 a loaf, 5.000 kg make 20 loaves, while
    // 1.000 kg of yeast at 0.010 would make 100. The bread's purchase price of 0.00 keeps the
    // purchase price question out of these tests.
    Shop shop(const std::string& harina_stock = "5.000") {
        return {product("Harina", "1.20", harina_stock), product("Levadura", "5.00", "1.000"),
                product("Pan Campesino", "0.00", "0.000", "Unidad", "0.50")};
    }
    // Saves through the database and not through the screen, so a screen that is already open
    // shows these lines only after the product is chosen again.
    void bread_recipe(const Shop& s) {
        ASSERT_TRUE(db().save_receta(s.pan, "Pan Campesino",
                                     {line(s.harina, "0.250"), line(s.levadura, "0.010")})
                        .ok);
    }
};

TEST_F(BakeryScreenTest, CostASavedRecipeSetItsPriceAndProduceIt) {
    const Shop s = shop();
    build();
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 0.00");
    EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), "Precio Sugerido: $ 0.00");
    EXPECT_EQ(text_of(screen_.get(), "lbl_precio_actual"), "Precio de Venta Actual: $ 0.00");
    EXPECT_EQ(find<QPushButton>(screen_.get(), "btn_producto")->text(),
              "Seleccionar Producto Final...");

    // The picker opens with its search entry focused and lists sale prices.
    click(screen_.get(), "btn_producto");
    ProductPickerDialog* picker = screen_->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Seleccionar Producto Final");
    EXPECT_EQ(picker->size(), QSize(500, 500));
    EXPECT_EQ(QApplication::focusWidget(), picker->search_entry());
    // The ingredients are listed too: at this point any product can be picked as the finished one.
    EXPECT_EQ(picker->model()->rowCount(), 3);
    pick("pan", "Pan Campesino");
    EXPECT_EQ(screen_->picker(), nullptr) << "the picker closes on a choice";
    EXPECT_EQ(find<QPushButton>(screen_.get(), "btn_producto")->text(), "Pan Campesino");
    EXPECT_EQ(find<QPushButton>(screen_.get(), "btn_producto")->property("role").toString(),
              "success_button");
    EXPECT_EQ(text_of(screen_.get(), "lbl_precio_actual"), "Precio de Venta Actual: $ 0.50");

    add_ingredient("Harina", "0.25");
    EXPECT_EQ(screen_->picker(), nullptr) << "both windows close on a confirmed quantity";
    add_ingredient("Levadura", "0.01");
    // Flour costs 0.25 x 1.20 = 0.30 and yeast 0.01 x 5.00 = 0.05, together 0.35. A margin of 30 %
    // makes 0.455, which is rounded to 0.46.
    EXPECT_EQ(table_rows(), (Rows{{"Harina", "0.25 Kilogramo", "$ 1.20", "$ 0.30"},
                                  {"Levadura", "0.01 Kilogramo", "$ 5.00", "$ 0.05"}}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 0.35");
    EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), "Precio Sugerido: $ 0.46");  // 0.455

    click(screen_.get(), "btn_guardar_receta");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Receta guardada correctamente"}));
    // The database keeps three decimals, so the 0.25 typed on screen comes back as "0.250".
    EXPECT_EQ(stored(s.pan), (std::vector<std::pair<std::int64_t, std::string>>{
                                 {s.harina, "0.250"}, {s.levadura, "0.010"}}));

    click(screen_.get(), "btn_actualizar_precio");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito",
                                            "Precio de venta actualizado correctamente."}));
    EXPECT_EQ(sale_price(s.pan), "0.46");
    EXPECT_EQ(text_of(screen_.get(), "lbl_precio_actual"), "Precio de Venta Actual: $ 0.46");
    EXPECT_EQ(
        server()
            .scalar("SELECT producto_precio_compra FROM producto WHERE producto_id = ?", {s.pan})
            .to_string(),
        "0.00")
        << "only the sale price changes";

    retype(screen_.get(), "entry_cantidad_producir", "10");
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Producción Exitosa",
                                            "Producción exitosa de 10.0 unidades"}));
    // Ten loaves take 10 x 0.250 = 2.500 of the 5.000 kg of flour and 10 x 0.010 = 0.100 of the
    // 1.000 kg of yeast, and add 10 to the bread's stock of 0.
    EXPECT_EQ(stock(s.harina), "2.500");
    EXPECT_EQ(stock(s.levadura), "0.900");
    EXPECT_EQ(stock(s.pan), "10.000");
}

TEST_F(BakeryScreenTest, ProductionFollowsTheStoredRecipeOrChangesNothing) {
    const Shop s = shop("2.400");
    build();
    choose_product("Pan Campesino");
    retype(screen_.get(), "entry_cantidad_producir", "10");
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Fallo en Producción",
                                            "No existe receta para este producto"}));

    bread_recipe(s);
    // Choosing the product again is what brings the new recipe into the table. The 10 typed
    // earlier stays in its entry, so the next click asks for ten loaves without retyping.
    choose_product("Pan Campesino");
    ASSERT_EQ(table_rows().size(), 2u) << "the stored recipe loads with the product";
    // 10 loaves need 2.5 kg of flour; 2.4 kg are in stock.
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Fallo en Producción",
                                            "Stock insuficiente de: Harina"}));
    EXPECT_EQ(stock(s.harina), "2.400");
    // There was yeast enough for ten loaves, 0.100 of 1.000 kg, yet none is taken: one short
    // ingredient stops the whole production.
    EXPECT_EQ(stock(s.levadura), "1.000");
    EXPECT_EQ(stock(s.pan), "0.000");

    // A line removed on screen and not saved still counts: the stored recipe is used.
    click_remove(1);
    EXPECT_EQ(table_rows(), (Rows{{"Harina", "0.25 Kilogramo", "$ 1.20", "$ 0.30"}}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 0.30");
    retype(screen_.get(), "entry_cantidad_producir", "2");
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Producción Exitosa",
                                            "Producción exitosa de 2.0 unidades"}));
    // Two loaves use 0.500 kg of flour, 2.400 down to 1.900, and 0.020 kg of yeast, 1.000 down to
    // 0.980, although the yeast line is no longer in the table.
    EXPECT_EQ(stock(s.harina), "1.900");
    EXPECT_EQ(stock(s.levadura), "0.980");
    EXPECT_EQ(stock(s.pan), "2.000");
}

TEST_F(BakeryScreenTest, LinesAreRoundedInTheTableAndExactWhileTypingTheMargin) {
    product("Harina de Maíz", "1.00", "10");
    product("Torta", "0.00", "0", "Unidad");
    build();
    choose_product("Torta");
    // The same ingredient three times: three lines, each costed.
    for (int i = 0; i < 3; ++i) add_ingredient("Harina de Maíz", "0.333");
    EXPECT_EQ(table_rows(), (Rows(3, {"Harina de Maíz", "0.333 Kilogramo", "$ 1.00", "$ 0.33"})));
    // After a line is added the cost is the sum of the rounded rows: 0.333 x 1.00 shows as 0.33,
    // and three of them make 0.99. The suggestion follows from that, 0.99 x 1.30 = 1.287, shown as
    // 1.29.
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 0.99");
    EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), "Precio Sugerido: $ 1.29");

    // Typing recomputes from the exact sum, 0.999.
    retype(screen_.get(), "entry_margen", "30");
    // The lines have not changed, but the cost now comes from 3 x 0.333 = 0.999, shown as 1.00,
    // and the suggestion from 0.999 x 1.30 = 1.2987. Both labels therefore move by a cent when the
    // margin is typed.
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 1.00");
    EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), "Precio Sugerido: $ 1.30");
    // A margin that is no number leaves the last suggestion; each key counts,
    // so "1e309" suggests at 1 % before the "e" and then keeps that.
    const std::pair<const char*, const char*> typed[] = {
        {"abc", "Precio Sugerido: $ 1.30"},
        {"1e309", "Precio Sugerido: $ 1.01"},
        {"", "Precio Sugerido: $ 1.01"},
        {"30%", "Precio Sugerido: $ 1.30"},
    };
    // The order of the rows matters, as an unreadable margin is expected to show what the row
    // before it left. "1e309" gives 0.999 x 1.01 = 1.00899 at its first key; it passes through
    // "1e3" on the way, and the unchanged 1.01 shows that the exponent form is not taken as a
    // number.
    for (const auto& [margin, shown] : typed) {
        retype(screen_.get(), "entry_margen", margin);
        EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), shown) << margin;
    }
    // Negative margins count as numbers: 0.999 x 0.50 = 0.4995, shown as 0.50.
    retype(screen_.get(), "entry_margen", "-50");
    EXPECT_EQ(text_of(screen_.get(), "lbl_sugerido"), "Precio Sugerido: $ 0.50");
}

// One run of the price update: a single ingredient line, a margin, and what must be asked and
// stored. The finished product starts with a sale price of 9.99 in each case.
struct PriceCase {
    const char* label;
    const char* cantidad;  // of the one ingredient, at 2.00 a kilo
    const char* margen;
    const char* compra;  // the finished product's purchase price
    // The questions expected, in order; answers holds one reply for each of them.
    std::vector<DialogCall> questions;
    std::vector<bool> answers;
    // "9.99" stands for "not updated": the test then expects no success message either.
    const char* stored_after;
};

TEST_F(BakeryScreenTest, PriceUpdateAsksBeforeALossOrAPriceBelowThePurchasePrice) {
    // %1 is the new price and %2 the amount it falls short of, both already formatted with two
    // decimals. A loss can therefore read "$ 1.00" against "$ 1.00": the price of 1.00 is compared
    // with the exact cost of 1.004, which the text rounds.
    const QString loss = QStringLiteral(
        "El precio de venta calculado (%1) es INFERIOR al costo de producción "
        "(%2).\n\n¿Está seguro de que desea vender a pérdida?");
    const QString alert = QStringLiteral(
        "El nuevo precio (%1) es menor al precio de compra base (%2).\n\n¿Desea continuar con "
        "esta actualización?");
    // The loss question comes first and the purchase price question second. With 0.5 kg the cost
    // is 1.00: a 30 % margin gives 1.30, above the cost but under a purchase price of 2.00, so
    // only the second is asked. A margin of -10 % gives 0.90, under both 1.00 and 0.95, so both
    // are asked and both need a yes.
    const std::vector<PriceCase> cases = {
        // 0.502 x 2.00 = 1.004; at 0 % the cents make 1.00, below the cost.
        {"margin 0 rounds below the cost, no",
         "0.502",
         "0",
         "0.00",
         {{DialogKind::question, "Confirmar", loss.arg("$ 1.00", "$ 1.00")}},
         {false},
         "9.99"},
        {"margin 0 rounds below the cost, yes",
         "0.502",
         "0",
         "0.00",
         {{DialogKind::question, "Confirmar", loss.arg("$ 1.00", "$ 1.00")}},
         {true},
         "1.00"},
        {"above the cost, below the purchase price, no",
         "0.5",
         "30",
         "2.00",
         {{DialogKind::question, "Alerta de Margen", alert.arg("$ 1.30", "$ 2.00")}},
         {false},
         "9.99"},
        {"a purchase price of 0 never asks", "0.5", "30", "0.00", {}, {}, "1.30"},
        {"negative margin below both, yes twice",
         "0.5",
         "-10",
         "0.95",
         {{DialogKind::question, "Confirmar", loss.arg("$ 0.90", "$ 1.00")},
          {DialogKind::question, "Alerta de Margen", alert.arg("$ 0.90", "$ 0.95")}},
         {true, true},
         "0.90"},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The label goes into the names, so the lookups by name below find this case's own
        // products although the earlier cases' rows are still there.
        const auto insumo = product(std::string("Insumo ") + c.label, "2.00", "10");
        const auto final =
            product(std::string("Final ") + c.label, c.compra, "0", "Unidad", "9.99");
        // A new screen for each case, so no line or margin carries over from the one before.
        build();
        screen_->set_producto(db().get_products(std::string("Final ") + c.label).at(0));
        // The parse result is dereferenced unchecked, so cantidad must be a valid quantity in
        // every case.
        screen_->agregar_linea(db().get_products(std::string("Insumo ") + c.label).at(0),
                               *Quantity::parse(c.cantidad));
        retype(screen_.get(), "entry_margen", c.margen);
        // The replies are queued before the click because the questions are asked while it is
        // being handled. The recorded calls are cleared just before it, so the comparison below
        // covers this click alone.
        for (bool a : c.answers) dialogs_->answer_yes_no(a);
        dialogs_->clear_calls();
        click(screen_.get(), "btn_actualizar_precio");
        std::vector<DialogCall> expected = c.questions;
        if (std::string(c.stored_after) != "9.99")
            expected.push_back(
                {DialogKind::info, "Éxito", "Precio de venta actualizado correctamente."});
        EXPECT_EQ(dialogs_->calls(), expected);
        EXPECT_EQ(sale_price(final), c.stored_after);
        (void)insumo;
    }
}

// Every refusal names the problem and writes nothing.
TEST_F(BakeryScreenTest, BadInputIsRefusedWithItsMessageAndWritesNothing) {
    // The screen is taken through its states in order: no product, a product without lines, one
    // line in the table, and finally a stored recipe. Each block needs the state the one before it
    // left.
    const Shop s = shop();
    build();
    click(screen_.get(), "btn_agregar_ingrediente");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Atención",
                                            "Seleccione primero el producto final."}));
    EXPECT_EQ(screen_->picker(), nullptr);
    click(screen_.get(), "btn_actualizar_precio");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención", "Seleccione un producto primero."}));
    dialogs_->clear_calls();
    click(screen_.get(), "btn_guardar_receta");
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_TRUE(dialogs_->calls().empty()) << "without a product nothing happens";

    choose_product("Pan Campesino");
    click(screen_.get(), "btn_guardar_receta");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención",
                          "Agregue al menos un ingrediente antes de guardar la receta."}));
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM receta").to_int(), 0);
    click(screen_.get(), "btn_actualizar_precio");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención",
                          "El costo de producción debe ser mayor a 0. Agregue ingredientes a la "
                          "receta."}));

    // The finished product cannot be its own ingredient: the picker stays.
    click(screen_.get(), "btn_agregar_ingrediente");
    pick("Pan", "Pan Campesino");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención",
                          "El producto final no puede ser ingrediente de su propia receta."}));
    EXPECT_EQ(quantity_dialog(), nullptr);
    ASSERT_NE(screen_->picker(), nullptr);
    // The refused choice leaves the picker open, so it is closed by hand, and the event loop is
    // run before the button is used to open another.
    screen_->picker()->close();
    QTest::qWait(0);

    // Ingredient quantities: the window stays open, no line is added.
    click(screen_.get(), "btn_agregar_ingrediente");
    pick("Har", "Harina");
    IngredientQuantityDialog* d = quantity_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Cantidad de Harina");
    const QString harina = "El campo \"Cantidad de Harina\"";
    const QString pide = " pide un número, como 0,750 o 0.750.";
    // "1,250" is refused because the comma could separate thousands or decimals. "0,25", typed
    // after this loop, has a single reading and is accepted. "1000000000" is just over the largest
    // quantity allowed.
    const std::vector<std::pair<QString, QString>> bad_quantities = {
        {"0", harina + " debe ser mayor que 0."},
        {"-1", harina + " debe ser mayor que 0."},
        {"abc", harina + pide},
        {"1e309", harina + pide},
        {"", harina + pide},
        {"1000000000", harina + " admite como máximo 999,999,999.999."},
        {"1,250", harina + " no deja claro si \"1,250\" es 1250 o 1,25: escriba 1250 o 1,25."},
    };
    for (const auto& [bad, refusal] : bad_quantities) {
        retype(d, "entry_cantidad_insumo", bad);
        dialogs_->clear_calls();
        click(d, "btn_confirmar_insumo");
        // Comparing the whole list, and not just the last call, makes sure that one click brings
        // up one warning and nothing else.
        EXPECT_EQ(dialogs_->calls(),
                  (std::vector<DialogCall>{{DialogKind::warning, "Atención", refusal}}))
            << bad.toStdString();
        EXPECT_EQ(quantity_dialog(), d) << bad.toStdString();
        EXPECT_TRUE(table_rows().empty()) << bad.toStdString();
    }
    retype(d, "entry_cantidad_insumo", "0,25");
    // Return in the entry confirms as the button does.
    QTest::keyClick(d->entry(), Qt::Key_Return);
    QTest::qWait(0);
    ASSERT_EQ(table_rows().size(), 1u);
    EXPECT_EQ(table_rows()[0][1], "0.25 Kilogramo");

    // Margins that are no number, or give a price no sale price can hold.
    const QString margen =
        "El campo \"Margen de Ganancia (%)\" pide un número, como 0,750 o 0.750.";
    // The last margin is a readable number, so it passes the check that stops the others and fails
    // on the price instead: on a cost of 0.25 x 1.20 = 0.30 it would give about 300,000,000,000.
    // That is why it is reported as an error and not as a warning.
    const std::vector<std::pair<QString, DialogCall>> bad_margins = {
        {"abc", {DialogKind::warning, "Atención", margen}},
        {"", {DialogKind::warning, "Atención", margen}},
        {"1e309", {DialogKind::warning, "Atención", margen}},
        {"99999999999999", {DialogKind::error, "Error", "Margen de ganancia inválido."}},
    };
    for (const auto& [bad, call] : bad_margins) {
        retype(screen_.get(), "entry_margen", bad);
        click(screen_.get(), "btn_actualizar_precio");
        EXPECT_EQ(dialogs_->last(), call) << bad.toStdString();
    }
    EXPECT_EQ(sale_price(s.pan), "0.50");

    // Production quantities.
    bread_recipe(s);
    const QString producir = "El campo \"Cantidad a Producir\"";
    const std::vector<std::pair<QString, QString>> bad_production = {
        {"0", producir + " debe ser mayor que 0."},
        {"-2", producir + " debe ser mayor que 0."},
        {"diez", producir + pide},
        {"1e309", producir + pide},
        {"", producir + pide},
        {"1000000000", producir + " admite como máximo 999,999,999.999."},
    };
    for (const auto& [bad, refusal] : bad_production) {
        retype(screen_.get(), "entry_cantidad_producir", bad);
        click(screen_.get(), "btn_ejecutar_produccion");
        EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Atención", refusal}))
            << bad.toStdString();
    }
    // More than the stock can make.
    retype(screen_.get(), "entry_cantidad_producir", "21");
    click(screen_.get(), "btn_ejecutar_produccion");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Fallo en Producción",
                                            "Stock insuficiente de: Harina"}));
    EXPECT_EQ(stock(s.harina), "5.000");
    EXPECT_EQ(stock(s.levadura), "1.000");
    EXPECT_EQ(stock(s.pan), "0.000");
}

// "azucar" finds "Azúcar" in the ingredient search, as in the terminal; the
// saved recipes' filter folds the same way.
TEST_F(BakeryScreenTest, SearchesIgnoreCaseAndAccents) {
    const Shop s = shop();
    product("Azúcar", "1.10", "20", "Kilogramo");
    build();
    choose_product("Pan Campesino");
    click(screen_.get(), "btn_agregar_ingrediente");
    // pick() compares the listed name with its accent, so what is under test is the typed text: if
    // the search did not fold accents, the entry would not be listed and pick() would fail.
    pick("azucar", "Azúcar");
    IngredientQuantityDialog* d = quantity_dialog();
    ASSERT_NE(d, nullptr) << "\"azucar\" did not find \"Azúcar\"";
    EXPECT_EQ(d->windowTitle(), "Cantidad de Azúcar");
    d->close();
    QTest::qWait(0);

    const auto platano = product("Torta de Plátano", "0.00", "0", "Unidad", "12.00");
    ASSERT_TRUE(db().save_receta(platano, "Torta de Plátano", {line(s.harina, "1")}).ok);
    SavedRecipesDialog* saved = open_saved();
    ASSERT_NE(saved, nullptr);
    // Upper case and no accent at once, against a name that has both lower case and an accent.
    QTest::keyClicks(saved->filter_entry(), "PLATANO");
    QTest::qWait(0);
    EXPECT_EQ(card_names(saved), (std::vector<std::string>{"Torta de Plátano"}));
}

TEST_F(BakeryScreenTest, SavedRecipesLoadFilterAndDelete) {
    const Shop s = shop();
    build();
    SavedRecipesDialog* d = open_saved();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Gestión de Recetas");
    EXPECT_EQ(d->size(), QSize(700, 500));
    EXPECT_TRUE(d->empty_label()->isVisible());
    EXPECT_EQ(d->empty_label()->text(), "No hay recetas guardadas.");
    d->close();
    QTest::qWait(0);

    bread_recipe(s);
    const auto torta = product("Torta", "0.00", "0", "Unidad", "15.00");
    const auto golfeado = product("Golfeado", "0.00", "0", "Unidad", "3.00");
    ASSERT_TRUE(db().save_receta(torta, "Torta", {line(s.harina, "1")}).ok);
    ASSERT_TRUE(db().save_receta(golfeado, "Golfeado", {line(s.harina, "0.1")}).ok);
    // Removes the product behind the recipe's back. The recipe stays and its card still has a
    // name, so the card does not depend on the product row.
    server().exec("DELETE FROM producto WHERE producto_id = ?", {golfeado});

    d = open_saved();
    ASSERT_NE(d, nullptr);
    // Counts completed deletions: the signal is expected once after the confirmed delete and not
    // again after the "no".
    QSignalSpy deleted(d, &ModalDialog::deleted);
    EXPECT_FALSE(d->empty_label()->isVisible());
    // The cards are in order of name, not of saving: Golfeado was saved last and comes first. The
    // rows clicked below rely on this.
    EXPECT_EQ(card_names(d), (std::vector<std::string>{"Golfeado", "Pan Campesino", "Torta"}));
    EXPECT_EQ(d->model()->index(1, 0).data(RecipeSummaryModel::DETAIL_ROLE).toString(),
              "Precio Venta: $ 0.50 | 2 Ingredientes");

    // A recipe whose product is gone cannot be loaded; the window stays.
    click_card(d, 0, Card::load);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "Producto original no encontrado."}));
    EXPECT_EQ(screen_->saved_recipes(), d);
    EXPECT_FALSE(screen_->producto().has_value());

    // Deleting a filtered card rebuilds the list with the same filter.
    QTest::keyClicks(d->filter_entry(), "TOR");
    QTest::qWait(0);
    ASSERT_EQ(card_names(d), (std::vector<std::string>{"Torta"}));
    dialogs_->answer_yes_no(true);
    click_card(d, 0, Card::remove);
    EXPECT_TRUE(dialogs_->saw(DialogKind::question, "Confirmar", "¿Eliminar receta de Torta?"));
    EXPECT_TRUE(card_names(d).empty());
    // The label is for a store without recipes, not for a filter without matches, so it stays
    // hidden although no card is left in view.
    EXPECT_FALSE(d->empty_label()->isVisible()) << "other recipes remain";
    EXPECT_TRUE(stored(torta).empty());
    // Deleting the recipe leaves its finished product in place.
    EXPECT_EQ(
        server().scalar("SELECT COUNT(*) FROM producto WHERE producto_id = ?", {torta}).to_int(),
        1);
    EXPECT_EQ(deleted.count(), 1);

    // A "no" keeps the recipe.
    retype(d, "entry_filtrar_recetas", "pan");
    dialogs_->answer_yes_no(false);
    click_card(d, 0, Card::remove);
    EXPECT_EQ(card_names(d), (std::vector<std::string>{"Pan Campesino"}));
    EXPECT_EQ(deleted.count(), 1);

    // Row 0 is Pan Campesino because the "pan" filter is still on; in the full list row 0 would be
    // Golfeado. Loading closes the window, so d must not be used after this.
    click_card(d, 0, Card::load);
    EXPECT_EQ(screen_->saved_recipes(), nullptr) << "loading closes the window";
    ASSERT_TRUE(screen_->producto().has_value());
    EXPECT_EQ(screen_->producto()->id, s.pan);
    EXPECT_EQ(find<QPushButton>(screen_.get(), "btn_producto")->text(), "Pan Campesino");
    EXPECT_EQ(text_of(screen_.get(), "lbl_precio_actual"), "Precio de Venta Actual: $ 0.50");
    EXPECT_EQ(table_rows(), (Rows{{"Harina", "0.25 Kilogramo", "$ 1.20", "$ 0.30"},
                                  {"Levadura", "0.01 Kilogramo", "$ 5.00", "$ 0.05"}}));
}

// The store's refusal is shown, and its lines stay where they were.
// "✎ Cargar" is drawn whole on its button: the strips just inside both ends
// of the button hold only its green, the middle the white text.
TEST_F(BakeryScreenTest, TheSavedRecipesLoadButtonShowsItsWholeText) {
    bread_recipe(shop());
    build();
    SavedRecipesDialog* d = open_saved();
    ASSERT_NE(d, nullptr);
    QListView* list = d->list();
    const QRect button = RecipeCardDelegate::load_button(list->visualRect(d->model()->index(0, 0)));
    // The picture is taken of the viewport because the button's rectangle is in viewport
    // coordinates; the two then line up without conversion.
    const QImage shot = list->viewport()->grab().toImage();
    // QRect::right() is left + width - 1, so both strips are two pixels wide and skip the
    // outermost column. For a button 100 wide starting at 0 they cover columns 1-2 and 97-98.
    // Taking 8 pixels off the top and the bottom keeps them away from the corners.
    for (const int x : {button.left() + 1, button.right() - 2}) {
        const PixelProbe edge(shot, QRect(x, button.top() + 8, 2, button.height() - 16));
        EXPECT_TRUE(colour_is(edge.fill(), Theme::SUCCESS)) << x;
        EXPECT_EQ(edge.ink_pixels(), 0) << "the text runs into the button's end at " << x;
    }
    EXPECT_TRUE(ink_is(PixelProbe(shot, button.adjusted(4, 4, -4, -4)), "#ffffff"));
}

TEST_F(BakeryScreenTest, AFailedDeleteSaysWhyAndKeepsTheLines) {
    const Shop s = shop();
    bread_recipe(s);
    build();
    SavedRecipesDialog* d = open_saved();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(card_names(d), (std::vector<std::string>{"Pan Campesino"}));
    QSignalSpy deleted(d, &ModalDialog::deleted);
    // Dropped once the window is open, since listing the recipes needs the table.
    server().exec("DROP TABLE receta");  // the lines go first, then the recipe fails
    dialogs_->answer_yes_no(true);
    click_card(d, 0, Card::remove);
    EXPECT_EQ(deleted.count(), 0);
    const DialogCall shown = dialogs_->last();
    EXPECT_EQ(shown.kind, DialogKind::error);
    EXPECT_EQ(shown.title, "Error");
    // The rest of the text is left open; it is enough that the message names the table that
    // failed.
    EXPECT_TRUE(shown.text.contains("receta")) << shown.text.toStdString();
    // Both lines of the bread recipe are still there, so the failed delete took nothing with it.
    // They are counted directly because stored() joins the dropped table and could not run.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM receta_detalle").to_int(), 2);
}

// A stored recipe is costed at today's purchase prices.
TEST_F(BakeryScreenTest, AStoredRecipeIsCostedAtTodaysPrices) {
    const Shop s = shop();
    bread_recipe(s);
    // The recipe was saved while flour cost 1.20. It holds quantities and no prices, so the new
    // price applies on loading: 0.25 x 2.00 = 0.50, and with 0.05 for yeast the cost is 0.55.
    server().exec("UPDATE producto SET producto_precio_compra = 2.00 WHERE producto_id = ?",
                  {s.harina});
    build();
    choose_product("Pan Campesino");
    EXPECT_EQ(table_rows(), (Rows{{"Harina", "0.25 Kilogramo", "$ 2.00", "$ 0.50"},
                                  {"Levadura", "0.01 Kilogramo", "$ 5.00", "$ 0.05"}}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_costo"), "Costo de Producción: $ 0.55");

    // Saving again replaces the whole list.
    click_remove(0);
    add_ingredient("Harina", "0.3");
    click(screen_.get(), "btn_guardar_receta");
    EXPECT_EQ(stored(s.pan), (std::vector<std::pair<std::int64_t, std::string>>{
                                 {s.levadura, "0.010"}, {s.harina, "0.300"}}));
}

}  // namespace
}  // namespace pos::test
