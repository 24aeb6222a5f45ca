#pragma once

#include <vector>

class QAbstractItemModel;
class QTableView;

namespace pos {

// A read-only list over `model` as the house shows one: whole rows are
// selected (several at once when `multi`), no grid, no row numbers, rows
// `row_height` pixels high and a vertical scroll bar.
void setup_list_table(QTableView* table, QAbstractItemModel* model, bool multi, int row_height);

// The model rows of the selected rows, top to bottom.
std::vector<int> selected_rows(const QTableView* table);

}  // namespace pos
