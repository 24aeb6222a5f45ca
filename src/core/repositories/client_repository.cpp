/*
 * Keeps the shop's clients, reads what they owe and books the payments that lower those debts.
 * Reads take a pooled connection and map rows by column position; writes run in a transaction, and
 * typed amounts are parsed before that transaction starts. A payment goes through session lock,
 * receivable lock, payment row, balance update and ledger entry, in that order, and can be run
 * again from the start. The walk-in client's id is the one piece of state kept between calls: an
 * atomic that callers share, checked against the table before it is reused.
 */
#include "core/repositories/client_repository.h"

#include <mysqld_error.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "core/base/constants.h"
#include "core/db/sql_helpers.h"

namespace pos {
namespace {

using sql::like_contains;
using sql::read_money;

// How often registrar_abono may run its transaction when sql::is_retryable accepts the failure;
// the other writes here pass no retry policy of their own.
constexpr int MAX_ATTEMPTS = 4;

constexpr const char* MSG_NUMERO_INVALIDO = "Ingrese un número válido";
// Answers both ends of the range: a payment of zero or less, and one above the balance. Text that
// is not a number gets MSG_NUMERO_INVALIDO instead.
constexpr const char* MSG_MONTO_INVALIDO = "Monto inválido (no puede ser mayor al saldo).";
constexpr const char* MSG_CAJA_CERRADA = "Debe abrir caja antes de recibir dinero.";
constexpr const char* MSG_MONTO_CUPO_INVALIDO = "Monto inválido";
// Serves as the search text, and as the name given to a new row. Its lower-case form must stay
// equal to the word in is_walk_in_name, or walk_in_client would not recognise its own row and
// would insert another one on each call.
constexpr const char* WALK_IN_NAME = "Publico";

Value id_value(std::int64_t id) { return Value(static_cast<long long>(id)); }

// Takes the name by value so it can be lowered in place. "PUBLICO" and "Publico" pass; "Público"
// does not, since the bytes of "ú" never equal a plain "u". The lambda takes unsigned char because
// std::tolower is undefined for negative values, which accented bytes can be as plain char.
bool is_walk_in_name(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "publico";
}

// Runs on the caller's connection, so the row belongs to the caller's transaction and goes if that
// one is rolled back. The surname is stored empty, the document type is 'V' and the address fields
// and e-mail get 'N/A'. The id comes from the same connection's last insert, so inserts by other
// tills cannot mix it up.
std::int64_t insert_client_row(MySQLConnection& conn, const std::string& nombre,
                               const std::string& documento, const std::string& telefono,
                               Money limite_credito) {
    auto cur = conn.execute(
        "INSERT INTO cliente (cliente_nombre, cliente_apellido, cliente_numero_documento, "
        "cliente_tipo_documento, cliente_telefono, cliente_provincia, cliente_ciudad, "
        "cliente_direccion, cliente_email, cliente_limite_credito) "
        "VALUES (?, '', ?, 'V', ?, 'N/A', 'N/A', 'N/A', 'N/A', ?)",
        {nombre, documento, telefono, limite_credito});
    return static_cast<std::int64_t>(cur.lastrowid());
}

}  // namespace

// The clock is held by reference and must outlive the repository.
ClientRepository::ClientRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                                   SimpleCache* cache, const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), clock_(clock) {}

std::vector<ClientRow> ClientRepository::get_clients(const std::string& search) {
    // The column order here is the contract with the r.at(0) to r.at(5) reads below; a new column
    // goes at the end or shifts them all.
    std::string sql =
        "SELECT cliente_id, cliente_nombre, cliente_numero_documento, cliente_telefono, "
        "cliente_limite_credito, cliente_estado FROM cliente";
    Params params;
    // An empty search adds neither WHERE nor parameters, so all clients are listed. Otherwise the
    // same pattern is bound twice, once for each placeholder.
    if (!search.empty()) {
        sql +=
            " WHERE cliente_nombre LIKE ? ESCAPE '!' OR cliente_numero_documento LIKE ? "
            "ESCAPE '!'";
        // The ESCAPE '!' clauses must name the character like_contains escapes with, so that a
        // typed % or _ is matched as itself.
        const std::string pattern = like_contains(search);
        params = {pattern, pattern};
    }
    sql += " ORDER BY cliente_id";
    auto conn = get_connection();
    std::vector<ClientRow> out;
    for (const Row& r : conn.execute(sql, params).fetchall()) {
        ClientRow c;
        c.cliente_id = r.at(0).to_int();
        c.cliente_nombre = r.at(1).to_string();
        c.cliente_numero_documento = r.at(2).to_string();
        c.cliente_telefono = r.at(3).to_string();
        // A NULL limit is listed as zero, the same reading verificar_cupo_credito gives it.
        c.cliente_limite_credito = r.at(4).is_null() ? Money{} : r.at(4).to_money();
        c.cliente_estado = r.at(5).to_string();
        out.push_back(std::move(c));
    }
    return out;
}

