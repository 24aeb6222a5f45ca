#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/column_table_model.h"
#include "core/records/product_rows.h"

namespace pos {

// Every product as last loaded, in the store's order, with the key the
// search looks in: the folded name (fold_search_key: case and accents
// aside), a line break, the folded code (no typed search holds a line
// break, so a match never spans both). Built off the GUI thread: folding
// 100,000 names is not free.
struct InventoryList {
    std::vector<ProductRow> rows;
    std::vector<std::string> keys;

    static InventoryList build(std::vector<ProductRow> rows);
};

// The inventory's product table: the loaded list narrowed by the search and
// the category filter, eight columns. Its rows point into the loaded list,
// so narrowing 100,000 products copies no product.
class ProductTableModel final : public RowTableModel<const ProductRow*> {
    Q_OBJECT
  public:
    enum Column { ID, CODIGO, NOMBRE, CATEGORIA, P_COMPRA, P_VENTA, STOCK, UNIDAD, COLUMN_COUNT };

    explicit ProductTableModel(QObject* parent = nullptr);

    static QString column_title(int column);
    static int column_width(int column);
    // "3.00", "2.13" (half away from zero), "-1.50".
    static QString stock_text(Quantity stock);

    // Takes a newly loaded list and shows its matches of the filter in force.
    void set_list(InventoryList list);
    // Shows the products whose key holds `folded_search` (already folded;
    // empty matches all) and, with a filter, whose category name equals it
    // exactly. Answers the number shown.
    int apply_filter(const std::string& folded_search, const std::optional<std::string>& categoria);

    const ProductRow& product(int row) const { return *row_at(row); }
    // The loaded product with this id; nullptr when there is none.
    const ProductRow* find(std::int64_t id) const;

  private:
    // The loaded products that pass the filter, in list order.
    std::vector<const ProductRow*> matches() const;
    QString text(const ProductRow* const& row, int column) const override;

    InventoryList list_;
    std::string search_;
    std::optional<std::string> categoria_;
};

}  // namespace pos
