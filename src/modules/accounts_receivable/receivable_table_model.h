#pragma once

#include <string>
#include <vector>

#include "components/column_table_model.h"
#include "core/records/client_rows.h"

namespace pos {

// One client's pending receivables, earliest due date first. A row whose
// due date lies before `today` is overdue and drawn in red.
class ReceivableTableModel final : public RowTableModel<CuentaPendienteRow> {
    Q_OBJECT
  public:
    enum Column { ID, FACTURA, FECHA_EMISION, VENCE, MONTO, SALDO, COLUMN_COUNT };

    explicit ReceivableTableModel(QObject* parent = nullptr);

    // `today` as YYYY-MM-DD.
    void set_rows(std::vector<CuentaPendienteRow> rows, std::string today);
    bool is_overdue(int row) const;

  private:
    QString text(const CuentaPendienteRow& row, int column) const override;
    QVariant cell_role(int row, int column, int role) const override;

    std::string today_;
};

}  // namespace pos
