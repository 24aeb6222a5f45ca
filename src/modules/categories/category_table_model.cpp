/*
 * Gives the category table its three centred columns and turns each row into text, writing the id
 * as a decimal number.
 */
#include "modules/categories/category_table_model.h"

#include <array>

#include <QString>

#include "ui/screen_kit.h"

namespace pos {
namespace {

const std::array<TableColumn, CategoryTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 0, Qt::AlignCenter},
    {"Nombre", 0, Qt::AlignCenter},
    {"Ubicación / Pasillo", 0, Qt::AlignCenter},
}};

}  // namespace

CategoryTableModel::CategoryTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString CategoryTableModel::text(const CategoryRow& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row.categoria_id);
        case NOMBRE:
            return qs(row.categoria_nombre);
        // UBICACION arrives here, as would a column added to the enum without a case of its own.
        default:
            return qs(row.categoria_ubicacion);
    }
}

}  // namespace pos
