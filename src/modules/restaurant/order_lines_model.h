#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/records/restaurant_rows.h"

namespace pos {

// The order window's lines: "{quantity}x {name}" at the left (13) and the
// subtotal at the right (bold 13), as the store returned them.
class OrderLinesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { PRODUCTO, SUBTOTAL, COLUMN_COUNT };

    explicit OrderLinesModel(QObject* parent = nullptr);

    void set_rows(std::vector<OrdenDetalleRow> rows);
    const std::vector<OrdenDetalleRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<OrdenDetalleRow> rows_;
};

}  // namespace pos
