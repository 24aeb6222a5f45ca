/*
 * Shows a client's recent purchases, leaving out those sold in units that cannot be deposited.
 * show_purchases() filters the rows before they reach the model, and text() supplies both the
 * cells and their tool tips.
 */
#include "modules/liquor_store/recent_purchase_model.h"

#include <algorithm>
#include <array>

#include "core/database_manager.h"
#include "ui/form_widgets.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

const std::array<TableColumn, RecentPurchaseModel::COLUMN_COUNT> COLUMNS = {{
    {"Cant", 56, Qt::AlignCenter},
    {"Licor/Producto", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"Ticket", 150, Qt::AlignCenter},
    {"Fecha", 100, Qt::AlignCenter},
}};

}  // namespace

// The match is exact, including case: with "Kilogramo" in the list, "kilogramo" is not excluded.
bool unidad_excluida(const std::string& unidad) {
    const auto& excluded = LiquorRepository::unidades_excluidas();
    return std::find(excluded.begin(), excluded.end(), unidad) != excluded.end();
}

RecentPurchaseModel::RecentPurchaseModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

int RecentPurchaseModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

// Row numbers count the kept purchases, not the ones passed in: if the second of three is dropped,
// row 1 is the third. Look a row up through the model, never in the caller's list.
void RecentPurchaseModel::show_purchases(const std::vector<CompraRecienteRow>& rows) {
    std::vector<CompraRecienteRow> kept;
    for (const CompraRecienteRow& r : rows)
        if (!unidad_excluida(r.unidad)) kept.push_back(r);
    set_rows(std::move(kept));
}

void RecentPurchaseModel::clear() { set_rows({}); }

QString RecentPurchaseModel::text(const CompraRecienteRow& r, int column) const {
    switch (column) {
        case CANT:
            return written_quantity(r.cantidad);
        case PRODUCTO:
            return qs(r.producto_nombre);
        case TICKET:
            return qs(r.venta_codigo);
        case FECHA:
            return qs(r.venta_fecha);
        default:
            return QString();
    }
}

// Roles other than the tool tip get an invalid QVariant.
QVariant RecentPurchaseModel::cell_role(int row, int column, int role) const {
    if (role == Qt::ToolTipRole) return text(row_at(row), column);
    return {};
}

}  // namespace pos
