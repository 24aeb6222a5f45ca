#include "core/repositories/sale_repository.h"

#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

#include <spdlog/logger.h>
#include "core/base/clock.h"
#include "core/db/connection_pool.h"
#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// A whole registration is tried again when the server gave it up as a
// deadlock victim or after a lock wait: nothing of it was kept.
constexpr int MAX_ATTEMPTS = 5;

std::string rate_text(double tasa) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8f", tasa);
    return buf;
}

std::string format_tm(const std::tm& t, const char* pattern) {
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, pattern, &t);
    return std::string(buf, n);
}

// Local date `days` after `today`; noon keeps a DST change from moving the day.
std::string date_after(std::tm today, int days) {
    today.tm_mday += days;
    today.tm_hour = 12;
    today.tm_min = 0;
    today.tm_sec = 0;
    today.tm_isdst = -1;
    std::mktime(&today);
    return format_tm(today, "%Y-%m-%d");
}

constexpr const char* SALE_LIST_SQL =
    "SELECT v.venta_codigo, CONCAT(v.venta_fecha, ' ', v.venta_hora) AS fecha_completa, "
    "COALESCE(u.usuario_nombre, '') AS usuario_nombre, v.venta_total, "
    "v.venta_total * v.tasa_cambio AS total_bs, v.venta_tipo, v.tasa_cambio "
    "FROM venta v LEFT JOIN usuario u ON u.usuario_id = v.usuario_id";

}  // namespace

std::string make_sale_code(const Clock& clock) { return clock.format_now("V-%Y%m%d%H%M%S"); }

std::string format_stock(Quantity stock) {
    std::string text = stock.to_string();  // always three decimals
    while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

std::string stock_insuficiente(const std::string& nombre, Quantity disponible) {
    return "Stock insuficiente para " + nombre + ": Disponible " + format_stock(disponible);
}

SaleRepository::SaleRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                               SimpleCache* cache, const Clock& clock)
    : BaseRepository(pool, std::move(logger), cache), clock_(clock) {}

std::string SaleRepository::take_code(MySQLConnection& conn, const std::string& base) {
    // Taken codes (another till in the same second, a voided sale, a sale
    // older than the record of given codes) get the next free suffix. The
    // register lock held by the caller keeps two tills from racing here.
    for (long n = 1;; ++n) {
        const std::string code = n == 1 ? base : base + "-" + std::to_string(n);
        const bool free =
            !conn.execute("SELECT 1 FROM venta WHERE venta_codigo = ?", {code}).fetchone();
        if (!free) continue;
        try {
            conn.execute("INSERT INTO venta_codigo_emitido (venta_codigo) VALUES (?)", {code});
            return code;
        } catch (const DbError& e) {
            if (e.code() != ER_DUP_ENTRY) throw;
        }
    }
}

Result SaleRepository::registrar_venta(std::int64_t usuario_id, Money total,
                                       const std::vector<SaleLine>& items, std::int64_t cliente_id,
                                       const std::string& tipo, double tasa,
                                       std::optional<std::int64_t> /*caja_id*/,
                                       std::optional<std::int64_t> /*metodo_pago_id*/,
                                       std::optional<std::int64_t> restaurante_orden_id,
                                       std::optional<std::string> codigo) {
    const std::string code = codigo && !codigo->empty() ? *codigo : make_sale_code(clock_);
    // The code and the moment of a sale written up to its COMMIT.
    std::optional<std::string> written;
    std::chrono::steady_clock::time_point written_at;
    Result result = write("Error registrando venta",
                          [&](MySQLConnection& conn) {
                              written.reset();
                              Result r = register_once(conn, usuario_id, total, items, cliente_id,
                                                       tipo, tasa, restaurante_orden_id, code);
                              if (r.ok) {
                                  written = r.message;
                                  written_at = std::chrono::steady_clock::now();
                              }
                              return r;
                          },
                          {MAX_ATTEMPTS, sql::is_retryable});
    if (result.ok || !written) return result;
    const auto limit = std::chrono::seconds{pool_.settings().read_timeout_s};
    const bool stalled = (std::chrono::steady_clock::now() - written_at) * 10 >= limit * 9;
    return settle_commit(*written, result, stalled);
}

