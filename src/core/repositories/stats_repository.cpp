/*
 * Answers the dashboard's questions with SQL aggregates over sales, payments, products and
 * receivables, and rebuilds the main tables on request. Each public method takes its own
 * connection and keeps no result between calls, so two figures read one after the other may
 * reflect different moments. Where the server keeps summary tables, triggers_in_place is asked on
 * the same connection and picks between them and a direct count. "Today" comes from the injected
 * clock, not from the database server. The query methods let exceptions reach the caller, while
 * the rebuild turns them into a logged false.
 */
#include "core/repositories/stats_repository.h"

#include <spdlog/logger.h>

#include <cctype>
#include <exception>
#include <stdexcept>

#include "core/base/clock.h"

namespace pos {

namespace {

// "2025-03-09" -> "09/03"; any other text is shown as it is.
std::string day_label(const std::string& fecha) {
    // The size test comes first so that the two index reads stay in range. Digits are not checked,
    // only length and dashes: "2025-3-9" has 8 characters and comes back unchanged.
    if (fecha.size() == 10 && fecha[4] == '-' && fecha[7] == '-') {
        return fecha.substr(8, 2) + "/" + fecha.substr(5, 2);
    }
    return fecha;
}

// A null column becomes empty text, so labels and names can be built without a null check at each
// use.
std::string text_of(const Value& v) { return v.is_null() ? std::string() : v.to_string(); }

// Works on its own copy, so the caller's text keeps its case. The cast to unsigned char is needed
// because std::tolower is undefined for negative char values, which accented bytes can be.
bool is_error_word(std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "error";
}

}  // namespace

// The clock is held by reference and must outlive the repository.
StatsRepository::StatsRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                                 SimpleCache* cache, const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), clock_(clock) {}

DailyStats StatsRepository::get_daily_stats(Rate tasa) {
    const std::string today = clock_.format_now("%Y-%m-%d");
    DailyStats out;
    auto conn = get_connection();
    auto sums = conn.execute(
                        "SELECT ROUND(SUM(venta_total), 2), COUNT(*) FROM venta "
                        "WHERE venta_fecha = ?",
                        {Value(today)})
                    .fetchone();
    // With no sales today SUM gives NULL while COUNT gives 0, so total_usd keeps its default and
    // only the count is set.
    if (sums) {
        if (!sums->at(0).is_null()) out.total_usd = sums->at(0).to_money();
        out.ventas_count = sums->at(1).to_int();
    }
    // Kept by the server per connection shard as stocks change (only while
    // the catalogue is there), else counted from the products.
    auto low = triggers_in_place(conn)
                   ? conn.execute(
                             "SELECT COALESCE(SUM(resumen_bajos), 0) FROM producto_resumen "
                             "WHERE EXISTS (SELECT 1 FROM producto)")
                         .fetchone()
                   : conn.execute("SELECT COUNT(*) FROM producto WHERE producto_stock_total < ?",
                                  {Value(LOW_STOCK_THRESHOLD)})
                         .fetchone();
    // LOW_STOCK_THRESHOLD is bound only in the fallback query; the summary rows were counted
    // beforehand. Changing the constant alone would therefore make the two branches disagree. With
    // 5, a product holding 4 counts and one holding 5 does not.
    if (low) out.stock_alerta = low->at(0).to_int();
    // Must follow the reading of total_usd, and so converts the total already rounded to cents: a
    // sum of 10.254 at a rate of 40 gives 10.25 * 40 = 410.00, not 410.16.
    out.total_bs = out.total_usd * tasa;
    out.cxc_hoy = 0;
    return out;
}

// Days without sales have no row and are not filled in with zeros. If one day in the last eight
// had no sales, the list reaches back eight dates; a new shop gets fewer than seven entries.
std::vector<DaySalesRow> StatsRepository::get_sales_last_7_days() {
    auto conn = get_connection();
    auto rows = conn.execute(
                        "SELECT venta_fecha, SUM(venta_total) FROM venta "
                        "GROUP BY venta_fecha ORDER BY venta_fecha DESC LIMIT 7")
                    .fetchall();
    std::vector<DaySalesRow> out;
    out.reserve(rows.size());
    // Newest first from the server; the chart wants the oldest first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Rows for 2025-03-09, 2025-03-08 and 2025-03-07 come out as "07/03", "08/03", "09/03".
        out.push_back(DaySalesRow{day_label(text_of(it->at(0))), it->at(1).to_money()});
    }
    return out;
}

