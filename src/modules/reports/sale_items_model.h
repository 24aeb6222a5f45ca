#pragma once

#include <string>
#include <vector>

#include <QString>

#include "components/column_table_model.h"
#include "core/base/money.h"
#include "core/db/db_value.h"

namespace pos {

// One line of a registered sale (get_sale_items), typed.
struct SaleDetailLine {
    std::string descripcion;
    Quantity cantidad;
    Money precio;  // unit price

    // Throws for a record that is not a sale line.
    static SaleDetailLine from_record(const RowRecord& record);
    Money subtotal() const { return cantidad * precio; }
    friend bool operator==(const SaleDetailLine&, const SaleDetailLine&) = default;
};

// The lines of the sale detail: product, quantity, unit price, subtotal.
class SaleItemsModel final : public RowTableModel<SaleDetailLine> {
    Q_OBJECT
  public:
    enum Column { PRODUCTO, CANT, PRECIO, SUBTOTAL, COLUMN_COUNT };

    explicit SaleItemsModel(QObject* parent = nullptr);

    static int column_width(int column);

  private:
    QString text(const SaleDetailLine& row, int column) const override;
};

}  // namespace pos
