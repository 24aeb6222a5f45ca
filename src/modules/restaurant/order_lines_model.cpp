/*
 * Presents the lines of an order as two columns, a description and a subtotal worked out when the
 * cell is asked for. set_rows replaces the lines inside a model reset, and data formats the row
 * from the stored values, so no subtotal is kept that could go out of date.
 */
#include "modules/restaurant/order_lines_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "modules/restaurant/restaurant_text.h"
#include "ui/theme.h"

namespace pos {

OrderLinesModel::OrderLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderLinesModel::set_rows(std::vector<OrdenDetalleRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int OrderLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OrderLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const {
    // This check has to come before the row is taken, as operator[] does not test its range.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMN_COUNT) return {};
    const OrdenDetalleRow& line = rows_[static_cast<std::size_t>(index.row())];
    // One flag drives text, weight and alignment, so any other column is treated as the
    // description.
    const bool subtotal = index.column() == SUBTOTAL;
    switch (role) {
        case Qt::DisplayRole:
            // Quantity 3 at price 2.50 passes 7.50 on for formatting.
            return subtotal ? restaurant::dollars(line.cantidad * line.precio)
                            : restaurant::line_text(line);
        case Qt::FontRole:
            return Theme::font(13, subtotal);
        case Qt::ForegroundRole:
            return QBrush(QColor(QLatin1String(Theme::TEXT_PRIMARY)));
        case Qt::TextAlignmentRole:
            return static_cast<int>((subtotal ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        default:
            return {};
    }
}

}  // namespace pos
