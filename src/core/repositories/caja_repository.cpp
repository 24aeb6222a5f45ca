/*
 * Opens, closes and reports on the sessions of a cash drawer. A session is a caja_sesion row, and
 * its money is the sum of the caja_movimiento rows carrying its id; caja_efectivo is set outright
 * at opening and closing. Both of those run inside write and touch the session first, the ledger
 * next and the drawer last, an order to keep because sales take their locks the same way. The
 * reading methods work their figures out from the ledger rather than from stored totals.
 */
#include "core/repositories/caja_repository.h"

#include <mysqld_error.h>

#include <stdexcept>
#include <utility>

#include "core/base/clock.h"
#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// Counts the first run too, so up to three repeats follow it.
constexpr int MAX_ATTEMPTS = 4;
constexpr const char* NOW_FORMAT = "%Y-%m-%d %H:%M:%S";

Value id_value(std::int64_t id) { return Value(static_cast<long long>(id)); }

// SQL NULL counts as zero money.
Money money_of(const Value& v) { return v.is_null() ? Money{} : v.to_money(); }

// The cash the drawer should hold per currency: every cash row but the count.
struct Expected {
    Money usd;
    Money bs;
};

// Amounts are signed, so change lowers the sum: an opening of 100, a cash sale of 50 and change of
// -10 give 140. Closing rows are left out because they state what was counted, and including them
// would double the drawer. An aggregate without GROUP BY returns one row even for a session with
// no movements, so the row is used without a check.
Expected expected_cash(MySQLConnection& conn, std::int64_t sesion_id) {
    const auto row = conn.execute(
                             "SELECT COALESCE(SUM(IF(movimiento_moneda = 'USD', movimiento_monto, "
                             "0)), 0), COALESCE(SUM(IF(movimiento_moneda = 'Bs', "
                             "movimiento_monto, 0)), 0) FROM caja_movimiento WHERE sesion_id = ? "
                             "AND movimiento_efectivo = 1 AND movimiento_tipo <> ?",
                             {id_value(sesion_id), movimiento::CIERRE})
                         .fetchone();
    return {money_of(row->at(0)), money_of(row->at(1))};
}

// A cash line of `monto` in `moneda`: the first cash method of that currency
// (active ones first), by name alone when the shop has none.
PaymentLine cash_line(MySQLConnection& conn, Currency moneda, Money monto) {
    PaymentLine line{
        0, moneda == Currency::bs ? "Efectivo Bs" : "Efectivo", moneda, monto, Money{}, {}, true};
    // An inactive method is still taken when no active one exists, and the lowest id wins among
    // equals. When nothing matches, the id stays 0, which the ledger stores as NULL.
    if (const auto m =
            conn.execute("SELECT metodo_pago_id, metodo_pago_nombre FROM metodo_pago WHERE "
                         "metodo_pago_efectivo = 1 AND metodo_pago_moneda = ? ORDER BY "
                         "metodo_pago_activo DESC, metodo_pago_id LIMIT 1",
                         {std::string(currency_code(moneda))})
                .fetchone()) {
        line.metodo_pago_id = m->at(0).to_int();
        line.metodo_nombre = m->at(1).to_string();
    }
    // The dollars a count in bolívares is worth are not known here; only
    // dollar rows carry their value.
    if (moneda == Currency::usd) line.monto_usd = monto;
    return line;
}

// Both currencies' rows of one kind, the amounts as typed.
std::vector<LedgerRow> count_rows(MySQLConnection& conn, const char* tipo, Money usd, Money bs) {
    // Zero amounts get their rows as well, so an opening or a count of nothing still leaves a
    // record in both currencies.
    return {LedgerRow{tipo, cash_line(conn, Currency::usd, usd), {}, {}, {}},
            LedgerRow{tipo, cash_line(conn, Currency::bs, bs), {}, {}, {}}};
}

