/*
 * Reads one node's database directly into plain maps, so that nodes can be compared with each
 * other and with what the tills were told. A full read takes one connection, asks it to wait for
 * replicated writes, and then gathers sales, ledger, receivables and table checksums in turn. Two
 * smaller reads give the node's last committed write set and the rows of a single table, each over
 * a pool of its own. The row text used for that table is built by the same helper as the checksum
 * of tables with generated columns.
 */
#include "cluster/node_state.h"

#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"

namespace pos::cluster {
namespace {

// Quantities are kept as integers so that they compare exactly: 1.5 units is 1500, and NULL counts
// as 0.
std::int64_t thousandths(const Value& v) { return v.is_null() ? 0 : v.to_quantity().thousandths(); }
std::int64_t cents(const Value& v) { return v.is_null() ? 0 : v.to_money().cents(); }

void read_sales(MySQLConnection& conn, NodeState& n) {
    for (const Row& r : conn.execute("SELECT venta_codigo FROM venta").fetchall())
        n.sale_codes.insert(r.at(0).to_string());
    for (const Row& r : conn.execute("SELECT d.venta_codigo, d.venta_detalle_descripcion, "
                                     "d.producto_id, d.venta_detalle_cantidad FROM venta_detalle d")
                            .fetchall()) {
        const std::string code = r.at(0).to_string();
        // A set, so that a tag found under more than one sale code keeps them all. Descriptions
        // without a tag share the empty key.
        n.codes_of_tag[tag_of(r.at(1).to_string())].insert(code);
        // Added up because a sale may have several lines of one product: lines of 2 and 1.5 units
        // give 3500.
        n.units_of[code][r.at(2).to_int()] += thousandths(r.at(3));
    }
    for (const Row& r :
         conn.execute("SELECT producto_id, producto_stock_total FROM producto").fetchall())
        n.stock[r.at(0).to_int()] = thousandths(r.at(1));
}

void read_ledger(MySQLConnection& conn, NodeState& n) {
    // One row comes back per drawer and currency, and add() puts each sum in its own half of the
    // drawer's Cash.
    for (const Row& r :
         conn.execute("SELECT caja_id, movimiento_moneda, SUM(movimiento_monto) FROM "
                      "caja_movimiento WHERE movimiento_efectivo = 1 AND movimiento_tipo <> "
                      "'cierre' GROUP BY caja_id, movimiento_moneda")
             .fetchall())
        n.ledger_cash[r.at(0).to_int()].add(
            currency_of_code(r.at(1).to_string()).value_or(Currency::usd), cents(r.at(2)));
    for (const Row& r : conn.execute("SELECT metodo_pago_nombre, COUNT(*) FROM caja_movimiento "
                                     "WHERE movimiento_tipo = 'abono' GROUP BY metodo_pago_nombre")
                            .fetchall())
        n.payments_of_tag[r.at(0).to_string()] = static_cast<int>(r.at(1).to_int());
    // MIN reduces a sale's reversal rows to one drawer; if they were spread over several, the
    // lowest id is the one kept.
    for (const Row& r : conn.execute("SELECT venta_codigo, MIN(caja_id) FROM caja_movimiento "
                                     "WHERE movimiento_tipo = 'anulacion' GROUP BY venta_codigo")
                            .fetchall())
        n.voided_at[r.at(0).to_string()] = r.at(1).to_int();
    for (const Row& r :
         conn.execute("SELECT caja_id, COUNT(*) FROM caja_sesion GROUP BY caja_id").fetchall())
        n.sessions[r.at(0).to_int()] = static_cast<int>(r.at(1).to_int());
}

void read_receivables(MySQLConnection& conn, NodeState& n) {
    for (const Row& r : conn.execute("SELECT cliente_id, SUM(cuenta_saldo) FROM "
                                     "cuenta_por_cobrar GROUP BY cliente_id")
                            .fetchall())
        n.debt[r.at(0).to_int()] = cents(r.at(1));
    // COALESCE matters for an account with no payments: its SUM is NULL, and a comparison with
    // NULL would leave the row out of the count. A total of 100 with 30 paid must show a balance
    // of 70, or it is counted here.
    n.receivables_off = static_cast<int>(
        conn.execute("SELECT COUNT(*) FROM cuenta_por_cobrar c WHERE c.cuenta_saldo <> "
                     "c.cuenta_monto_total - COALESCE((SELECT SUM(p.pago_monto) FROM "
                     "cuenta_por_cobrar_pago p WHERE p.cuenta_id = c.cuenta_id), 0)")
            .fetchone()
            ->at(0)
            .to_int());
}

// CONCAT_WS over the columns the server lists for `table`, back-quoted:
// identifiers take no placeholder.
std::string joined(MySQLConnection& conn, const std::string& database, const std::string& table,
                   bool key_only) {
    // Ordering by position makes the text follow the column order, so equal rows give equal text
    // on nodes with the same table definition. The key form needs a primary key, as CONCAT_WS
    // would otherwise have nothing to join.
    const std::string sql =
        key_only ? "SELECT column_name FROM information_schema.key_column_usage WHERE "
                   "table_schema = ? AND table_name = ? AND constraint_name = 'PRIMARY' "
                   "ORDER BY ordinal_position"
                 : "SELECT column_name FROM information_schema.columns WHERE table_schema = ? "
                   "AND table_name = ? ORDER BY ordinal_position";
    std::string out;
    for (const Row& r : conn.execute(sql, {database, table}).fetchall()) {
        const std::string c = "`" + r.at(0).to_string() + "`";
        // CONCAT_WS skips NULL arguments, so COALESCE keeps a NULL column visible. Name and value
        // are separate arguments and the separator falls between them too: id 5 with a NULL name
        // reads "id=|5|name=|NULL". In the key form the values stand alone, as in "5|7".
        out += (out.empty() ? "" : ", ") +
               (key_only ? c : "'" + r.at(0).to_string() + "=', COALESCE(" + c + ", 'NULL')");
    }
    return "CONCAT_WS('|', " + out + ")";
}

// CHECKSUM TABLE for every table, but one with a stored generated column:
// there its answer follows what the session read before (on 10.11 a SELECT
// filtering on the generated column changed it, with no write in between),
// so the nodes are compared on their rows instead: the count and the sum of
// every row's CRC32.
void read_checksums(MySQLConnection& conn, const std::string& database, NodeState& n) {
    // The SUM counts the columns that have a generation expression; zero sends the table down the
    // CHECKSUM TABLE path below.
    for (const Row& r :
         conn.execute("SELECT t.table_name, SUM(c.generation_expression IS NOT NULL) FROM "
                      "information_schema.tables t JOIN information_schema.columns c ON "
                      "c.table_schema = t.table_schema AND c.table_name = t.table_name WHERE "
                      "t.table_schema = ? AND t.table_type = 'BASE TABLE' GROUP BY t.table_name "
                      "ORDER BY t.table_name",
                      {database})
             .fetchall()) {
        // Names the server listed, back-quoted: identifiers take no placeholder.
        const std::string table = r.at(0).to_string();
        const std::string quoted = "`" + table + "`";
        if (r.at(1).to_int() == 0) {
            const auto sum = conn.execute("CHECKSUM TABLE " + quoted).fetchone();
            // Column 0 of the answer is the table's name, column 1 the checksum.
            n.checksums[table] = sum->at(1).to_string();
            continue;
        }
        // A sum does not depend on the order in which the node returns its rows. Over an empty
        // table SUM is NULL, so COALESCE makes the result "rows=0 crc=0".
        const auto rows =
            conn.execute("SELECT COUNT(*), COALESCE(SUM(CRC32(" +
                         joined(conn, database, table, false) + ")), 0) FROM " + quoted)
                .fetchone();
        n.checksums[table] = "rows=" + rows->at(0).to_string() + " crc=" + rows->at(1).to_string();
    }
}

}  // namespace

std::optional<std::int64_t> last_committed(const Servers& servers, const std::string& host) {
    ConnectionPool pool(ConnectionSettings::normalize(servers.settings_for(host)),
                        PoolOptions{1, 1, 1});
    auto conn = pool.acquire();
    const auto row = conn.execute(
                             "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                             "WHERE VARIABLE_NAME = 'WSREP_LAST_COMMITTED'")
                         .fetchone();
    conn.commit();
    // A server without the status variable returns no row, which is reported as no value and not
    // as 0.
    if (!row || row->at(0).is_null()) return std::nullopt;
    return std::stoll(row->at(0).to_string());
}

std::map<std::string, std::string> table_rows(const Servers& servers, const std::string& host,
                                              const std::string& table) {
    ConnectionPool pool(ConnectionSettings::normalize(servers.settings_for(host)),
                        PoolOptions{1, 1, 1});
    auto conn = pool.acquire();
    const std::string& name = table;
    std::map<std::string, std::string> out;
    // Each row is fetched as two strings, its key and its full text, so two nodes' maps can be
    // matched key by key.
    for (const Row& r :
         conn.execute("SELECT " + joined(conn, servers.database, name, true) + ", " +
                      joined(conn, servers.database, name, false) + " FROM `" + name + "`")
             .fetchall())
        out[r.at(0).to_string()] = r.at(1).to_string();
    conn.commit();
    return out;
}

std::string tag_of(const std::string& description) {
    // The last bracket is searched for, so a product name with one of its own does no harm: "Caja
    // [x] [v2.17]" gives "[v2.17]".
    const std::size_t open = description.rfind('[');
    return open == std::string::npos ? std::string() : description.substr(open);
}

NodeState read_node(const Servers& servers, const std::string& host) {
    ConnectionPool pool(ConnectionSettings::normalize(servers.settings_for(host)),
                        PoolOptions{1, 1, 1});
    auto conn = pool.acquire();
    // The setting belongs to the session, so it must come before the first read and on the same
    // connection. Any failure here is ignored and the reads go ahead without the wait.
    try {
        // Reads wait for every write the node has been sent (a node without
        // the cluster library has no such variable).
        conn.execute("SET SESSION wsrep_sync_wait = 1");
    } catch (const std::exception&) {
    }
    NodeState n;
    n.host = host;
    read_sales(conn, n);
    read_ledger(conn, n);
    read_receivables(conn, n);
    read_checksums(conn, servers.database, n);
    conn.commit();
    return n;
}

}  // namespace pos::cluster
