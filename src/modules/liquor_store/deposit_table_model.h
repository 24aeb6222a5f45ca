#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/records/liquor_rows.h"

namespace pos {

// The deposits as get_liquor_deposits returns them, in its order; eight
// centred columns (the repeated id is not shown).
class DepositTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, CLIENTE, LICOR, TOTAL, DESPACHADO, EN_RESERVA, FECHA, ESTADO, COLUMN_COUNT };

    explicit DepositTableModel(QObject* parent = nullptr);

    static int column_width(int column);

    void set_rows(std::vector<DepositoRow> rows);
    const std::vector<DepositoRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<DepositoRow> rows_;
};

}  // namespace pos
