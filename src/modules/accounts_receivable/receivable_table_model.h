#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "core/repositories/client_repository.h"

namespace pos {

// One client's pending receivables, earliest due date first. A row whose
// due date lies before `today` is overdue and drawn in red.
class ReceivableTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, FACTURA, FECHA_EMISION, VENCE, MONTO, SALDO, COLUMN_COUNT };

    explicit ReceivableTableModel(QObject* parent = nullptr);

    // `today` as YYYY-MM-DD.
    void set_rows(std::vector<CuentaPendienteRow> rows, std::string today);
    const std::vector<CuentaPendienteRow>& rows() const { return rows_; }
    bool is_overdue(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QString text(const CuentaPendienteRow& row, int column) const;

    std::vector<CuentaPendienteRow> rows_;
    std::string today_;
};

}  // namespace pos
