#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/records/restaurant_rows.h"

namespace pos {

// The set-up list: the tables of get_mesas in store order, five centred
// columns (id, number, location, state, reservation name).
class MesaTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, NUMERO, UBICACION, ESTADO, RESERVA, COLUMN_COUNT };

    explicit MesaTableModel(QObject* parent = nullptr);

    void set_rows(std::vector<MesaRow> rows);
    const MesaRow& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<MesaRow> rows_;
};

}  // namespace pos
