#pragma once

#include <cstdint>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/base/money.h"
#include "core/records/bakery_rows.h"
#include "core/records/product_rows.h"
#include "modules/bakery/product_picker_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos {

class DatabaseManager;
class RecipeTableModel;
class SavedRecipesDialog;

// Recipes (escandallos) of finished products, costed at the ingredients'
// purchase prices of today; the sale price from a margin; production that
// spends the ingredients and adds the finished goods. The working recipe
// lives on the screen until it is saved.
//
// Object names: "btn_producto", "btn_recetas_guardadas", "tabla_receta",
// "btn_agregar_ingrediente", "lbl_costo", "entry_margen", "lbl_sugerido",
// "lbl_precio_actual", "btn_guardar_receta", "btn_actualizar_precio",
// "entry_cantidad_producir", "btn_ejecutar_produccion". The pickers are
// "selector_producto" and "selector_insumo", the quantity window
// "dialogo_cantidad_insumo", the saved recipes "dialogo_recetas".
class BakeryModule final : public QWidget {
    Q_OBJECT
  public:
    BakeryModule(QWidget* parent, DatabaseManager& db);

    // The buttons and entries.
    void seleccionar_producto_final();
    void agregar_ingrediente();
    void guardar_receta();
    void actualizar_precio_venta();
    void ejecutar_produccion();
    void abrir_recetas_guardadas();

    // The finished product on show; its stored recipe replaces the lines.
    void set_producto(const ProductRow& producto);
    // Appends a line at the product's purchase price and redraws.
    void agregar_linea(const ProductRow& insumo, Quantity cantidad);
    void quitar_linea(int row);

    const std::optional<ProductRow>& producto() const { return producto_; }
    RecipeTableModel* lines_model() const { return lines_; }
    QTableView* recipe_table() const { return table_; }
    // The open windows, or nullptr.
    ProductPickerDialog* picker() const;
    SavedRecipesDialog* saved_recipes() const;

  private:
    void build_ui();
    QWidget* build_recipe_card();
    QWidget* build_pricing_card();
    // The recipe table and the figures with the table's rounded cost.
    void render_receta();
    // The cost and suggested price labels for an exact cost.
    void show_figures(ExactAmount costo);
    void on_margin_edited();
    void show_sale_price(Money precio);
    // Asks the price questions; false when the user says no.
    bool confirm_price(Money precio, ExactAmount costo);
    // Loads a saved recipe's product and closes the saved recipes; a product
    // gone is told and the window stays.
    void load_saved(const RecetaResumen& receta);
    // All products, or nothing after telling the user the catalogue failed.
    std::optional<std::vector<ProductRow>> read_products();
    // A picker over every product; a product chosen goes to `on_chosen`.
    void open_picker(ProductPickerDialog::Options options,
                     void (BakeryModule::*on_chosen)(const ProductRow&));
    void choose_producto_final(const ProductRow& producto);
    void open_ingredient_quantity(const ProductRow& insumo);

    DatabaseManager& db_;
    std::optional<ProductRow> producto_;
    RecipeTableModel* lines_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* btn_producto_ = nullptr;
    QLabel* lbl_costo_ = nullptr;
    QLabel* lbl_sugerido_ = nullptr;
    QLabel* lbl_precio_actual_ = nullptr;
    QLineEdit* entry_margen_ = nullptr;
    QLineEdit* entry_cantidad_ = nullptr;
    QPointer<ProductPickerDialog> picker_;
    QPointer<SavedRecipesDialog> saved_;
};

}  // namespace pos
