/*
 * Reads and changes the state and cash of one fixed till, the row with caja_id 1. Opening and
 * closing are the same update with a different state and different messages, so both go through
 * set_state. The till and user ids passed in select no row.
 */
#include "core/repositories/caja_repository.h"

#include <stdexcept>

#include "core/db/sql_helpers.h"

namespace pos {

std::optional<CajaAbiertaRow> CajaRepository::get_caja_abierta(std::int64_t usuario_id) {
    auto conn = get_connection();
    auto row = conn.execute(
                       "SELECT caja_id, caja_efectivo FROM caja "
                       "WHERE caja_id = 1 AND caja_estado = 'abierta'")
                   .fetchone();
    if (!row) return std::nullopt;
    // A null cash column counts as zero, as it does in get_caja_total.
    const Money cash = (*row)[1].is_null() ? Money{} : (*row)[1].to_money();
    CajaAbiertaRow out;
    out.caja_id = (*row)[0].to_int();
    out.usuario_id = usuario_id;
    // The table holds a single cash figure, so the initial, current and cash totals all start from
    // it.
    out.monto_inicial = out.monto_actual = out.total_efectivo = cash;
    return out;
}

Result CajaRepository::abrir_caja(std::int64_t /*usuario_id*/, const Value& monto) {
    return set_state("abierta", monto, "Monto inicial inválido", "Caja abierta correctamente");
}

Result CajaRepository::cerrar_caja(std::int64_t /*caja_id*/, const Value& monto) {
    return set_state("cerrada", monto, "Monto real inválido", "Caja cerrada correctamente");
}

Result CajaRepository::set_state(const char* estado, const Value& monto,
                                 const char* invalid_message, const char* ok_message) {
    // An unreadable amount is refused before a connection is taken, leaving state and cash
    // untouched.
    const auto amount = sql::read_money(monto);
    if (!amount) return {false, invalid_message};
    return write("Error actualizando la caja", [&](MySQLConnection& conn) -> Result {
        // An update of no row would otherwise look like success.
        if (!sql::lock_row(conn, "SELECT caja_id FROM caja WHERE caja_id = ? FOR UPDATE", 1)) {
            return {false, "No existe la caja 1"};
        }
        // State and cash change in one statement, and the amount replaces the stored cash; it is
        // not added to it.
        conn.execute("UPDATE caja SET caja_estado = ?, caja_efectivo = ? WHERE caja_id = 1",
                     {estado, *amount});
        return {true, ok_message};
    });
}

Money CajaRepository::get_caja_total(std::int64_t /*caja_id*/) {
    auto conn = get_connection();
    auto row = conn.execute("SELECT caja_efectivo FROM caja WHERE caja_id = 1").fetchone();
    // A missing row is an error here, whereas get_caja_abierta answers nothing for it.
    if (!row) throw std::runtime_error("No existe la caja 1");
    return (*row)[0].is_null() ? Money{} : (*row)[0].to_money();
}

}  // namespace pos
