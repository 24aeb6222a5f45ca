#include "modules/categories/category_table_model.h"

#include <QString>

namespace pos {
namespace {

bool valid_column(int column) { return column >= 0 && column < CategoryTableModel::COLUMN_COUNT; }

QString title(int column) {
    switch (column) {
        case CategoryTableModel::ID:
            return QStringLiteral("ID");
        case CategoryTableModel::NOMBRE:
            return QStringLiteral("Nombre");
        case CategoryTableModel::UBICACION:
            return QStringLiteral("Ubicación / Pasillo");
        default:
            return QString();
    }
}

}  // namespace

CategoryTableModel::CategoryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CategoryTableModel::set_rows(std::vector<CategoryRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CategoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CategoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant CategoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    const CategoryRow& row = category(index.row());
    switch (index.column()) {
        case ID:
            return QString::number(row.categoria_id);
        case NOMBRE:
            return QString::fromStdString(row.categoria_nombre);
        default:
            return QString::fromStdString(row.categoria_ubicacion);
    }
}

QVariant CategoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return title(section);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

}  // namespace pos
