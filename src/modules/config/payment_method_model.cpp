#include "modules/config/payment_method_model.h"

#include <array>

namespace pos {

namespace {

struct ColumnSpec {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

const std::array<ColumnSpec, PaymentMethodModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 60, Qt::AlignCenter},
    {"MÉTODO", 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"REQ. REFERENCIA", 150, Qt::AlignCenter},
    {"ESTADO", 120, Qt::AlignCenter},
}};

bool valid_column(int column) { return column >= 0 && column < PaymentMethodModel::COLUMN_COUNT; }

QString cell_text(const MetodoPagoRow& row, int column) {
    switch (column) {
        case PaymentMethodModel::ID:
            return QString::number(row.metodo_pago_id);
        case PaymentMethodModel::METODO:
            return QString::fromStdString(row.metodo_pago_nombre);
        case PaymentMethodModel::REFERENCIA:
            return row.metodo_pago_referencia != 0 ? QStringLiteral("OBLIGATORIO")
                                                   : QStringLiteral("OPCIONAL");
        case PaymentMethodModel::ESTADO:
            return QString::fromStdString(row.estado);
        default:
            return {};
    }
}

}  // namespace

PaymentMethodModel::PaymentMethodModel(QObject* parent) : QAbstractTableModel(parent) {}

int PaymentMethodModel::column_width(int column) {
    return valid_column(column) ? COLUMNS[static_cast<std::size_t>(column)].width : 0;
}

void PaymentMethodModel::set_rows(std::vector<MetodoPagoRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PaymentMethodModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PaymentMethodModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant PaymentMethodModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    if (role == Qt::DisplayRole) return cell_text(row_at(index.row()), index.column());
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(COLUMNS[static_cast<std::size_t>(index.column())].alignment);
    return {};
}

QVariant PaymentMethodModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    const ColumnSpec& c = COLUMNS[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return QString::fromUtf8(c.title);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(c.alignment);
    return {};
}

}  // namespace pos
