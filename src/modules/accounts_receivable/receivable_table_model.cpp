#include "modules/accounts_receivable/receivable_table_model.h"

#include <array>
#include <utility>

#include <QColor>

#include "core/base/constants.h"
#include "ui/theme.h"

namespace pos {
namespace {

struct ColumnSpec {
    const char* title;
    Qt::Alignment alignment;
};

const std::array<ColumnSpec, ReceivableTableModel::COLUMN_COUNT> kColumns = {{
    {"ID", Qt::AlignCenter},
    {"Factura", Qt::AlignLeft | Qt::AlignVCenter},
    {"Fecha Emisión", Qt::AlignCenter},
    {"Vence", Qt::AlignCenter},
    {"Monto Orig.", Qt::AlignCenter},
    {"Saldo Pendiente", Qt::AlignCenter},
}};

bool valid_column(int column) { return column >= 0 && column < ReceivableTableModel::COLUMN_COUNT; }

QString money_text(Money value) { return QString::fromStdString(format_currency(value)); }

}  // namespace

ReceivableTableModel::ReceivableTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReceivableTableModel::set_rows(std::vector<CuentaPendienteRow> rows, std::string today) {
    beginResetModel();
    rows_ = std::move(rows);
    today_ = std::move(today);
    endResetModel();
}

bool ReceivableTableModel::is_overdue(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    // ISO dates compare as text; a receivable without due date is never late.
    const std::string& vence = rows_[static_cast<std::size_t>(row)].cuenta_fecha_vencimiento;
    return !vence.empty() && vence < today_;
}

QString ReceivableTableModel::text(const CuentaPendienteRow& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row.cuenta_id);
        case FACTURA:
            return QString::fromStdString(row.venta_codigo);
        case FECHA_EMISION:
            return QString::fromStdString(row.venta_fecha);
        case VENCE:
            return QString::fromStdString(row.cuenta_fecha_vencimiento);
        case MONTO:
            return money_text(row.cuenta_monto_total);
        case SALDO:
            return money_text(row.cuenta_saldo);
        default:
            return {};
    }
}

int ReceivableTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReceivableTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant ReceivableTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(rows_[static_cast<std::size_t>(index.row())], index.column());
        case Qt::TextAlignmentRole:
            return static_cast<int>(kColumns[index.column()].alignment);
        case Qt::ForegroundRole:
            if (is_overdue(index.row())) return QColor(QLatin1String(Theme::DANGER));
            return {};
        default:
            return {};
    }
}

QVariant ReceivableTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kColumns[section].title);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(kColumns[section].alignment);
    return {};
}

}  // namespace pos
