#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/records/product_rows.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// The inventory's own small category window: "Nueva Categoría", or
// "Gestión de Categoría" for an existing one (which it can also delete).
// Modal, not blocking; deleted when closed.
//
// Object names: "inventory_category_window", "entry_nombre_categoria",
// "entry_ubicacion", "btn_guardar", "btn_eliminar" (existing ones only).
class InventoryCategoryWindow final : public QWidget {
    Q_OBJECT
  public:
    using Done = std::function<void()>;

    // `category` empty: a new one. `on_saved` and `on_deleted` run after a
    // confirmed change, once the window has closed.
    InventoryCategoryWindow(QWidget* parent, DatabaseManager& db,
                            std::optional<CategoryRow> category, Done on_saved, Done on_deleted);

    bool is_edit() const { return category_.has_value(); }

    void guardar();
    void eliminar();

  private:
    void build_ui();
    // Closes, then runs `then`: the caller rebuilds what showed the window.
    void finish(const Done& then);

    DatabaseManager& db_;
    std::optional<CategoryRow> category_;
    Done on_saved_;
    Done on_deleted_;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_ubicacion_ = nullptr;
};

}  // namespace pos
