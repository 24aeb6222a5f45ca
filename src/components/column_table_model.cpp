/*
 * Answers a Qt view's questions about columns, headings and cells from a span of column
 * descriptions, leaving the row count and cell texts to a subclass. A view's request enters
 * through data, which checks the index, settles text and alignment, and hands other roles to
 * cell_role. The span refers to the caller's descriptions without copying them, so they must
 * outlive the model.
 */
#include "components/column_table_model.h"

namespace pos {

ColumnTableModel::ColumnTableModel(std::span<const TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

QString ColumnTableModel::column_title(std::span<const TableColumn> columns, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return QString();
    return QString::fromUtf8(columns[static_cast<std::size_t>(column)].title);
}

int ColumnTableModel::column_width(std::span<const TableColumn> columns, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return 0;
    return columns[static_cast<std::size_t>(column)].width;
}

bool ColumnTableModel::valid_column(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < columns_.size();
}

// A table's cells have no children, so a valid parent gets 0 columns.
int ColumnTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ColumnTableModel::data(const QModelIndex& index, int role) const {
    // rowCount is virtual, so the bound follows the subclass's current rows; this check keeps the
    // promise that cell_text receives a row and column in range.
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    if (role == Qt::DisplayRole) return cell_text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(columns_[static_cast<std::size_t>(index.column())].alignment);
    return cell_role(index.row(), index.column(), role);
}

QVariant ColumnTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return column_title(columns_, section);
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(columns_[static_cast<std::size_t>(section)].alignment);
    return {};
}

QVariant ColumnTableModel::cell_role(int, int, int) const { return {}; }

}  // namespace pos
