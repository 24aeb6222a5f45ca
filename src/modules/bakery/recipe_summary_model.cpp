/*
 * Holds the recipe summaries as a flat list and turns each one into text on request, by role. The
 * rows are replaced as a whole, so a row number is meaningful only until the next set_rows().
 */
#include "modules/bakery/recipe_summary_model.h"

#include "core/base/constants.h"

namespace pos {

RecipeSummaryModel::RecipeSummaryModel(QObject* parent) : QAbstractListModel(parent) {}

void RecipeSummaryModel::set_rows(std::vector<RecetaResumen> rows) {
    // The swap must happen between these two calls: they make attached views drop their old
    // indexes and read again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString RecipeSummaryModel::detail(const RecetaResumen& r) {
    // The price is optional; when it is absent the placeholder text takes its place in the same
    // line.
    const QString precio = r.producto_precio_venta_1
                               ? QString::fromStdString(format_currency(*r.producto_precio_venta_1))
                               : QStringLiteral("N/D (producto eliminado)");
    return QStringLiteral("Precio Venta: %1 | %2 Ingredientes").arg(precio).arg(r.num_ingredientes);
}

int RecipeSummaryModel::rowCount(const QModelIndex& parent) const {
    // Items of a flat list have no children, so a valid parent yields 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RecipeSummaryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const RecetaResumen& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(r.receta_nombre);
        case DETAIL_ROLE:
            return detail(r);
        case Qt::AccessibleTextRole:
            return QString::fromStdString(r.receta_nombre) + QStringLiteral(", ") + detail(r);
        default:
            return {};
    }
}

}  // namespace pos
