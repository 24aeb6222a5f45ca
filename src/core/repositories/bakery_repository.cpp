/*
 * Stores a recipe as one header row per product plus its detail rows, and turns ingredient stock
 * into finished stock. Caller input is checked and converted first; the database work then runs as
 * a callback given to write, which hands it the connection. A production reads the recipe, locks
 * the stock rows, checks and subtracts in memory and writes the new stocks last, so a refusal
 * comes before any UPDATE. The cost helpers use no database: an exact cost can go straight into
 * the margin calculation, which rounds to cents once.
 */
#include "core/repositories/bakery_repository.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

#include "core/db/database_connection.h"
#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// Productions lock their rows in id order and never deadlock one another; a
// sale on another till locking in its own order may, and then the server
// picks one victim. Trying again is what the user would do anyway.
constexpr int MAX_ATTEMPTS = 3;

constexpr const char* MSG_INGREDIENTE_ES_PRODUCTO =
    "El producto final no puede ser ingrediente de su propia receta";

// A line of 0 or less would give stock back on every production, and a
// product made from itself would lower and raise the same stock.
std::optional<Result> parse_ingredientes(std::int64_t producto_id,
                                         const std::vector<RowRecord>& items,
                                         std::vector<RecetaLinea>& out) {
    // After a refusal `out` still holds the lines before the bad one; save_receta returns without
    // using them.
    out.reserve(items.size());
    for (const auto& item : items) {
        RecetaLinea p;
        const Value* id = item.find("id");
        const Value* cantidad = item.find("cantidad");
        try {
            // A missing or null id joins the handler for an invalid_argument from to_int, so the
            // user sees one message for all of these.
            if (id == nullptr || id->is_null()) throw std::invalid_argument("id");
            p.insumo_id = id->to_int();
        } catch (const std::invalid_argument&) {
            return Result{false, "Ingrediente inválido"};
        }
        if (p.insumo_id == producto_id) return Result{false, MSG_INGREDIENTE_ES_PRODUCTO};
        const auto leida = sql::read_quantity(cantidad);
        if (!leida || *leida <= Quantity{}) return Result{false, "Cantidad inválida"};
        p.cantidad = *leida;
        out.push_back(p);
    }
    return std::nullopt;
}

// Quantity times quantity, rounded half away from zero to thousandths. A
// product beyond what a quantity holds stays at the largest one, so it can
// only ever be too much for any stock, never wrap round to a small number.
Quantity times(Quantity a, Quantity b) {
    // Both factors are in thousandths, so their product is in millionths: 0.250 times 3 is 250 *
    // 3000 = 750000, and dividing by 1000 gives 750, that is 0.750. The product is formed in
    // WideInt, before the result is narrowed.
    const WideInt t =
        divide_half_away(static_cast<WideInt>(a.thousandths()) * b.thousandths(), 1000);
    constexpr WideInt LARGEST = std::numeric_limits<std::int64_t>::max();
    return Quantity::from_thousandths(static_cast<std::int64_t>(std::clamp(t, -LARGEST, LARGEST)));
}

// A recipe line as a production needs it; the name is there for the message about short stock.
struct LineaProduccion {
    std::int64_t insumo_id = 0;
    std::string nombre;
    Quantity cantidad;
};

