#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;

namespace pos {

class DatabaseManager;

// "Nuevo Producto" or "Editar Producto": the product's code, category, name,
// prices, stock and unit. Modal, not blocking; deleted when closed. A
// confirmed save shows the store's message, closes and emits saved().
//
// Object names: "product_window", "lbl_titulo_producto", "entry_codigo",
// "combo_categoria", "entry_nombre", "entry_precio_compra",
// "entry_precio_venta", "entry_stock", "combo_unidad", "btn_guardar".
class ProductDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `product` empty: a new product.
    ProductDialog(QWidget* parent, DatabaseManager& db, std::optional<ProductRow> product);

    bool is_edit() const { return product_.has_value(); }

    // "Guardar Cambios": checks the numbers, stores, closes on success.
    void guardar();

  private:
    void build_ui();
    void fill(const ProductRow& product);
    std::int64_t chosen_category_id() const;

    DatabaseManager& db_;
    std::optional<ProductRow> product_;
    // Read once, when the window opens.
    std::vector<CategoryRow> categories_;
    QLineEdit* entry_codigo_ = nullptr;
    QComboBox* combo_categoria_ = nullptr;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_precio_compra_ = nullptr;
    QLineEdit* entry_precio_venta_ = nullptr;
    QLineEdit* entry_stock_ = nullptr;
    QComboBox* combo_unidad_ = nullptr;
};

}  // namespace pos
