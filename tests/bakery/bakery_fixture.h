/*
 * Drives a BakeryModule through synthetic key presses and mouse clicks, and reads the outcome back
 * both from its widgets and straight from the database. A test seeds rows with product(), calls
 * build() to create and show the screen, then uses helpers that reach everything through screen_,
 * which is null until build() has run. Models met on the way are wrapped in CheckedModel and kept
 * in checked_, so they stay watched while the test goes on. Helpers that open or close windows run
 * the event loop before the next step looks at the result.
 */
#pragma once

// The bakery screen on a fresh database, driven the way a baker does: the
// pickers by typing and clicking, quantities typed into their windows, the
// saved-recipe cards clicked on their buttons.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/bakery/bakery_module.h"
#include "modules/bakery/ingredient_quantity_dialog.h"
#include "modules/bakery/product_picker_dialog.h"
#include "modules/bakery/recipe_card_delegate.h"
#include "modules/bakery/recipe_summary_model.h"
#include "modules/bakery/recipe_table_model.h"
#include "modules/bakery/saved_recipes_dialog.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/seed_rows.h"
#include "ui/choice_list_model.h"
#include "ui/theme.h"

namespace pos::test {

class BakeryTest : public ScreenTest {
  protected:
    BakeryTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // The checkers were handed models taken from the screen and its windows, so they go before
        // the screen does. The base class tears down last, once the widgets built on db() are
        // gone.
        checked_.clear();
        screen_.reset();
        ScreenTest::TearDown();
    }

