#include "core/repositories/sale_repository.h"

#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <spdlog/logger.h>
#include "core/base/clock.h"
#include "core/db/connection_errors.h"
#include "core/db/connection_pool.h"
#include "core/db/sql_helpers.h"
#include "core/records/restaurant_rows.h"
#include "core/repositories/client_repository.h"
#include "core/repositories/config_repository.h"

namespace pos {
namespace {

// A whole registration is tried again when the server gave it up as a
// deadlock victim or after a lock wait: nothing of it was kept.
constexpr int MAX_ATTEMPTS = 5;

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

constexpr const char* ORDEN_PAGADA = "pagada";
constexpr const char* CAJA_CERRADA = "Debe abrir caja antes de realizar ventas.";
// Records each sale's code as its row goes in.
constexpr const char* CODE_TRIGGER = "trg_venta_codigo_emitido";

// A code another till holds in a sale not yet committed answers at once,
// as taken, instead of waiting for that sale's COMMIT.
constexpr const char* NO_LOCK_WAIT = "SET STATEMENT innodb_lock_wait_timeout = 0 FOR ";
// That many tries go without waiting; then a try waits, so that a lock that
// is not a code's (a figures row another till holds) cannot skip codes on
// and on.
constexpr long HURRIED_TRIES = 16;

// Why a code could not be had, if that is why the statement failed.
std::optional<CodeMiss> code_miss(const DbError& e, bool hurried) {
    if (e.code() == ER_DUP_ENTRY) return CodeMiss::given;
    if (hurried && e.code() == ER_LOCK_WAIT_TIMEOUT) return CodeMiss::in_flight;
    return std::nullopt;
}

// The highest "-N" given after `base` that the transaction's snapshot shows;
// 0 when none.
long highest_suffix(MySQLConnection& conn, const std::string& base) {
    const auto row = conn.execute(
                             "SELECT COALESCE(MAX(CAST(SUBSTRING(venta_codigo, CHAR_LENGTH(?) + 2) "
                             "AS UNSIGNED)), 0) FROM venta_codigo_emitido "
                             "WHERE venta_codigo LIKE ? ESCAPE '!'",
                             {base, sql::like_starts_with(base + "-")})
                         .fetchone();
    return row ? static_cast<long>(row->at(0).to_int()) : 0;
}

// The suffixes a sale tries once its code is taken. One look at the highest
// the server shows for that second; past it, a code given since the look
// (which its snapshot cannot see) doubles the step, so a burst of tills is
// overtaken in a few tries, and a code another till is giving right now
// moves one on, as that sale may yet fail.
class SuffixWalk {
  public:
    explicit SuffixWalk(std::string base) : base_(std::move(base)) {}

    std::string next(MySQLConnection& conn, CodeMiss miss) {
        if (!looked_) {
            suffix_ = std::max(suffix_, highest_suffix(conn, base_));
            looked_ = true;
        } else {
            step_ = miss == CodeMiss::given ? std::min(step_ * 2, MAX_STEP) : 1;
        }
        suffix_ += step_;
        return base_ + "-" + std::to_string(suffix_);
    }

