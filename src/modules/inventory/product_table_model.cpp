/*
 * Holds the loaded products and shows those that pass the search and the category filter. Setting
 * a list or a filter runs matches, which collects pointers to the passing rows, and hands them to
 * the base table; text then formats one cell at a time. Because the table shows pointers, the
 * loaded list must not change without a new set_rows.
 */
#include "modules/inventory/product_table_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include <QString>

#include "components/product_catalogue.h"
#include "core/base/constants.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;

// Entries stand in the order of the Column enum, since text picks a cell's content by the same
// index.
const std::array<TableColumn, ProductTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 50, Qt::AlignCenter},
    {"Código", 100, LEFT},
    {"Nombre", 250, LEFT},
    {"Categoría", 150, LEFT},
    {"P. Compra", 100, RIGHT},
    {"P. Venta", 100, RIGHT},
    {"Stock", 80, Qt::AlignCenter},
    {"Unidad", 80, Qt::AlignCenter},
}};

}  // namespace

// keys[i] belongs to rows[i]; matches relies on both vectors keeping the same order and length.
InventoryList InventoryList::build(std::vector<ProductRow> rows) {
    InventoryList list;
    list.keys.reserve(rows.size());
    for (const ProductRow& r : rows)
        list.keys.push_back(fold_search_key(r.nombre) + '\n' + fold_search_key(r.codigo));
    // Moved only after the loop has read the names and codes.
    list.rows = std::move(rows);
    return list;
}

ProductTableModel::ProductTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString ProductTableModel::column_title(int column) {
    return ColumnTableModel::column_title(COLUMNS, column);
}

int ProductTableModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

QString ProductTableModel::stock_text(Quantity stock) {
    const std::int64_t t = stock.thousandths();
    // Negating in unsigned arithmetic also handles the lowest 64-bit value, whose positive
    // counterpart does not fit the signed type.
    const std::uint64_t mag =
        t < 0 ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
    const auto hundredths = static_cast<std::uint64_t>(divide_half_away(mag, 10));
    char buf[40];
    // For 2.125 the 2125 thousandths round to 213 hundredths and print as "2.13". For -0.004 they
    // round to 0, and the sign is dropped so that it reads "0.00", not "-0.00".
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", t < 0 && hundredths != 0 ? "-" : "",
                  static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
    return QString::fromLatin1(buf);
}

void ProductTableModel::set_list(InventoryList list) {
    // The shown rows point into the old list until the reset is done.
    const InventoryList old = std::exchange(list_, std::move(list));
    set_rows(matches());
}

int ProductTableModel::apply_filter(const std::string& folded_search,
                                    const std::optional<std::string>& categoria) {
    search_ = folded_search;
    categoria_ = categoria;
    set_rows(matches());
    return rowCount();
}

std::vector<const ProductRow*> ProductTableModel::matches() const {
    std::vector<const ProductRow*> shown;
    for (std::size_t i = 0; i < list_.rows.size(); ++i) {
        // A product without a category compares as an empty name, so a filter on a named category
        // leaves it out.
        if (categoria_ && list_.rows[i].categoria.value_or(std::string()) != *categoria_) continue;
        if (!search_.empty() && list_.keys[i].find(search_) == std::string::npos) continue;
        shown.push_back(&list_.rows[i]);
    }
    return shown;
}

// Searches the whole loaded list, so a product hidden by the filter is found too. The pointer
// holds only until the next set_list.
const ProductRow* ProductTableModel::find(std::int64_t id) const {
    const auto it = std::find_if(list_.rows.begin(), list_.rows.end(),
                                 [id](const ProductRow& r) { return r.id == id; });
    return it == list_.rows.end() ? nullptr : &*it;
}

QString ProductTableModel::text(const ProductRow* const& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row->id);
        case CODIGO:
            return qs(row->codigo);
        case NOMBRE:
            return qs(row->nombre);
        case CATEGORIA:
            return row->categoria && !row->categoria->empty() ? qs(*row->categoria)
                                                              : QStringLiteral("---");
        case P_COMPRA:
            return qs(format_currency(row->precio_compra));
        case P_VENTA:
            return qs(format_currency(row->precio_venta));
        case STOCK:
            return stock_text(row->stock);
        case UNIDAD:
            return qs(row->unidad);
        default:
            return QString();
    }
}

}  // namespace pos
