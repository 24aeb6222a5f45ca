/*
 * Gives a table view the shared list look and reads back which rows are selected. Setup attaches
 * the model first, then the delegate, theme, selection rules and headers; selected_rows later asks
 * the selection model that setModel created.
 */
#include "components/list_table.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "ui/theme.h"

namespace pos {
namespace {

// Selected rows are drawn whole: no lighter cell where the keyboard focus is.
class WholeRowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing the flag on the option changes the painting only; the cell keeps the keyboard
        // focus, so arrow keys still work.
        option->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

void setup_list_table(QTableView* table, QAbstractItemModel* model, bool multi, int row_height) {
    // setModel gives the view a new selection model, so connect to selection signals after this
    // call. The view does not take ownership of the model.
    table->setModel(model);
    // A view does not own its delegate either; passing the table as parent gets it deleted with
    // the table.
    table->setItemDelegate(new WholeRowDelegate(table));
    Theme::configure_table(table);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setShowGrid(false);
    table->setWordWrap(false);
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    // Fixed heights: a long list is laid out without asking every row.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(row_height);
    QHeaderView* columns = table->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
}

std::vector<int> selected_rows(const QTableView* table) {
    std::vector<int> rows;
    // A view without a model has no selection model, which counts as nothing selected.
    if (table->selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise an order for selectedRows, so sorting is what makes the result run top
    // to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace pos