  private:
    static constexpr long MAX_STEP = 64;
    std::string base_;
    long suffix_ = 1;
    long step_ = 1;
    bool looked_ = false;
};

// "YYYY-MM-DD HH:MM:SS" as the local moment it names.
std::tm tm_of(const std::string& text) {
    std::tm t{};
    std::istringstream in(text);
    in >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
    if (in.fail()) throw std::invalid_argument("fecha de venta inválida: " + text);
    t.tm_isdst = -1;
    return t;
}

constexpr const char* SALE_INSERT_SQL =
    "INSERT INTO venta (venta_codigo, venta_uuid, venta_fecha, venta_hora, venta_total, "
    "venta_pagado, "
    "venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, tasa_cambio, tasa_fecha, "
    "venta_igtf, venta_cambio_moneda, venta_cambio_monto, venta_terminal, venta_codigo_offline) ";

// What a void gives back: the sale's rows of the ledger (its payment lines,
// the change it handed out and the payments on its receivable), each as it
// was (currency, method, cash or not), negated. A locking read: the latest
// rows, which a payment taken meanwhile (waiting on the receivable) cannot
// add to.
std::vector<LedgerRow> reversal_rows(MySQLConnection& conn, const std::string& codigo) {
    std::vector<LedgerRow> out;
    for (const Row& r : conn.execute("SELECT COALESCE(metodo_pago_id, 0), metodo_pago_nombre, "
                                     "movimiento_moneda, movimiento_monto, movimiento_monto_usd, "
                                     "movimiento_efectivo, cuenta_id, pago_id FROM caja_movimiento "
                                     "WHERE venta_codigo = ? AND movimiento_tipo IN "
                                     "('venta', 'cambio', 'abono') ORDER BY movimiento_id "
                                     "LOCK IN SHARE MODE",
                                     {codigo})
                            .fetchall()) {
        const PaymentLine line{r.at(0).to_int(),
                               r.at(1).to_string(),
                               currency_of_code(r.at(2).to_string()).value_or(Currency::usd),
                               -r.at(3).to_money(),
                               -r.at(4).to_money(),
                               {},
                               r.at(5).to_int() == 1};
        const auto id = [](const Value& v) {
            return v.is_null() ? std::nullopt : std::optional<std::int64_t>(v.to_int());
        };
        out.push_back(LedgerRow{movimiento::ANULACION, line, codigo, id(r.at(6)), id(r.at(7))});
    }
    return out;
}

// "?, ?, ?" for `count` values.
std::string placeholders(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

constexpr const char* SALE_LIST_SQL =
    "SELECT v.venta_codigo, CONCAT(v.venta_fecha, ' ', v.venta_hora) AS fecha_completa, "
    "COALESCE(u.usuario_nombre, '') AS usuario_nombre, v.venta_total, "
    "v.venta_total * v.tasa_cambio AS total_bs, v.venta_tipo, v.tasa_cambio, v.venta_cambio, "
    "v.venta_cambio_moneda, v.venta_cambio_monto, v.venta_igtf "
    "FROM venta v LEFT JOIN usuario u ON u.usuario_id = v.usuario_id";

// A payment line of venta_pago from `first` on: method id, name, currency,
// amount, its dollars, reference, cash flag.
PaymentLine payment_line_of(const Row& r, std::size_t first) {
    return PaymentLine{r.at(first).to_int(),
                       r.at(first + 1).to_string(),
                       currency_of_code(r.at(first + 2).to_string()).value_or(Currency::usd),
                       r.at(first + 3).to_money(),
                       r.at(first + 4).to_money(),
                       r.at(first + 5).to_string(),
                       r.at(first + 6).to_int() == 1};
}

constexpr const char* PAYMENT_COLUMNS =
    "COALESCE(p.metodo_pago_id, 0), p.metodo_pago_nombre, p.venta_pago_moneda, "
    "p.venta_pago_monto, p.venta_pago_monto_usd, p.venta_pago_referencia, "
    "p.venta_pago_efectivo ";

}  // namespace

std::string make_sale_code(const Clock& clock) { return clock.format_now("V-%Y%m%d%H%M%S"); }

std::string make_sale_uuid() {
    thread_local std::mt19937_64 random{[] {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    }()};
    std::uint64_t high = random();
    std::uint64_t low = random();
    high = (high & ~0xF000ULL) | 0x4000ULL;                // version 4
    low = (low & ~(0xC000ULL << 48)) | (0x8000ULL << 48);  // the RFC's variant
    char text[37];
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

std::string format_stock(Quantity stock) {
    std::string text = stock.to_string();  // always three decimals
    while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

std::string stock_insuficiente(const std::string& nombre, Quantity disponible) {
    return "Stock insuficiente para " + nombre + ": Disponible " + format_stock(disponible);
}

SaleRepository::SaleRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                               SimpleCache* cache, const Clock& clock, ClientRepository& clients,
                               ConfigRepository& config)
    : BaseRepository(pool, std::move(logger), cache),
      clock_(clock),
      clients_(clients),
      config_(config) {}

Result SaleRepository::registrar_venta(std::int64_t usuario_id, Money total,
                                       const std::vector<SaleLine>& items, std::int64_t cliente_id,
                                       const std::string& tipo, Rate tasa,
                                       std::optional<std::int64_t> /*caja_id*/,
                                       std::optional<std::int64_t> metodo_pago_id,
                                       std::optional<std::int64_t> restaurante_orden_id,
                                       std::optional<std::string> codigo) {
    SaleOrder order{usuario_id,         total, items, cliente_id, tipo, tasa, restaurante_orden_id,
                    codigo.value_or("")};
    order.metodo_pago_id = metodo_pago_id;
    return register_sale(order).result;
}

SaleOrder SaleRepository::with_tender(const SaleOrder& given) {
    if (given.tipo != "Contado" || !given.tender.lines.empty()) return given;
    SaleOrder order = given;
    const auto metodos = config_.payment_methods();
    const auto usable = [&](const PaymentMethod& m) {
        return m.activo && (m.moneda == Currency::usd || order.tasa.known());
    };
    auto metodo = std::find_if(metodos.begin(), metodos.end(), [&](const PaymentMethod& m) {
        return order.metodo_pago_id && m.id == *order.metodo_pago_id && usable(m);
    });
    if (metodo == metodos.end()) {
        metodo = std::find_if(metodos.begin(), metodos.end(), [&](const PaymentMethod& m) {
            return usable(m) && m.efectivo && m.moneda == Currency::usd;
        });
    }
    const PaymentMethod cash{0, "Efectivo", false, true, Currency::usd, true};
    order.tender = exact_tender(metodo == metodos.end() ? cash : *metodo,
                                TenderTerms{order.total, order.tasa, config_.igtf()});
    order.cambio = change_movement(order.tender, metodos);
    return order;
}

SaleAnswer SaleRepository::register_sale(const SaleOrder& given, const SaleCheck& check) {
    SaleOrder order = with_tender(given);
    if (order.codigo.empty()) order.codigo = make_sale_code(clock_);
    if (order.uuid.empty()) order.uuid = make_sale_uuid();
    // The code and the moment of a sale written up to its COMMIT.
    std::optional<std::string> written;
    std::optional<std::string> stored;
    std::chrono::steady_clock::time_point written_at;
    bool refused = false;
    // Whether a server was reached at all, and whether the last link was lost.
    bool reached = false;
    bool lost = false;
    const std::uint64_t switches = pool_.switches();
    Result result = write("Error registrando venta",
                          [&](MySQLConnection& conn) {
                              written.reset();
                              stored.reset();
                              reached = true;
                              lost = false;
                              Result r;
                              try {
                                  r = register_once(conn, order, check, stored);
                              } catch (const DbError& e) {
                                  lost = is_node_failure(e.code());
                                  throw;
                              }
                              refused = !r.ok;
                              if (r.ok) {
                                  written = r.message;
                                  written_at = std::chrono::steady_clock::now();
                              }
                              return r;
                          },
                          {MAX_ATTEMPTS, sql::is_retryable});
    if (stored) return {{true, *stored}, SaleFate::registered, order.uuid};
    if (result.ok) return {result, SaleFate::registered, order.uuid};
    if (!written) {
        if (refused) return {result, SaleFate::refused, order.uuid};
        return {result, SaleFate::failed, order.uuid, !reached || lost};
    }
    const auto limit = std::chrono::seconds{pool_.settings().read_timeout_s};
    const bool stalled = (std::chrono::steady_clock::now() - written_at) * 10 >= limit * 9;
    return settle_commit(order, *written, result, stalled, pool_.switches() != switches);
}

std::optional<std::string> SaleRepository::stored_under(MySQLConnection& conn,
                                                        const std::string& uuid) {
    // A locking read on the key: a COMMIT of it still in progress (the
    // server had not finished when the link broke) is waited for, a few
    // seconds at most.
    const auto row = conn.execute(
                             "SET STATEMENT innodb_lock_wait_timeout = 5 FOR SELECT venta_codigo "
                             "FROM venta WHERE venta_uuid = ? FOR UPDATE",
                             {uuid})
                         .fetchone();
    if (!row) return std::nullopt;
    return row->at(0).to_string();
}

SaleAnswer SaleRepository::settle_commit(const SaleOrder& order, const std::string& code,
                                         const Result& failure, bool stalled, bool moved) {
    const SaleAnswer unknown{
        {false, failure.message + ". No se pudo confirmar si la venta " + code +
                    " quedó registrada: búsquela en el historial antes de "
                    "cobrarla de nuevo"},
        SaleFate::unconfirmed,
        order.uuid};
    // A stalled server would only stall the look-up as well: another one is asked.
    if (stalled && !moved) return unknown;
    try {
        auto conn = get_connection();
        const auto kept = stored_under(conn, order.uuid);
        if (!kept) {
            // A stalled server left behind may still commit it.
            if (stalled) return unknown;
            return {failure, SaleFate::failed, order.uuid};
        }
        if (logger_) logger_->warn("Venta {} registrada; se perdió la respuesta al COMMIT", *kept);
        return {{true, *kept}, SaleFate::registered, order.uuid};
    } catch (const std::exception& e) {
        if (logger_) logger_->error("Error confirmando la venta {}: {}", code, e.what());
        return unknown;
    }
}

namespace {

std::vector<std::int64_t> product_ids(const std::vector<SaleLine>& items) {
    std::vector<std::int64_t> ids;
    for (const auto& line : items) ids.push_back(line.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

Params id_params(const std::vector<std::int64_t>& ids) {
    Params params;
    for (std::int64_t id : ids) params.emplace_back(static_cast<long long>(id));
    return params;
}

// The stock of every product sold, its row locked. One statement: the
// primary key is read in id order, the order every sale and voiding locks
// products in.
std::map<std::int64_t, Quantity> lock_stock(MySQLConnection& conn,
                                            const std::vector<std::int64_t>& ids) {
    std::map<std::int64_t, Quantity> stock;
    for (std::int64_t id : ids) stock[id] = Quantity{};  // a product gone has none
    for (const Row& r :
         conn.execute("SELECT producto_id, producto_stock_total FROM producto "
                      "WHERE producto_id IN (" +
                          placeholders(ids.size()) + ") ORDER BY producto_id FOR UPDATE",
                      id_params(ids))
             .fetchall()) {
        if (!r.at(1).is_null()) stock[r.at(0).to_int()] = r.at(1).to_quantity();
    }
    return stock;
}

// Each line against the whole stock first, in cart order, as the till was
// told; then the lines of one product together, which draw on one stock.
std::optional<Result> stock_refusal(const std::vector<SaleLine>& items,
                                    std::map<std::int64_t, Quantity> stock) {
    for (const auto& line : items) {
        if (stock[line.id] < line.cantidad)
            return Result{false, stock_insuficiente(line.nombre, stock[line.id])};
    }
    for (const auto& line : items) {
        Quantity& left = stock[line.id];
        if (left < line.cantidad) return Result{false, stock_insuficiente(line.nombre, left)};
        left -= line.cantidad;
    }
    return std::nullopt;
}

// The table first, then its order, as the floor's own writes take them; a
// second till charging the same order waits here and then sees it paid.
std::optional<Result> lock_order(MySQLConnection& conn, std::int64_t orden_id) {
    const auto mesa =
        conn.execute("SELECT mesa_id FROM restaurante_orden WHERE orden_id = ?", {orden_id})
            .fetchone();
    if (mesa && !mesa->at(0).is_null()) {
        conn.execute("SELECT mesa_id FROM restaurante_mesa WHERE mesa_id = ? FOR UPDATE",
                     {mesa->at(0)});
    }
    const auto estado = conn.execute(
                                "SELECT orden_estado FROM restaurante_orden WHERE orden_id = ? "
                                "FOR UPDATE",
                                {orden_id})
                            .fetchone();
    if (estado && estado->at(0).to_string() == ORDEN_PAGADA) {
        return Result{false, ORDEN_YA_PAGADA};
    }
    return std::nullopt;
}

Statement lines_statement(const std::vector<SaleLine>& items, const std::string& code) {
    std::string sql =
        "INSERT INTO venta_detalle (venta_detalle_cantidad, venta_detalle_precio_compra, "
        "venta_detalle_precio_venta, venta_detalle_total, venta_detalle_descripcion, "
        "venta_codigo, producto_id) VALUES ";
    Params params;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SaleLine& line = items[i];
        sql += i == 0 ? "(?, 0, ?, ?, ?, ?, ?)" : ", (?, 0, ?, ?, ?, ?, ?)";
        params.insert(params.end(),
                      {Value(line.cantidad), Value(line.precio), Value(line.cantidad * line.precio),
                       line.nombre, code, static_cast<long long>(line.id)});
    }
    return {std::move(sql), std::move(params)};
}

// " WHEN ? THEN ?" per product, and its values.
std::string per_product(const std::map<std::int64_t, Quantity>& amounts, Params& params) {
    std::string sql = "CASE producto_id";
    for (const auto& [id, cantidad] : amounts) {
        sql += " WHEN ? THEN ?";
        params.insert(params.end(), {static_cast<long long>(id), Value(cantidad)});
    }
    return sql + " END";
}

void add_ids(const std::map<std::int64_t, Quantity>& amounts, std::string& sql, Params& params) {
    sql += " WHERE producto_id IN (" + placeholders(amounts.size()) + ")";
    for (const auto& entry : amounts) params.emplace_back(static_cast<long long>(entry.first));
}

// Every product's stock moved by `change` (negative for a sale), in one
// statement; the result rounded to three decimals.
Statement stock_change_statement(const std::map<std::int64_t, Quantity>& change) {
    Params params;
    std::string sql = "UPDATE producto SET producto_stock_total = ROUND(producto_stock_total + " +
                      per_product(change, params) + ", 3)";
    add_ids(change, sql, params);
    return {std::move(sql), std::move(params)};
}

void change_stock(MySQLConnection& conn, const std::map<std::int64_t, Quantity>& change) {
    const Statement update = stock_change_statement(change);
    conn.execute(update.sql, update.params);
}

// The stock a sale takes, in one statement that lowers a product's stock
// only while it covers what the sale takes of it: no read before the write,
// and fewer rows changed than products means one fell short. Rows in id
// order, the order every sale and voiding locks products in.
Statement take_stock_statement(const std::map<std::int64_t, Quantity>& taken) {
    Params params;
    std::string sql = "UPDATE producto SET producto_stock_total = ROUND(producto_stock_total - " +
                      per_product(taken, params) + ", 3)";
    add_ids(taken, sql, params);
    sql += " AND producto_stock_total >= " + per_product(taken, params);
    return {std::move(sql), std::move(params)};
}

std::map<std::int64_t, Quantity> taken_by_product(const std::vector<SaleLine>& items) {
    std::map<std::int64_t, Quantity> taken;
    for (const auto& line : items) taken[line.id] += line.cantidad;
    return taken;
}

std::map<std::int64_t, Quantity> sold_by_product(const std::vector<SaleLine>& items) {
    std::map<std::int64_t, Quantity> sold;
    for (const auto& line : items) sold[line.id] -= line.cantidad;
    return sold;
}

// The identity under which a sale row was refused as a repeat.
bool repeats_identity(const DbError& e) {
    return e.code() == ER_DUP_ENTRY &&
           std::string(e.what()).find("uq_venta_uuid") != std::string::npos;
}

}  // namespace

Statement SaleRepository::sale_row(const SaleOrder& order, const SaleHead& head, bool hurried) {
    // One single-row statement: a multi-row INSERT ... SELECT would hold the
    // table's auto-increment lock while it waits on another till's code. A
    // remembered walk-in client that is no longer that one turns the code
    // into NULL, which the column refuses.
    Params params;
    std::string code_sql = "?";
    if (head.walk_in_unchecked) {
        code_sql =
            "IF(EXISTS (SELECT 1 FROM cliente WHERE cliente_id = ? AND "
            "BINARY LOWER(cliente_nombre) = 'publico'), ?, NULL)";
        params.emplace_back(static_cast<long long>(head.cliente_id));
    }
    const Tender& tender = order.tender;
    const bool paid = !tender.lines.empty();
    params.insert(
        params.end(),
        {head.code, order.uuid, format_tm(head.now, "%Y-%m-%d"), format_tm(head.now, "%H:%M:%S"),
         order.total, paid ? paid_usd(tender.lines) : order.total, tender.cambio_usd, order.tipo,
         order.usuario_id, static_cast<long long>(head.cliente_id), order.lugar.caja_id,
         Value(order.tasa), order.tasa_fecha.empty() ? Value() : Value(order.tasa_fecha),
         tender.igtf_usd, std::string(currency_code(tender.cambio_moneda)), tender.cambio,
         order.lugar.terminal,
         order.codigo_offline.empty() ? Value() : Value(order.codigo_offline)});
    return {std::string(hurried ? NO_LOCK_WAIT : "") + SALE_INSERT_SQL + "VALUES (" + code_sql +
                ", " + placeholders(17) + ")",
            std::move(params)};
}

SaleRepository::RowOutcome SaleRepository::insert_sale_row(MySQLConnection& conn,
                                                           const SaleOrder& order,
                                                           const SaleHead& head, bool hurried) {
    try {
        const Statement insert = sale_row(order, head, hurried);
        conn.execute(insert.sql, insert.params);
        return {};
    } catch (const DbError& e) {
        if (const auto refused = row_refusal(e, head, hurried)) return *refused;
        throw;
    }
}

std::optional<SaleRepository::RowOutcome> SaleRepository::row_refusal(const DbError& e,
                                                                      const SaleHead& head,
                                                                      bool hurried) {
    if (repeats_identity(e)) return RowOutcome{RowInsert::SameSale, {}};
    // A taken code passed the check: the walk-in client was that one.
    if (const auto miss = code_miss(e, hurried)) return RowOutcome{RowInsert::CodeTaken, *miss};
    if (e.code() == ER_BAD_NULL_ERROR && head.walk_in_unchecked) {
        return RowOutcome{RowInsert::NotWalkIn, {}};
    }
    return std::nullopt;
}

std::optional<CodeMiss> SaleRepository::record_code(MySQLConnection& conn, const std::string& code,
                                                    bool hurried) {
    try {
        conn.execute(std::string(hurried ? NO_LOCK_WAIT : "") +
                         "INSERT INTO venta_codigo_emitido (venta_codigo) VALUES (?)",
                     {code});
        return std::nullopt;
    } catch (const DbError& e) {
        if (const auto miss = code_miss(e, hurried)) return miss;
        throw;
    }
}

SaleRepository::SaleHead SaleRepository::head_of(MySQLConnection& conn, const SaleOrder& order,
                                                 const std::tm& now) {
    SaleHead head{order.codigo, now, order.cliente_id.value_or(0), false};
    if (!order.cliente_id) {
        // The walk-in client last seen, checked by its key as the row goes in.
        const auto known = clients_.known_walk_in();
        head.cliente_id = known ? *known : clients_.walk_in_client(conn);
        head.walk_in_unchecked = known.has_value();
    }
    return head;
}

SaleRepository::StoredSale SaleRepository::insert_sale(MySQLConnection& conn,
                                                       const SaleOrder& order, SaleHead head,
                                                       std::optional<RowOutcome> first) {
    // The server's trigger records each code as its row goes in; without
    // it, the code is recorded here first. Taken codes (another till in the
    // same second, a voided sale) get the next free suffix.
    bool server_records = triggers_in_place(conn, CODE_TRIGGER);
    bool recorded = false;
    SuffixWalk walk(head.code);
    for (long tries = 1;; ++tries) {
        const bool hurried = tries <= HURRIED_TRIES;
        CodeMiss miss = CodeMiss::given;
        if (!server_records && !recorded) {
            const auto refused = record_code(conn, head.code, hurried);
            recorded = !refused;
            if (refused) miss = *refused;
        }
        if (server_records || recorded) {
            const auto [outcome, row_miss] =
                tries == 1 && first ? *first : insert_sale_row(conn, order, head, hurried);
            switch (outcome) {
                case RowInsert::Stored:
                    return {head.code, head.cliente_id};
                case RowInsert::SameSale:
                    return {stored_under(conn, order.uuid).value_or(head.code), head.cliente_id,
                            true};
                case RowInsert::NotWalkIn:  // deleted or renamed since: the same code again
                    clients_.forget_walk_in(head.cliente_id);
                    head.cliente_id = clients_.walk_in_client(conn);
                    head.walk_in_unchecked = false;
                    continue;
                case RowInsert::CodeTaken:
                    head.walk_in_unchecked = false;
                    miss = row_miss;
                    // Refused though no sale holds it: the trigger, made by
                    // another till since, met the code recorded here, which
                    // says nothing of the other tills: one on.
                    if (recorded && !sale_holds(conn, head.code)) {
                        server_records = true;
                        miss = CodeMiss::in_flight;
                    }
                    break;
            }
        }
        head.code = walk.next(conn, miss);
        recorded = false;
    }
}

bool SaleRepository::sale_holds(MySQLConnection& conn, const std::string& code) {
    return conn.execute("SELECT 1 FROM venta WHERE venta_codigo = ?", {code})
        .fetchone()
        .has_value();
}

Result SaleRepository::register_once(MySQLConnection& conn, const SaleOrder& order,
                                     const SaleCheck& check, std::optional<std::string>& stored) {
    // One reading of the clock: the sale's date and its due date agree. A
    // sale kept offline lands with the moment it was made.
    const std::tm now = order.hecha.empty() ? clock_.local_now() : tm_of(order.hecha);
    // A restaurant order is locked after the products and before the rows,
    // and without the code trigger the code is recorded before the row:
    // those go step by step.
    if (!order.restaurante_orden_id && triggers_in_place(conn, CODE_TRIGGER)) {
        if (auto done = register_in_one_trip(conn, order, check, stored, now)) return *done;
        conn.rollback();
    }
    return register_step_by_step(conn, order, check, stored, now);
}

std::optional<Result> SaleRepository::register_in_one_trip(MySQLConnection& conn,
                                                           const SaleOrder& order,
                                                           const SaleCheck& check,
                                                           std::optional<std::string>& stored,
                                                           const std::tm& now) {
    SaleHead head = head_of(conn, order, now);
    const auto taken = taken_by_product(order.items);
    std::vector<Statement> batch;
    if (!taken.empty()) batch.push_back(take_stock_statement(taken));
    const std::size_t row_at = batch.size();
    batch.push_back(sale_row(order, head, true));
    const SaleWrites writes = sale_writes(conn, order, head.code, head.cliente_id, now, nullptr);
    const std::size_t writes_at = batch.size();
    batch.insert(batch.end(), writes.statements.begin(), writes.statements.end());
    const auto short_of_stock = [&](const std::vector<std::uint64_t>& changed) {
        return !taken.empty() && !changed.empty() && changed.front() < taken.size();
    };
    try {
        if (short_of_stock(conn.execute_batch(batch).rowcounts)) return std::nullopt;
    } catch (const BatchError& e) {
        if (short_of_stock(e.rowcounts())) return std::nullopt;
        if (e.index() != row_at) {
            if (e.index() > row_at && drawer_closed(e, writes, writes_at)) {
                return Result{false, CAJA_CERRADA};
            }
            throw;
        }
        // The code was taken meanwhile, the walk-in client is another one,
        // or the sale is stored already: the row and what follows, one by one.
        const auto refused = row_refusal(e, head, true);
        if (!refused) throw;
        const StoredSale sale = insert_sale(conn, order, head, refused);
        if (sale.earlier) {
            stored = sale.code;
            return Result{false, sale.code};
        }
        if (!run_writes(conn, sale_writes(conn, order, sale.code, sale.cliente_id, now, nullptr)))
            return Result{false, CAJA_CERRADA};
        head.code = sale.code;
    }
    if (check) {
        if (Result r = check(conn); !r.ok) return r;
    }
    return Result{true, head.code};
}

Result SaleRepository::register_step_by_step(MySQLConnection& conn, const SaleOrder& order,
                                             const SaleCheck& check,
                                             std::optional<std::string>& stored,
                                             const std::tm& now) {
    // Locks in one order everywhere: products by id, then the restaurant
    // table and order, then the rows written, the register's row last. The
    // register is the one row every cash sale shares: taken last, it is held
    // for one statement and the COMMIT.
    const std::vector<std::int64_t> ids = product_ids(order.items);
    if (!ids.empty()) {
        if (auto refused = stock_refusal(order.items, lock_stock(conn, ids))) return *refused;
    }
    if (check) {
        if (Result r = check(conn); !r.ok) return r;
    }
    if (order.restaurante_orden_id) {
        if (auto refused = lock_order(conn, *order.restaurante_orden_id)) {
            // Paid by this very sale, rung again by a till that missed the answer.
            stored = stored_under(conn, order.uuid);
            return *refused;
        }
    }
    const StoredSale sale = insert_sale(conn, order, head_of(conn, order, now));
    if (sale.earlier) {
        stored = sale.code;
        return {false, sale.code};
    }
    const auto sold = sold_by_product(order.items);
    if (!run_writes(conn, sale_writes(conn, order, sale.code, sale.cliente_id, now,
                                      order.items.empty() ? nullptr : &sold)))
        return {false, CAJA_CERRADA};
    return {true, sale.code};
}

SaleRepository::SaleWrites SaleRepository::sale_writes(
    MySQLConnection& conn, const SaleOrder& order, const std::string& code, std::int64_t cliente_id,
    const std::tm& now, const std::map<std::int64_t, Quantity>* stock) {
    SaleWrites out;
    auto& statements = out.statements;
    if (!order.items.empty()) statements.push_back(lines_statement(order.items, code));
    if (stock) statements.push_back(stock_change_statement(*stock));
    if (const auto orden = order.restaurante_orden_id) {
        statements.push_back({"UPDATE restaurante_orden SET orden_estado = ? WHERE orden_id = ?",
                              {ORDEN_PAGADA, *orden}});
        statements.push_back(
            {"UPDATE restaurante_mesa SET mesa_estado = 'disponible' WHERE mesa_id = "
             "(SELECT mesa_id FROM restaurante_orden WHERE orden_id = ?)",
             {*orden}});
    }
    if (order.tipo == "Contado") {
        // One statement: the payment lines are the ledger's rows, and its
        // trigger keeps the drawer's dollars in cash.
        const auto rows = sale_rows(order.tender, order.cambio, code);
        if (!rows.empty()) {
            out.ledger_at = statements.size();
            statements.push_back(
                ledger_statement(order.lugar, order.usuario_id, format_tm(now, "%Y-%m-%d %H:%M:%S"),
                                 rows, LedgerSession{std::nullopt, true, order.requiere_caja}));
        }
        if (!triggers_in_place(conn, LEDGER_DRAWER_TRIGGER)) {
            Money cash;
            for (const LedgerRow& row : rows)
                if (row.line.efectivo && row.line.moneda == Currency::usd) cash += row.line.monto;
            if (cash != Money{})
                statements.push_back(drawer_cash_statement(order.lugar.caja_id, cash));
        }
    } else if (order.tipo == "Crédito") {
        statements.push_back(
            {"INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
             "cuenta_saldo, cuenta_fecha_vencimiento) VALUES (?, ?, ?, ?, ?)",
             {code, cliente_id, order.total, order.total, date_after(now, 15)}});
    }
    return out;
}

bool SaleRepository::drawer_closed(const BatchError& e, const SaleWrites& writes,
                                   std::size_t offset) {
    return writes.ledger_at && e.index() == offset + *writes.ledger_at &&
           e.code() == ER_CONSTRAINT_FAILED;
}

bool SaleRepository::run_writes(MySQLConnection& conn, const SaleWrites& writes) {
    if (writes.statements.empty()) return true;
    try {
        conn.execute_batch(writes.statements);
        return true;
    } catch (const BatchError& e) {
        if (drawer_closed(e, writes, 0)) return false;
        throw;
    }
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
        "c.cliente_telefono, v.venta_pagado, v.venta_cambio, v.venta_cambio_moneda, "
        "v.venta_cambio_monto, v.venta_igtf, v.tasa_fecha, v.venta_terminal "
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

std::vector<PaymentLine> SaleRepository::get_sale_payments(const std::string& codigo) {
    auto conn = get_connection();
    std::vector<PaymentLine> out;
    for (const Row& r : conn.execute(std::string("SELECT ") + PAYMENT_COLUMNS +
                                         "FROM venta_pago p WHERE p.venta_codigo = ? "
                                         "ORDER BY p.venta_pago_id",
                                     {codigo})
                            .fetchall())
        out.push_back(payment_line_of(r, 0));
    return out;
}

std::vector<std::pair<std::string, PaymentLine>> SaleRepository::get_sales_payments(
    const std::optional<std::string>& desde, const std::optional<std::string>& hasta) {
    auto conn = get_connection();
    const bool filtered = desde && !desde->empty() && hasta && !hasta->empty();
    const std::string sql = std::string("SELECT p.venta_codigo, ") + PAYMENT_COLUMNS +
                            "FROM venta_pago p JOIN venta v ON v.venta_codigo = p.venta_codigo" +
                            (filtered ? " WHERE v.venta_fecha BETWEEN ? AND ?" : "") +
                            " ORDER BY p.venta_pago_id";
    auto cur = filtered ? conn.execute(sql, {*desde, *hasta}) : conn.execute(sql);
    std::vector<std::pair<std::string, PaymentLine>> out;
    for (const Row& r : cur.fetchall())
        out.emplace_back(r.at(0).to_string(), payment_line_of(r, 1));
    return out;
}

Result SaleRepository::delete_sale(std::int64_t venta_id, const TillPlace& lugar,
                                   std::optional<std::int64_t> usuario_id) {
    return write(
        "Error anulando venta",
        [&](MySQLConnection& conn) { return delete_once(conn, venta_id, lugar, usuario_id); },
        {MAX_ATTEMPTS, sql::is_retryable});
}

Result SaleRepository::delete_once(MySQLConnection& conn, std::int64_t venta_id,
                                   const TillPlace& lugar, std::optional<std::int64_t> usuario_id) {
    // A second till voiding the same sale waits here, then finds it gone.
    auto sale = conn.execute(
                        "SELECT venta_codigo, venta_total, venta_tipo, caja_id FROM venta "
                        "WHERE venta_id = ? FOR UPDATE",
                        {venta_id})
                    .fetchone();
    if (!sale) return {false, "No se encontró la venta"};
    const std::string codigo = (*sale)[0].to_string();
    // Its receivable before the ledger: a payment taken on it meanwhile
    // waits here, then finds it gone.
    conn.execute("SELECT cuenta_id FROM cuenta_por_cobrar WHERE venta_codigo = ? FOR UPDATE",
                 {codigo});

    // Then the lock order of a registration: products by id, the register last.
    std::map<std::int64_t, Quantity> returned;
    for (const Row& line : conn.execute("SELECT producto_id, venta_detalle_cantidad "
                                        "FROM venta_detalle WHERE venta_codigo = ?",
                                        {codigo})
                               .fetchall()) {
        if (!line[0].is_null()) returned[line[0].to_int()] += line[1].to_quantity();
    }
    std::vector<std::int64_t> ids;
    for (const auto& [id, cantidad] : returned) ids.push_back(id);
    if (!ids.empty()) lock_stock(conn, ids);
    // The money leaves the drawer of the till that voids, in its open
    // session, read under a shared lock a count waits for.
    const auto sesion = conn.execute(
                                "SELECT sesion_id FROM caja_sesion WHERE sesion_abierta = ? "
                                "LOCK IN SHARE MODE",
                                {lugar.caja_id})
                            .fetchone();
    const std::vector<LedgerRow> reversal = reversal_rows(conn, codigo);
    if (!reversal.empty() && !sesion) {
        return {false,
                "Abra la caja antes de anular la venta " + codigo + ": su dinero sale del cajón."};
    }
    append_ledger(conn, lugar, usuario_id, clock_.format_now("%Y-%m-%d %H:%M:%S"), reversal,
                  LedgerSession{sesion ? std::optional(sesion->at(0).to_int()) : std::nullopt});
    Money monto;
    Money cash;
    for (const LedgerRow& row : reversal) {
        monto -= row.line.monto_usd;
        if (row.line.efectivo && row.line.moneda == Currency::usd) cash += row.line.monto;
    }
    if (!triggers_in_place(conn, LEDGER_DRAWER_TRIGGER))
        move_drawer_cash(conn, lugar.caja_id, cash);
    if (!ids.empty()) change_stock(conn, returned);
    conn.execute("DELETE FROM licoreria_deposito WHERE venta_codigo = ?", {codigo});
    // Lines, receivable and its payments go with the sale.
    conn.execute("DELETE FROM venta WHERE venta_id = ?", {venta_id});
    return {true, "Venta " + codigo + " anulada. Saldo reintegrado: " + monto.to_string()};
}

}  // namespace pos
