#include "core/repositories/caja_ledger.h"

#include "core/base/till_settings.h"
#include "core/db/database_connection.h"

namespace pos {
namespace {

Value optional_id(const std::optional<std::int64_t>& id) { return id ? Value(*id) : Value(); }

}  // namespace

const TillPlace& default_till_place() {
    static const TillPlace place{host_name(), 1};
    return place;
}

void move_drawer_cash(MySQLConnection& conn, std::int64_t caja_id, Money cash) {
    if (cash == Money{}) return;
    conn.execute("UPDATE caja SET caja_efectivo = ROUND(caja_efectivo + ?, 2) WHERE caja_id = ?",
                 {cash, caja_id});
}

std::vector<LedgerRow> sale_rows(const Tender& tender, const PaymentLine& cambio,
                                 const std::string& venta_codigo) {
    std::vector<LedgerRow> rows;
    for (const PaymentLine& line : tender.lines)
        rows.push_back(LedgerRow{movimiento::VENTA, line, venta_codigo, {}, {}});
    if (tender.cambio_usd > Money{})
        rows.push_back(LedgerRow{movimiento::CAMBIO, cambio, venta_codigo, {}, {}});
    return rows;
}

std::uint64_t append_ledger(MySQLConnection& conn, const TillPlace& place,
                            std::optional<std::int64_t> usuario_id, const std::string& fecha,
                            const std::vector<LedgerRow>& rows, bool require_session) {
    if (rows.empty()) return 0;
    std::string sql =
        "INSERT INTO caja_movimiento (sesion_id, caja_id, movimiento_tipo, metodo_pago_id, "
        "metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto, "
        "movimiento_monto_usd, movimiento_referencia, venta_codigo, cuenta_id, pago_id, "
        "usuario_id, terminal, movimiento_fecha) "
        "SELECT s.sesion_id, ?, r.tipo, r.metodo, r.nombre, r.moneda, r.efectivo, r.monto, "
        "r.monto_usd, r.referencia, r.venta, r.cuenta, r.pago, ?, ?, ? FROM (";
    Params params{place.caja_id, optional_id(usuario_id), place.terminal, fecha};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sql += i == 0 ? "SELECT ? AS tipo, ? AS metodo, ? AS nombre, ? AS moneda, ? AS efectivo, "
                        "? AS monto, ? AS monto_usd, ? AS referencia, ? AS venta, ? AS cuenta, "
                        "? AS pago"
                      : " UNION ALL SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
        const LedgerRow& row = rows[i];
        const PaymentLine& line = row.line;
        params.insert(params.end(),
                      {row.tipo, line.metodo_pago_id != 0 ? Value(line.metodo_pago_id) : Value(),
                       line.metodo_nombre, std::string(currency_code(line.moneda)),
                       line.efectivo ? 1 : 0, line.monto, line.monto_usd, line.referencia,
                       row.venta_codigo ? Value(*row.venta_codigo) : Value(),
                       optional_id(row.cuenta_id), optional_id(row.pago_id)});
    }
    // INSERT ... SELECT reads the session under a shared lock: a count
    // closing it waits for this sale, and a sale for the count.
    sql +=
        ") r LEFT JOIN caja_sesion s ON s.sesion_abierta = ? WHERE s.sesion_id IS NOT NULL OR ? = "
        "0";
    params.insert(params.end(), {place.caja_id, require_session ? 1 : 0});
    return conn.execute(sql, params).rowcount();
}

}  // namespace pos