// With for_update the session's row stays locked until the caller's transaction ends, so it only
// serves inside one; the plain form is for reports.
std::optional<std::int64_t> open_session(MySQLConnection& conn, std::int64_t caja_id,
                                         bool for_update) {
    const auto row =
        conn.execute(std::string("SELECT sesion_id FROM caja_sesion WHERE sesion_abierta = ?") +
                         (for_update ? " FOR UPDATE" : ""),
                     {id_value(caja_id)})
            .fetchone();
    if (!row) return std::nullopt;
    return row->at(0).to_int();
}

// Adds one entry per method id, name and currency. Rows without a method fall together under id 0
// and are told apart by name, and a method renamed during the session appears once under each
// name. The comparison movimiento_tipo = 'venta' is 1 or 0, so its sum counts payment lines, not
// sales: a sale with two lines of the same method adds 2.
void fill_methods(MySQLConnection& conn, CajaResumen& out) {
    for (const Row& r :
         conn.execute("SELECT COALESCE(metodo_pago_id, 0), metodo_pago_nombre, movimiento_moneda, "
                      "MAX(movimiento_efectivo), "
                      "SUM(IF(movimiento_tipo = 'apertura', movimiento_monto, 0)), "
                      "SUM(IF(movimiento_tipo = 'venta', movimiento_monto, 0)), "
                      "SUM(movimiento_tipo = 'venta'), "
                      "SUM(IF(movimiento_tipo = 'cambio', movimiento_monto, 0)), "
                      "SUM(IF(movimiento_tipo = 'abono', movimiento_monto, 0)), "
                      "SUM(IF(movimiento_tipo = 'anulacion', movimiento_monto, 0)), "
                      "SUM(IF(movimiento_tipo = 'cierre', movimiento_monto, 0)) "
                      "FROM caja_movimiento WHERE sesion_id = ? "
                      "GROUP BY COALESCE(metodo_pago_id, 0), metodo_pago_nombre, movimiento_moneda "
                      "ORDER BY metodo_pago_nombre, movimiento_moneda DESC",
                      {id_value(out.sesion_id)})
             .fetchall()) {
        CajaMetodoResumen m;
        m.metodo_pago_id = r.at(0).to_int();
        m.metodo = r.at(1).to_string();
        // A currency code that is not recognised is reported as dollars.
        m.moneda = currency_of_code(r.at(2).to_string()).value_or(Currency::usd);
        m.efectivo = r.at(3).to_int() == 1;
        m.apertura = money_of(r.at(4));
        m.ventas = money_of(r.at(5));
        m.lineas = static_cast<int>(r.at(6).to_int());
        m.cambio = money_of(r.at(7));
        m.abonos = money_of(r.at(8));
        m.anulaciones = money_of(r.at(9));
        m.contado = money_of(r.at(10));
        out.metodos.push_back(std::move(m));
    }
}

}  // namespace

CajaRepository::CajaRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                               SimpleCache* cache, const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), clock_(clock) {}

// Finds the till's drawer by its terminal name, or creates it on first use. A till without a
// drawer of its own gets drawer 1 without touching the database. A new drawer takes the highest
// number plus one: with 3 as the highest, it becomes 4.
TillPlace CajaRepository::place_of(const TillSettings& till) {
    if (!till.caja_propia) return TillPlace{till.terminal, 1};
    return sql::run_with_retry(
        MAX_ATTEMPTS,
        [&] {
            return in_transaction([&](MySQLConnection& conn) {
                if (const auto row =
                        conn.execute("SELECT caja_id FROM caja WHERE caja_terminal = ?",
                                     {till.terminal})
                            .fetchone()) {
                    return TillPlace{till.terminal, row->at(0).to_int()};
                }
                // Two tills making their drawers at once: one gets the number,
                // the other a duplicate key and another run.
                conn.execute(
                    "INSERT INTO caja (caja_id, caja_estado, caja_efectivo, caja_terminal) "
                    "SELECT COALESCE(MAX(caja_id), 0) + 1, 'cerrada', 0, ? FROM caja",
                    {till.terminal});
                // The number was worked out inside the INSERT, so it is read back by terminal
                // name.
                const auto row = conn.execute("SELECT caja_id FROM caja WHERE caja_terminal = ?",
                                              {till.terminal})
                                     .fetchone();
                return TillPlace{till.terminal, row->at(0).to_int()};
            });
        },
        +[](const std::exception& e) {
            // A duplicate key is worth another run here: the next one either finds the drawer the
            // other till made or computes a fresh number.
            const auto* db = dynamic_cast<const DbError*>(&e);
            return sql::is_retryable(e) || (db && db->code() == ER_DUP_ENTRY);
        });
}

