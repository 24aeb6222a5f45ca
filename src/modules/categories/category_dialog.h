#pragma once

#include <optional>

#include <QWidget>
#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QLineEdit;

namespace pos {

class DatabaseManager;

// "Nueva Categoría" or "Editar Categoría" of the category screen: name and
// location in a card. Modal, not blocking; deleted when closed; saved() once
// the store took the change.
//
// Object names: "category_window", "entry_nombre", "entry_ubicacion",
// "btn_guardar_categoria".
class CategoryDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `category` empty: a new one.
    CategoryDialog(QWidget* parent, DatabaseManager& db, std::optional<CategoryRow> category);

    bool is_edit() const { return category_.has_value(); }

    // "GUARDAR CATEGORÍA".
    void guardar();

  private:
    void build_ui();

    DatabaseManager& db_;
    std::optional<CategoryRow> category_;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_ubicacion_ = nullptr;
};

}  // namespace pos
