/*
 * Feeds the two columns of the order window's table, giving each line's text, its computed
 * subtotal and the fonts.
 */
#include "modules/restaurant/order_lines_model.h"

#include <array>

#include <QBrush>
#include <QFont>

#include "modules/restaurant/restaurant_text.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

// The order window hides the header.
const std::array<TableColumn, OrderLinesModel::COLUMN_COUNT> COLUMNS = {{
    {"Producto", 0, Qt::AlignLeft | Qt::AlignVCenter},
    {"Subtotal", 0, Qt::AlignRight | Qt::AlignVCenter},
}};

}  // namespace

// COLUMNS must keep the order of the Column enum, because cells are chosen by that index.
OrderLinesModel::OrderLinesModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString OrderLinesModel::text(const OrdenDetalleRow& line, int column) const {
    // The subtotal is computed, not stored: 2 units at 3.50 give 7.00.
    return column == SUBTOTAL ? restaurant::dollars(line.cantidad * line.precio)
                              : restaurant::line_text(line);
}

QVariant OrderLinesModel::cell_role(int, int column, int role) const {
    if (role == Qt::FontRole) return Theme::font(13, column == SUBTOTAL);
    if (role == Qt::ForegroundRole) return QBrush(theme_color(Theme::TEXT_PRIMARY));
    return {};
}

}  // namespace pos
