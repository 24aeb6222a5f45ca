/*
 * Turns one summary row into the texts of an eight-column table. A fixed array gives each position
 * its heading, width and alignment, and text() picks the row member for the same position. The
 * amounts pass through as they come, with no arithmetic here.
 */
#include "modules/cashier/resumen_model.h"

#include <array>

#include "ui/screen_kit.h"

namespace pos {
namespace {

constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;

// Indexed by the Column enum, so both must keep the same order: entry 3, "VENTAS", heads what
// text() returns for VENTAS. Swapping two entries here alone would put amounts under the wrong
// heading.
const std::array<TableColumn, ResumenModel::COLUMN_COUNT> COLUMNS = {{
    {"MÉTODO", 150, LEFT},
    {"MONEDA", 70, Qt::AlignCenter},
    {"INICIAL", 100, RIGHT},
    {"VENTAS", 110, RIGHT},
    {"CAMBIO", 100, RIGHT},
    {"ABONOS", 100, RIGHT},
    {"ANULACIONES", 110, RIGHT},
    {"NETO", 110, RIGHT},
}};

}  // namespace

ResumenModel::ResumenModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int ResumenModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

QString ResumenModel::text(const ResumenFila& row, int column) const {
    switch (column) {
        case METODO:
            return qs(row.metodo);
        case MONEDA:
            return qs(row.moneda);
        case INICIAL:
            return qs(row.inicial);
        case VENTAS:
            return qs(row.ventas);
        case CAMBIO:
            return qs(row.cambio);
        case ABONOS:
            return qs(row.abonos);
        case ANULACIONES:
            return qs(row.anulaciones);
        case NETO:
            return qs(row.neto);
        default:
            return {};
    }
}

}  // namespace pos