Result SaleRepository::settle_commit(const std::string& code, const Result& failure, bool stalled) {
    const Result unknown{false, failure.message + ". No se pudo confirmar si la venta " + code +
                                    " quedó registrada: búsquela en el historial antes de "
                                    "cobrarla de nuevo"};
    // A stalled server would only stall the look-up as well.
    if (stalled) return unknown;
    try {
        auto conn = get_connection();
        const bool stored = conn.execute("SELECT 1 FROM venta WHERE venta_codigo = ?", {code})
                                .fetchone()
                                .has_value();
        if (!stored) return failure;
        if (logger_) logger_->warn("Venta {} registrada; se perdió la respuesta al COMMIT", code);
        return {true, code};
    } catch (const std::exception& e) {
        if (logger_) logger_->error("Error confirmando la venta {}: {}", code, e.what());
        return unknown;
    }
}

Result SaleRepository::register_once(MySQLConnection& conn, std::int64_t usuario_id, Money total,
                                     const std::vector<SaleLine>& items, std::int64_t cliente_id,
                                     const std::string& tipo, double tasa,
                                     std::optional<std::int64_t> restaurante_orden_id,
                                     const std::string& codigo) {
    // Registrations take the register row first: it serialises the tills'
    // sales (they are short), so a code taken in the same second is seen as
    // committed rather than waited on, and no two of them lock in a circle.
    conn.execute("SELECT caja_id FROM caja WHERE caja_id = 1 FOR UPDATE");
    // Then every product sold, in id order, and the stock is checked under the lock.
    std::vector<std::int64_t> ids;
    for (const auto& line : items) ids.push_back(line.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::map<std::int64_t, Quantity> remaining;
    for (std::int64_t id : ids) {
        auto row = conn.execute(
                           "SELECT producto_stock_total FROM producto WHERE producto_id = ? "
                           "FOR UPDATE",
                           {id})
                       .fetchone();
        remaining[id] = row && !(*row)[0].is_null() ? (*row)[0].to_quantity() : Quantity{};
    }
    // Lines of one product draw on the same stock.
    for (const auto& line : items) {
        Quantity& left = remaining[line.id];
        if (left < line.cantidad) return {false, stock_insuficiente(line.nombre, left)};
        left -= line.cantidad;
    }

    const std::tm now = clock_.local_now();
    const std::string fecha = format_tm(now, "%Y-%m-%d");
    const std::string hora = format_tm(now, "%H:%M:%S");

    const std::string code = take_code(conn, codigo);
    conn.execute(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, "
        "venta_pagado, venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, "
        "tasa_cambio) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 1, ?)",
        {code, fecha, hora, total, total, tipo, usuario_id, cliente_id,
         Value::decimal(rate_text(tasa))});

    for (const auto& line : items) {
        conn.execute(
            "INSERT INTO venta_detalle (venta_detalle_cantidad, venta_detalle_precio_compra, "
            "venta_detalle_precio_venta, venta_detalle_total, venta_detalle_descripcion, "
            "venta_codigo, producto_id) VALUES (?, 0, ?, ?, ?, ?, ?)",
            {line.cantidad, line.precio, line.cantidad * line.precio, line.nombre, code, line.id});
        conn.execute(
            "UPDATE producto SET producto_stock_total = ROUND(producto_stock_total - ?, 3) "
            "WHERE producto_id = ?",
            {line.cantidad, line.id});
    }

    if (tipo == "Contado") {
        conn.execute(
            "UPDATE caja SET caja_efectivo = ROUND(caja_efectivo + ?, 2) WHERE caja_id = 1",
            {total});
    } else if (tipo == "Crédito") {
        conn.execute(
            "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
            "cuenta_saldo, cuenta_fecha_vencimiento) VALUES (?, ?, ?, ?, ?)",
            {code, cliente_id, total, total, date_after(now, 15)});
    }

    if (restaurante_orden_id) {
        conn.execute("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?",
                     {*restaurante_orden_id});
        conn.execute(
            "UPDATE restaurante_mesa SET mesa_estado = 'disponible' WHERE mesa_id = "
            "(SELECT mesa_id FROM restaurante_orden WHERE orden_id = ?)",
            {*restaurante_orden_id});
    }
    return {true, code};
}

std::vector<RowRecord> SaleRepository::get_sales(const std::optional<std::string>& desde,
                                                 const std::optional<std::string>& hasta) {
    auto conn = get_connection();
    const bool filtered = desde && !desde->empty() && hasta && !hasta->empty();
    if (filtered) {
        auto cur = conn.execute(std::string(SALE_LIST_SQL) +
                                    " WHERE v.venta_fecha BETWEEN ? AND ? ORDER BY v.venta_id DESC",
                                {*desde, *hasta});
        return rows_to_dicts(cur, cur.fetchall());
    }
    auto cur = conn.execute(std::string(SALE_LIST_SQL) + " ORDER BY v.venta_id DESC");
    return rows_to_dicts(cur, cur.fetchall());
}

std::optional<RowRecord> SaleRepository::get_sale_by_code(const std::string& codigo) {
    auto conn = get_connection();
    auto cur = conn.execute(
        "SELECT v.venta_id, v.venta_codigo, v.venta_fecha, "
        "COALESCE(u.usuario_nombre, '') AS usuario_nombre, v.venta_total, v.tasa_cambio, "
        "v.venta_total * v.tasa_cambio AS venta_total_bs, v.venta_tipo, c.cliente_nombre, "
        "c.cliente_telefono "
        "FROM venta v LEFT JOIN usuario u ON u.usuario_id = v.usuario_id "
        "LEFT JOIN cliente c ON c.cliente_id = v.cliente_id WHERE v.venta_codigo = ?",
        {codigo});
    return row_to_dict(cur, cur.fetchone());
}

std::vector<RowRecord> SaleRepository::get_sale_items(std::int64_t venta_id) {
    auto conn = get_connection();
    auto cur = conn.execute(
        "SELECT d.venta_detalle_descripcion, d.venta_detalle_cantidad, "
        "d.venta_detalle_precio_venta, 'Unidad' AS unidad "
        "FROM venta_detalle d JOIN venta v ON v.venta_codigo = d.venta_codigo "
        "WHERE v.venta_id = ? ORDER BY d.venta_detalle_id",
        {venta_id});
    return rows_to_dicts(cur, cur.fetchall());
}

Result SaleRepository::delete_sale(std::int64_t venta_id) {
    return write("Error anulando venta",
                 [&](MySQLConnection& conn) { return delete_once(conn, venta_id); },
                 {MAX_ATTEMPTS, sql::is_retryable});
}

Result SaleRepository::delete_once(MySQLConnection& conn, std::int64_t venta_id) {
    // Same lock order as a registration: the register, then the products.
    conn.execute("SELECT caja_id FROM caja WHERE caja_id = 1 FOR UPDATE");
    auto sale = conn.execute(
                        "SELECT venta_codigo, venta_total, venta_tipo, caja_id FROM venta "
                        "WHERE venta_id = ? FOR UPDATE",
                        {venta_id})
                    .fetchone();
    if (!sale) return {false, "No se encontró la venta"};
    const std::string codigo = (*sale)[0].to_string();
    const std::string tipo = (*sale)[2].to_string();
    const std::int64_t caja_id =
        (*sale)[3].is_null() || (*sale)[3].to_int() == 0 ? 1 : (*sale)[3].to_int();

    Money monto;
    if (tipo == "Contado") {
        monto = (*sale)[1].to_money();
    } else {
        auto paid = conn.execute(
                            "SELECT COALESCE(SUM(p.pago_monto), 0) FROM cuenta_por_cobrar_pago p "
                            "JOIN cuenta_por_cobrar c ON c.cuenta_id = p.cuenta_id "
                            "WHERE c.venta_codigo = ?",
                            {codigo})
                        .fetchone();
        if (paid && !(*paid)[0].is_null()) monto = (*paid)[0].to_money();
    }

    // The products by id, as a registration does.
    const auto lines = conn.execute(
                               "SELECT producto_id, venta_detalle_cantidad FROM venta_detalle "
                               "WHERE venta_codigo = ? ORDER BY venta_detalle_id",
                               {codigo})
                           .fetchall();
    std::vector<std::int64_t> ids;
    for (const auto& line : lines) {
        if (!line[0].is_null()) ids.push_back(line[0].to_int());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::int64_t id : ids) {
        conn.execute("SELECT producto_id FROM producto WHERE producto_id = ? FOR UPDATE", {id});
    }

    if (monto > Money{}) {
        conn.execute(
            "UPDATE caja SET caja_efectivo = ROUND(caja_efectivo - ?, 2) WHERE caja_id = ?",
            {monto, caja_id});
    }
    for (const auto& line : lines) {
        if (line[0].is_null()) continue;
        conn.execute(
            "UPDATE producto SET producto_stock_total = ROUND(producto_stock_total + ?, 3) "
            "WHERE producto_id = ?",
            {line[1].to_quantity(), line[0].to_int()});
    }
    conn.execute("DELETE FROM licoreria_deposito WHERE venta_codigo = ?", {codigo});
    // Lines, receivable and its payments go with the sale.
    conn.execute("DELETE FROM venta WHERE venta_id = ?", {venta_id});
    return {true, "Venta " + codigo + " anulada. Saldo reintegrado: " + monto.to_string()};
}

}  // namespace pos