// One attempt at a production. It may be run again from the start after a deadlock, so everything
// it works out lives in locals. It has to run inside a transaction, because the FOR UPDATE locks
// last only until the transaction ends.
Result producir_once(MySQLConnection& conn, std::int64_t producto_id, Quantity cantidad) {
    std::vector<LineaProduccion> lineas;
    for (const auto& r : conn.execute("SELECT rd.insumo_id, p.producto_nombre, rd.cantidad "
                                      "FROM receta r "
                                      "JOIN receta_detalle rd ON rd.receta_id = r.receta_id "
                                      "JOIN producto p ON p.producto_id = rd.insumo_id "
                                      "WHERE r.producto_id = ? ORDER BY rd.receta_detalle_id",
                                      {producto_id})
                             .fetchall()) {
        lineas.push_back({r[0].to_int(), r[1].to_string(), r[2].to_quantity()});
    }
    // A recipe saved without lines gets the same answer as a product without a recipe.
    if (lineas.empty()) return {false, "No existe receta para este producto"};

    // Lock every row this production touches, one at a time in id order, so
    // that no other till can change a stock between the check and the write.
    std::set<std::int64_t> ids{producto_id};
    // The set sorts and drops repeats: product 7 made from 9, 3 and 9 locks 3, 7, 9.
    for (const auto& l : lineas) ids.insert(l.insumo_id);
    std::map<std::int64_t, Quantity> stock;
    for (const std::int64_t id : ids) {
        auto row = conn.execute(
                           "SELECT producto_stock_total FROM producto WHERE producto_id = ? "
                           "FOR UPDATE",
                           {id})
                       .fetchone();
        // A product deleted since the recipe was read gets no entry here, and the check below then
        // reports it as short stock.
        if (row) stock[id] = (*row)[0].to_quantity();
    }
    if (!stock.contains(producto_id)) return {false, "Producto no encontrado"};

    // An ingredient listed twice meets the stock its first line left.
    for (const auto& l : lineas) {
        const Quantity needed = times(l.cantidad, cantidad);
        auto it = stock.find(l.insumo_id);
        if (it == stock.end() || it->second < needed) {
            return {false, "Stock insuficiente de: " + l.nombre};
        }
        // Lowered in memory only: with 5 in stock and two lines needing 3 each, the first leaves 2
        // and the second is refused.
        it->second -= needed;
    }
    // The entry is known to exist from the check above, so this adds to the stock read under lock
    // and does not start from zero.
    stock[producto_id] += cantidad;

    // Writes the final stock, not a difference, which is correct only while the locks taken above
    // are still held. Each product gets one UPDATE however many lines name it.
    for (const auto& [id, nuevo] : stock) {
        conn.execute("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
                     {nuevo, id});
    }
    return {true,
            "Producción exitosa de " + BakeryRepository::format_cantidad(cantidad) + " unidades"};
}

}  // namespace

// All lines are checked before the database is touched, so one bad line keeps the stored recipe as
// it was. An empty list is accepted and stores a recipe that producir_once will refuse to produce.
Result BakeryRepository::save_receta(std::int64_t producto_id, const std::string& nombre,
                                     const std::vector<RowRecord>& ingredientes) {
    std::vector<RecetaLinea> lineas;
    if (auto refused = parse_ingredientes(producto_id, ingredientes, lineas)) return *refused;
    return write("Error guardando receta", [&](MySQLConnection& conn) -> Result {
        write_receta(conn, producto_id, nombre, lineas);
        return {true, "Receta guardada correctamente"};
    });
}

// Replaces the product's recipe: the header is inserted or renamed, then the old lines are deleted
// and the new ones inserted. The upsert relies on a unique key on receta.producto_id. Callers must
// wrap this in a transaction, or a failure after the DELETE would leave the recipe short of lines.
void BakeryRepository::write_receta(MySQLConnection& conn, std::int64_t producto_id,
                                    const std::string& nombre,
                                    const std::vector<RecetaLinea>& lineas) {
    conn.execute(
        "INSERT INTO receta (producto_id, receta_nombre) VALUES (?, ?) "
        "ON DUPLICATE KEY UPDATE receta_nombre = VALUES(receta_nombre)",
        {producto_id, nombre});
    // Looked up by product because the last insert id is not dependable when the upsert changed an
    // existing row.
    auto row = conn.execute("SELECT receta_id FROM receta WHERE producto_id = ?", {producto_id})
                   .fetchone();
    if (!row) throw std::runtime_error("No se pudo leer la receta guardada");
    const std::int64_t receta_id = (*row)[0].to_int();
    conn.execute("DELETE FROM receta_detalle WHERE receta_id = ?", {receta_id});
    for (const auto& l : lineas) {
        conn.execute("INSERT INTO receta_detalle (receta_id, insumo_id, cantidad) VALUES (?, ?, ?)",
                     {receta_id, l.insumo_id, l.cantidad});
    }
}

// A database error reaches the caller here, unlike in get_all_recetas; an empty list means no
// recipe or no lines.
std::vector<RecetaIngrediente> BakeryRepository::get_receta(std::int64_t producto_id) {
    auto conn = get_connection();
    std::vector<RecetaIngrediente> out;
    for (const auto& r :
         conn.execute("SELECT rd.insumo_id, p.producto_nombre AS nombre, rd.cantidad, "
                      "p.producto_precio_compra AS costo_unit, p.producto_tipo_unidad AS unidad "
                      "FROM receta r "
                      "JOIN receta_detalle rd ON rd.receta_id = r.receta_id "
                      "JOIN producto p ON p.producto_id = rd.insumo_id "
                      "WHERE r.producto_id = ? ORDER BY rd.receta_detalle_id",
                      {producto_id})
             .fetchall()) {
        out.push_back(RecetaIngrediente{r[0].to_int(), r[1].to_string(), r[2].to_quantity(),
                                        r[3].to_money(), r[4].to_string()});
    }
    return out;
}