// Answers the session open on the drawer of `lugar`, whoever opened it; usuario_id is only copied
// into the answer and filters nothing. The LEFT JOIN keeps a session that has no movements, with
// zero opening amounts.
std::optional<CajaAbiertaRow> CajaRepository::get_caja_abierta(std::int64_t usuario_id,
                                                               const TillPlace& lugar) {
    auto conn = get_connection();
    const auto row = conn.execute(
                             "SELECT s.sesion_id, s.sesion_apertura, "
                             "COALESCE(SUM(IF(m.movimiento_tipo = 'apertura' AND "
                             "m.movimiento_moneda = 'USD', m.movimiento_monto, 0)), 0), "
                             "COALESCE(SUM(IF(m.movimiento_tipo = 'apertura' AND "
                             "m.movimiento_moneda = 'Bs', m.movimiento_monto, 0)), 0) "
                             "FROM caja_sesion s LEFT JOIN caja_movimiento m ON "
                             "m.sesion_id = s.sesion_id WHERE s.sesion_abierta = ? "
                             "GROUP BY s.sesion_id, s.sesion_apertura",
                             {id_value(lugar.caja_id)})
                         .fetchone();
    if (!row) return std::nullopt;
    CajaAbiertaRow out;
    out.caja_id = lugar.caja_id;
    out.usuario_id = usuario_id;
    out.sesion_id = row->at(0).to_int();
    out.fecha_apertura = row->at(1).to_string();
    out.monto_inicial = money_of(row->at(2));
    out.monto_inicial_bs = money_of(row->at(3));
    const Expected cash = expected_cash(conn, out.sesion_id);
    // Both fields carry the same expected dollars, and bolívares stay apart, unconverted. An
    // opening of 100, a cash sale of 20 and change of -5 show 100 as monto_inicial and 115 here.
    out.monto_actual = out.total_efectivo = cash.usd;
    out.efectivo_bs = cash.bs;
    return out;
}

Result CajaRepository::abrir_caja(std::int64_t usuario_id, const Value& monto,
                                  const Value& monto_bs, const TillPlace& lugar) {
    const auto usd = sql::read_money(monto);
    const auto bs = sql::read_money(monto_bs);
    // Refused before write, so a bad amount costs neither a connection nor a transaction.
    if (!usd || !bs) return {false, "Monto inicial inválido"};
    return write(
        "Error abriendo la caja",
        [&](MySQLConnection& conn) -> Result {
            // Locks in the order of a sale: the session, the ledger, the
            // drawer's row last. Two tills opening at once meet on the one
            // open session a drawer may have.
            if (!conn.execute("SELECT caja_id FROM caja WHERE caja_id = ?",
                              {id_value(lugar.caja_id)})
                     .fetchone()) {
                return {false, "No existe la caja " + std::to_string(lugar.caja_id)};
            }
            // One reading of the clock serves the session and its ledger rows, so their times
            // agree; a repeated run takes a new one.
            const std::string ahora = clock_.format_now(NOW_FORMAT);
            std::int64_t sesion = 0;
            try {
                sesion = static_cast<std::int64_t>(
                    conn.execute(
                            "INSERT INTO caja_sesion (caja_id, sesion_apertura, "
                            "usuario_apertura, terminal_apertura) VALUES (?, ?, ?, ?)",
                            {id_value(lugar.caja_id), ahora, id_value(usuario_id), lugar.terminal})
                        .lastrowid());
            } catch (const DbError& e) {
                // A duplicate key means the drawer already has its open session, so it becomes a
                // refusal that is rolled back and not repeated. Other errors go on to write, which
                // may run the body again.
                if (e.code() != ER_DUP_ENTRY) throw;
                return {false, "La caja ya está abierta."};
            }
            // The id of the session just inserted is passed directly, so the insert need not look
            // up the drawer's open session.
            append_ledger(conn, lugar, usuario_id, ahora,
                          count_rows(conn, movimiento::APERTURA, *usd, *bs), LedgerSession{sesion});
            // Sets the amount instead of adding to it, and must follow the ledger rows: whatever
            // their trigger did to caja_efectivo is overwritten. Opening with 100 leaves 100,
            // whatever the drawer held before.
            conn.execute(
                "UPDATE caja SET caja_estado = 'abierta', caja_efectivo = ? WHERE caja_id = ?",
                {*usd, id_value(lugar.caja_id)});
            return {true, "Caja abierta correctamente"};
        },
        {MAX_ATTEMPTS, sql::is_retryable});
}

