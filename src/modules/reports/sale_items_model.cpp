/*
 * Turns sale line records into typed lines and renders them as the text columns of a table.
 * Headings, widths and alignments come from an array indexed by column and the cell texts from a
 * switch over the same enum, so a column that is added or moved must change in both.
 */
#include "modules/reports/sale_items_model.h"

#include <array>

#include "core/base/constants.h"

namespace pos {
namespace {

struct ColumnDef {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

const std::array<ColumnDef, SaleItemsModel::COLUMN_COUNT> COLUMNS = {{
    {"PRODUCTO", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"CANT", 60, Qt::AlignCenter},
    {"PRECIO", 80, Qt::AlignRight | Qt::AlignVCenter},
    {"SUBTOTAL", 80, Qt::AlignRight | Qt::AlignVCenter},
}};

bool valid_column(int column) { return column >= 0 && column < SaleItemsModel::COLUMN_COUNT; }

}  // namespace

SaleDetailLine SaleDetailLine::from_record(const RowRecord& record) {
    return SaleDetailLine{record.at("venta_detalle_descripcion").to_string(),
                          record.at("venta_detalle_cantidad").to_quantity(),
                          record.at("venta_detalle_precio_venta").to_money()};
}

SaleItemsModel::SaleItemsModel(QObject* parent) : TypedTableModel(parent) {}

// Answers 0 outside columns 0 to 3. The title and alignment lookups below index without this check
// and rely on a valid column.
int SaleItemsModel::column_width(int column) {
    return valid_column(column) ? COLUMNS[column].width : 0;
}

QString SaleItemsModel::title(int column) const { return QString::fromUtf8(COLUMNS[column].title); }

Qt::Alignment SaleItemsModel::alignment(int column) const { return COLUMNS[column].alignment; }

QString SaleItemsModel::text(const SaleDetailLine& row, int column) const {
    switch (column) {
        case PRODUCTO:
            return QString::fromStdString(row.descripcion);
        case CANT:
            return QString::fromStdString(row.cantidad.to_plain_string());
        case PRECIO:
            return QString::fromStdString(format_currency(row.precio));
        case SUBTOTAL:
            // Derived on each call, not stored: 3 units at 2.50 give 7.50.
            return QString::fromStdString(format_currency(row.subtotal()));
        default:
            return QString();
    }
}

}  // namespace pos
