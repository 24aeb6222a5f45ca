#include "modules/liquor_store/recent_purchase_model.h"

#include <algorithm>
#include <array>

#include "core/database_manager.h"
#include "ui/form_widgets.h"

namespace pos {
namespace {

struct ColumnDef {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

const std::array<ColumnDef, RecentPurchaseModel::COLUMN_COUNT> COLUMNS = {{
    {"Cant", 56, Qt::AlignCenter},
    {"Licor/Producto", 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"Ticket", 110, Qt::AlignCenter},
    {"Fecha", 90, Qt::AlignCenter},
}};

bool valid_column(int c) { return c >= 0 && c < RecentPurchaseModel::COLUMN_COUNT; }

}  // namespace

bool unidad_excluida(const std::string& unidad) {
    const auto& excluded = LiquorRepository::unidades_excluidas();
    return std::find(excluded.begin(), excluded.end(), unidad) != excluded.end();
}

RecentPurchaseModel::RecentPurchaseModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecentPurchaseModel::column_width(int column) {
    return valid_column(column) ? COLUMNS[column].width : 0;
}

void RecentPurchaseModel::set_rows(const std::vector<CompraRecienteRow>& rows) {
    beginResetModel();
    rows_.clear();
    for (const CompraRecienteRow& r : rows)
        if (!unidad_excluida(r.unidad)) rows_.push_back(r);
    endResetModel();
}

void RecentPurchaseModel::clear() { set_rows({}); }

int RecentPurchaseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecentPurchaseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant RecentPurchaseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    const CompraRecienteRow& r = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) return static_cast<int>(COLUMNS[index.column()].alignment);
    // The columns are narrow: the whole text under the pointer.
    if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case CANT:
            return written_quantity(r.cantidad);
        case PRODUCTO:
            return QString::fromStdString(r.producto_nombre);
        case TICKET:
            return QString::fromStdString(r.venta_codigo);
        case FECHA:
            return QString::fromStdString(r.venta_fecha);
        default:
            return {};
    }
}

QVariant RecentPurchaseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(COLUMNS[section].title);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(COLUMNS[section].alignment);
    return {};
}

}  // namespace pos
