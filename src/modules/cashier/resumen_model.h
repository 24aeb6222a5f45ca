#pragma once

#include "components/column_table_model.h"
#include "core/documents/z_report.h"

namespace pos {

// The session's running summary (X) on the register screen: one row per
// method and currency, in the amounts of that currency.
class ResumenModel final : public RowTableModel<ResumenFila> {
    Q_OBJECT
  public:
    enum Column {
        METODO,
        MONEDA,
        INICIAL,
        VENTAS,
        CAMBIO,
        ABONOS,
        ANULACIONES,
        NETO,
        COLUMN_COUNT
    };

    explicit ResumenModel(QObject* parent = nullptr);

    static int column_width(int column);

  private:
    QString text(const ResumenFila& row, int column) const override;
};

}  // namespace pos