// Goes through in_transaction rather than write, so a database failure reaches the caller as an
// exception: the return value is an id and has no room for a refusal.
std::int64_t ClientRepository::insert_client(const std::string& nombre,
                                             const std::string& documento,
                                             const std::string& telefono, Money limite_credito) {
    return in_transaction([&](MySQLConnection& conn) {
        return insert_client_row(conn, nombre, documento, telefono, limite_credito);
    });
}

Result ClientRepository::add_client(const std::string& nombre, const std::string& documento,
                                    const std::string& telefono, const Value& limite_credito,
                                    int /*dias_credito: not stored*/) {
    // Parsed before the transaction, so a mistyped limit is refused without touching the database.
    const auto limite = read_money(limite_credito);
    if (!limite) return {false, "El límite debe ser un número válido"};
    return write("Error creando cliente", [&](MySQLConnection& conn) -> Result {
        insert_client_row(conn, nombre, documento, telefono, *limite);
        return {true, "Ok"};
    });
}

Result ClientRepository::update_client(std::int64_t cliente_id, const std::string& nombre,
                                       const std::string& documento, const std::string& telefono,
                                       const Value& limite_credito, int /*dias_credito*/,
                                       const std::string& estado) {
    const auto limite = read_money(limite_credito);
    if (!limite) return {false, "El límite debe ser un número válido"};
    // The status is compared exactly: "Activo" passes, "activo" is refused, and the column only
    // receives one of the two known words from here.
    if (estado != ESTADO_ACTIVO && estado != ESTADO_BLOQUEADO) return {false, "Estado no válido"};
    return write("Error actualizando cliente", [&](MySQLConnection& conn) -> Result {
        // Presence is settled by a locked read, not by the UPDATE's row count: MySQL can count
        // zero rows when the new values equal the old ones, and an unchanged save would look like
        // a missing client. The lock also keeps the row from being deleted before the UPDATE.
        if (!sql::lock_row(conn, "SELECT cliente_id FROM cliente WHERE cliente_id = ? FOR UPDATE",
                           cliente_id)) {
            return {false, "Cliente no encontrado"};
        }
        conn.execute(
            "UPDATE cliente SET cliente_nombre = ?, cliente_numero_documento = ?, "
            "cliente_telefono = ?, cliente_limite_credito = ?, cliente_estado = ? "
            "WHERE cliente_id = ?",
            {nombre, documento, telefono, *limite, estado, id_value(cliente_id)});
        return {true, "Ok"};
    });
}

Result ClientRepository::delete_client(std::int64_t cliente_id) {
    // A client that sales still refer to is refused by the server: thrown on.
    return in_transaction([&](MySQLConnection& conn) {
        // The row count is not looked at, so an id without a row also answers Ok. A remembered
        // walk-in id needs no care here, because walk_in_client reads the row again before
        // trusting it.
        conn.execute("DELETE FROM cliente WHERE cliente_id = ?", {id_value(cliente_id)});
        return Result{true, "Ok"};
    });
}

std::vector<VencimientoRow> ClientRepository::get_vencimientos_hoy(const std::string& fecha) {
    // A receivable whose client was deleted is still owed: it stays listed.
    auto conn = get_connection();
    // The limit day is included: a receivable due on `fecha` itself is listed here, while
    // get_cartera does not yet count it as overdue. The id breaks ties, so receivables of the same
    // day keep a stable order.
    auto rows = conn.execute(
                        "SELECT c.cliente_nombre, cc.cuenta_saldo, c.cliente_telefono "
                        "FROM cuenta_por_cobrar cc "
                        "LEFT JOIN cliente c ON cc.cliente_id = c.cliente_id "
                        "WHERE cc.cuenta_estado = 'pendiente' "
                        "AND cc.cuenta_fecha_vencimiento <= ? "
                        "ORDER BY cc.cuenta_fecha_vencimiento, cc.cuenta_id",
                        {fecha})
                    .fetchall();
    std::vector<VencimientoRow> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        out.push_back(VencimientoRow{r.at(0).to_string(),
                                     r.at(1).is_null() ? Money{} : r.at(1).to_money(),
                                     r.at(2).to_string()});
    }
    return out;
}

