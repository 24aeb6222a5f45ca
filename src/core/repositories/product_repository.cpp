/*
 * Serves the product catalogue and its categories: searches, incremental refreshes of a search,
 * edits, stock changes and inventory totals. Product listings share one column list, which
 * to_product decodes by position, and the helpers that build conditions append their values to the
 * same Params, so text and values must be built in the same order. Edits parse and check prices
 * and stock before a transaction starts, then lock the product row to learn whether it exists.
 * get_products_as_of gives a server time along with the rows, and get_products_among takes such a
 * time to report what changed since, returning a new one for the next call. insert_product and
 * insert_category work on a connection the caller holds, so they can be part of a larger
 * transaction.
 */
#include "core/repositories/product_repository.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cctype>

#include "core/db/sql_helpers.h"

namespace pos {

namespace {

using sql::like_contains;
using sql::lock_row;
using sql::read_money;
using sql::read_quantity;
using sql::run_with_retry;

// Shared by save_product and change_stock, whose bodies can be run again from the start.
constexpr int MAX_ATTEMPTS = 4;

// to_product reads these as columns 0 to 7. Adding one moves parte and leido, and the clock row in
// get_products_among needs one more NULL.
const std::string PRODUCT_FIELDS =
    "p.producto_id, p.producto_codigo, p.producto_nombre, p.producto_precio_compra, "
    "p.producto_precio_venta_1, p.producto_stock_total, p.producto_tipo_unidad, "
    "c.categoria_nombre";
// The hint has to follow the alias p directly to apply to producto. The LEFT JOIN keeps products
// whose category is missing.
std::string product_from(const std::string& hint = "") {
    return " FROM producto p" + hint + " LEFT JOIN categoria c ON p.categoria_id = c.categoria_id";
}
// Has to stay below PRODUCT_FIELDS: globals of one source file are initialised in the order they
// are defined, and this one copies its text.
const std::string PRODUCT_COLUMNS = "SELECT " + PRODUCT_FIELDS + product_from();
// The product columns, then `part` (column 8) and a place for the clock (9).
std::string part_columns(const char* part, const std::string& hint = "") {
    // Both extra columns are present in each product branch because the branches of a UNION must
    // have the same number of columns.
    return "SELECT " + PRODUCT_FIELDS + ", " + part + " AS parte, NULL AS leido" +
           product_from(hint);
}
// The changes are read off the stamp index even while it still holds the
// entries a mass change left for purging, which make it look costly.
const std::string BY_STAMP = " FORCE INDEX (idx_producto_modificado)";

// A NULL price or stock becomes zero, while a NULL category leaves the field unset. Columns after
// the eighth are ignored, so the rows of part_columns can be decoded here as well.
ProductRow to_product(const Row& r) {
    ProductRow p;
    p.id = r.at(0).to_int();
    p.codigo = r.at(1).to_string();
    p.nombre = r.at(2).to_string();
    p.precio_compra = r.at(3).is_null() ? Money{} : r.at(3).to_money();
    p.precio_venta = r.at(4).is_null() ? Money{} : r.at(4).to_money();
    p.stock = r.at(5).is_null() ? Quantity{} : r.at(5).to_quantity();
    p.unidad = r.at(6).to_string();
    if (!r.at(7).is_null()) p.categoria = r.at(7).to_string();
    return p;
}

// An empty text counts as blank, since all_of is true over nothing. The unsigned char parameter
// matters: isspace is undefined for the negative values that bytes of accented letters can have as
// plain char.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// An UPDATE that matches no row is no error in MySQL, so callers ask here first and answer
// MSG_NOT_FOUND on false. The lock lasts until their transaction ends.
bool lock_product(MySQLConnection& conn, std::int64_t id) {
    return lock_row(conn, "SELECT producto_id FROM producto WHERE producto_id = ? FOR UPDATE", id);
}

constexpr const char* MSG_NOT_FOUND = "Producto no encontrado";

// The order fits both the INSERT in insert_product and the SET list in save_product, which adds
// the id as an eighth value. Moving one entry means changing both statements.
Params product_params(const ProductFields& p) {
    return {p.codigo,
            p.nombre,
            p.precio_compra,
            p.precio_venta,
            p.stock,
            p.unidad,
            static_cast<long long>(p.categoria_id)};
}

}  // namespace

namespace {

// The conditions of a search: name or code contains `search`, in the
// category (0 or none: all).
void add_search(std::vector<std::string>& where, Params& params, const std::string& search,
                std::optional<std::int64_t> categoria_id) {
    // The OR stands in parentheses because where_clause joins conditions with AND, which binds
    // tighter: without them a match by name would escape the category filter.
    if (!search.empty()) {
        where.emplace_back(
            "(p.producto_nombre LIKE ? ESCAPE '!' OR p.producto_codigo LIKE ? ESCAPE '!')");
        const std::string pattern = like_contains(search);
        params.emplace_back(pattern);
        params.emplace_back(pattern);
    }
    if (categoria_id && *categoria_id != 0) {
        where.emplace_back("p.categoria_id = ?");
        params.emplace_back(static_cast<long long>(*categoria_id));
    }
}

// "p.producto_id IN (?, ...)" over the ids without repeats, the list padded
// with the last id to a power of two: a handful of statement texts, each
// prepared once per connection, serve any number of ids. Empty: no ids.
std::string ids_condition(const std::vector<std::int64_t>& ids, Params& params) {
    std::vector<std::int64_t> wanted = ids;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Leaves before params is touched, so the caller's values stay in step with its text. Callers
    // have to handle the empty answer, as "IN ()" is not valid in MySQL.
    if (wanted.empty()) return {};
    std::size_t slots = 1;
    while (slots < wanted.size()) slots *= 2;
    std::string sql = "p.producto_id IN (";
    // Ids 7, 3, 7, 9 are reduced to 3, 7, 9 and take 4 slots, bound as 3, 7, 9, 9. Repeating an id
    // inside IN does not repeat its row.
    for (std::size_t i = 0; i < slots; ++i) {
        sql += i == 0 ? "?" : ", ?";
        params.emplace_back(static_cast<long long>(wanted[std::min(i, wanted.size() - 1)]));
    }
    return sql + ")";
}

// No conditions give an empty text, so the result can be appended to a statement as it is; two
// give " WHERE a AND b".
std::string where_clause(const std::vector<std::string>& where) {
    std::string sql;
    for (std::size_t i = 0; i < where.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + where[i];
    return sql;
}

// The id breaks ties between equal names, so a LIMIT cuts at the same place each time. The p.
// prefix makes this unusable for the sort of a whole UNION, which can name only result columns.
constexpr const char* BY_NAME = " ORDER BY p.producto_nombre ASC, p.producto_id ASC";

// Before every stamp the column can hold: no products known yet.
constexpr const char* EPOCH = "1970-01-01 00:00:01";

}  // namespace

// The statement has to start with PRODUCT_FIELDS, because the rows are decoded by position.
std::vector<ProductRow> ProductRepository::read_products(const std::string& sql,
                                                         const Params& params) {
    auto conn = get_connection();
    std::vector<ProductRow> out;
    for (const Row& r : conn.execute(sql, params).fetchall()) out.push_back(to_product(r));
    return out;
}

std::vector<ProductRow> ProductRepository::get_products(const std::string& search,
                                                        std::optional<std::int64_t> categoria_id,
                                                        std::optional<std::int64_t> limit) {
    Params params;
    std::vector<std::string> where;
    add_search(where, params, search, categoria_id);
    std::string sql = PRODUCT_COLUMNS + where_clause(where) + BY_NAME;
    // No limit returns all matches. A negative one is raised to 0 and returns no rows, as MySQL
    // would refuse it. Its value is added last because LIMIT is the last placeholder.
    if (limit) {
        sql += " LIMIT ?";
        params.emplace_back(static_cast<long long>(std::max<std::int64_t>(*limit, 0)));
    }
    return read_products(sql, params);
}

// read_at can be passed to get_products_among as changed_since. A change that falls between the
// two statements may be in these rows and be reported again then, so a caller has to accept the
// same product twice.
ProductsAsOf ProductRepository::get_products_as_of() {
    auto conn = get_connection();
    ProductsAsOf out;
    // The clock before the rows: a change the rows miss is stamped later.
    out.read_at = conn.execute("SELECT NOW(6)").fetchone().value().at(0).to_string();
    for (const Row& r : conn.execute(PRODUCT_COLUMNS + BY_NAME).fetchall())
        out.rows.push_back(to_product(r));
    return out;
}

ProductSearchUpdate ProductRepository::get_products_among(const std::string& search,
                                                          std::optional<std::int64_t> categoria_id,
                                                          const std::vector<std::int64_t>& ids,
                                                          std::int64_t newer_than,
                                                          const std::string& changed_since) {
    // One statement of index range reads: every product changed since the
    // stamp (part 0); the filter's matches (part 1) among the ids and the
    // newer products, and among the changed ones; the server's clock (2).
    const std::string since = changed_since.empty() ? EPOCH : changed_since;
    // The window starts CHANGE_OVERLAP_S seconds before the given stamp, so a change stamped just
    // before the last read but committed after it is still found. The price is that recent changes
    // can be reported in more than one call.
    const std::string changed =
        "p.producto_modificado >= ? - INTERVAL " + std::to_string(CHANGE_OVERLAP_S) + " SECOND";
    // Values must follow the question marks of the final statement: the stamp for part 0; ids,
    // newer_than and filter for the first part 1; the stamp and filter again for the second.
    Params params{since};

    std::vector<std::string> among_where;
    // ids_condition adds its values here, so newer_than may only be added after it. The
    // parentheses keep the OR together when the search filter is joined with AND; with no ids,
    // only the newer products are asked for.
    std::string among = ids_condition(ids, params);
    among = among.empty() ? "p.producto_id > ?" : "(" + among + " OR p.producto_id > ?)";
    params.emplace_back(static_cast<long long>(newer_than));
    among_where.push_back(std::move(among));
    add_search(among_where, params, search, categoria_id);

    // The filter is added a second time with its own values, since positional placeholders cannot
    // be shared between the branches.
    std::vector<std::string> changed_where{changed};
    params.emplace_back(since);
    add_search(changed_where, params, search, categoria_id);

    // The final ORDER BY sorts the whole UNION: parte keeps the three kinds apart, and name and id
    // put the two copies of one match next to each other, which the loop below relies on. In MySQL
    // NOW() is fixed when the statement starts, so the returned time is not later than the reading
    // of the rows.
    const std::string sql =
        part_columns("0", BY_STAMP) + " WHERE " + changed + " UNION ALL " + part_columns("1") +
        where_clause(among_where) + " UNION ALL " + part_columns("1", BY_STAMP) +
        where_clause(changed_where) +
        " UNION ALL SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, NOW(6)"
        " ORDER BY parte, producto_nombre, producto_id";
    auto conn = get_connection();
    ProductSearchUpdate out;
    for (const Row& r : conn.execute(sql, params).fetchall()) {
        const std::int64_t part = r.at(8).to_int();
        // The clock row has NULL in all product columns, so it is taken out before to_product sees
        // it.
        if (part == 2) {
            out.read_at = r.at(9).to_string();
            continue;
        }
        ProductRow p = to_product(r);
        // Part 0 ignores the filter, so a product renamed out of the search is in changed but not
        // in matches. For ids 3 and 7 with newer_than 7, a changed and matching product 7 arrives
        // twice and is kept once, a matching 8 comes in as newer, and an unchanged 5 is not
        // returned.
        if (part == 0) {
            out.changed.push_back(std::move(p));
        } else if (out.matches.empty() || out.matches.back().id != p.id) {
            // A changed match among the ids comes twice, side by side.
            out.matches.push_back(std::move(p));
        }
    }
    return out;
}

// Compares the whole code, where get_products looks for a part of it. The answer is a list, so
// callers must be ready for none or several.
std::vector<ProductRow> ProductRepository::get_products_by_code(const std::string& codigo) {
    return read_products(std::string(PRODUCT_COLUMNS) + " WHERE p.producto_codigo = ?" + BY_NAME,
                         {Value(codigo)});
}

// Rows come in id order, once each, whatever the order of the request, and unknown ids are simply
// absent. Match the result by id, not by position.
std::vector<ProductRow> ProductRepository::get_products_by_ids(
    const std::vector<std::int64_t>& ids) {
    Params params;
    const std::string among = ids_condition(ids, params);
    if (among.empty()) return {};
    // In key order: the primary-key look-up gives it without a sort.
    return read_products(
        PRODUCT_COLUMNS + std::string(" WHERE ") + among + " ORDER BY p.producto_id ASC", params);
}

// An absent id is what makes save_product insert. The new row's id is not part of the answer.
Result ProductRepository::add_product(const std::string& codigo, const std::string& nombre,
                                      const Value& precio_compra, const Value& precio_venta,
                                      const Value& stock, const std::string& unidad,
                                      std::int64_t categoria_id) {
    return save_product(std::nullopt, codigo, nombre, precio_compra, precio_venta, stock, unidad,
                        categoria_id);
}

Result ProductRepository::update_product(std::int64_t producto_id, const std::string& codigo,
                                         const std::string& nombre, const Value& precio_compra,
                                         const Value& precio_venta, const Value& stock,
                                         const std::string& unidad, std::int64_t categoria_id) {
    return save_product(producto_id, codigo, nombre, precio_compra, precio_venta, stock, unidad,
                        categoria_id);
}

// Adding and editing share these checks. They run in a fixed order, purchase price, selling price,
// stock, and the first failure is the one reported; unreadable text and a value out of range get
// the same message.
Result ProductRepository::save_product(std::optional<std::int64_t> producto_id,
                                       const std::string& codigo, const std::string& nombre,
                                       const Value& precio_compra, const Value& precio_venta,
                                       const Value& stock, const std::string& unidad,
                                       std::int64_t categoria_id) {
    const auto compra = read_money(precio_compra);
    if (!compra || !price_fits(*compra)) return {false, "Precio de compra inválido"};
    const auto venta = read_money(precio_venta);
    if (!venta || !price_fits(*venta)) return {false, "Precio de venta inválido"};
    const auto existencia = read_quantity(stock);
    if (!existencia || !stock_fits(*existencia)) return {false, "Stock inválido"};

    const ProductFields fields{codigo, nombre, *compra, *venta, *existencia, unidad, categoria_id};
    // Captures by reference, which holds because write runs it before this method returns. It may
    // run more than once, so the parameters are rebuilt inside instead of growing from one attempt
    // to the next.
    const auto body = [&](MySQLConnection& conn) -> Result {
        if (!producto_id) {
            insert_product(conn, fields);
            return {true, "Ok"};
        }
        if (!lock_product(conn, *producto_id)) return {false, MSG_NOT_FOUND};
        Params params = product_params(fields);
        // Fills the eighth placeholder, the one in the WHERE.
        params.emplace_back(static_cast<long long>(*producto_id));
        conn.execute(
            "UPDATE producto SET producto_codigo = ?, producto_nombre = ?, "
            "producto_precio_compra = ?, producto_precio_venta_1 = ?, "
            "producto_stock_total = ?, producto_tipo_unidad = ?, categoria_id = ? "
            "WHERE producto_id = ?",
            params);
        return {true, "Ok"};
    };
    return write("Error guardando producto", body, {MAX_ATTEMPTS, sql::is_retryable});
}

// Runs on the caller's connection and does not commit. Prices and stock are written as given: the
// range checks are in save_product, so another caller has to make its own first.
std::int64_t ProductRepository::insert_product(MySQLConnection& conn,
                                               const ProductFields& product) {
    auto cur = conn.execute(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_compra, "
        "producto_precio_venta_1, producto_stock_total, producto_tipo_unidad, categoria_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        product_params(product));
    return static_cast<std::int64_t>(cur.lastrowid());
}

// Uses in_transaction, not write, so there is no message text here and callers must be ready for
// an exception. Deleting an id that has no row also answers "Ok".
Result ProductRepository::delete_product(std::int64_t producto_id) {
    // A product that sales still refer to is refused by the server: thrown on.
    return in_transaction([&](MySQLConnection& conn) {
        conn.execute("DELETE FROM producto WHERE producto_id = ?",
                     {Value(static_cast<long long>(producto_id))});
        return Result{true, "Ok"};
    });
}

// An unknown product and a NULL stock both give zero, so zero does not prove that the product
// exists. The row is not locked; use change_stock to change a stock relative to its current value.
Quantity ProductRepository::get_stock_quantity(std::int64_t producto_id) {
    auto conn = get_connection();
    auto row = conn.execute("SELECT producto_stock_total FROM producto WHERE producto_id = ?",
                            {Value(static_cast<long long>(producto_id))})
                   .fetchone();
    if (!row || row->at(0).is_null()) return Quantity{};
    return row->at(0).to_quantity();
}

// A double may not hold a decimal quantity exactly; take get_stock_quantity for sums and
// comparisons.
double ProductRepository::get_stock(std::int64_t producto_id) {
    return get_stock_quantity(producto_id).to_double();
}

// Sets the stock to a given figure whatever it was before, so a sale made after the caller read
// the old figure is overwritten. change_stock applies a difference instead.
Result ProductRepository::update_stock(std::int64_t producto_id, const Value& stock) {
    const auto existencia = read_quantity(stock);
    if (!existencia || !stock_fits(*existencia)) return {false, "Stock inválido"};
    return write("Error actualizando stock", [&](MySQLConnection& conn) -> Result {
        if (!lock_product(conn, producto_id)) return {false, MSG_NOT_FOUND};
        conn.execute("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
                     {*existencia, static_cast<long long>(producto_id)});
        return {true, "Ok"};
    });
}

// Changes the selling price alone; the other columns keep their values, unlike save_product, which
// rewrites them together.
Result ProductRepository::update_selling_price(std::int64_t producto_id, const Value& precio) {
    const auto venta = read_money(precio);
    if (!venta || !price_fits(*venta)) return {false, "Precio de venta inválido"};
    return write("Error actualizando precio", [&](MySQLConnection& conn) -> Result {
        if (!lock_product(conn, producto_id)) return {false, MSG_NOT_FOUND};
        conn.execute("UPDATE producto SET producto_precio_venta_1 = ? WHERE producto_id = ?",
                     {*venta, static_cast<long long>(producto_id)});
        return {true, "Precio actualizado correctamente"};
    });
}

// Gives categoria_id where ProductRow has the category's name, which suits filling an edit form.
// The row does not pass through to_product, so its replacement of NULL by zero is not applied
// here.
std::optional<RowRecord> ProductRepository::get_product_by_id(std::int64_t producto_id) {
    auto conn = get_connection();
    auto cur = conn.execute(
        "SELECT producto_id AS id, producto_codigo AS codigo, producto_nombre AS nombre, "
        "producto_precio_compra AS precio_compra, producto_precio_venta_1 AS precio_venta, "
        "producto_stock_total AS stock, producto_tipo_unidad AS unidad, categoria_id "
        "FROM producto WHERE producto_id = ?",
        {Value(static_cast<long long>(producto_id))});
    return row_to_dict(cur, cur.fetchone());
}

// The check and the write happen under one row lock, so two changes to a product follow each
// other. From a stock of 5, a delta of -3 stores 2; a delta of -6 stores nothing and reports
// before 5 and after -1.
StockChange ProductRepository::change_stock(std::int64_t producto_id, Quantity delta) {
    // Nothing is written on a refusal, so committing it only ends the lock.
    return run_with_retry(MAX_ATTEMPTS, [&] {
        // The retry encloses the transaction, so each attempt locks and reads the stock afresh. A
        // deadlock in InnoDB rolls the whole transaction back, and a figure read before it could
        // be out of date.
        return in_transaction([&](MySQLConnection& conn) {
            auto row = conn.execute(
                               "SELECT producto_stock_total FROM producto WHERE producto_id = ? "
                               "FOR UPDATE",
                               {Value(static_cast<long long>(producto_id))})
                           .fetchone();
            StockChange change;
            // The change goes back as it was built, so the default status of StockChange has to
            // stand for a missing product.
            if (!row) return change;
            change.before = row->at(0).is_null() ? Quantity{} : row->at(0).to_quantity();
            change.after = change.before + delta;
            if (change.after < Quantity{}) {
                change.status = StockChange::Status::WouldBeNegative;
                return change;
            }
            // Writes the computed figure, not an increment, which depends on the FOR UPDATE above.
            conn.execute("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
                         {change.after, static_cast<long long>(producto_id)});
            change.status = StockChange::Status::Applied;
            return change;
        });
    });
}

InventoryTotals ProductRepository::get_inventory_totals() {
    // The per-shard sums the server keeps, else the same sums over the
    // products: exact DECIMALs, and ROUND on a DECIMAL rounds half away from
    // zero, once, after summing. The kept ones describe the catalogue only
    // while it is there: a missing table fails the read.
    auto conn = get_connection();
    // Both branches give count, value and low-stock count in that order. COALESCE turns the NULL
    // that SUM gives over no rows into 0. Rounding after the sum matters: two products worth 0.165
    // each give 0.33, where rounding each one first would give 0.34. The limit of 5 has to agree
    // with what resumen_bajos counts, or the figure would depend on the branch.
    auto row = triggers_in_place(conn)
                   ? conn.execute(
                             "SELECT COALESCE(SUM(resumen_productos), 0), "
                             "ROUND(COALESCE(SUM(resumen_valor), 0), 2), "
                             "COALESCE(SUM(resumen_bajos), 0) FROM producto_resumen "
                             "WHERE EXISTS (SELECT 1 FROM producto)")
                         .fetchone()
                   : conn.execute(
                             "SELECT COUNT(*), ROUND(COALESCE(SUM(producto_precio_compra * "
                             "producto_stock_total), 0), 2), "
                             "COALESCE(SUM(producto_stock_total < 5), 0) FROM producto")
                         .fetchone();
    InventoryTotals totals;
    // An aggregate without GROUP BY returns one row even over an empty table, so this only guards
    // the dereferences below.
    if (!row) return totals;
    totals.total_items = row->at(0).to_int();
    totals.inventory_value = row->at(1).to_money();
    totals.low_stock_count = row->at(2).to_int();
    return totals;
}

// The comparison is strict: with a limit of 5, a stock of 5 is not listed. A NULL stock is not
// listed either, although to_product would show it as zero.
std::vector<ProductRow> ProductRepository::get_low_stock_products(Quantity low_stock) {
    const std::string sql = std::string(PRODUCT_COLUMNS) +
                            " WHERE p.producto_stock_total < ? ORDER BY p.producto_nombre ASC, "
                            "p.producto_id ASC";
    auto conn = get_connection();
    std::vector<ProductRow> out;
    for (const Row& r : conn.execute(sql, {Value(low_stock)}).fetchall())
        out.push_back(to_product(r));
    return out;
}

std::vector<CategoryRow> ProductRepository::get_categories(const std::string& search) {
    std::string sql = "SELECT categoria_id, categoria_nombre, categoria_ubicacion FROM categoria";
    Params params;
    if (!search.empty()) {
        // The OR needs no parentheses while it is the only condition; joining another with AND
        // would require them.
        sql += " WHERE categoria_nombre LIKE ? ESCAPE '!' OR categoria_ubicacion LIKE ? ESCAPE '!'";
        const std::string pattern = like_contains(search);
        params = {pattern, pattern};
    }
    sql += " ORDER BY categoria_id";
    auto conn = get_connection();
    std::vector<CategoryRow> out;
    for (const Row& r : conn.execute(sql, params).fetchall()) {
        out.push_back(CategoryRow{r.at(0).to_int(), r.at(1).to_string(), r.at(2).to_string()});
    }
    return out;
}

Result ProductRepository::add_category(const std::string& nombre, const std::string& ubicacion) {
    // A name of spaces alone is refused before a transaction is opened, but an accepted name is
    // stored as typed, with the spaces around it.
    if (blank(nombre)) return {false, "El nombre es obligatorio"};
    return write("Error creando categoría", [&](MySQLConnection& conn) -> Result {
        insert_category(conn, nombre, ubicacion);
        return {true, "Categoría creada con éxito"};
    });
}

// Works inside the caller's transaction and returns the new id. The blank-name check is in
// add_category, so other callers have to do it themselves.
std::int64_t ProductRepository::insert_category(MySQLConnection& conn, const std::string& nombre,
                                                const std::string& ubicacion) {
    auto cur =
        conn.execute("INSERT INTO categoria (categoria_nombre, categoria_ubicacion) VALUES (?, ?)",
                     {nombre, ubicacion});
    return static_cast<std::int64_t>(cur.lastrowid());
}

// Only the name is checked. An id without a row changes nothing and still gets the success answer,
// as there is no look-up like lock_product here.
Result ProductRepository::update_category(std::int64_t categoria_id, const std::string& nombre,
                                          const std::string& ubicacion) {
    if (blank(nombre)) return {false, "El nombre es obligatorio"};
    return write("Error actualizando categoría", [&](MySQLConnection& conn) -> Result {
        conn.execute(
            "UPDATE categoria SET categoria_nombre = ?, categoria_ubicacion = ? "
            "WHERE categoria_id = ?",
            {nombre, ubicacion, static_cast<long long>(categoria_id)});
        return {true, "Categoría actualizada con éxito"};
    });
}

// get_products can still filter by the removed id, because it compares the product's own
// categoria_id and not the joined row. Removing an id that is already gone gives the same answer.
Result ProductRepository::delete_category(std::int64_t categoria_id) {
    return write("Error eliminando categoría", [&](MySQLConnection& conn) -> Result {
        // Its products keep pointing at the gone id and are listed without one.
        conn.execute("DELETE FROM categoria WHERE categoria_id = ?",
                     {Value(static_cast<long long>(categoria_id))});
        return {true, "Categoría eliminada"};
    });
}

}  // namespace pos
