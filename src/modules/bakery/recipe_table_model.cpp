/*
 * Serves a list of ingredient lines to a table view, formatting each cell when the view asks for
 * it. One column table supplies titles, widths and alignments for header and cells alike, while
 * the cell text is chosen by the column enum. Changes to the lines are wrapped in the begin and
 * end calls that keep attached views in step.
 */
#include "modules/bakery/recipe_table_model.h"

#include <array>

#include <QFont>

#include "core/base/constants.h"
#include "ui/form_widgets.h"
#include "ui/theme.h"

namespace pos {
namespace {

struct ColumnDef {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

// Indexed by RecipeTableModel::Column, so the entries must follow the order of that enum; a new
// column needs an entry here and a case in text().
const std::array<ColumnDef, RecipeTableModel::COLUMN_COUNT> COLUMNS = {{
    {"Ingrediente / Insumo", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"Cantidad", 140, Qt::AlignCenter},
    {"Costo Unit.", 110, Qt::AlignRight | Qt::AlignVCenter},
    {"Subtotal", 110, Qt::AlignRight | Qt::AlignVCenter},
    {"", 44, Qt::AlignCenter},
}};

bool valid_column(int c) { return c >= 0 && c < RecipeTableModel::COLUMN_COUNT; }

QString money_text(Money m) { return QString::fromStdString(format_currency(m)); }

}  // namespace

RecipeTableModel::RecipeTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecipeTableModel::column_width(int column) {
    // A column out of range gets width 0 instead of reading past the table.
    return valid_column(column) ? COLUMNS[column].width : 0;
}

void RecipeTableModel::set_lines(std::vector<RecetaIngrediente> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

void RecipeTableModel::append(RecetaIngrediente line) {
    // The new row's index equals the count before the insertion: with 3 lines present, row 3 is
    // announced and then added.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    lines_.push_back(std::move(line));
    endInsertRows();
}

void RecipeTableModel::remove(int row) {
    // Ignores a row that does not exist; erase() on such a position would be undefined.
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    lines_.erase(lines_.begin() + row);
    endRemoveRows();
}

QString RecipeTableModel::text(const RecetaIngrediente& line, int column) const {
    switch (column) {
        case INGREDIENTE:
            return QString::fromStdString(line.nombre);
        case CANTIDAD:
            return written_quantity(line.cantidad) + u' ' + QString::fromStdString(line.unidad);
        case COSTO_UNIT:
            return money_text(line.costo_unit);
        case SUBTOTAL:
            // The subtotal is computed on display and stored nowhere, so it cannot drift from its
            // factors: 2 units at 3.50 make 7.00.
            return money_text(line.cantidad * line.costo_unit);
        case QUITAR:
            return QStringLiteral("✕");
        default:
            return QString();
    }
}

int RecipeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int RecipeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant RecipeTableModel::data(const QModelIndex& index, int role) const {
    // Checked before lines_ and COLUMNS are indexed, as neither access checks its bounds.
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    const RecetaIngrediente& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return text(line, index.column());
        case Qt::TextAlignmentRole:
            return static_cast<int>(COLUMNS[index.column()].alignment);
        case Qt::FontRole:
            if (index.column() == SUBTOTAL) return Theme::font(Theme::FONT_SIZE_SMALL, true);
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            // The "✕" says little by itself, so this column alone gets a tooltip and an accessible
            // text, both naming the ingredient.
            if (index.column() == QUITAR)
                return QStringLiteral("Quitar %1").arg(QString::fromStdString(line.nombre));
            return {};
        default:
            return {};
    }
}

QVariant RecipeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header is described; vertical sections get an empty value.
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(COLUMNS[section].title);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(COLUMNS[section].alignment);
    return {};
}

}  // namespace pos
