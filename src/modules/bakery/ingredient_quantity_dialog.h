#pragma once

#include <functional>

#include <QWidget>

#include "core/base/money.h"
#include "core/records/product_rows.h"

class QLineEdit;

namespace pos {

// "Cantidad de {name}": how much of an ingredient one unit of the finished
// product needs. A valid quantity goes to the caller and the window
// closes; anything else is refused with "Cantidad inválida" and the window
// stays open.
class IngredientQuantityDialog final : public QWidget {
    Q_OBJECT
  public:
    using OnConfirm = std::function<void(Quantity)>;

    // Shows itself at once over `parent`, application-modal, centred.
    IngredientQuantityDialog(QWidget* parent, const ProductRow& product, OnConfirm on_confirm);

    QLineEdit* entry() const { return entry_; }
    // "Confirmar y Agregar" and Return in the entry.
    void confirmar();

  private:
    OnConfirm on_confirm_;
    QLineEdit* entry_ = nullptr;
};

}  // namespace pos
