/*
 * Builds a display-only QTableView over a model the caller supplies. The shared theme is applied
 * first, then the table's own row height and switched-off interactions, and last the column
 * widths. The model must be non-null and already have its columns, since widths are measured once,
 * here.
 */
#include "components/compact_table.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include "ui/theme.h"

namespace pos {

QTableView* make_compact_table(QWidget* parent, QAbstractItemModel* model, const char* name,
                               const QString& accessible_name, int row_height,
                               const std::function<int(int)>& width_of) {
    auto* table = new QTableView(parent);
    table->setObjectName(QLatin1String(name));
    table->setAccessibleName(accessible_name);
    table->setModel(model);
    Theme::configure_table(table);
    Theme::set_role(table, StyleRole::compact_table);
    // The vertical header still sets the row height after it is hidden.
    table->verticalHeader()->setDefaultSectionSize(row_height);
    table->verticalHeader()->hide();
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(false);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    // The headings are drawn in the table font of the whole program, not
    // in the small print of the cells.
    header->ensurePolished();
    // The larger width wins: a wanted 60 under a heading that needs 74 gives 74.
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, std::max(width_of(c), header->sectionSizeHint(c)));
    return table;
}

}  // namespace pos