// Both queries return the same two columns, so the loop below need not know which one ran. The
// constant grupo (0 for methods, 1 for credit) keeps "Crédito" last whatever the method names are.
// The filter n <> 0 drops zero counts and also the NULL that SUM gives over no rows, so to_int
// never meets it.
std::vector<PaymentCountRow> StatsRepository::get_payment_methods_dist() {
    auto conn = get_connection();
    // The per-shard counts the server keeps as sales come and go (only
    // while the sales table is there), else counted from the rows; the
    // methods by name, then the sales on credit.
    auto rows = triggers_in_place(conn)
                    ? conn.execute(
                              "SELECT nombre, n FROM ("
                              "SELECT 0 AS grupo, metodo_pago_nombre AS nombre, "
                              "SUM(resumen_lineas) AS n FROM venta_metodo_resumen "
                              "WHERE EXISTS (SELECT 1 FROM venta) GROUP BY metodo_pago_nombre "
                              "UNION ALL SELECT 1, 'Crédito', SUM(resumen_ventas) "
                              "FROM venta_tipo_resumen WHERE venta_tipo = 'Crédito' "
                              "AND EXISTS (SELECT 1 FROM venta)) d "
                              "WHERE n <> 0 ORDER BY grupo, nombre")
                          .fetchall()
                    : conn.execute(
                              "SELECT nombre, n FROM ("
                              "SELECT 0 AS grupo, metodo_pago_nombre AS nombre, COUNT(*) AS n "
                              "FROM venta_pago GROUP BY metodo_pago_nombre "
                              "UNION ALL SELECT 1, 'Crédito', COUNT(*) FROM venta "
                              "WHERE venta_tipo = 'Crédito') d "
                              "WHERE n <> 0 ORDER BY grupo, nombre")
                          .fetchall();
    std::vector<PaymentCountRow> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        out.push_back(PaymentCountRow{text_of(row.at(0)), row.at(1).to_int()});
    }
    return out;
}

// With today at 2025-03-09, pending accounts due on the 8th or 9th count and one due on the 10th
// does not. A null due date fails the comparison and is left out.
std::int64_t StatsRepository::count_vencimientos_hoy() {
    auto conn = get_connection();
    auto row = conn.execute(
                       "SELECT COUNT(*) FROM cuenta_por_cobrar WHERE cuenta_estado = 'pendiente' "
                       "AND cuenta_fecha_vencimiento <= ?",
                       {Value(clock_.format_now("%Y-%m-%d"))})
                   .fetchone();
    return row ? row->at(0).to_int() : 0;
}

bool StatsRepository::optimize_database() {
    try {
        auto conn = get_connection();
        auto rows = conn.execute("OPTIMIZE TABLE venta, venta_detalle, producto, cliente, usuario")
                        .fetchall();
        // The server reports a missing or broken table as a result row, not
        // as a failed statement: (Table, Op, Msg_type, Msg_text).
        for (const Row& row : rows) {
            // The size check guards the reads of columns 2 and 3. Rows of other types, such as
            // notes or status, are passed over; the first error row ends the loop.
            if (row.size() >= 4 && is_error_word(text_of(row[2]))) {
                // Caught by the handler below, so a table error takes the same path as a failed
                // statement: logged as "table: message", then false.
                throw std::runtime_error(text_of(row[0]) + ": " + text_of(row[3]));
            }
        }
        conn.commit();
        logger_->info("Optimización de base de datos completada.");
        return true;
    } catch (const std::exception& e) {
        logger_->error("Error en optimización de DB: {}", e.what());
        return false;
    } catch (...) {
        // Catches what does not derive from std::exception, which keeps the promise that nothing
        // is thrown.
        logger_->error("Error en optimización de DB: {}", "error desconocido");
        return false;
    }
}

}  // namespace pos
