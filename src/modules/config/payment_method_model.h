#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/repositories/config_repository.h"

namespace pos {

// The payment methods as the settings list shows them: every method, active
// or not, in the store's order.
class PaymentMethodModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, METODO, REFERENCIA, ESTADO, COLUMN_COUNT };

    explicit PaymentMethodModel(QObject* parent = nullptr);

    static int column_width(int column);

    void set_rows(std::vector<MetodoPagoRow> rows);
    const MetodoPagoRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<MetodoPagoRow> rows_;
};

}  // namespace pos
