/*
 * Presents the liquor deposits as a flat, read-only Qt table of centred text. Rows come in through
 * set_rows, which replaces the whole list, and the view then asks for them cell by cell through
 * data. Titles, widths and cell text are all chosen by the Column enum, so its order has to match
 * the order of COLUMNS.
 */
#include "modules/liquor_store/deposit_table_model.h"

#include <array>

#include "ui/form_widgets.h"

namespace pos {
namespace {

struct ColumnDef {
    const char* title;
    int width;
};

// Indexed by Column, so a new column needs its enum value, its entry here and its case in text. An
// entry too few still compiles and leaves a null title with width 0.
const std::array<ColumnDef, DepositTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 50},
    {"Cliente", 180},
    {"Licor", 200},
    {"Total", 70},
    {"Despachado", 115},
    {"En Reserva", 115},
    {"F. Registro", 145},
    {"Estado", 105},
}};

// COLUMN_COUNT is the last enum value, 8, so 0 to 7 pass while -1 and 8 are refused.
bool valid_column(int c) { return c >= 0 && c < DepositTableModel::COLUMN_COUNT; }

QString text(const DepositoRow& r, int column) {
    switch (column) {
        case DepositTableModel::ID:
            return QString::number(r.deposito_id);
        case DepositTableModel::CLIENTE:
            return QString::fromStdString(r.cliente);
        case DepositTableModel::LICOR:
            return QString::fromStdString(r.producto);
        case DepositTableModel::TOTAL:
            return written_quantity(r.cantidad_total);
        case DepositTableModel::DESPACHADO:
            return written_quantity(r.cantidad_entregada);
        case DepositTableModel::EN_RESERVA:
            return written_quantity(r.en_reserva);
        case DepositTableModel::FECHA:
            return QString::fromStdString(r.fecha_registro);
        case DepositTableModel::ESTADO:
            return QString::fromStdString(r.estado);
        default:
            return QString();
    }
}

}  // namespace

DepositTableModel::DepositTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int DepositTableModel::column_width(int column) {
    return valid_column(column) ? COLUMNS[column].width : 0;
}

void DepositTableModel::set_rows(std::vector<DepositoRow> rows) {
    // The reset makes attached views drop their selection and read everything again, so a row
    // number kept from before must not be used afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int DepositTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows: a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DepositTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant DepositTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    if (role == Qt::DisplayRole)
        return text(rows_[static_cast<std::size_t>(index.row())], index.column());
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

QVariant DepositTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(COLUMNS[section].title);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

}  // namespace pos
