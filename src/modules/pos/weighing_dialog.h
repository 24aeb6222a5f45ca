#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

#include "core/base/money.h"
#include "core/rates/rate_sync.h"
#include "core/records/product_rows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

// "Venta por {unit}": the amount of a product sold by weight. Modal but not
// blocking; it closes itself once the amount is in the cart.
class WeighingDialog final : public QDialog {
    Q_OBJECT
  public:
    // `agregar` puts the amount into the cart; it answers false when the
    // cart's line and the amount together exceed the stock.
    using AddWeight = std::function<bool(Quantity)>;
    WeighingDialog(QWidget* parent, const ProductRow& product, SaleRate rate, AddWeight agregar);

    // "Kg" for Kilogramo, "Lb" for Libra.
    static QString abbreviation(const std::string& unidad);
    // The typed amount; nothing for text that is no decimal number.
    static std::optional<Quantity> parse_cantidad(const QString& text);

    QLineEdit* entry() const { return entry_; }
    QLabel* subtotal_label() const { return lbl_subtotal_; }
    QLabel* subtotal_bs_label() const { return lbl_subtotal_bs_; }
    const SaleRate& rate() const { return rate_; }

    // Return or the button: checks the amount and adds it.
    void confirmar();

  private:
    void update_subtotal();

    ProductRow product_;
    SaleRate rate_;
    AddWeight agregar_;
    QString unidad_;
    QString abrev_;
    QLineEdit* entry_ = nullptr;
    QLabel* lbl_subtotal_ = nullptr;
    QLabel* lbl_subtotal_bs_ = nullptr;
};

}  // namespace pos