    // A product with its purchase price, sale price, stock and unit; its id.
    std::int64_t product(const std::string& nombre, const std::string& compra,
                         const std::string& stock, const std::string& unidad = "Kilogramo",
                         const std::string& venta = "0.00") {
        // The code is derived from the name, so products with different names get different codes.
        // The sale price comes after the unit, so setting one means passing the unit as well.
        return seed_row(server(), "producto",
                        {{"producto_codigo", "C-" + nombre},
                         {"producto_nombre", nombre},
                         {"producto_precio_compra", Value::decimal(compra)},
                         {"producto_precio_venta_1", Value::decimal(venta)},
                         {"producto_stock_total", Value::decimal(stock)},
                         {"producto_tipo_unidad", unidad}});
    }
    std::string stock(std::int64_t id) { return server().product_stock(id); }
    std::string sale_price(std::int64_t id) {
        return server()
            .scalar("SELECT producto_precio_venta_1 FROM producto WHERE producto_id = ?", {id})
            .to_string();
    }
    // The stored recipe of a product as (ingredient id, quantity) pairs.
    std::vector<std::pair<std::int64_t, std::string>> stored(std::int64_t producto) {
        // Sorting by the line's own id makes the result comparable with a fixed list; without it
        // the server may return the rows in any order. A product without a recipe gives an empty
        // vector.
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const auto& r :
             server().query("SELECT d.insumo_id, d.cantidad FROM receta r JOIN receta_detalle d "
                            "ON d.receta_id = r.receta_id WHERE r.producto_id = ? "
                            "ORDER BY d.receta_detalle_id",
                            {producto}))
            out.emplace_back(r[0].to_int(), r[1].to_string());
        return out;
    }
    RowRecord line(std::int64_t id, const char* cantidad) {
        return RowRecord({{"id", Value(static_cast<long long>(id))}, {"cantidad", cantidad}});
    }

    // May be called again within one test: assigning the new screen destroys the previous one, so
    // references and window pointers obtained before are dead afterwards.
    BakeryModule& build() {
        screen_ = std::make_unique<BakeryModule>(nullptr, db());
        screen_->resize(1100, 700);
        screen_->show();
        QTest::qWait(0);
        check(screen_->lines_model());
        return *screen_;
    }
    void check(QAbstractItemModel* model) {
        checked_.push_back(std::make_unique<CheckedModel>(model));
    }

    // Clicks the entry of the open picker whose text starts with `name`
    // after typing `search` into its (focused) search entry.
    void pick(const QString& search, const QString& name) {
        ProductPickerDialog* picker = screen_->picker();
        // A fatal assertion in a void helper returns from the helper, not from the test, so the
        // caller carries on after a failure here.
        ASSERT_NE(picker, nullptr) << "no picker open";
        check(picker->model());
        QTest::keyClicks(picker->search_entry(), search);
        QTest::qWait(0);
        QListView* list = picker->list();
        int row = -1;
        // The " (" after the name keeps longer names out: "Harina" matches "Harina (…" but not
        // "Harina de Maíz (…".
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString().startsWith(name + " (")) row = r;
        ASSERT_GE(row, 0) << name.toStdString() << " not listed";
        // Item views take mouse events on their viewport, and visualRect() is in viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QTest::qWait(0);
    }
    // Types the first three letters in lower case, "pan" for "Pan Campesino", so it also relies on
    // the search ignoring case.
    void choose_product(const QString& name) {
        click(screen_.get(), "btn_producto");
        pick(name.left(3).toLower(), name);
    }
    // The quantity window is looked up as a child of the picker, so it can be found only while the
    // picker is open; otherwise this is null.
    IngredientQuantityDialog* quantity_dialog() const {
        ProductPickerDialog* picker = screen_->picker();
        return picker ? picker->findChild<IngredientQuantityDialog*>() : nullptr;
    }
    // "+ Agregar Ingrediente", the ingredient picked, `qty` typed and confirmed.
    void add_ingredient(const QString& name, const QString& qty) {
        click(screen_.get(), "btn_agregar_ingrediente");
        pick(name.left(3), name);
        IngredientQuantityDialog* d = quantity_dialog();
        ASSERT_NE(d, nullptr) << "no quantity window";
        QTest::keyClicks(d->entry(), qty);
        click(d, "btn_confirmar_insumo");
    }

    // The recipe table's rows as shown, without the "✕" column.
    std::vector<std::vector<std::string>> table_rows() const {
        std::vector<std::vector<std::string>> out;
        const QAbstractItemModel* m = screen_->recipe_table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::vector<std::string> row;
            // QUITAR is the column of the remove button, and the loop stops just before it.
            for (int c = 0; c < RecipeTableModel::QUITAR; ++c)
                row.push_back(m->index(r, c).data().toString().toStdString());
            out.push_back(row);
        }
        return out;
    }
    void click_remove(int row) {
        QTableView* t = screen_->recipe_table();
        const QRect cell = t->visualRect(t->model()->index(row, RecipeTableModel::QUITAR));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::qWait(0);
    }

    SavedRecipesDialog* open_saved() {
        click(screen_.get(), "btn_recetas_guardadas");
        SavedRecipesDialog* d = screen_->saved_recipes();
        // ASSERT_NE needs a void function, so this one reports the failure and returns null;
        // callers assert on the result themselves.
        EXPECT_NE(d, nullptr);
        if (d) check(d->model());
        return d;
    }
    static std::vector<std::string> card_names(SavedRecipesDialog* d) {
        std::vector<std::string> out;
        for (int r = 0; r < d->model()->rowCount(); ++r)
            out.push_back(d->model()->index(r, 0).data().toString().toStdString());
        return out;
    }
    enum class Card { load, remove };
    // The button is not looked up as a widget: its rectangle is computed from the card's by the
    // delegate, and the click is aimed at the centre. The row counts within the list as filtered
    // at that moment.
    static void click_card(SavedRecipesDialog* d, int row, Card which) {
        QListView* list = d->list();
        const QRect item = list->visualRect(d->model()->index(row, 0));
        const QRect button = which == Card::load ? RecipeCardDelegate::load_button(item)
                                                 : RecipeCardDelegate::delete_button(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QTest::qWait(0);
    }

    std::unique_ptr<BakeryModule> screen_;
    std::vector<std::unique_ptr<CheckedModel>> checked_;
};

}  // namespace pos::test
