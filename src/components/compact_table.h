#pragma once

#include <functional>

#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace pos {

// A read-only table of small print for a page preview or a small window:
// 9 pt cells, no selection, no focus frame, rows `row_height` high, each
// column `width_of(column)` wide or as wide as its heading needs.
QTableView* make_compact_table(QWidget* parent, QAbstractItemModel* model, const char* name,
                               const QString& accessible_name, int row_height,
                               const std::function<int(int)>& width_of);

}  // namespace pos
