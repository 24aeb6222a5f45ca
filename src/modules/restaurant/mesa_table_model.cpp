/*
 * Serves the list of tables to a view as plain centred text, with no editing. set_rows replaces
 * all rows inside a model reset, and data then picks a row and lets the file-local text function
 * turn the asked column into a string.
 */
#include "modules/restaurant/mesa_table_model.h"

namespace pos {

namespace {

// The order must match the Column enum, since headerData indexes this array with the column
// number.
const char* const TITLES[MesaTableModel::COLUMN_COUNT] = {"ID", "Mesa #", "Ubicación",
                                                          "Estado Actual", "Nombre Reserva"};

QString text(const MesaRow& m, int column) {
    switch (column) {
        case MesaTableModel::ID:
            return QString::number(m.mesa_id);
        case MesaTableModel::NUMERO:
            return QString::fromStdString(m.mesa_numero);
        case MesaTableModel::UBICACION:
            return QString::fromStdString(m.mesa_ubicacion);
        case MesaTableModel::ESTADO:
            return QString::fromStdString(m.mesa_estado);
        case MesaTableModel::RESERVA:
            // A table without a reservation name gives an empty cell.
            return QString::fromStdString(m.mesa_reserva_nombre.value_or(std::string()));
        default:
            return QString();
    }
}

}  // namespace

MesaTableModel::MesaTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MesaTableModel::set_rows(std::vector<MesaRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MesaTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MesaTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant MesaTableModel::data(const QModelIndex& index, int role) const {
    // The bounds are checked before row() is called, because its at() throws on a row that does
    // not exist.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMN_COUNT) return {};
    if (role == Qt::DisplayRole) return text(row(index.row()), index.column());
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

QVariant MesaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
    // The headings hold accented letters, so they are decoded as UTF-8.
    if (role == Qt::DisplayRole) return QString::fromUtf8(TITLES[section]);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

}  // namespace pos
