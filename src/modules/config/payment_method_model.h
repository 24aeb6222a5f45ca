#pragma once

#include <vector>

#include "components/column_table_model.h"
#include "core/records/config_rows.h"

namespace pos {

// The payment methods as the settings list shows them: every method, active
// or not, in the store's order.
class PaymentMethodModel final : public RowTableModel<MetodoPagoRow> {
    Q_OBJECT
  public:
    enum Column { ID, METODO, REFERENCIA, ESTADO, COLUMN_COUNT };

    explicit PaymentMethodModel(QObject* parent = nullptr);

    static int column_width(int column);

  private:
    QString text(const MetodoPagoRow& row, int column) const override;
};

}  // namespace pos
