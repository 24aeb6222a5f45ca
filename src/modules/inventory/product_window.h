#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/records/product_rows.h"

class QComboBox;
class QLineEdit;

namespace pos {

class DatabaseManager;

// A price or a stock as typed in the product window: an empty field is 0;
// anything else must be a plain decimal number ("12", "-3.5", " 7 ") that
// its column holds, so letters, "1,5", "1e309", "nan" and blanks alone give
// nothing.
std::optional<Money> read_price_field(const QString& text);
std::optional<Quantity> read_stock_field(const QString& text);

// "Nuevo Producto" or "Editar Producto": the product's code, category, name,
// prices, stock and unit. Modal, not blocking; deleted when closed.
//
// Object names: "product_window", "lbl_titulo_producto", "entry_codigo",
// "combo_categoria", "entry_nombre", "entry_precio_compra",
// "entry_precio_venta", "entry_stock", "combo_unidad", "btn_guardar".
class ProductWindow final : public QWidget {
    Q_OBJECT
  public:
    // Runs after a confirmed save with the store's message, once the window
    // has closed.
    using Saved = std::function<void(const std::string& message)>;

    // `product` empty: a new product.
    ProductWindow(QWidget* parent, DatabaseManager& db, std::optional<ProductRow> product,
                  Saved on_saved);

    bool is_edit() const { return product_.has_value(); }

    // "Guardar Cambios": checks the numbers, stores, closes on success.
    void guardar();

  private:
    void build_ui();
    void fill(const ProductRow& product);
    std::int64_t chosen_category_id() const;

    DatabaseManager& db_;
    std::optional<ProductRow> product_;
    Saved on_saved_;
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
