#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/records/product_rows.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// "Nueva Categoría" or "Editar Categoría" of the category screen: name and
// location in a card. Modal, not blocking; deleted when closed.
//
// Object names: "category_window", "entry_nombre", "entry_ubicacion",
// "btn_guardar_categoria".
class CategoryWindow final : public QWidget {
    Q_OBJECT
  public:
    using Saved = std::function<void()>;

    // `category` empty: a new one. `on_saved` runs after a confirmed save.
    CategoryWindow(QWidget* parent, DatabaseManager& db, std::optional<CategoryRow> category,
                   Saved on_saved);

    bool is_edit() const { return category_.has_value(); }

    // "GUARDAR CATEGORÍA".
    void guardar();

  private:
    void build_ui();

    DatabaseManager& db_;
    std::optional<CategoryRow> category_;
    Saved on_saved_;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_ubicacion_ = nullptr;
};

}  // namespace pos
