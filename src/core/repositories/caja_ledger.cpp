/*
 * Builds the rows and statements that record money movements in caja_movimiento and move a
 * drawer's caja_efectivo. A sale's tender becomes rows in sale_rows, ledger_statement flattens
 * rows into one INSERT with its parameters, and append_ledger runs it on the caller's connection.
 * Nothing here commits, so the rows stand or fall with the caller's transaction.
 */
#include "core/repositories/caja_ledger.h"

#include <mysqld_error.h>

#include "core/base/till_settings.h"
#include "core/db/database_connection.h"

namespace pos {
namespace {

Value optional_id(const std::optional<std::int64_t>& id) { return id ? Value(*id) : Value(); }

}  // namespace

// The host name is read once, on the first call, and the returned reference stays valid
// afterwards.
const TillPlace& default_till_place() {
    static const TillPlace place{host_name(), 1};
    return place;
}

// The server adds to the value it holds, so two tills moving the same drawer do not overwrite each
// other; negative cash lowers it.
Statement drawer_cash_statement(std::int64_t caja_id, Money cash) {
    return {"UPDATE caja SET caja_efectivo = ROUND(caja_efectivo + ?, 2) WHERE caja_id = ?",
            {cash, caja_id}};
}

void move_drawer_cash(MySQLConnection& conn, std::int64_t caja_id, Money cash) {
    // A zero move would change nothing yet still lock the drawer's row.
    if (cash == Money{}) return;
    const Statement update = drawer_cash_statement(caja_id, cash);
    conn.execute(update.sql, update.params);
}

std::vector<LedgerRow> sale_rows(const Tender& tender, const PaymentLine& cambio,
                                 const std::string& venta_codigo) {
    std::vector<LedgerRow> rows;
    for (const PaymentLine& line : tender.lines)
        rows.push_back(LedgerRow{movimiento::VENTA, line, venta_codigo, {}, {}});
    // The dollar value of the change decides whether `cambio` is used; with exact payment it is
    // ignored.
    if (tender.cambio_usd > Money{})
        rows.push_back(LedgerRow{movimiento::CAMBIO, cambio, venta_codigo, {}, {}});
    return rows;
}

Statement ledger_statement(const TillPlace& place, std::optional<std::int64_t> usuario_id,
                           const std::string& fecha, const std::vector<LedgerRow>& rows,
                           const LedgerSession& sesion) {
    std::string sql =
        "INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id, "
        "metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto, "
        "movimiento_monto_usd, movimiento_referencia, venta_codigo, cuenta_id, pago_id, "
        "usuario_id, terminal, movimiento_fecha) VALUES ";
    // A scalar subquery in an INSERT reads under a shared lock, and keeps the
    // statement a plain insert.
    const std::string session_sql =
        sesion.open_of_drawer
            ? "COALESCE((SELECT sesion_id FROM caja_sesion WHERE sesion_abierta = ?), IF(?, -1, "
              "NULL))"
            : "?";
    // Parameters must follow the placeholders exactly: fifteen per row after the session's own,
    // which take two for a drawer's open session and one otherwise. Two rows of the first kind
    // bind 34 values.
    Params params;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sql +=
            (i == 0 ? "(" : ", (") + session_sql + ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        // The second value picks the fallback when no session is open: 1 yields -1, which the
        // table refuses, and 0 yields NULL, a row outside any session.
        if (sesion.open_of_drawer) {
            params.insert(params.end(), {place.caja_id, sesion.required ? 1 : 0});
        } else {
            params.push_back(optional_id(sesion.id));
        }
        // A method id of 0 means no registered method and is stored as NULL, with the name still
        // written.
        const LedgerRow& row = rows[i];
        const PaymentLine& line = row.line;
        params.insert(
            params.end(),
            {place.caja_id, row.tipo,
             line.metodo_pago_id != 0 ? Value(line.metodo_pago_id) : Value(), line.metodo_nombre,
             std::string(currency_code(line.moneda)), line.efectivo ? 1 : 0, line.monto,
             line.monto_usd, line.referencia, row.venta_codigo ? Value(*row.venta_codigo) : Value(),
             optional_id(row.cuenta_id), optional_id(row.pago_id), optional_id(usuario_id),
             place.terminal, fecha});
    }
    return {std::move(sql), std::move(params)};
}

void append_ledger(MySQLConnection& conn, const TillPlace& place,
                   std::optional<std::int64_t> usuario_id, const std::string& fecha,
                   const std::vector<LedgerRow>& rows, const LedgerSession& sesion) {
    // Without rows the statement would end at VALUES, which is not valid SQL.
    if (rows.empty()) return;
    const Statement insert = ledger_statement(place, usuario_id, fecha, rows, sesion);
    try {
        conn.execute(insert.sql, insert.params);
    } catch (const DbError& e) {
        if (e.code() == ER_CONSTRAINT_FAILED) throw NoOpenSession();
        throw;
    }
}

}  // namespace pos
