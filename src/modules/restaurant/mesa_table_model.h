#pragma once

#include <QAbstractTableModel>
#include <vector>
#include "components/column_table_model.h"
#include "core/records/restaurant_rows.h"

namespace pos {

// The set-up list: the tables of get_mesas in store order, five centred
// columns (id, number, location, state, reservation name).
class MesaTableModel final : public RowTableModel<MesaRow> {
    Q_OBJECT
  public:
    enum Column { ID, NUMERO, UBICACION, ESTADO, RESERVA, COLUMN_COUNT };

    explicit MesaTableModel(QObject* parent = nullptr);

  private:
    QString text(const MesaRow& m, int column) const override;
};

}  // namespace pos
