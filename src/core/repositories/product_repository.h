#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/product_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

// A product's fields as they are written, already read from what was typed.
struct ProductFields {
    std::string codigo;
    std::string nombre;
    Money precio_compra;
    Money precio_venta;
    Quantity stock;
    std::string unidad;
    std::int64_t categoria_id = 1;
};

// Outcome of a relative stock change made under the product's row lock.
struct StockChange {
    enum class Status { Applied, WouldBeNegative, NotFound };
    Status status = Status::NotFound;
    Quantity before;
    Quantity after;
};

class ProductRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    // The largest magnitudes the price (DECIMAL(12,2)) and stock
    // (DECIMAL(12,3)) columns hold; a larger value is refused, never clipped.
    static constexpr Money MAX_PRICE = Money::from_cents(999'999'999'999);
    static constexpr Quantity MAX_STOCK = Quantity::from_thousandths(999'999'999'999);
    static bool price_fits(Money m) { return -MAX_PRICE <= m && m <= MAX_PRICE; }
    static bool stock_fits(Quantity q) { return Quantity() - MAX_STOCK <= q && q <= MAX_STOCK; }

    // Name or code contains `search` (case and accents ignored); a category id
    // of 0 or none keeps every category; ordered by name. A negative limit
    // counts as 0.
    std::vector<ProductRow> get_products(const std::string& search = "",
                                         std::optional<std::int64_t> categoria_id = std::nullopt,
                                         std::optional<std::int64_t> limit = std::nullopt);
    // The products whose code equals `codigo` under the column's collation (so
    // also "ABC " for "abc"), by name: an index look-up for the scanner, which
    // keeps the byte-exact matches.
    std::vector<ProductRow> get_products_by_code(const std::string& codigo);
    // The products with these ids (one primary-key read, repeats ignored), by
    // id; an id no longer in the store is missing from the answer. No ids: no
    // statement, an empty answer.
    std::vector<ProductRow> get_products_by_ids(const std::vector<std::int64_t>& ids);
    // get_products() with the server's clock.
    ProductsAsOf get_products_as_of();
    // A change committed this long after the server stamped it is still
    // seen: changes are asked for from this many seconds before the time.
    static constexpr int CHANGE_OVERLAP_S = 5;
    // In one statement: the products changed since `changed_since` (a
    // read_at; empty: every product), and what get_products answers, looked
    // for only among these ids, the products added after `newer_than` (ids
    // grow) and the changed ones: index range reads instead of a pass over
    // every product.
    ProductSearchUpdate get_products_among(const std::string& search,
                                           std::optional<std::int64_t> categoria_id,
                                           const std::vector<std::int64_t>& ids,
                                           std::int64_t newer_than,
                                           const std::string& changed_since);

    // Prices and stock may be typed text; anything that is not a number is
    // refused before the database is touched. Codes need not be unique.
    Result add_product(const std::string& codigo, const std::string& nombre,
                       const Value& precio_compra, const Value& precio_venta, const Value& stock,
                       const std::string& unidad, std::int64_t categoria_id = 1);
    Result update_product(std::int64_t producto_id, const std::string& codigo,
                          const std::string& nombre, const Value& precio_compra,
                          const Value& precio_venta, const Value& stock, const std::string& unidad,
                          std::int64_t categoria_id = 1);
    // Throws on a database failure.
    Result delete_product(std::int64_t producto_id);

    // 0.0 when the product does not exist; throws on a database failure.
    double get_stock(std::int64_t producto_id);
    Quantity get_stock_quantity(std::int64_t producto_id);
    Result update_stock(std::int64_t producto_id, const Value& stock);
    Result update_selling_price(std::int64_t producto_id, const Value& precio);

    // Keys id, codigo, nombre, precio_compra, precio_venta, stock, unidad,
    // categoria_id; nothing when the product does not exist.
    std::optional<RowRecord> get_product_by_id(std::int64_t producto_id);

    // Adds `delta` to the stock in one transaction that holds the row lock, so
    // a sale on another till cannot slip in between the read and the write.
    // Refuses (and writes nothing) when the result would be below zero.
    // Throws on a database failure.
    StockChange change_stock(std::int64_t producto_id, Quantity delta);

    // Count, stock value and the products whose stock is below
    // StatsRepository::LOW_STOCK_THRESHOLD, from the sums the server keeps.
    // Throws on a database failure.
    InventoryTotals get_inventory_totals();
    // The products whose stock is below `low_stock`, by name.
    std::vector<ProductRow> get_low_stock_products(Quantity low_stock);

    std::vector<CategoryRow> get_categories(const std::string& search = "");
    Result add_category(const std::string& nombre, const std::string& ubicacion);
    Result update_category(std::int64_t categoria_id, const std::string& nombre,
                           const std::string& ubicacion);
    Result delete_category(std::int64_t categoria_id);

    // The inserts alone, on a transaction the caller holds and commits (the
    // demo shop fills every table in one); each answers the new id.
    static std::int64_t insert_product(MySQLConnection& conn, const ProductFields& product);
    static std::int64_t insert_category(MySQLConnection& conn, const std::string& nombre,
                                        const std::string& ubicacion);

  private:
    std::vector<ProductRow> read_products(const std::string& sql, const Params& params);
    Result save_product(std::optional<std::int64_t> producto_id, const std::string& codigo,
                        const std::string& nombre, const Value& precio_compra,
                        const Value& precio_venta, const Value& stock, const std::string& unidad,
                        std::int64_t categoria_id);
};

}  // namespace pos
