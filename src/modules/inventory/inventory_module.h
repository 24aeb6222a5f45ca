#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/records/product_rows.h"
#include "modules/inventory/product_table_model.h"
#include "ui/background_wait.h"
#include "ui/icon_renderer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pos {

class DatabaseManager;
class EmptyState;
class InventoryCategoryDialog;
class LabelsDialog;
class ProductDialog;

// "Gestión de Inventario": the category panel that filters the products,
// the three figures of the whole catalogue, the search and the product
// table; products and categories are created, edited and deleted from here.
// The product list arrives from a background read, so the window takes
// input at once however large the catalogue; typing then narrows the loaded
// list without asking the store.
//
// Object names: "inventory_module", "btn_nueva_categoria", "cat_todas",
// "cat_<id>" and "cat_edit_<id>" (the category entries and their "✎"),
// "lbl_total_productos", "lbl_valor_inventario", "lbl_bajo_stock",
// "entry_buscar", "btn_etiquetas", "btn_eliminar_productos", "btn_nuevo_producto",
// "tabla_productos", "empty_state" (while nothing matches).
class InventoryModule final : public QWidget {
    Q_OBJECT
  public:
    InventoryModule(QWidget* parent, DatabaseManager& db);
    ~InventoryModule() override;

    // Reads the categories and rebuilds the panel.
    void load_categories();
    // Reads every product and the figures again (in the background); the
    // table and the cards follow when the answer arrives.
    void load_products();
    // Narrows the loaded list by the search text and the category filter.
    void filter_products();
    // A category name, or none for every category.
    void set_category_filter(std::optional<std::string> name);
    // The first selected row's product in the product window.
    ProductDialog* edit_selected_product();
    // Asks, then deletes the selected products.
    void delete_selected_products();
    // The labels window for the selected products (nullptr with none, or
    // when the rate cannot be read).
    LabelsDialog* open_labels_window();
    // The product window for `product`, or for a new one.
    ProductDialog* open_product_window(std::optional<ProductRow> product);
    // The category window for `category`, or for a new one.
    InventoryCategoryDialog* open_category_window(std::optional<CategoryRow> category);

    // True from a load request until its answer is on the screen.
    bool loading() const { return awaited_ != 0; }
    const std::optional<std::string>& category_filter() const { return filter_; }
    ProductTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }

  signals:
    // The answer of the latest load is in the table and the cards.
    void products_loaded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What one background read brings: every product and the figures. Held
    // by a pointer so the list moves into the table without a copy.
    struct Loaded {
        InventoryList list;
        InventoryTotals totals;
    };

    void build_ui();
    QWidget* build_category_panel();
    QWidget* build_main_panel();
    QWidget* build_figures(QWidget* parent);
    QWidget* build_toolbar(QWidget* parent);
    void rebuild_category_list();
    // A name wider than its entry goes on as many lines as it needs.
    void fit_category_names();
    void take_answer(std::uint64_t request, const Outcome<std::shared_ptr<Loaded>>& outcome);
    // The category list after a change in the category window.
    void after_category_saved();
    void after_category_deleted();
    void show_totals(const InventoryTotals& totals);
    // The placeholder when nothing matches, after every redraw.
    void show_filter_result();
    void place_empty_state();
    std::string search_term() const;
    void update_delete_button();
    std::vector<std::int64_t> selected_ids() const;

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    std::vector<CategoryRow> categories_;
    std::optional<std::string> filter_;
    std::uint64_t requested_ = 0;  // the number of the latest load request
    std::uint64_t awaited_ = 0;    // the load request still to arrive; 0: none
    bool has_list_ = false;        // a product list has arrived

    QWidget* main_panel_ = nullptr;
    QVBoxLayout* category_layout_ = nullptr;
    QWidget* category_list_ = nullptr;
    QLabel* lbl_total_ = nullptr;
    QLabel* lbl_valor_ = nullptr;
    QLabel* lbl_bajo_ = nullptr;
    QLineEdit* entry_buscar_ = nullptr;
    QPushButton* btn_eliminar_ = nullptr;
    QPushButton* btn_etiquetas_ = nullptr;
    QTableView* table_ = nullptr;
    ProductTableModel* model_ = nullptr;
    EmptyState* empty_state_ = nullptr;
};

}  // namespace pos
