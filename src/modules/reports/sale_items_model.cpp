/*
 * Presents the lines of a registered sale as table cells. A stored record becomes a SaleDetailLine
 * in from_record(), and text() then turns the typed row into the string for one column.
 */
#include "modules/reports/sale_items_model.h"

#include <array>

#include "core/base/constants.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

// Entries follow the order of the Column enum, since text() picks a cell by the same index.
const std::array<TableColumn, SaleItemsModel::COLUMN_COUNT> COLUMNS = {{
    {"PRODUCTO", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"CANT", 60, Qt::AlignCenter},
    {"PRECIO", 80, Qt::AlignRight | Qt::AlignVCenter},
    {"SUBTOTAL", 80, Qt::AlignRight | Qt::AlignVCenter},
}};

}  // namespace

SaleDetailLine SaleDetailLine::from_record(const RowRecord& record) {
    return SaleDetailLine{record.at("venta_detalle_descripcion").to_string(),
                          record.at("venta_detalle_cantidad").to_quantity(),
                          record.at("venta_detalle_precio_venta").to_money()};
}

SaleItemsModel::SaleItemsModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int SaleItemsModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

QString SaleItemsModel::text(const SaleDetailLine& row, int column) const {
    switch (column) {
        case PRODUCTO:
            return qs(row.descripcion);
        case CANT:
            return qs(row.cantidad.to_plain_string());
        case PRECIO:
            return qs(format_currency(row.precio));
        case SUBTOTAL:
            // Multiplied out on each call rather than stored in the row: 3 units at 2.50 give
            // 7.50.
            return qs(format_currency(row.subtotal()));
        default:
            return QString();
    }
}

}  // namespace pos
