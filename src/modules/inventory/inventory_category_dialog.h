#pragma once

#include <optional>

#include <QWidget>
#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// The inventory's own small category window: "Nueva Categoría", or
// "Gestión de Categoría" for an existing one (which it can also delete).
// Modal, not blocking; deleted when closed. It closes before it announces a
// confirmed change: saved() or deleted().
//
// Object names: "inventory_category_window", "entry_nombre_categoria",
// "entry_ubicacion", "btn_guardar", "btn_eliminar" (existing ones only).
class InventoryCategoryDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `category` empty: a new one.
    InventoryCategoryDialog(QWidget* parent, DatabaseManager& db,
                            std::optional<CategoryRow> category);

    bool is_edit() const { return category_.has_value(); }

    void guardar();
    void eliminar();

  private:
    void build_ui();

    DatabaseManager& db_;
    std::optional<CategoryRow> category_;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_ubicacion_ = nullptr;
};

}  // namespace pos
