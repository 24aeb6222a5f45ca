/*
 * Supplies the cell texts for the list of restaurant tables, turning a MesaRow and a column number
 * into a string.
 */
#include "modules/restaurant/mesa_table_model.h"

#include <array>

#include "ui/screen_kit.h"

namespace pos {

namespace {

// Listed in the order of the Column enum; a new column needs its entry here, its enum value and
// its case in text().
const std::array<TableColumn, MesaTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 0, Qt::AlignCenter},
    {"Mesa #", 0, Qt::AlignCenter},
    {"Ubicación", 0, Qt::AlignCenter},
    {"Estado Actual", 0, Qt::AlignCenter},
    {"Nombre Reserva", 0, Qt::AlignCenter},
}};

}  // namespace

MesaTableModel::MesaTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString MesaTableModel::text(const MesaRow& m, int column) const {
    switch (column) {
        case ID:
            return QString::number(m.mesa_id);
        case NUMERO:
            return qs(m.mesa_numero);
        case UBICACION:
            return qs(m.mesa_ubicacion);
        case ESTADO:
            return qs(m.mesa_estado);
        case RESERVA:
            // A table without a reservation name gets an empty cell.
            return qs(m.mesa_reserva_nombre.value_or(std::string()));
        default:
            return QString();
    }
}

}  // namespace pos
