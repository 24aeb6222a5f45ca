/*
 * Holds the lines of the recipe being edited and turns each into the texts of a table row. Column
 * widths and headings come from one table, COLUMNS, while text() and cell_role() supply what
 * differs from cell to cell. Changes to the lines go through set_rows(): append() and remove()
 * take a copy of the rows, alter it and hand the whole list back.
 */
#include "modules/bakery/recipe_table_model.h"

#include <array>

#include <QFont>

#include "core/base/constants.h"
#include "ui/form_widgets.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// Indexed by Column, so the entries must stand in the order of that enum: heading, width,
// alignment. The last heading is empty because its cells hold only the remove sign.
const std::array<TableColumn, RecipeTableModel::COLUMN_COUNT> COLUMNS = {{
    {"Ingrediente / Insumo", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"Cantidad", 140, Qt::AlignCenter},
    {"Costo Unit.", 110, Qt::AlignRight | Qt::AlignVCenter},
    {"Subtotal", 110, Qt::AlignRight | Qt::AlignVCenter},
    {"", 44, Qt::AlignCenter},
}};

}  // namespace

RecipeTableModel::RecipeTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int RecipeTableModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

void RecipeTableModel::append(RecetaIngrediente line) {
    std::vector<RecetaIngrediente> lines = rows();
    lines.push_back(std::move(line));
    set_rows(std::move(lines));
}

void RecipeTableModel::remove(int row) {
    // Guards the erase below, which is undefined for a position outside the vector.
    if (row < 0 || row >= rowCount()) return;
    std::vector<RecetaIngrediente> lines = rows();
    lines.erase(lines.begin() + row);
    set_rows(std::move(lines));
}

QString RecipeTableModel::text(const RecetaIngrediente& line, int column) const {
    switch (column) {
        case INGREDIENTE:
            return qs(line.nombre);
        case CANTIDAD:
            return written_quantity(line.cantidad) + u' ' + qs(line.unidad);
        case COSTO_UNIT:
            return qs(format_currency(line.costo_unit));
        case SUBTOTAL:
            // Worked out on each call and not stored, so it cannot disagree with quantity and unit
            // cost: 0.5 at 3.00 gives 1.50.
            return qs(format_currency(line.cantidad * line.costo_unit));
        case QUITAR:
            return QStringLiteral("✕");
        default:
            return QString();
    }
}

QVariant RecipeTableModel::cell_role(int row, int column, int role) const {
    if (role == Qt::FontRole && column == SUBTOTAL)
        return Theme::font(Theme::FONT_SIZE_SMALL, true);
    // The cell shows a bare "✕", so the tooltip and the screen reader get the ingredient's name
    // with it.
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) && column == QUITAR)
        return QStringLiteral("Quitar %1").arg(qs(row_at(row).nombre));
    return {};
}

}  // namespace pos