CarteraResumen ClientRepository::get_cartera(const std::string& hoy) {
    // Both reads on one connection, in one transaction: the totals and the
    // list come from the same snapshot even while tills take payments.
    auto conn = get_connection();
    CarteraResumen out;
    // One row per client: pending balances of 20.00 and 15.50 give a single debt of 35.50. The
    // largest debt comes first, and equal debts are ordered by client id. The inner join lists
    // only receivables whose client row exists.
    for (const Row& r : conn.execute("SELECT c.cliente_id, c.cliente_nombre, "
                                     "c.cliente_numero_documento, SUM(cc.cuenta_saldo) AS deuda "
                                     "FROM cuenta_por_cobrar cc "
                                     "JOIN cliente c ON c.cliente_id = cc.cliente_id "
                                     "WHERE cc.cuenta_estado = 'pendiente' AND cc.cuenta_saldo > 0 "
                                     "GROUP BY c.cliente_id, c.cliente_nombre, "
                                     "c.cliente_numero_documento "
                                     "ORDER BY deuda DESC, c.cliente_id")
                            .fetchall()) {
        out.deudores.push_back(DeudorRow{r.at(0).to_int(), r.at(1).to_string(), r.at(2).to_string(),
                                         read_money(r.at(3)).value_or(Money{})});
    }
    // Sums the receivables alone, without joining clients. The comparison is strict, so a debt due
    // on `hoy` is not overdue until the next day. COALESCE turns the NULL that SUM gives for no
    // rows into 0.
    const auto vencido = conn.execute(
                                 "SELECT COALESCE(SUM(cuenta_saldo), 0) FROM cuenta_por_cobrar "
                                 "WHERE cuenta_estado = 'pendiente' "
                                 "AND cuenta_fecha_vencimiento < ?",
                                 {hoy})
                             .fetchone();
    if (vencido) out.vencido = read_money(vencido->at(0)).value_or(Money{});
    return out;
}

std::vector<CuentaPendienteRow> ClientRepository::get_cuentas_pendientes(std::int64_t cliente_id) {
    auto conn = get_connection();
    std::vector<CuentaPendienteRow> out;
    // The left join keeps a receivable whose sale is not found; only the sale's date is then NULL.
    // Unlike the debtor list, no balance condition applies, so a pending receivable with a balance
    // of 0 is listed too.
    for (const Row& r : conn.execute("SELECT cc.cuenta_id, cc.venta_codigo, v.venta_fecha, "
                                     "cc.cuenta_fecha_vencimiento, cc.cuenta_monto_total, "
                                     "cc.cuenta_saldo FROM cuenta_por_cobrar cc "
                                     "LEFT JOIN venta v ON v.venta_codigo = cc.venta_codigo "
                                     "WHERE cc.cliente_id = ? AND cc.cuenta_estado = 'pendiente' "
                                     "ORDER BY cc.cuenta_fecha_vencimiento, cc.cuenta_id",
                                     {id_value(cliente_id)})
                            .fetchall()) {
        out.push_back(CuentaPendienteRow{r.at(0).to_int(), r.at(1).to_string(), r.at(2).to_string(),
                                         r.at(3).to_string(), read_money(r.at(4)).value_or(Money{}),
                                         read_money(r.at(5)).value_or(Money{})});
    }
    return out;
}

