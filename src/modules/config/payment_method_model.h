#pragma once

#include <vector>

#include "components/column_table_model.h"
#include "core/records/config_rows.h"

namespace pos {

// The payment methods as the settings list shows them: every method, active
// or not, in the store's order, with its currency and whether it is cash
// (counted in the drawer, the only one that gives change).
class PaymentMethodModel final : public RowTableModel<MetodoPagoRow> {
    Q_OBJECT
  public:
    enum Column { ID, METODO, MONEDA, EFECTIVO, REFERENCIA, ESTADO, COLUMN_COUNT };

    explicit PaymentMethodModel(QObject* parent = nullptr);

    static int column_width(int column);

  private:
    QString text(const MetodoPagoRow& row, int column) const override;
};

}  // namespace pos
