/*
 * Keeps the restaurant's tables, their orders and the order lines in MySQL. Typed fields and lines
 * are checked before write() is called; inside it, changes to existing rows first lock the table
 * or order with FOR UPDATE and only then decide. Opening an order, freeing a table and deleting
 * one take the table's lock before looking for its unpaid order, so tills working on one table go
 * one after another. Once an order is paid, neither its lines nor its state can be changed here.
 * The members that take a connection run inside the caller's transaction.
 */
#include "core/repositories/restaurant_repository.h"

#include <mysqld_error.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <spdlog/logger.h>

#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// Any other state counts as active: the queries compare with <> instead of listing the open
// states, so a state added to estados_orden blocks freeing or deleting a table with no query
// changed.
constexpr const char* ESTADO_PAGADA = "pagada";

using sql::like_contains;
using sql::lock_row;

// Keeps SQL NULL apart from an empty text: a table with no reservation name gives nullopt, one
// with '' gives a present but empty string.
std::optional<std::string> optional_text(const Value& v) {
    if (v.is_null()) return std::nullopt;
    return v.to_string();
}

Value optional_value(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

// False means there is no such table. InnoDB keeps the row lock until the transaction ends, so
// what a caller checks after this still holds when it writes, as long as other writers take the
// same lock first.
bool lock_mesa(MySQLConnection& conn, std::int64_t mesa_id) {
    return lock_row(conn, "SELECT mesa_id FROM restaurante_mesa WHERE mesa_id = ? FOR UPDATE",
                    mesa_id);
}

// "?, ?, ?" for `count` values.
std::string placeholders(std::size_t count) {
    // A count of 0 gives an empty text, and "IN ()" is a syntax error in MySQL, so callers
    // building an IN list return early when they have no values.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone must leave here: substr with npos as its start would throw. Otherwise
    // the ends are cut and the middle kept, so " A 1 " gives "A 1".
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An empty optional means the fields pass; a Result is the refusal to hand straight back. Text
// made of blanks alone counts as missing.
std::optional<Result> check_mesa_fields(const std::string& numero, const std::string& ubicacion) {
    if (trimmed(numero).empty()) return Result{false, "El número de mesa es obligatorio"};
    if (trimmed(ubicacion).empty()) return Result{false, "La ubicación es obligatoria"};
    return std::nullopt;
}

// The unique key on the number refuses a second table of that number, also
// when two tills create it at the same moment.
template <class Write>
Result unless_number_taken(const std::string& numero, Write&& write_row) {
    try {
        return write_row();
    } catch (const DbError& e) {
        // Only the duplicate key becomes an answer for the user. Other database errors go on to
        // the write() around this call, which has its own message for them.
        if (e.code() != ER_DUP_ENTRY) throw;
        return {false, "Ya existe una mesa con el número " + trimmed(numero)};
    }
}

// The table's unpaid order, read with a lock so an order another till has
// just committed is seen; call it holding the table's lock.
std::optional<std::int64_t> orden_activa_bloqueada(MySQLConnection& conn, std::int64_t mesa_id) {
    // Should a table have several unpaid orders, the lowest id is taken, the same choice as in
    // get_mesa_orden_activa, so a refusal names the order the screen shows.
    auto row = conn.execute(
                       "SELECT orden_id FROM restaurante_orden WHERE mesa_id = ? "
                       "AND orden_estado <> ? ORDER BY orden_id LIMIT 1 FOR UPDATE",
                       {mesa_id, ESTADO_PAGADA})
                   .fetchone();
    if (!row) return std::nullopt;
    return (*row)[0].to_int();
}

// Table writes wait on each other's locks; a deadlock with a sale that frees
// the table is simply run again.
constexpr RetryPolicy LOCK_RETRY{3, sql::is_retryable};

// A missing key and a null value both come back as nullptr, which leaves the callers a single case
// to test.
const Value* field(const RowRecord& r, const char* key) {
    const Value* v = r.find(key);
    return (v == nullptr || v->is_null()) ? nullptr : v;
}

// Every line is read before anything is written, so one bad value refuses
// the whole list and the order keeps what it had.
std::optional<Result> parse_lines(const std::vector<RowRecord>& items,
                                  std::vector<OrdenLinea>& out) {
    // On a refusal `out` keeps the lines read before the bad one, so it may be used only when the
    // answer is empty.
    out.reserve(items.size());
    for (const auto& item : items) {
        OrdenLinea line;
        const Value* id = field(item, "id");
        const Value* cantidad = field(item, "cantidad");
        const Value* precio = field(item, "precio");
        try {
            // Thrown so that a missing id ends in the same handler, and the same message, as an id
            // that to_int rejects with this exception.
            if (id == nullptr) throw std::invalid_argument("id");
            line.producto_id = id->to_int();
        } catch (const std::invalid_argument&) {
            return Result{false, "Producto inválido"};
        }
        const auto leida = sql::read_quantity(cantidad);
        if (!leida) return Result{false, "Cantidad inválida"};
        // A line of 0 or less is no dish, and would drag the total down.
        if (*leida <= Quantity{}) return Result{false, "La cantidad debe ser mayor que cero"};
        line.cantidad = *leida;
        const auto leido = sql::read_money(precio);
        if (!leido) return Result{false, "Precio inválido"};
        // A price of exactly 0 passes, so a dish can be given free; -0.01 is refused.
        if (*leido < Money{}) return Result{false, "El precio no puede ser negativo"};
        line.precio = *leido;
        out.push_back(line);
    }
    return std::nullopt;
}

}  // namespace

// The list is built on the first call and shared after that, so the reference stays valid.
// actualizar_estado_orden accepts its entries except the paid one.
const std::vector<std::string>& RestaurantRepository::estados_orden() {
    static const std::vector<std::string> estados = {"abierta", "en_preparacion", "listo",
                                                     "entregado", ESTADO_PAGADA};
    return estados;
}

std::vector<MesaRow> RestaurantRepository::get_mesas(const std::string& search) {
    std::string sql =
        "SELECT mesa_id, mesa_numero, mesa_ubicacion, mesa_estado, mesa_reserva_nombre "
        "FROM restaurante_mesa";
    Params params;
    if (!search.empty()) {
        // The escape character has to be the one like_contains puts into the pattern, or a typed %
        // or _ would act as a wildcard. The pattern is bound twice, once for each column.
        sql += " WHERE mesa_numero LIKE ? ESCAPE '!' OR mesa_ubicacion LIKE ? ESCAPE '!'";
        const std::string pattern = like_contains(search);
        params = {pattern, pattern};
    }
    sql += " ORDER BY mesa_id";
    // Nothing is caught here: a database error reaches the caller instead of looking like a floor
    // with no tables.
    auto conn = get_connection();
    std::vector<MesaRow> out;
    for (const auto& r : conn.execute(sql, params).fetchall()) {
        out.push_back(MesaRow{r[0].to_int(), r[1].to_string(), r[2].to_string(), r[3].to_string(),
                              optional_text(r[4])});
    }
    return out;
}

Result RestaurantRepository::add_mesa(const std::string& numero, const std::string& ubicacion,
                                      const std::optional<std::string>& reserva_nombre) {
    if (auto refused = check_mesa_fields(numero, ubicacion)) return *refused;
    return write("Error creando mesa", [&](MySQLConnection& conn) {
        // The number is not looked up beforehand. The insert itself finds the clash, which leaves
        // no gap between a check and the write for another till to use.
        return unless_number_taken(numero, [&]() -> Result {
            insert_mesa(conn, numero, ubicacion, reserva_nombre);
            return {true, "Mesa creada con éxito"};
        });
    });
}

// Checks no field and catches no duplicate number; that is left to the caller, as add_mesa does.
// The state is not given, so the column's default applies.
std::int64_t RestaurantRepository::insert_mesa(MySQLConnection& conn, const std::string& numero,
                                               const std::string& ubicacion,
                                               const std::optional<std::string>& reserva_nombre) {
    auto cur = conn.execute(
        "INSERT INTO restaurante_mesa (mesa_numero, mesa_ubicacion, mesa_reserva_nombre) "
        "VALUES (?, ?, ?)",
        {numero, ubicacion, optional_value(reserva_nombre)});
    return static_cast<std::int64_t>(cur.lastrowid());
}

Result RestaurantRepository::update_mesa(std::int64_t mesa_id, const std::string& numero,
                                         const std::string& ubicacion, const std::string& estado,
                                         const std::optional<std::string>& reserva_nombre) {
    if (auto refused = check_mesa_fields(numero, ubicacion)) return *refused;
    if (trimmed(estado).empty()) return {false, "El estado de la mesa es obligatorio"};
    return write("Error actualizando mesa", [&](MySQLConnection& conn) -> Result {
        // Locking first also tells a missing table from an unchanged one: by default MySQL reports
        // 0 affected rows for an UPDATE that sets the values already there.
        if (!lock_mesa(conn, mesa_id)) return {false, "Mesa no encontrada"};
        return unless_number_taken(numero, [&]() -> Result {
            // Saving a table under the number it already has is no clash, since the unique key
            // compares it with other rows only.
            update_mesa_row(conn, mesa_id, numero, ubicacion, estado, reserva_nombre);
            return {true, "Mesa actualizada con éxito"};
        });
    });
}

// Overwrites all four columns, so a caller must pass the current values of those it means to keep;
// no reservation name clears the stored one. An id that matches no row goes unreported, which is
// why update_mesa locks the table first.
void RestaurantRepository::update_mesa_row(MySQLConnection& conn, std::int64_t mesa_id,
                                           const std::string& numero, const std::string& ubicacion,
                                           const std::string& estado,
                                           const std::optional<std::string>& reserva_nombre) {
    conn.execute(
        "UPDATE restaurante_mesa SET mesa_numero = ?, mesa_ubicacion = ?, mesa_estado = ?, "
        "mesa_reserva_nombre = ? WHERE mesa_id = ?",
        {numero, ubicacion, estado, optional_value(reserva_nombre), mesa_id});
}

Result RestaurantRepository::delete_mesa(std::int64_t mesa_id) {
    return write(
        "Error eliminando mesa",
        [&](MySQLConnection& conn) -> Result {
            // Does the work of lock_mesa and also fetches the number that the refusal below shows
            // to the user.
            auto mesa = conn.execute(
                                "SELECT mesa_numero FROM restaurante_mesa WHERE mesa_id = ? "
                                "FOR UPDATE",
                                {mesa_id})
                            .fetchone();
            if (!mesa) return {false, "Mesa no encontrada"};
            // Only an unpaid order stops the deletion. Past this point the table has paid orders
            // at most, and those are deleted with it.
            if (orden_activa_bloqueada(conn, mesa_id)) {
                return {false, "La Mesa " + (*mesa)[0].to_string() +
                                   " tiene un pedido activo y no se puede eliminar."};
            }
            // The lines go with their orders.
            conn.execute("DELETE FROM restaurante_orden WHERE mesa_id = ?", {mesa_id});
            // Comes after the orders, so that none is left pointing at a table that no longer
            // exists.
            conn.execute("DELETE FROM restaurante_mesa WHERE mesa_id = ?", {mesa_id});
            return {true, "Mesa y registros asociados eliminados."};
        },
        LOCK_RETRY);
}

Result RestaurantRepository::liberar_mesa(std::int64_t mesa_id) {
    return write(
        "Error liberando mesa",
        [&](MySQLConnection& conn) -> Result {
            if (!lock_mesa(conn, mesa_id)) return {false, "Mesa no encontrada"};
            // Another till may have opened an order since the floor was drawn.
            if (const auto orden = orden_activa_bloqueada(conn, mesa_id)) {
                return {false, "La mesa tiene una orden activa (#" + std::to_string(*orden) + ")"};
            }
            // Sets the state whatever it was before and leaves the reservation name alone;
            // update_mesa_reserva is what changes that.
            conn.execute("UPDATE restaurante_mesa SET mesa_estado = 'disponible' WHERE mesa_id = ?",
                         {mesa_id});
            return {true, "Mesa liberada"};
        },
        LOCK_RETRY);
}

Result RestaurantRepository::update_mesa_reserva(std::int64_t mesa_id,
                                                 const std::optional<std::string>& reserva_nombre) {
    return write("Error actualizando reserva", [&](MySQLConnection& conn) -> Result {
        if (!lock_mesa(conn, mesa_id)) return {false, "Mesa no encontrada"};
        conn.execute("UPDATE restaurante_mesa SET mesa_reserva_nombre = ? WHERE mesa_id = ?",
                     {optional_value(reserva_nombre), mesa_id});
        return {true, "Reserva actualizada"};
    });
}

// Reads without a lock, so the order may be paid or changed by the time the caller acts on it. The
// writing methods look at the state again under their own locks.
std::optional<RowRecord> RestaurantRepository::get_mesa_orden_activa(std::int64_t mesa_id) {
    auto conn = get_connection();
    auto cur = conn.execute(
        "SELECT orden_id, mesa_id, usuario_id, cliente_id, orden_fecha, orden_estado, orden_total "
        "FROM restaurante_orden WHERE mesa_id = ? AND orden_estado <> ? "
        "ORDER BY orden_id LIMIT 1",
        {mesa_id, ESTADO_PAGADA});
    return row_to_dict(cur, cur.fetchone());
}

CrearOrdenResult RestaurantRepository::crear_orden_mesa(std::int64_t mesa_id,
                                                        std::int64_t usuario_id,
                                                        std::int64_t cliente_id) {
    // Lives outside the lambda because write() hands back only a Result; the lambda leaves the new
    // id here.
    std::int64_t orden_id = 0;
    const Result r = write(
        "Error creando orden",
        [&](MySQLConnection& conn) -> Result {
            if (!lock_mesa(conn, mesa_id)) return {false, "Mesa no encontrada"};
            // The table's lock makes a second till wait here and then see
            // the order the first one opened.
            if (const auto activa = orden_activa_bloqueada(conn, mesa_id)) {
                return {false,
                        "La mesa ya tiene una orden activa (#" + std::to_string(*activa) + ")"};
            }
            // insert_orden locks the table once more. The transaction already holds that lock, so
            // this does not wait; it matters for callers that come without it.
            const auto nueva = insert_orden(conn, mesa_id, usuario_id, cliente_id);
            if (!nueva) return {false, "Mesa no encontrada"};
            orden_id = *nueva;
            return {true, {}};
        },
        LOCK_RETRY);
    // An attempt can set orden_id and still fail afterwards, for instance at the commit, so the id
    // is passed on only with a success and is 0 otherwise.
    return {r.ok, r.ok ? orden_id : 0, r.message};
}

// Does not look for an order already open on the table; a caller that needs just one must check
// under the table's lock, as crear_orden_mesa does.
std::optional<std::int64_t> RestaurantRepository::insert_orden(MySQLConnection& conn,
                                                               std::int64_t mesa_id,
                                                               std::int64_t usuario_id,
                                                               std::int64_t cliente_id) {
    // An order for a table that is gone would never show on the floor.
    if (!lock_mesa(conn, mesa_id)) return std::nullopt;
    auto cur = conn.execute(
        "INSERT INTO restaurante_orden (mesa_id, usuario_id, cliente_id) VALUES (?, ?, ?)",
        {mesa_id, usuario_id, cliente_id});
    // Runs in the same transaction as the insert, so the order and the occupied table are
    // committed together.
    conn.execute("UPDATE restaurante_mesa SET mesa_estado = 'ocupada' WHERE mesa_id = ?",
                 {mesa_id});
    return static_cast<std::int64_t>(cur.lastrowid());
}

Result RestaurantRepository::save_orden_detalle(std::int64_t orden_id,
                                                const std::vector<RowRecord>& items) {
    std::vector<OrdenLinea> lines;
    // Refuses bad lines before any row is locked. An empty list passes and empties the order.
    if (auto refused = parse_lines(items, lines)) return *refused;
    return write("Error guardando orden",
                 [&](MySQLConnection& conn) { return replace_orden_lines(conn, orden_id, lines); });
}

// Replaces the whole list instead of merging: the old lines are deleted and the given ones
// inserted in their order, which the readers get back by sorting on detalle_id. With no lines the
// order stays, with a total of 0.
Result RestaurantRepository::replace_orden_lines(MySQLConnection& conn, std::int64_t orden_id,
                                                 const std::vector<OrdenLinea>& lines) {
    // Two tills saving the same order at once take turns instead of
    // mixing their lines.
    auto orden =
        conn.execute("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ? FOR UPDATE",
                     {orden_id})
            .fetchone();
    if (!orden) return {false, "Orden no encontrada"};
    // The sale that charged it holds these lines; a till still showing the
    // order must not change them.
    if ((*orden)[0].to_string() == ESTADO_PAGADA) return {false, ORDEN_YA_PAGADA};
    conn.execute("DELETE FROM restaurante_orden_detalle WHERE orden_id = ?", {orden_id});
    // The total sums the exact subtotals (1/100000 dollar), rounded once.
    ExactAmount total;
    for (const auto& line : lines) {
        // Each stored subtotal is rounded by itself, so the subtotals need not add up to the
        // total. Two lines of 0.333 at 0.05 are 0.01665 each and are stored as 0.02, while the
        // total sums to 0.0333 and is stored as 0.03.
        const ExactAmount subtotal = ExactAmount::of(line.cantidad, line.precio);
        total += subtotal;
        conn.execute(
            "INSERT INTO restaurante_orden_detalle "
            "(orden_id, producto_id, cantidad, precio_venta, subtotal) VALUES (?, ?, ?, ?, ?)",
            {orden_id, line.producto_id, line.cantidad, line.precio, subtotal.to_money()});
    }
    conn.execute("UPDATE restaurante_orden SET orden_total = ? WHERE orden_id = ?",
                 {total.to_money(), orden_id});
    return {true, "Ok"};
}

std::vector<OrdenDetalleRow> RestaurantRepository::get_orden_detalle(std::int64_t orden_id) {
    auto conn = get_connection();
    std::vector<OrdenDetalleRow> out;
    // Quantity and price come from the line as it was saved, name and unit from the product as it
    // is now. The inner join leaves out a line whose product row is gone.
    for (const auto& r :
         conn.execute("SELECT d.producto_id, p.producto_nombre, d.cantidad, d.precio_venta, "
                      "p.producto_tipo_unidad "
                      "FROM restaurante_orden_detalle d "
                      "JOIN producto p ON p.producto_id = d.producto_id "
                      "WHERE d.orden_id = ? ORDER BY d.detalle_id",
                      {orden_id})
             .fetchall()) {
        out.push_back(OrdenDetalleRow{r[0].to_int(), r[1].to_string(), r[2].to_quantity(),
                                      r[3].to_money(), r[4].to_string()});
    }
    return out;
}

// Reads the lines of many orders in one statement instead of one per order. An order without lines
// gets no entry in the map, so look ids up with find() rather than at().
std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>>
RestaurantRepository::get_detalles_ordenes(const std::vector<std::int64_t>& orden_ids) {
    std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>> out;
    if (orden_ids.empty()) return out;
    Params params;
    for (const auto id : orden_ids) params.emplace_back(static_cast<long long>(id));
    auto conn = get_connection();
    for (const auto& r :
         conn.execute("SELECT d.orden_id, d.producto_id, p.producto_nombre, "
                      "d.cantidad, d.precio_venta, p.producto_tipo_unidad "
                      "FROM restaurante_orden_detalle d "
                      "JOIN producto p ON p.producto_id = d.producto_id "
                      "WHERE d.orden_id IN (" +
                          placeholders(orden_ids.size()) + ") ORDER BY d.orden_id, d.detalle_id",
                      params)
             .fetchall()) {
        // The first line of an order creates its entry. Rows arrive sorted by detalle_id within
        // each order, so pushing them back keeps the order they were saved in.
        out[r[0].to_int()].push_back(OrdenDetalleRow{r[1].to_int(), r[2].to_string(),
                                                     r[3].to_quantity(), r[4].to_money(),
                                                     r[5].to_string()});
    }
    return out;
}

std::vector<RowRecord> RestaurantRepository::get_ordenes_por_estado(
    const std::vector<std::string>& estados) {
    // No states means no orders; the statement would otherwise end up with an empty IN list.
    if (estados.empty()) return {};
    try {
        // One placeholder per state: the only piece of this text that varies.
        Params params(estados.begin(), estados.end());
        // A waiter or table that is gone leaves empty texts, not a lost order.
        auto conn = get_connection();
        // The wait is worked out by the server's clock, so a till with a wrong clock shows the
        // same figure. TIMESTAMPDIFF counts whole minutes: 9 minutes 59 seconds gives 9. Sorting
        // by id puts the order created first at the top.
        auto cur = conn.execute(
            "SELECT o.orden_id, COALESCE(m.mesa_numero, '') AS mesa_numero, "
            "COALESCE(m.mesa_ubicacion, '') AS mesa_ubicacion, "
            "COALESCE(u.usuario_nombre, '') AS usuario_nombre, o.orden_fecha, o.orden_estado, "
            "o.orden_total, TIMESTAMPDIFF(MINUTE, o.orden_fecha, NOW()) AS espera_minutos "
            "FROM restaurante_orden o "
            "LEFT JOIN restaurante_mesa m ON m.mesa_id = o.mesa_id "
            "LEFT JOIN usuario u ON u.usuario_id = o.usuario_id "
            "WHERE o.orden_estado IN (" +
                placeholders(estados.size()) + ") ORDER BY o.orden_id ASC",
            params);
        return rows_to_dicts(cur, cur.fetchall());
    } catch (const std::exception& e) {
        if (logger_) logger_->error("Error cargando pedidos: {}", e.what());
        // The same answer as when no order matches; the log entry is what tells a failure apart.
        return {};
    }
}

// `desde` is the state the caller last saw. If a screen sends "listo" with "en_preparacion" as
// `desde` but the order is already "entregado", it is refused and the message names the current
// state. Without `desde` an unpaid order can go from any state to any other unpaid one, backwards
// included.
Result RestaurantRepository::actualizar_estado_orden(std::int64_t orden_id,
                                                     const std::string& estado,
                                                     const std::optional<std::string>& desde) {
    const auto& estados = estados_orden();
    // Payment belongs to the sale that charges the order.
    if (estado == ESTADO_PAGADA ||
        std::find(estados.begin(), estados.end(), estado) == estados.end()) {
        return {false, "Estado de orden no válido"};
    }
    return write("Error actualizando estado de orden", [&](MySQLConnection& conn) -> Result {
        // The lock holds the state still between this read and the update, so of two tills moving
        // the order from the same `desde` to a new state, the second sees the first one's change
        // and is refused.
        auto row = conn.execute(
                           "SELECT orden_estado FROM restaurante_orden WHERE orden_id = ? "
                           "FOR UPDATE",
                           {orden_id})
                       .fetchone();
        if (!row) return {false, "Orden no encontrada"};
        const std::string actual = (*row)[0].to_string();
        // Tested before `desde`, so a paid order gets its own message even when the caller's view
        // is out of date.
        if (actual == ESTADO_PAGADA) return {false, ORDEN_YA_PAGADA};
        if (desde && actual != *desde) {
            return {false, "La orden #" + std::to_string(orden_id) +
                               " ya cambió de estado (ahora: " + actual + "). No se modificó."};
        }
        conn.execute("UPDATE restaurante_orden SET orden_estado = ? WHERE orden_id = ?",
                     {estado, orden_id});
        return {true, "Estado actualizado"};
    });
}

}  // namespace pos
