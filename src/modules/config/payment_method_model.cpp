/*
 * Turns payment method rows into the cells of a table: COLUMNS holds the headings, base widths and
 * alignments, and text() gives the words for each cell.
 */
#include "modules/config/payment_method_model.h"

#include <array>

#include "ui/screen_kit.h"

namespace pos {

namespace {

// The entries follow the Column enum by position: index 2 is MONEDA in both. A new column needs
// the same place in each and a case in text().
const std::array<TableColumn, PaymentMethodModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 60, Qt::AlignCenter},
    {"MÉTODO", 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"MONEDA", 90, Qt::AlignCenter},
    {"EFECTIVO", 100, Qt::AlignCenter},
    {"REQ. REFERENCIA", 150, Qt::AlignCenter},
    {"ESTADO", 120, Qt::AlignCenter},
}};

}  // namespace

PaymentMethodModel::PaymentMethodModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int PaymentMethodModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

QString PaymentMethodModel::text(const MetodoPagoRow& row, int column) const {
    switch (column) {
        case PaymentMethodModel::ID:
            return QString::number(row.metodo_pago_id);
        case PaymentMethodModel::METODO:
            return qs(row.metodo_pago_nombre);
        case PaymentMethodModel::MONEDA:
            return qs(row.moneda);
        case PaymentMethodModel::EFECTIVO:
            return row.efectivo != 0 ? QStringLiteral("SÍ") : QStringLiteral("NO");
        case PaymentMethodModel::REFERENCIA:
            return row.metodo_pago_referencia != 0 ? QStringLiteral("OBLIGATORIO")
                                                   : QStringLiteral("OPCIONAL");
        case PaymentMethodModel::ESTADO:
            return qs(row.estado);
        // A number outside the real columns, COLUMN_COUNT included, gives an empty text.
        default:
            return {};
    }
}

}  // namespace pos
