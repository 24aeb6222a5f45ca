#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/records/liquor_rows.h"

namespace pos {

// A client's recent purchases that can be kept on deposit, in the order
// returned: quantity, product, ticket, date.
class RecentPurchaseModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { CANT, PRODUCTO, TICKET, FECHA, COLUMN_COUNT };

    explicit RecentPurchaseModel(QObject* parent = nullptr);

    static int column_width(int column);

    // Leaves out the purchases of units never kept on deposit.
    void set_rows(const std::vector<CompraRecienteRow>& rows);
    void clear();
    const std::vector<CompraRecienteRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<CompraRecienteRow> rows_;
};

// True for the units never kept on deposit ("Kilogramo", "Libra", ...).
bool unidad_excluida(const std::string& unidad);

}  // namespace pos
