#pragma once

#include <cstdint>

#include "core/db/db_value.h"
#include "core/records/product_rows.h"
#include "ui/icon_renderer.h"
#include "ui/modal_dialog.h"

class QLineEdit;
class QListView;
class QStackedLayout;

namespace pos {

class CatalogueLoader;
class DatabaseManager;
class SelectorModel;

// "Añadir Productos a la Orden": a search over the in-memory catalogue (the
// name only; products out of stock never listed) and "+ AÑADIR" per product.
// An addition reads the product's stock and the order's lines afresh, adds
// the quantity to the product's line or appends one, saves the whole list
// (saved()) and stays open for the next one.
//
// Object names: "product_selector", "lbl_busqueda", "entry_buscar_producto",
// "lista_productos", "estado_cargando", "estado_sin_resultados",
// "estado_sin_catalogo" (the products could not be read).
class ProductSelectorDialog final : public ModalDialog {
    Q_OBJECT
  public:
    ProductSelectorDialog(QWidget* parent, DatabaseManager& db, std::int64_t orden_id,
                          CatalogueLoader& catalogue);

    // Lists the catalogue's matches of the search text.
    void filtrar();
    // "+ AÑADIR" on a product: true when the order was saved with it.
    bool anadir(const ProductRow& product);

    // True while the catalogue is being read (the list shows the last read).
    bool loading() const;
    SelectorModel* model() const { return model_; }
    QListView* list() const { return list_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    std::optional<Quantity> ask_cantidad(const ProductRow& product);
    bool save_with(const RowRecord& fresh, Quantity cantidad);

    DatabaseManager& db_;
    std::int64_t orden_id_;
    CatalogueLoader& catalogue_;
    IconRenderer icon_factory_;
    SelectorModel* model_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QListView* list_ = nullptr;
    QStackedLayout* pages_ = nullptr;
};

}  // namespace pos
