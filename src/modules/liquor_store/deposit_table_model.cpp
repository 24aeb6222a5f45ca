/*
 * Turns deposit rows into the cells of a table. One constant array gives each column its heading,
 * width and alignment and serves both the base model and column_width, while text() picks the
 * field that fills a cell.
 */
#include "modules/liquor_store/deposit_table_model.h"

#include <array>

#include "ui/form_widgets.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

// Entries are matched to the Column enum by position, so a column added or moved there must change
// here at the same place.
const std::array<TableColumn, DepositTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 50, Qt::AlignCenter},
    {"Cliente", 180, Qt::AlignCenter},
    {"Licor", 200, Qt::AlignCenter},
    {"Total", 70, Qt::AlignCenter},
    {"Despachado", 120, Qt::AlignCenter},
    {"En Reserva", 115, Qt::AlignCenter},
    {"F. Registro", 145, Qt::AlignCenter},
    {"Estado", 105, Qt::AlignCenter},
}};

}  // namespace

DepositTableModel::DepositTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int DepositTableModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

// A column outside the enum gives an empty string.
QString DepositTableModel::text(const DepositoRow& r, int column) const {
    switch (column) {
        case ID:
            return QString::number(r.deposito_id);
        case CLIENTE:
            return qs(r.cliente);
        case LICOR:
            return qs(r.producto);
        case TOTAL:
            return written_quantity(r.cantidad_total);
        case DESPACHADO:
            return written_quantity(r.cantidad_entregada);
        case EN_RESERVA:
            return written_quantity(r.en_reserva);
        case FECHA:
            return qs(r.fecha_registro);
        case ESTADO:
            return qs(r.estado);
        default:
            return QString();
    }
}

}  // namespace pos
