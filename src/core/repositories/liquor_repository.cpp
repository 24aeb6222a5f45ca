/*
 * Reads and writes the licoreria_deposito table, where a row holds a total quantity, the part
 * already handed out and a state. Listings take a connection and run one SELECT; the two changes
 * parse the typed quantity first and only then run their statements through write. What is left of
 * a deposit is worked out from the two quantities at each use, so no third figure has to be kept
 * in step. A deposit grows only in its handed-out part, through dispatch_liquor, which sets the
 * state to "Finalizado" when that part reaches the total. The recent sale lines come from the
 * sales tables and change nothing.
 */
#include "core/repositories/liquor_repository.h"

#include "core/base/clock.h"
#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// The day comes first, so texts in this form do not sort by time; the listing orders by
// deposito_id instead.
constexpr const char* DATE_PATTERN = "%d/%m/%Y %H:%M";

using sql::like_contains;
using sql::read_quantity;

}  // namespace

LiquorRepository::LiquorRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                                   SimpleCache* cache, const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), clock_(clock) {}

const std::vector<std::string>& LiquorRepository::unidades_excluidas() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> unidades = {"Libra", "Kilogramo", "Galon", "Bolsa",
                                                      "Saco",  "Tarjeta",   "Otro"};
    return unidades;
}

std::vector<DepositoRow> LiquorRepository::get_liquor_deposits(const std::string& search) {
    // COALESCE is needed because CONCAT gives NULL when one part is NULL, which would lose the
    // whole name of a client without a surname. The inner joins leave out a deposit whose client
    // or product row is gone.
    std::string sql =
        "SELECT d.deposito_id, CONCAT(c.cliente_nombre, ' ', COALESCE(c.cliente_apellido, '')), "
        "p.producto_nombre, d.cantidad_total, d.cantidad_entregada, "
        "d.cantidad_total - d.cantidad_entregada, d.fecha_registro, d.estado "
        "FROM licoreria_deposito d "
        "JOIN cliente c ON c.cliente_id = d.cliente_id "
        "JOIN producto p ON p.producto_id = d.producto_id";
    Params params;
    if (!search.empty()) {
        sql +=
            " WHERE c.cliente_nombre LIKE ? ESCAPE '!' OR p.producto_nombre LIKE ? ESCAPE '!' "
            "OR c.cliente_numero_documento LIKE ? ESCAPE '!'";
        // One pattern is bound three times, once for each placeholder above; another searched
        // column needs another entry here.
        const std::string pattern = like_contains(search);
        params = {pattern, pattern, pattern};
    }
    sql += " ORDER BY d.deposito_id";
    auto conn = get_connection();
    std::vector<DepositoRow> out;
    // Columns are read by position, so the SELECT list and these indexes have to change together.
    for (const auto& r : conn.execute(sql, params).fetchall()) {
        out.push_back(DepositoRow{r[0].to_int(), r[1].to_string(), r[2].to_string(),
                                  r[3].to_quantity(), r[4].to_quantity(), r[5].to_quantity(),
                                  r[6].to_string(), r[7].to_string()});
    }
    return out;
}

Result LiquorRepository::add_liquor_deposit(std::int64_t cliente_id, std::int64_t producto_id,
                                            const Value& cantidad_total,
                                            const std::optional<std::string>& venta_codigo,
                                            const std::string& notas) {
    // Text that is not a number gives an empty optional and gets the same answer as zero or less,
    // before a transaction is opened.
    const auto cantidad = read_quantity(cantidad_total);
    if (!cantidad || *cantidad <= Quantity{}) return {false, "Cantidad inválida"};
    return write("Error registrando depósito", [&](MySQLConnection& conn) -> Result {
        // The handed-out quantity and the state are not in the column list, so the table's
        // defaults fill them. A deposit without a sale code stores NULL there.
        conn.execute(
            "INSERT INTO licoreria_deposito (cliente_id, producto_id, cantidad_total, "
            "venta_codigo, fecha_registro, notas) VALUES (?, ?, ?, ?, ?, ?)",
            {cliente_id, producto_id, *cantidad, venta_codigo ? Value(*venta_codigo) : Value(),
             clock_.format_now(DATE_PATTERN), notas});
        return {true, "Depósito registrado"};
    });
}

Result LiquorRepository::dispatch_liquor(std::int64_t deposito_id, const Value& cantidad) {
    // Handing out 0 or less would lower what was handed out and could make a
    // finished deposit active again.
    const auto entrega = read_quantity(cantidad);
    if (!entrega || *entrega <= Quantity{}) return {false, "Cantidad inválida"};
    return write("Error despachando depósito", [&](MySQLConnection& conn) -> Result {
        // Locked until commit: a second till waits here and then sees this
        // hand-out in what is left.
        auto row = conn.execute(
                           "SELECT cantidad_total, cantidad_entregada FROM licoreria_deposito "
                           "WHERE deposito_id = ? FOR UPDATE",
                           {deposito_id})
                       .fetchone();
        if (!row) return {false, "No se encontró el registro"};
        const Quantity total = (*row)[0].to_quantity();
        // With 10 deposited and 7 handed out, 3 more gives 10 and finishes the deposit, while 4
        // more gives 11 and is refused with nothing written.
        const Quantity entregada = (*row)[1].to_quantity() + *entrega;
        if (entregada > total) return {false, "La cantidad a despachar excede el disponible"};
        const char* estado = entregada >= total ? "Finalizado" : "Activo";
        // Stores the new sum, not an increment, which is right only because the row has been
        // locked since it was read.
        conn.execute(
            "UPDATE licoreria_deposito SET cantidad_entregada = ?, fecha_ultima_entrega = ?, "
            "estado = ? WHERE deposito_id = ?",
            {entregada, clock_.format_now(DATE_PATTERN), estado, deposito_id});
        return {true, "Despacho procesado"};
    });
}

std::vector<CompraRecienteRow> LiquorRepository::get_client_recent_purchases(
    std::int64_t cliente_id, int limit) {
    // MySQL refuses a negative LIMIT and zero would return nothing, so no connection is taken for
    // either.
    if (limit <= 0) return {};
    const auto& excluidas = unidades_excluidas();
    std::string placeholders;
    // Values are bound in the order of their question marks: the client, one per excluded unit,
    // then the limit. The placeholders grow with the list, so a new excluded unit needs no change
    // here.
    Params params{cliente_id};
    for (const auto& u : excluidas) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        params.emplace_back(u);
    }
    params.emplace_back(limit);
    auto conn = get_connection();
    std::vector<CompraRecienteRow> out;
    // The limit counts sale lines, not sales, so the oldest sale returned may be cut short. A
    // product whose unit is NULL is left out too, as NOT IN is not true for NULL.
    for (const auto& r :
         conn.execute("SELECT d.producto_id, p.producto_nombre, d.venta_detalle_cantidad, "
                      "v.venta_codigo, v.venta_fecha, p.producto_tipo_unidad "
                      "FROM venta v "
                      "JOIN venta_detalle d ON d.venta_codigo = v.venta_codigo "
                      "JOIN producto p ON p.producto_id = d.producto_id "
                      "WHERE v.cliente_id = ? AND p.producto_tipo_unidad NOT IN (" +
                          placeholders + ") ORDER BY v.venta_id DESC, d.venta_detalle_id LIMIT ?",
                      params)
             .fetchall()) {
        out.push_back(CompraRecienteRow{r[0].to_int(), r[1].to_string(), r[2].to_quantity(),
                                        r[3].to_string(), r[4].to_string(), r[5].to_string()});
    }
    return out;
}

}  // namespace pos
