#pragma once

#include <QAbstractTableModel>
#include <vector>
#include "components/column_table_model.h"
#include "core/records/restaurant_rows.h"

namespace pos {

// The order window's lines: "{quantity}x {name}" at the left (13) and the
// subtotal at the right (bold 13), as the store returned them.
class OrderLinesModel final : public RowTableModel<OrdenDetalleRow> {
    Q_OBJECT
  public:
    enum Column { PRODUCTO, SUBTOTAL, COLUMN_COUNT };

    explicit OrderLinesModel(QObject* parent = nullptr);

  private:
    QString text(const OrdenDetalleRow& line, int column) const override;
    QVariant cell_role(int row, int column, int role) const override;
};

}  // namespace pos
