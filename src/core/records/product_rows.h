#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"

namespace pos {

// One product as the lists show it, in the store's column order.
struct ProductRow {
    std::int64_t id = 0;
    std::string codigo;
    std::string nombre;
    Money precio_compra;
    Money precio_venta;
    Quantity stock;
    std::string unidad;
    // Nothing when the product's category no longer exists.
    std::optional<std::string> categoria;
    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};

struct CategoryRow {
    std::int64_t categoria_id = 0;
    std::string categoria_nombre;
    std::string categoria_ubicacion;
    friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};

// The inventory figures without the rows behind them.
struct InventoryTotals {
    std::int64_t total_items = 0;
    Money inventory_value;  // sum of cost x stock, rounded to cents once
    std::int64_t low_stock_count = 0;
    friend bool operator==(const InventoryTotals&, const InventoryTotals&) = default;
};

struct InventoryKpis {
    std::int64_t total_items = 0;
    Money inventory_value;  // sum of cost x stock, rounded to cents once
    std::int64_t low_stock_count = 0;
    std::vector<ProductRow> low_stock_items;  // in the list's order (by name)
    friend bool operator==(const InventoryKpis&, const InventoryKpis&) = default;
};

// The server stamps a product at every insert and change
// (producto_modificado). The clock readings below are the server's own, in
// its fixed-width text form "YYYY-MM-DD HH:MM:SS.ffffff", so text order is
// time order.

// Every product, by name, and the server's clock just before they were read:
// a change the rows do not show is stamped after it (or a little before,
// when it was committed late).
struct ProductsAsOf {
    std::vector<ProductRow> rows;
    std::string read_at;
};

// What a till holding every product asks before a search.
struct ProductSearchUpdate {
    // Every product changed since the time asked, by name.
    std::vector<ProductRow> changed;
    // What get_products answers for the filter, by name.
    std::vector<ProductRow> matches;
    // The server's clock at the read: what to ask from next time.
    std::string read_at;
};

}  // namespace pos
