#pragma once

#include <QWidget>
#include <functional>
#include "core/base/money.h"
#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QLineEdit;

namespace pos {

// "Cantidad de {name}": how much of an ingredient one unit of the finished
// product needs. A valid quantity is emitted by chosen() and the window
// closes; anything else is refused with "Cantidad inválida" and the window
// stays open.
class IngredientQuantityDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // Centred over the application; the caller opens it.
    IngredientQuantityDialog(QWidget* parent, const ProductRow& product);

    QLineEdit* entry() const { return entry_; }
    // "Confirmar y Agregar" and Return in the entry.
    void confirmar();

  signals:
    void chosen(pos::Quantity cantidad);

  private:
    QLineEdit* entry_ = nullptr;
};

}  // namespace pos