Result ClientRepository::verificar_cupo_credito(std::int64_t cliente_id, const Value& monto) {
    // Checked before a connection is taken, so bad text costs no trip to the pool.
    if (!read_money(monto)) return {false, MSG_MONTO_CUPO_INVALIDO};
    // Taking the connection can itself throw, outside the other overload's own try; caught here,
    // it becomes a refusal as well.
    try {
        auto conn = get_connection();
        return verificar_cupo_credito(conn, cliente_id, monto);
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

// Database errors come back as a refusal, even in the middle of the caller's transaction, so the
// caller has to look at the Result and cannot rely on an exception. The limit is read without a
// lock.
Result ClientRepository::verificar_cupo_credito(MySQLConnection& conn, std::int64_t cliente_id,
                                                const Value& monto) {
    const auto amount = read_money(monto);
    if (!amount) return {false, MSG_MONTO_CUPO_INVALIDO};
    try {
        Money limite;
        auto row = conn.execute("SELECT cliente_limite_credito FROM cliente WHERE cliente_id = ?",
                                {id_value(cliente_id)})
                       .fetchone();
        // With no client row or a NULL limit, `limite` stays at zero and any positive amount is
        // refused.
        if (row && !row->at(0).is_null()) limite = row->at(0).to_money();
        // The limit itself is still allowed: with a limit of 50.00, an amount of 50.00 is approved
        // and 50.01 is refused.
        if (limite >= *amount) return {true, "Crédito aprobado"};
        return {false, "El monto " + format_currency(*amount) + " supera el límite de crédito de " +
                           format_currency(limite)};
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "Error desconocido"};
    }
}

std::int64_t ClientRepository::walk_in_client(MySQLConnection& conn) {
    // The remembered id is only a hint. Its row may have been renamed or deleted since, or its
    // insert rolled back, so the name is read again; on a mismatch the id is dropped and the full
    // search runs.
    if (const auto known = known_walk_in()) {
        auto row = conn.execute("SELECT cliente_nombre FROM cliente WHERE cliente_id = ?",
                                {id_value(*known)})
                       .fetchone();
        if (row && is_walk_in_name(row->at(0).to_string())) return *known;
        forget_walk_in(*known);
    }
    std::int64_t id = 0;
    // The search of get_clients: the collation also lists "PUBLICO" and
    // "Público"; only the plain spelling, in any letter case, is the one.
    const std::string pattern = like_contains(WALK_IN_NAME);
    // Rows come by ascending id, so the oldest matching client wins each time. The pattern also
    // finds names that merely contain the word, and matches on the document number; the name test
    // inside the loop discards those.
    for (const Row& r : conn.execute("SELECT cliente_id, cliente_nombre FROM cliente "
                                     "WHERE cliente_nombre LIKE ? ESCAPE '!' "
                                     "OR cliente_numero_documento LIKE ? ESCAPE '!' "
                                     "ORDER BY cliente_id",
                                     {pattern, pattern})
                            .fetchall()) {
        if (is_walk_in_name(r.at(1).to_string())) {
            id = r.at(0).to_int();
            break;
        }
    }
    // Zero stands for "none found", as it does in walk_in_, since generated ids start at 1. The
    // new client gets a credit limit of zero.
    if (id == 0) id = insert_client_row(conn, WALK_IN_NAME, "V-0", "", Money{});
    // Stored before the caller commits. If that transaction is rolled back, the id points to no
    // row, and the check at the top of the next call drops it.
    walk_in_.store(id);
    return id;
}

std::int64_t ClientRepository::ensure_walk_in_client() {
    return in_transaction([&](MySQLConnection& conn) { return walk_in_client(conn); });
}

std::optional<std::int64_t> ClientRepository::known_walk_in() const {
    const std::int64_t id = walk_in_.load();
    if (id == 0) return std::nullopt;
    return id;
}

void ClientRepository::forget_walk_in(std::int64_t cliente_id) {
    std::int64_t expected = cliente_id;
    // Clears the id only while it is still the one the caller found wrong. If another thread has
    // stored a newer id meanwhile, the exchange fails and that id stays.
    walk_in_.compare_exchange_strong(expected, 0);
}

Result ClientRepository::registrar_abono(std::int64_t cuenta_id, const Value& monto,
                                         std::int64_t usuario_id,
                                         const std::string& metodo_pago_nombre,
                                         std::int64_t /*caja_id: the till's drawer*/,
                                         std::int64_t metodo_pago_id, Rate tasa,
                                         const TillPlace& lugar) {
    // The amount's sign and format are settled once, outside the transaction. What depends on
    // stored rows is checked inside the lambda, because each new run must judge the balance and
    // the session afresh.
    const auto amount = read_money(monto);
    if (!amount) return {false, MSG_NUMERO_INVALIDO};
    if (*amount <= Money{}) return {false, MSG_MONTO_INVALIDO};

    const auto body = [&](MySQLConnection& conn) -> Result {
        // The drawer's open session, under a shared lock a count waits for;
        // the drawer's row only with the ledger's insert, as a sale takes it.
        const auto sesion = conn.execute(
                                    "SELECT sesion_id FROM caja_sesion WHERE sesion_abierta = ? "
                                    "LOCK IN SHARE MODE",
                                    {lugar.caja_id})
                                .fetchone();
        if (!sesion) return {false, MSG_CAJA_CERRADA};
        // The receivable's lock makes a second till wait here and then see
        // the balance this payment leaves.
        auto cuenta = conn.execute(
                              "SELECT cuenta_saldo, cuenta_estado, venta_codigo FROM "
                              "cuenta_por_cobrar WHERE cuenta_id = ? FOR UPDATE",
                              {id_value(cuenta_id)})
                          .fetchone();
        if (!cuenta) return {false, "Cuenta por cobrar no encontrada"};
        // A NULL balance counts as zero, so the amount check below refuses any payment on it and
        // the later comparison with cuenta_saldo never meets a NULL.
        const Money saldo = cuenta->at(0).is_null() ? Money{} : cuenta->at(0).to_money();
        if (cuenta->at(1).to_string() != "pendiente") {
            return {false, "La cuenta no tiene saldo pendiente"};
        }
        if (*amount > saldo) return {false, MSG_MONTO_INVALIDO};

        // The method as it is now: its currency says what changes hands.
        PaymentMethod metodo{metodo_pago_id, metodo_pago_nombre, false, true, Currency::usd, true};
        // If the id has no row, the values set above stand: an active method in dollars, paid in
        // cash, under the name the caller gave. A currency code that is not recognised is also
        // taken as dollars.
        if (const auto row = conn.execute("SELECT metodo_pago_moneda, metodo_pago_efectivo FROM "
                                          "metodo_pago WHERE metodo_pago_id = ?",
                                          {id_value(metodo_pago_id)})
                                 .fetchone()) {
            metodo.moneda = currency_of_code(row->at(0).to_string()).value_or(Currency::usd);
            metodo.efectivo = row->at(1).to_int() == 1;
        }
        // Refused before the first write, since without a rate the amount that changes hands in
        // bolívares cannot be worked out.
        if (metodo.moneda == Currency::bs && !tasa.known()) return {false, TASA_NO_DISPONIBLE};
        PaymentLine line = make_line(metodo, amount_in(*amount, metodo.moneda, tasa), tasa);
        // Whatever dollar figure the line holds after conversion, it is set to the exact amount
        // taken off the balance, so ledger and receivable move by the same sum.
        line.monto_usd = *amount;

        const Money nuevo_saldo = saldo - *amount;
        // One reading of the clock, so date and time never straddle midnight.
        const std::string ahora = clock_.format_now("%Y-%m-%d %H:%M:%S");
        // The payment row keeps both the dollars taken off the debt and the amount in the method's
        // currency. `ahora` is cut by position: characters 0 to 9 are the date, 10 is the space
        // and the time starts at 11, so the format string must keep that layout.
        const auto pago = conn.execute(
            "INSERT INTO cuenta_por_cobrar_pago (cuenta_id, pago_monto, pago_fecha, "
            "pago_hora, usuario_id, metodo_pago_id, metodo_pago_nombre, caja_id, pago_moneda, "
            "pago_monto_moneda, pago_efectivo, pago_terminal) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id_value(cuenta_id), *amount, ahora.substr(0, 10), ahora.substr(11),
             id_value(usuario_id), id_value(metodo_pago_id), metodo_pago_nombre,
             id_value(lugar.caja_id), std::string(currency_code(line.moneda)), line.monto,
             line.efectivo ? 1 : 0, lugar.terminal});
        // Lowered from the balance read, and only while it is still that one:
        // a row lock is not seen by a writer on another cluster node, whose
        // payment would otherwise be overwritten. Then the payment runs again.
        if (conn.execute("UPDATE cuenta_por_cobrar SET cuenta_saldo = cuenta_saldo - ?, "
                         "cuenta_estado = ? WHERE cuenta_id = ? AND cuenta_saldo = ?",
                         {*amount, nuevo_saldo == Money{} ? CUENTA_PAGADA : "pendiente",
                          id_value(cuenta_id), saldo})
                .rowcount() != 1) {
            // Thrown under the server's deadlock code so that the retry policy treats it as a
            // passing conflict. The throw also undoes the payment row just inserted, which keeps a
            // second run from recording it twice.
            throw DbError(ER_LOCK_DEADLOCK, "El saldo de la cuenta cambió durante el pago");
        }
        // Ties the ledger entry to the sale, the receivable and the payment row, so the payment
        // has to be inserted first to have an id.
        const LedgerRow row{movimiento::ABONO, line, cuenta->at(2).to_string(), cuenta_id,
                            static_cast<std::int64_t>(pago.lastrowid())};
        // Hands over the session locked at the start, so the entry lands in the very session that
        // was found open.
        append_ledger(conn, lugar, usuario_id, ahora, {row}, LedgerSession{sesion->at(0).to_int()});
        // The drawer's cash is moved by hand only where the ledger's trigger is not in place;
        // doing both would count the same dollars twice. Payments in bolívares or by a method that
        // is not cash leave that figure alone.
        if (!triggers_in_place(conn, LEDGER_DRAWER_TRIGGER) && line.efectivo &&
            line.moneda == Currency::usd) {
            move_drawer_cash(conn, lugar.caja_id, *amount);
        }
        return {true, "Pago registrado"};
    };
    return write("Error registrando abono", body, {MAX_ATTEMPTS, sql::is_retryable});
}

}  // namespace pos
