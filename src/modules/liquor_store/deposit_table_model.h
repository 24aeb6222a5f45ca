#pragma once

#include <QAbstractTableModel>
#include <vector>
#include "components/column_table_model.h"
#include "core/records/liquor_rows.h"

namespace pos {

// The deposits as get_liquor_deposits returns them, in its order; eight
// centred columns (the repeated id is not shown).
class DepositTableModel final : public RowTableModel<DepositoRow> {
    Q_OBJECT
  public:
    enum Column { ID, CLIENTE, LICOR, TOTAL, DESPACHADO, EN_RESERVA, FECHA, ESTADO, COLUMN_COUNT };

    explicit DepositTableModel(QObject* parent = nullptr);

    static int column_width(int column);

  private:
    QString text(const DepositoRow& r, int column) const override;
};

}  // namespace pos