Result CajaRepository::cerrar_caja(std::int64_t /*caja_id*/, const Value& monto,
                                   const std::optional<Value>& monto_bs,
                                   std::optional<std::int64_t> usuario_id, const TillPlace& lugar) {
    const auto usd = sql::read_money(monto);
    // An omitted bolívar count passes the check below as zero; the figure actually recorded is
    // chosen once the session is locked.
    const auto bs = monto_bs ? sql::read_money(*monto_bs) : std::optional<Money>(Money{});
    if (!usd || !bs) return {false, "Monto real inválido"};
    return write(
        "Error cerrando la caja",
        [&](MySQLConnection& conn) -> Result {
            // The session first, as every sale reads it: the count sees every
            // sale committed before it and none after.
            const auto sesion = open_session(conn, lugar.caja_id, true);
            if (!sesion) return {false, "La caja ya está cerrada."};
            // Without a typed count, the expected bolívares are recorded as counted, so that
            // currency closes with no difference: 500 expected is written as 500. It is read under
            // the session's lock, so no later sale can change it before the closing rows go in.
            const Money contado_bs = monto_bs ? *bs : expected_cash(conn, *sesion).bs;
            const std::string ahora = clock_.format_now(NOW_FORMAT);
            append_ledger(conn, lugar, usuario_id, ahora,
                          count_rows(conn, movimiento::CIERRE, *usd, contado_bs),
                          LedgerSession{*sesion});
            // An unknown closing user is stored as NULL, which get_resumen shows as an empty name.
            conn.execute(
                "UPDATE caja_sesion SET sesion_estado = 'cerrada', sesion_cierre = ?, "
                "usuario_cierre = ?, terminal_cierre = ? WHERE sesion_id = ?",
                {ahora, usuario_id ? Value(*usuario_id) : Value(), lugar.terminal,
                 id_value(*sesion)});
            // The drawer keeps what was counted, not what was expected: with 140 expected and 138
            // counted it holds 138, and the gap can still be worked out from the ledger.
            conn.execute(
                "UPDATE caja SET caja_estado = 'cerrada', caja_efectivo = ? WHERE caja_id = ?",
                {*usd, id_value(lugar.caja_id)});
            return {true, "Caja cerrada correctamente"};
        },
        {MAX_ATTEMPTS, sql::is_retryable});
}

// During a session the answer is the ledger's expected dollars; between sessions it is
// caja_efectivo, which closing left at the counted amount. Bolívares are not part of it.
Money CajaRepository::get_caja_total(std::int64_t caja_id) {
    auto conn = get_connection();
    if (const auto sesion = open_session(conn, caja_id, false)) {
        return expected_cash(conn, *sesion).usd;
    }
    auto row = conn.execute("SELECT caja_efectivo FROM caja WHERE caja_id = ?", {id_value(caja_id)})
                   .fetchone();
    // A drawer that does not exist is an error, so it cannot be mistaken for an empty one.
    if (!row) throw std::runtime_error("No existe la caja " + std::to_string(caja_id));
    return money_of((*row)[0]);
}

