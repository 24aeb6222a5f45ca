/*
 * Supplies a table with the text and colours of pending receivables. The two-argument set_rows
 * passes the rows to the RowTableModel base and keeps the day they are judged against; text and
 * cell_role then answer for single cells, with is_overdue choosing the colour from that stored
 * day. A new day reaches the colours only through another set_rows.
 */
#include "modules/accounts_receivable/receivable_table_model.h"

#include <array>
#include <utility>

#include <QColor>

#include "core/base/constants.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// The screen sizes these columns.
const std::array<TableColumn, ReceivableTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 0, Qt::AlignCenter},
    {"Factura", 0, Qt::AlignLeft | Qt::AlignVCenter},
    {"Fecha Emisión", 0, Qt::AlignCenter},
    {"Vence", 0, Qt::AlignCenter},
    {"Monto Orig.", 0, Qt::AlignCenter},
    {"Saldo Pendiente", 0, Qt::AlignCenter},
}};

QString money_text(Money value) { return qs(format_currency(value)); }

}  // namespace

ReceivableTableModel::ReceivableTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

void ReceivableTableModel::set_rows(std::vector<CuentaPendienteRow> rows, std::string today) {
    // The date goes in first, so a cell queried while the base swaps the rows already compares
    // with the new day.
    today_ = std::move(today);
    RowTableModel::set_rows(std::move(rows));
}

bool ReceivableTableModel::is_overdue(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    // ISO dates compare as text; a receivable without due date is never late.
    const std::string& vence = row_at(row).cuenta_fecha_vencimiento;
    // With today_ at 2024-05-10, a due date of 2024-05-09 is overdue and one of 2024-05-10 is not.
    return !vence.empty() && vence < today_;
}

QString ReceivableTableModel::text(const CuentaPendienteRow& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row.cuenta_id);
        case FACTURA:
            return qs(row.venta_codigo);
        case FECHA_EMISION:
            return qs(row.venta_fecha);
        case VENCE:
            return qs(row.cuenta_fecha_vencimiento);
        case MONTO:
            return money_text(row.cuenta_monto_total);
        case SALDO:
            return money_text(row.cuenta_saldo);
        default:
            return {};
    }
}

QVariant ReceivableTableModel::cell_role(int row, int, int role) const {
    // The column is ignored, so an overdue row is coloured across its whole width.
    if (role == Qt::ForegroundRole && is_overdue(row)) return theme_color(Theme::DANGER);
    return {};
}

}  // namespace pos
