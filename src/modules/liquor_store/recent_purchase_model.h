#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include "components/column_table_model.h"
#include "core/records/liquor_rows.h"

namespace pos {

// A client's recent purchases that can be kept on deposit, in the order
// returned: quantity, product, ticket, date; each cell's whole text is its
// tool tip (the columns are narrow).
class RecentPurchaseModel final : public RowTableModel<CompraRecienteRow> {
    Q_OBJECT
  public:
    enum Column { CANT, PRODUCTO, TICKET, FECHA, COLUMN_COUNT };

    explicit RecentPurchaseModel(QObject* parent = nullptr);

    static int column_width(int column);

    // Shows `rows` but the purchases of units never kept on deposit.
    void show_purchases(const std::vector<CompraRecienteRow>& rows);
    void clear();

  private:
    QString text(const CompraRecienteRow& r, int column) const override;
    QVariant cell_role(int row, int column, int role) const override;
};

// True for the units never kept on deposit ("Kilogramo", "Libra", ...).
bool unidad_excluida(const std::string& unidad);

}  // namespace pos