// An empty answer can mean no recipes or a failed read. The LEFT JOIN keeps recipes whose product
// is gone, with no price.
std::vector<RecetaResumen> BakeryRepository::get_all_recetas() {
    try {
        auto conn = get_connection();
        std::vector<RecetaResumen> out;
        for (const auto& r :
             conn.execute("SELECT r.receta_id, r.producto_id, r.receta_nombre, "
                          "p.producto_precio_venta_1, "
                          "(SELECT COUNT(*) FROM receta_detalle d WHERE d.receta_id = r.receta_id) "
                          "AS num_ingredientes "
                          "FROM receta r LEFT JOIN producto p ON p.producto_id = r.producto_id "
                          "ORDER BY r.receta_nombre, r.receta_id")
                 .fetchall()) {
            std::optional<Money> precio;
            if (!r[3].is_null()) precio = r[3].to_money();
            out.push_back(RecetaResumen{r[0].to_int(), r[1].to_int(), r[2].to_string(), precio,
                                        r[4].to_int()});
        }
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

Result BakeryRepository::producir_producto(std::int64_t producto_id,
                                           const Value& cantidad_producir) {
    const auto leida = sql::read_quantity(cantidad_producir);
    if (!leida || *leida <= Quantity{}) return {false, "Cantidad a producir inválida"};
    const Quantity cantidad = *leida;

    // The server rolls back a deadlock victim's transaction, so running producir_once again from
    // its first SELECT does not subtract the ingredients twice.
    return write("Error en la producción",
                 [&](MySQLConnection& conn) { return producir_once(conn, producto_id, cantidad); },
                 {MAX_ATTEMPTS, sql::is_deadlock});
}

// Lines go before the header, so a foreign key between them cannot block the deletion. An id that
// matches nothing still reports success.
Result BakeryRepository::delete_receta(std::int64_t receta_id) {
    return write("Error eliminando receta", [&](MySQLConnection& conn) -> Result {
        conn.execute("DELETE FROM receta_detalle WHERE receta_id = ?", {receta_id});
        conn.execute("DELETE FROM receta WHERE receta_id = ?", {receta_id});
        return {true, "Receta eliminada correctamente"};
    });
}

// Each line becomes a Money before it is added, so the total can differ slightly from
// costo_exacto, which sums in finer units.
Money BakeryRepository::costo_produccion(const std::vector<RecetaIngrediente>& lineas) {
    Money total;
    for (const auto& l : lineas) total += l.cantidad * l.costo_unit;
    return total;
}

// Adds thousandths of a quantity times cents, without rounding: 0.125 at 0.99 dollars is 125 * 99
// = 12375 units, or 0.12375 dollars. A sum too large to hold gives nothing.
std::optional<ExactAmount> BakeryRepository::costo_exacto(
    const std::vector<RecetaIngrediente>& lineas) {
    ExactAmount total;
    try {
        for (const auto& l : lineas) total += ExactAmount::of(l.cantidad, l.costo_unit);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    return total;
}

std::optional<Money> BakeryRepository::precio_con_margen(ExactAmount costo, Quantity margen) {
    // 1/100000 dollar times (100000 + thousandths of a percent) / 100000,
    // then to cents: one division by 10^8.
    constexpr WideInt LARGEST_CENTS = 999'999'999'999;
    // A cost of 2.00 dollars is 200000 units and a margin of 30 percent gives a factor of 130000;
    // their product over 10^8 is 260 cents.
    const WideInt factor = 100'000 + static_cast<WideInt>(margen.thousandths());
    const WideInt cents =
        divide_half_away(static_cast<WideInt>(costo.units()) * factor, 100'000'000);
    // Tested before the narrowing cast below, so an oversized price comes back as nothing and not
    // as a wrapped number.
    if (cents > LARGEST_CENTS || cents < -LARGEST_CENTS) return std::nullopt;
    return Money::from_cents(static_cast<std::int64_t>(cents));
}

// Drops trailing zeros but keeps one decimal: "2.500" becomes "2.5" and "2.000" becomes "2.0".
std::string BakeryRepository::format_cantidad(Quantity q) {
    std::string s = q.to_string();  // always three decimals
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

}  // namespace pos
