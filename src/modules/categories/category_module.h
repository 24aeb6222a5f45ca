#pragma once

#include <optional>

#include <QWidget>

#include "core/records/product_rows.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace pos {

class CategoryTableModel;
class CategoryDialog;
class DatabaseManager;

// "Categorías de Productos": the categories and their shelf location,
// searched by the store on every key, created and edited in a window and
// deleted several at once. It keeps no list of its own: the table is
// rebuilt from the store after every change.
//
// Object names: "category_module", "entry_buscar_categoria",
// "btn_nueva_categoria", "btn_eliminar_seleccionados", "tabla_categorias".
class CategoryModule final : public QWidget {
    Q_OBJECT
  public:
    CategoryModule(QWidget* parent, DatabaseManager& db);

    // Reads the categories matching the search text as typed.
    void load_table();
    // Asks, deletes the selected categories and reports how many went.
    void delete_selected();
    // The window for `category`, or for a new one.
    CategoryDialog* open_category_window(std::optional<CategoryRow> category);

    CategoryTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    QWidget* build_header();
    void update_delete_button();

    DatabaseManager& db_;
    QLineEdit* entry_buscar_ = nullptr;
    QPushButton* btn_eliminar_ = nullptr;
    QTableView* table_ = nullptr;
    CategoryTableModel* model_ = nullptr;
};

}  // namespace pos
