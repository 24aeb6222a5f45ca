/*
 * Moves the money of an older database into caja_movimiento in two passes, each ending in its own
 * COMMIT or ROLLBACK. The first pass settles the payment methods, notes the highest sale and
 * payment ids, writes the rows up to them outside any session, then opens the register's session.
 * The ids it returns are the exclusive lower bound of the second pass, which books later rows into
 * the open session. Helpers share the caller's cursor, and check for existing rows before they
 * insert.
 */
#include "core/db/money_upgrade.h"

#include <string>

#include "core/db/database_connection.h"

namespace pos {
namespace {

// The method a sale of an older till was paid with: the first cash method
// in dollars ("Efectivo"), or that name alone when the shop has none.
constexpr const char* CASH_USD_METHOD =
    " LEFT JOIN (SELECT metodo_pago_id, metodo_pago_nombre FROM metodo_pago "
    "WHERE metodo_pago_efectivo = 1 AND metodo_pago_moneda = 'USD' "
    "ORDER BY metodo_pago_id LIMIT 1) m ON 1 = 1 ";

// The first column of the first row as an integer. No row and NULL both read as 0, so a caller
// cannot tell them from a real zero.
std::int64_t scalar(MySQLCursor& cursor, const std::string& sql, const Params& params = {}) {
    const auto row = cursor.execute(sql, params).fetchone();
    return row && !row->empty() && !row->front().is_null() ? row->front().to_int() : 0;
}

// Each step looks at the whole table first, so a shop that has already marked its methods keeps
// its choice.
void carry_methods(MySQLCursor& cursor) {
    if (scalar(cursor, "SELECT COUNT(*) FROM metodo_pago WHERE metodo_pago_efectivo = 1") == 0) {
        cursor.execute(
            "UPDATE metodo_pago SET metodo_pago_efectivo = 1 WHERE metodo_pago_nombre = ?",
            {"Efectivo"});
    }
    if (scalar(cursor, "SELECT COUNT(*) FROM metodo_pago WHERE metodo_pago_moneda = 'Bs'") == 0) {
        cursor.execute(
            "UPDATE metodo_pago SET metodo_pago_moneda = 'Bs' WHERE metodo_pago_nombre IN "
            "(?, ?, ?)",
            {"Pago Móvil", "Punto de Venta", "Transferencia"});
    }
    // Comes last because this row is itself cash and in Bs: added earlier, it would make both
    // counts above nonzero, and neither update would run.
    if (scalar(cursor, "SELECT COUNT(*) FROM metodo_pago WHERE metodo_pago_nombre = ?",
               {"Efectivo Bs"}) == 0) {
        cursor.execute(
            "INSERT INTO metodo_pago (metodo_pago_nombre, metodo_pago_referencia, "
            "metodo_pago_activo, metodo_pago_moneda, metodo_pago_efectivo) "
            "VALUES (?, 0, 1, 'Bs', 1)",
            {"Efectivo Bs"});
    }
}

// One line per cash sale in (after, upto] that has none: a row of the
// ledger, in the shared register's open session when `in_session` (sales
// rung while the structure changed) and outside any session otherwise (the
// cash of older sales is in the opening amount already).
void carry_lines(MySQLCursor& cursor, std::int64_t after, std::int64_t upto, bool in_session) {
    // The method subquery yields at most one row, so its join on 1 = 1 never multiplies sales;
    // without a match the id stays NULL and the name falls back. With after 40 and upto 55, sales
    // 41 to 55 are taken.
    cursor.execute(
        std::string("INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, "
                    "metodo_pago_id, metodo_pago_nombre, movimiento_moneda, "
                    "movimiento_efectivo, movimiento_monto, movimiento_monto_usd, "
                    "venta_codigo, usuario_id, movimiento_fecha, movimiento_legado) "
                    "SELECT IF(?, s.sesion_id, NULL), 1, 'venta', m.metodo_pago_id, "
                    "COALESCE(m.metodo_pago_nombre, 'Efectivo'), 'USD', 1, "
                    "v.venta_total, v.venta_total, v.venta_codigo, v.usuario_id, "
                    "CONCAT(v.venta_fecha, ' ', v.venta_hora), 1 FROM venta v") +
            CASH_USD_METHOD +
            "LEFT JOIN caja_sesion s ON s.sesion_abierta = 1 "
            "WHERE v.venta_tipo = 'Contado' AND v.venta_id > ? AND v.venta_id <= ? "
            "AND NOT EXISTS (SELECT 1 FROM caja_movimiento c WHERE c.venta_codigo = "
            "v.venta_codigo AND c.movimiento_tipo = 'venta')",
        {in_session ? 1 : 0, static_cast<long long>(after), static_cast<long long>(upto)});
}

// The same for receivable payments, so that a void finds them in the ledger.
void carry_payments(MySQLCursor& cursor, std::int64_t after, std::int64_t upto, bool in_session) {
    // The check compares pago_id too, since one sale may be paid in several instalments and each
    // needs its own row. COALESCE guards the date because CONCAT returns NULL when any part is
    // NULL.
    cursor.execute(
        "INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id, "
        "metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto, "
        "movimiento_monto_usd, venta_codigo, cuenta_id, pago_id, usuario_id, movimiento_fecha, "
        "movimiento_legado) SELECT IF(?, s.sesion_id, NULL), 1, 'abono', p.metodo_pago_id, "
        "COALESCE(p.metodo_pago_nombre, ''), 'USD', 1, p.pago_monto, p.pago_monto, "
        "c.venta_codigo, p.cuenta_id, p.pago_id, p.usuario_id, "
        "CONCAT(COALESCE(p.pago_fecha, ''), ' ', COALESCE(p.pago_hora, '')), 1 "
        "FROM cuenta_por_cobrar_pago p JOIN cuenta_por_cobrar c ON c.cuenta_id = p.cuenta_id "
        "LEFT JOIN caja_sesion s ON s.sesion_abierta = 1 "
        "WHERE p.pago_id > ? AND p.pago_id <= ? AND NOT EXISTS (SELECT 1 FROM caja_movimiento x "
        "WHERE x.venta_codigo = c.venta_codigo AND x.movimiento_tipo = 'abono' "
        "AND x.pago_id = p.pago_id)",
        {in_session ? 1 : 0, static_cast<long long>(after), static_cast<long long>(upto)});
}

// The shared register, open with cash in it and no session yet: a session
// whose opening row is that cash.
void carry_register(MySQLCursor& cursor) {
    const auto caja = cursor
                          .execute(
                              "SELECT caja_efectivo FROM caja WHERE caja_id = 1 AND "
                              "caja_estado = 'abierta' AND NOT EXISTS "
                              "(SELECT 1 FROM caja_sesion WHERE caja_id = 1)")
                          .fetchone();
    // No row means the register is not open or already has a session, even a closed one; a second
    // opening row would count its cash again.
    if (!caja) return;
    cursor.execute(
        "INSERT INTO caja_sesion (caja_id, sesion_apertura) VALUES (1, CAST(NOW() AS CHAR))");
    // Read before the next INSERT, while the last generated id is still the session's.
    const auto sesion = static_cast<long long>(cursor.lastrowid());
    // The one-row table u gives the LEFT JOIN something to hang on, so the opening row is written
    // even when no dollar cash method exists.
    cursor.execute(std::string("INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, "
                               "metodo_pago_id, metodo_pago_nombre, movimiento_moneda, "
                               "movimiento_efectivo, movimiento_monto, movimiento_monto_usd, "
                               "movimiento_fecha) SELECT ?, 1, 'apertura', m.metodo_pago_id, "
                               "COALESCE(m.metodo_pago_nombre, 'Efectivo'), 'USD', 1, ?, ?, "
                               "CAST(NOW() AS CHAR) FROM (SELECT 1 AS una) u") +
                       CASH_USD_METHOD,
                   {sesion, caja->at(0), caja->at(0)});
}

}  // namespace

MoneyWatermark carry_money_over(MySQLCursor& cursor) {
    cursor.execute("COMMIT");
    cursor.execute("START TRANSACTION WITH CONSISTENT SNAPSHOT");
    try {
        // Must precede the lines, which look up their method by the flags set here.
        carry_methods(cursor);
        // The register's cash and the sales it holds, read in one view.
        const MoneyWatermark seen{
            scalar(cursor, "SELECT COALESCE(MAX(venta_id), 0) FROM venta"),
            scalar(cursor, "SELECT COALESCE(MAX(pago_id), 0) FROM cuenta_por_cobrar_pago")};
        // The upper bound leaves a sale committed after the snapshot to the second pass, as its
        // cash is not in the register amount read here.
        carry_lines(cursor, 0, seen.venta_id, false);
        carry_payments(cursor, 0, seen.pago_id, false);
        carry_register(cursor);
        cursor.execute("COMMIT");
        return seen;
    } catch (...) {
        // Undoes methods, rows and session together. The rethrow also stops run_schema before it
        // adds the marking column, so the next start tries again.
        cursor.execute("ROLLBACK");
        throw;
    }
}

void carry_money_over(MySQLCursor& cursor, const MoneyWatermark& since) {
    // Ends any earlier view, so the reads below see what other tills have committed since.
    cursor.execute("COMMIT");
    try {
        // The largest signed 64-bit value, so the upper comparison lets every id through.
        constexpr long long NO_LIMIT = 0x7fffffffffffffffLL;
        carry_lines(cursor, since.venta_id, NO_LIMIT, true);
        carry_payments(cursor, since.pago_id, NO_LIMIT, true);
        cursor.execute("COMMIT");
    } catch (...) {
        cursor.execute("ROLLBACK");
        throw;
    }
}

}  // namespace pos