// Builds the report of one session, open or closed, from its header, its totals per method and its
// sale counts; an unknown id gives nothing. The LEFT JOINs keep a session whose closing user is
// not set yet, with empty text in place of the missing names.
std::optional<CajaResumen> CajaRepository::get_resumen(std::int64_t sesion_id) {
    auto conn = get_connection();
    const auto head = conn.execute(
                              "SELECT s.caja_id, s.sesion_estado, s.sesion_apertura, "
                              "COALESCE(s.sesion_cierre, ''), s.terminal_apertura, "
                              "COALESCE(s.terminal_cierre, ''), COALESCE(ua.usuario_nombre, ''), "
                              "COALESCE(uc.usuario_nombre, '') FROM caja_sesion s "
                              "LEFT JOIN usuario ua ON ua.usuario_id = s.usuario_apertura "
                              "LEFT JOIN usuario uc ON uc.usuario_id = s.usuario_cierre "
                              "WHERE s.sesion_id = ?",
                              {id_value(sesion_id)})
                          .fetchone();
    if (!head) return std::nullopt;
    CajaResumen out;
    out.sesion_id = sesion_id;
    out.caja_id = head->at(0).to_int();
    // Every state other than 'abierta' is treated as closed.
    out.cerrada = head->at(1).to_string() != "abierta";
    out.apertura = head->at(2).to_string();
    out.cierre = head->at(3).to_string();
    out.terminal_apertura = head->at(4).to_string();
    out.terminal_cierre = head->at(5).to_string();
    out.usuario_apertura = head->at(6).to_string();
    out.usuario_cierre = head->at(7).to_string();
    fill_methods(conn, out);
    // IF turns rows of other kinds into NULL, which COUNT(DISTINCT) skips, so a sale paid in three
    // lines counts once. The IN test likewise adds each sale's venta_igtf once, however many
    // ledger rows it has.
    const auto counts =
        conn.execute(
                "SELECT COUNT(DISTINCT IF(movimiento_tipo = 'venta', venta_codigo, NULL)), "
                "COUNT(DISTINCT IF(movimiento_tipo = 'anulacion', venta_codigo, NULL)), "
                "(SELECT COALESCE(SUM(v.venta_igtf), 0) FROM venta v WHERE v.venta_codigo IN "
                "(SELECT venta_codigo FROM caja_movimiento WHERE sesion_id = ? AND "
                "movimiento_tipo = 'venta')) FROM caja_movimiento WHERE sesion_id = ?",
                {id_value(sesion_id), id_value(sesion_id)})
            .fetchone();
    out.ventas = static_cast<int>(counts->at(0).to_int());
    out.anuladas = static_cast<int>(counts->at(1).to_int());
    out.igtf = money_of(counts->at(2));
    for (const CajaMetodoResumen& m : out.metodos) {
        Money& inicial = m.moneda == Currency::usd ? out.inicial_usd : out.inicial_bs;
        inicial += m.apertura;
        // Opening amounts were added above for every method, but only cash belongs in what the
        // drawer should hold; a card payment must not raise it.
        if (!m.efectivo) continue;
        (m.moneda == Currency::usd ? out.esperado_usd : out.esperado_bs) += m.neto();
    }
    if (out.cerrada) {
        // The counted totals need a zero to add to. An open session skips this, so a count not yet
        // made does not look like a count of zero.
        out.contado_usd = out.contado_bs = Money{};
        for (const CajaMetodoResumen& m : out.metodos)
            (m.moneda == Currency::usd ? *out.contado_usd : *out.contado_bs) += m.contado;
    }
    return out;
}

}  // namespace pos
