// A 5-line cash sale through process_sale, as the terminal rings it, side by
// side with a minimal client written straight on Connector/C that sends the
// fewest statements a sound sale needs (stock checked under row locks, stock
// lowered, sale and lines inserted, its payment line into the register's
// ledger, whose trigger moves the drawer's cash; one transaction).
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures: latency of one till (median, p99), sales per second of ten tills
// (one manager or one connection each, on threads), and per sale the server's
// round trips (statements, pings, prepares) and rows read (Handler_read_*).

#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/db/driver_connection.h"
#include "core/services/sale_service.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// The first two sizes fill the tables; the tills draw from a smaller range of products.
constexpr int PRODUCTS = 10000;
constexpr int CLIENTS = 10000;
// This also fixes the shape of the minimal client's SQL: its placeholders are built for exactly
// this many lines, so every basket handed to it must have that length.
constexpr int LINES = 5;
constexpr int TILLS = 10;
// An even count lets each client go first equally often, 500 times each, when the two alternate.
constexpr int LATENCY_SALES = 1000;  // per client, one till
constexpr int COUNTED_SALES = 200;   // per client, for the server counters
// Also even, for the same reason. With two clients and three seconds apiece, four rounds take at
// least 4 * 2 * 3 = 24 seconds.
constexpr int THROUGHPUT_ROUNDS = 4;
constexpr auto THROUGHPUT_TIME = std::chrono::seconds(3);
// Products the tills draw their lines from: enough overlap that two tills now
// and then want the same row, as in a shop.
constexpr int HOT_PRODUCTS = 2000;

struct Line {
    long long id;
    std::string nombre;
    std::string precio;  // exact decimal text
};

// Five distinct products from the hot range, drawn from the till's own seed.
class Basket {
  public:
    // The catalogue is held by reference, so it must outlive the basket. The seed makes a till's
    // draws repeatable from run to run.
    Basket(const std::vector<Line>& catalogue, unsigned seed) : catalogue_(catalogue), rng_(seed) {}
    // Draws at random and throws repeats away until the basket is full. The catalogue needs at
    // least LINES different products, or the loop would not end. The generator moves on with each
    // call, so the next basket continues the same sequence.
    std::vector<Line> next() {
        std::vector<Line> out;
        std::uniform_int_distribution<std::size_t> pick(0, catalogue_.size() - 1);
        while (out.size() < LINES) {
            const Line& l = catalogue_[pick(rng_)];
            // Ids have to differ because the minimal client expects one locked row per line: a
            // basket with the same product twice would find four rows for five lines and be turned
            // down.
            if (std::none_of(out.begin(), out.end(), [&](const Line& o) { return o.id == l.id; }))
                out.push_back(l);
        }
        return out;
    }

  private:
    const std::vector<Line>& catalogue_;
    std::mt19937 rng_;
};

// Cents of a two-decimal text.
long long cents(const std::string& text) {
    // Whole units and cents are read apart, so no floating point enters the sum: "12.50" gives 12
    // * 100 + 50 = 1250. The text needs a point with two digits after it.
    const auto dot = text.find('.');
    return std::stoll(text.substr(0, dot)) * 100 + std::stoll(text.substr(dot + 1, 2));
}

// The way back from cents, for amounts of zero or more. The padding keeps the second decimal
// place: 1205 gives "12.05", not "12.5".
std::string money_text(long long c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", c / 100, c % 100);
    return buf;
}

// ---------------------------------------------------------------------------
// The minimal client

[[noreturn]] void fail(MYSQL* m, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + mysql_error(m));
}

// Parameters of one prepared statement: integers and texts (decimals as
// text, which the server reads exactly).
class Binds {
  public:
    // Call add once per placeholder, in the order the question marks stand in the SQL. The
    // overload chosen by the argument's type decides how the value is sent.
    void add(long long v) {
        ints_.push_back(v);
        kinds_.push_back(0);
    }
    void add(std::string v) {
        texts_.push_back(std::move(v));
        kinds_.push_back(1);
    }
    // Builds the array the C library wants, with pointers into this object's own vectors. Call it
    // after the last add, since a later add may reallocate a vector and leave those pointers
    // dangling, and keep the object alive until the statement has run.
    std::vector<MYSQL_BIND>& bind() {
        binds_.assign(kinds_.size(), MYSQL_BIND{});
        // Sized in full before the loop, because the addresses of its elements are handed out
        // below and must not move.
        lengths_.assign(texts_.size(), 0);
        // Integers and texts lie in separate vectors, so each has its own cursor while k walks the
        // parameters. For the sale's header the kinds are 1, 1, 1, 0: t takes texts 0 to 2, then i
        // takes integer 0.
        std::size_t i = 0, t = 0;
        for (std::size_t k = 0; k < kinds_.size(); ++k) {
            MYSQL_BIND& b = binds_[k];
            if (kinds_[k] == 0) {
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints_[i++];
            } else {
                lengths_[t] = texts_[t].size();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = texts_[t].data();
                b.buffer_length = lengths_[t];
                b.length = &lengths_[t];
                ++t;
            }
        }
        return binds_;
    }

  private:
    // One entry per parameter in placeholder order: 0 for an integer, 1 for a text. It is the only
    // record of how the two value vectors interleave.
    std::vector<int> kinds_;
    std::vector<long long> ints_;
    std::vector<std::string> texts_;
    std::vector<MYSQL_BIND> binds_;
    std::vector<unsigned long> lengths_;
};

// Repeats a fragment n times with the separator between copies and none at the ends: 3 and "?"
// give "?, ?, ?". A count of zero gives an empty text.
std::string placeholders(int n, const char* each, const char* between = ", ") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? between : "") + std::string(each);
    return out;
}

// One connection with its five prepared statements and its own sale counter. Nothing here is
// locked, so a till belongs to one thread at a time.
class MinimalTill {
  public:
    MinimalTill(const pos::ConnectionSettings& s, int till) : till_(till) {
        m_ = mysql_init(nullptr);
        // The character set is an option of the handshake, so it has to be set before connecting.
        mysql_options(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(m_, s.host.c_str(), s.user.c_str(), s.password.c_str(),
                                s.database.c_str(), static_cast<unsigned>(s.port), nullptr, 0))
            fail(m_, "connect");
        // With autocommit off, the first statement of a sale opens the transaction, and it lasts
        // until sell commits or rolls back.
        mysql_autocommit(m_, 0);
        // The statements are prepared once per connection, so a sale pays only for executing them.
        // The ORDER BY gives all tills one common row order, whatever order their baskets have,
        // which helps tills with shared products to queue instead of waiting on each other in a
        // circle.
        lock_ = prepare(
            "SELECT producto_id, producto_stock_total FROM producto WHERE producto_id "
            "IN (" +
            placeholders(LINES, "?") + ") ORDER BY producto_id FOR UPDATE");
        venta_ = prepare(
            "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, "
            "venta_pagado, venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, "
            "tasa_cambio, venta_terminal) VALUES (?, '2025-03-03', '08:00:00', ?, ?, 0, "
            "'Contado', 1, ?, 1, 1, 'minimal')");
        // One INSERT carries all five lines with five parameters each, 25 in total, so the lines
        // cost one round trip. Quantity is the literal 1, which is why a line's total equals its
        // price.
        detalle_ = prepare(
            "INSERT INTO venta_detalle (venta_detalle_cantidad, venta_detalle_precio_compra, "
            "venta_detalle_precio_venta, venta_detalle_total, venta_detalle_descripcion, "
            "venta_codigo, producto_id) VALUES " +
            placeholders(LINES, "(1, 0, ?, ?, ?, ?, ?)"));
        // One UPDATE lowers all five products, picking each row's amount with CASE. The parameters
        // are five pairs of id and amount, then the five ids again. Both lists must name the same
        // ids: a row matched by WHERE but by no WHEN would get NULL as its stock.
        stock_ = prepare(
            "UPDATE producto SET producto_stock_total = ROUND(producto_stock_total - CASE "
            "producto_id " +
            placeholders(LINES, "WHEN ? THEN ?", " ") + " END, 3) WHERE producto_id IN (" +
            placeholders(LINES, "?") + ")");
        caja_ = prepare(
            "INSERT INTO caja_movimiento (caja_id, movimiento_tipo, metodo_pago_id, "
            "metodo_pago_nombre, movimiento_moneda, movimiento_efectivo, movimiento_monto, "
            "movimiento_monto_usd, venta_codigo, movimiento_fecha) VALUES (1, 'venta', 1, "
            "'Efectivo', 'USD', 1, ?, ?, ?, '2025-03-03 08:00:00')");
    }
    ~MinimalTill() {
        // Statements are closed while their connection still exists, then the connection itself.
        for (MYSQL_STMT* s : {lock_, venta_, detalle_, stock_, caja_}) mysql_stmt_close(s);
        mysql_close(m_);
    }

    // One unit of each line; false when a line lacks stock (rolled back).
    bool sell(const std::vector<Line>& lines, long long cliente_id) {
        // Till number and counter make the code unique among these tills, such as "M-3-17" for the
        // seventeenth attempt of till 3. The counter also advances for a sale that is rolled back,
        // so codes may skip but do not repeat.
        const std::string code = "M-" + std::to_string(till_) + "-" + std::to_string(++n_);
        long long total = 0;
        for (const Line& l : lines) total += cents(l.precio);

        Binds ids;
        for (const Line& l : lines) ids.add(l.id);
        // The locks taken here last until commit or rollback, so the stock read below cannot be
        // changed by another till before this sale lowers it.
        execute(lock_, ids);
        long long id = 0;
        char stock[32];
        unsigned long stock_len = 0;
        // The result buffers are locals, so they are bound afresh on every call; the statement
        // must not fetch into those of an earlier sale.
        MYSQL_BIND out[2] = {};
        out[0].buffer_type = MYSQL_TYPE_LONGLONG;
        out[0].buffer = &id;
        out[1].buffer_type = MYSQL_TYPE_STRING;
        out[1].buffer = stock;
        out[1].buffer_length = sizeof stock;
        out[1].length = &stock_len;
        mysql_stmt_bind_result(lock_, out);
        // Fetches the whole result to the client at once, which leaves the connection free for the
        // next statement.
        if (mysql_stmt_store_result(lock_) != 0) fail(m_, "store");
        int found = 0;
        bool enough = true;
        while (mysql_stmt_fetch(lock_) == 0) {
            ++found;
            // The decimal arrives as text without a terminator to rely on, hence the explicit
            // length. A double is enough here, since it is only compared with one unit and is not
            // written back.
            if (std::stod(std::string(stock, stock_len)) < 1.0) enough = false;
        }
        mysql_stmt_free_result(lock_);
        // Fewer rows than lines means that some product was not found. Nothing has been written
        // yet; the rollback is there to end the transaction and release the row locks.
        if (found != LINES || !enough) {
            mysql_rollback(m_);
            return false;
        }

        // Total and amount paid are the same, matching the literal 0 for change in the statement.
        Binds venta;
        venta.add(code);
        venta.add(money_text(total));
        venta.add(money_text(total));
        venta.add(cliente_id);
        execute(venta_, venta);
        Binds detalle;
        // The order within a line follows the column list: sale price, line total, description,
        // sale code, product id.
        for (const Line& l : lines) {
            detalle.add(l.precio);
            detalle.add(l.precio);
            detalle.add(l.nombre);
            detalle.add(code);
            detalle.add(l.id);
        }
        execute(detalle_, detalle);
        Binds stock_change;
        // First the WHEN and THEN pairs, then in a second loop the ids for the WHERE list: 10 + 5
        // = 15 parameters.
        for (const Line& l : lines) {
            stock_change.add(l.id);
            stock_change.add(std::string("1"));
        }
        for (const Line& l : lines) stock_change.add(l.id);
        execute(stock_, stock_change);
        // All tills share register 1, so its row is contended by every sale. Coming last, this
        // statement holds it only until the commit that follows.
        Binds caja;
        caja.add(money_text(total));
        caja.add(money_text(total));
        caja.add(code);
        execute(caja_, caja);
        // The sixth and last round trip of a sale, after five executions. It makes the sale
        // permanent and releases its locks.
        if (mysql_commit(m_) != 0) fail(m_, "commit");
        return true;
    }

  private:
    MYSQL_STMT* prepare(const std::string& sql) {
        MYSQL_STMT* s = mysql_stmt_init(m_);
        if (mysql_stmt_prepare(s, sql.data(), sql.size()) != 0)
            throw std::runtime_error("prepare: " + std::string(mysql_stmt_error(s)));
        return s;
    }
    // Takes the parameters by non-const reference because bind fills arrays inside them. The
    // library reads the values through those pointers while executing, so the object has to live
    // through both calls.
    void execute(MYSQL_STMT* s, Binds& binds) {
        if (mysql_stmt_bind_param(s, binds.bind().data()) != 0 || mysql_stmt_execute(s) != 0)
            throw std::runtime_error("execute: " + std::string(mysql_stmt_error(s)));
    }

    MYSQL* m_ = nullptr;
    MYSQL_STMT* lock_ = nullptr;
    MYSQL_STMT* venta_ = nullptr;
    MYSQL_STMT* detalle_ = nullptr;
    MYSQL_STMT* stock_ = nullptr;
    MYSQL_STMT* caja_ = nullptr;
    int till_;
    long long n_ = 0;
};

// ---------------------------------------------------------------------------
// Velmora's till: a manager of its own, as a program holds it.

struct VelmoraTill {
    // The data directory is the same for all tills, while log, credentials and clock belong to
    // each one. The till number goes to the clock, so that two tills do not ring with the same
    // time.
    VelmoraTill(const TestDatabase& db, const std::filesystem::path& home, int till)
        : clock(till), manager(db.mysql_json(), log.logger(), home / "data", credentials, clock) {}

    // Builds the same sale the minimal client rings: one unit per line, with the total summed in
    // cents. No client is named. A refusal is printed and returned as false, and the caller
    // decides whether to stop.
    bool sell(const std::vector<Line>& lines) {
        pos::SaleRecord venta;
        venta.usuario_id = 1;
        long long total = 0;
        for (const Line& l : lines) {
            // Quantities count in thousandths, so 1000 is one unit. The price is dereferenced
            // without a test, which relies on the catalogue holding texts that parse as money.
            venta.items.push_back(pos::SaleItem{l.id, l.nombre,
                                                pos::Quantity::from_thousandths(1000),
                                                *pos::Money::parse(l.precio)});
            total += cents(l.precio);
        }
        venta.total = pos::Value::decimal(money_text(total));
        const pos::Result r = manager.process_sale(venta);
        if (!r.ok) std::fprintf(stderr, "velmora sale refused: %s\n", r.message.c_str());
        return r.ok;
    }

    // Members are built in this order and destroyed in reverse. The manager is constructed from
    // the three before it, so it must stay last.
    pos::test::LogCapture log;
    pos::test::MemoryCredentialStore credentials;
    TickingClock clock;
    pos::DatabaseManager manager;
};

// ---------------------------------------------------------------------------
// Server counters

using Status = std::map<std::string, long long>;

// Takes a snapshot of the server's counters for all sessions. Take two and subtract them: a single
// one includes everything since the server's counters started.
Status global_status(MYSQL* m) {
    if (mysql_query(m, "SHOW GLOBAL STATUS") != 0) fail(m, "status");
    MYSQL_RES* res = mysql_store_result(m);
    Status out;
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        char* end = nullptr;
        const long long v = std::strtoll(r[1] ? r[1] : "", &end, 10);
        // Keeps values that are a whole number from end to end. "ON" has no digits and "1.5"
        // leaves a rest, so both are dropped.
        if (end != r[1] && *end == '\0') out[r[0]] = v;
    }
    mysql_free_result(res);
    return out;
}

// Also used for the cost of one snapshot, where the figures are plain differences and not
// averages.
struct PerSale {
    double statements = 0;  // Questions: every statement, COMMIT and ROLLBACK included
    double pings = 0;
    double prepares = 0;
    double rollbacks = 0;
    double rows_read = 0;  // Handler_read_*
    // Rollbacks are left out because they are already among the statements; adding them would
    // count them twice.
    double round_trips() const { return statements + pings + prepares; }
};

const char* const HANDLER_READS[] = {
    "Handler_read_first", "Handler_read_key", "Handler_read_last",    "Handler_read_next",
    "Handler_read_prev",  "Handler_read_rnd", "Handler_read_rnd_next"};

// Deltas of `sales` sales, less what reading the counters itself costs.
PerSale per_sale(const Status& a, const Status& b, const PerSale& idle, int sales) {
    // A counter that is absent from either snapshot counts as zero, so a server without one of the
    // names still gives a result.
    auto d = [&](const char* k) {
        auto ia = a.find(k), ib = b.find(k);
        return ia == a.end() || ib == b.end() ? 0.0 : static_cast<double>(ib->second - ia->second);
    };
    PerSale p;
    // The snapshot's own cost is taken off before dividing. A difference of 1201 statements with 1
    // idle over 200 sales gives 1200 / 200 = 6 per sale.
    p.statements = d("Questions") - idle.statements;
    p.pings = d("Com_admin_commands") - idle.pings;
    p.prepares = d("Com_stmt_prepare") - idle.prepares;
    p.rollbacks = d("Com_rollback") - idle.rollbacks;
    double rows = 0;
    for (const char* k : HANDLER_READS) rows += d(k);
    p.rows_read = rows - idle.rows_read;
    const double n = sales;
    // Filled by position, so the order here must follow the order of the fields.
    return {p.statements / n, p.pings / n, p.prepares / n, p.rollbacks / n, p.rows_read / n};
}

template <class Sell>
PerSale counted(MYSQL* admin, const PerSale& idle, Sell&& sell) {
    // The counters cover the whole server, so no other work may run between the two snapshots, or
    // it would be charged to these sales. The divisor is the number of attempts, as the results of
    // sell are not looked at.
    const Status a = global_status(admin);
    for (int i = 0; i < COUNTED_SALES; ++i) sell();
    const Status b = global_status(admin);
    return per_sale(a, b, idle, COUNTED_SALES);
}

double p(const std::vector<double>& v, double pct) { return percentile(v, pct); }

// Both, `a` first on even turns and `b` first on odd ones.
template <class A, class B>
void in_turns(int turn, A&& a, B&& b) {
    // Turns 0 and 2 run a then b, turns 1 and 3 run b then a. Over an even number of turns neither
    // gains from its place.
    if (turn % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

// Sales per second of `tills` threads, each selling for THROUGHPUT_TIME.
template <class Sell>
double throughput(int tills, Sell&& sell) {
    // The threads use these by reference, which holds because all of them are joined before the
    // function returns.
    std::atomic<bool> stop{false};
    std::atomic<long long> sold{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int t = 0; t < tills; ++t) {
        threads.emplace_back([&, t] {
            // Each thread reports in and then waits for the rest, so no till sells alone while the
            // others are still starting.
            ready.fetch_add(1);
            while (ready.load() < tills) std::this_thread::yield();
            // The flag is looked at between sales, so a sale under way when time runs out is
            // finished and counted. Refused sales take time but are not added.
            while (!stop.load()) {
                if (sell(t)) sold.fetch_add(1);
            }
        });
    }
    std::this_thread::sleep_for(THROUGHPUT_TIME);
    stop = true;
    // Joining before the clock is read puts those last sales' time into the divisor along with
    // their count. The rate therefore uses the real elapsed time, which is somewhat more than
    // three seconds.
    for (auto& th : threads) th.join();
    return static_cast<double>(sold.load()) /
           std::chrono::duration<double>(Clock::now() - t0).count();
}

void print_counts(const char* who, const PerSale& s) {
    std::printf(
        "%s_per_sale round_trips=%.1f (statements=%.1f pings=%.1f prepares=%.1f) "
        "rollbacks=%.2f rows_read=%.1f\n",
        who, s.round_trips(), s.statements, s.pings, s.prepares, s.rollbacks, s.rows_read);
}

}  // namespace

// All phases run on one database with the same tills and baskets, in a fixed order: fill, open the
// register, first sale, latency, server counts, throughput. The closing check therefore covers the
// sales of every phase.
int main() {
    return run_in_home([&](const std::filesystem::path& home) {
        // Declared first and so destroyed last, after the tills that were built on it.
        TestDatabase db;
        // A million units of each product is far more than the run can sell, so stock does not run
        // out and refusals do not distort the figures.
        fill_products(db, PRODUCTS, "1000000", "'Unidad'");
        // The seq_1_to_N table comes from MariaDB's sequence engine and yields one row per number,
        // so a single statement makes all the clients.
        db.exec(
            "INSERT INTO cliente (cliente_nombre, cliente_numero_documento, cliente_telefono) "
            "SELECT CONCAT('Cliente ', seq), CONCAT('V-', 1000000 + seq), '0414' FROM seq_1_to_" +
            std::to_string(CLIENTS));
        std::vector<Line> catalogue;
        // Takes the lowest ids up to the hot range. The list is not changed after this loop, which
        // the baskets depend on, since they refer to it.
        for (const pos::Row& r :
             db.query("SELECT producto_id, producto_nombre, producto_precio_venta_1 FROM producto "
                      "ORDER BY producto_id LIMIT " +
                      std::to_string(HOT_PRODUCTS))) {
            catalogue.push_back(Line{r.at(0).to_int(), r.at(1).to_string(), r.at(2).to_string()});
        }
        std::printf("catalogue products=%d clients=%d lines_per_sale=%d\n", PRODUCTS, CLIENTS,
                    LINES);

        // Held by pointer, so a growing vector moves pointers and not the tills, whose managers
        // were built on members beside them.
        std::vector<std::unique_ptr<VelmoraTill>> velmora;
        std::vector<std::unique_ptr<MinimalTill>> minimal;
        for (int t = 0; t < TILLS; ++t) {
            velmora.push_back(std::make_unique<VelmoraTill>(db, home, t));
            minimal.push_back(std::make_unique<MinimalTill>(db.settings(), t));
        }
        std::vector<Basket> baskets;
        // Seeds 1000 to 1009 give each till its own repeatable sequence.
        for (int t = 0; t < TILLS; ++t) baskets.emplace_back(catalogue, 1000u + t);
        // The shared register open, as the tills find it in a shop.
        if (!velmora[0]->manager.abrir_caja(1, pos::Value(0)).ok)
            throw std::runtime_error("the register did not open");

        // The walk-in client exists once the first sale made it; the minimal
        // client rings its sales to that one.
        if (!velmora[0]->sell(baskets[0].next())) throw std::runtime_error("first sale failed");
        const long long publico =
            db.scalar("SELECT cliente_id FROM cliente WHERE cliente_nombre = 'Publico'").to_int();

        // One till, the two clients taking turns sale by sale on the same
        // basket; who goes first alternates, as the order changes the time
        // (the second finds the first one's changes on the same rows).
        std::vector<double> v_ms, m_ms;
        for (int i = 0; i < LATENCY_SALES; ++i) {
            // Drawn once and outside both timings, so the two clients ring the same products and
            // neither pays for the draw.
            const auto basket = baskets[0].next();
            const auto ring_velmora = [&] {
                const auto t0 = Clock::now();
                // A refused sale ends the run, since its shorter time would otherwise enter the
                // median.
                if (!velmora[0]->sell(basket)) throw std::runtime_error("velmora sale failed");
                v_ms.push_back(ms_since(t0));
            };
            const auto ring_minimal = [&] {
                const auto t0 = Clock::now();
                if (!minimal[0]->sell(basket, publico))
                    throw std::runtime_error("minimal sale failed");
                m_ms.push_back(ms_since(t0));
            };
            in_turns(i, ring_velmora, ring_minimal);
        }
        const double v_med = p(v_ms, 50), m_med = p(m_ms, 50);
        std::printf("one_till velmora median=%.2f p99=%.2f ms | minimal median=%.2f p99=%.2f ms\n",
                    v_med, p(v_ms, 99), m_med, p(m_ms, 99));
        // Medians of 2.30 and 2.00 ms give 1.15 and meet the goal; 2.50 and 2.00 give 1.25 and do
        // not.
        std::printf("one_till median ratio=%.2f goal<=1.20 %s\n", v_med / m_med,
                    v_med <= 1.2 * m_med ? "MET" : "NOT MET");

        // What each sale asks of the server.
        auto admin = pos::test::admin_connection();
        MYSQL* am = admin->handle();
        const PerSale none{};
        // Two snapshots with nothing between them differ by what one snapshot costs. With a zero
        // idle and a count of 1, per_sale returns that difference unchanged.
        const Status s0 = global_status(am);
        const Status s1 = global_status(am);
        const PerSale idle = per_sale(s0, s1, none, 1);
        const PerSale v_count = counted(am, idle, [&] { velmora[0]->sell(baskets[0].next()); });
        const PerSale m_count =
            counted(am, idle, [&] { minimal[0]->sell(baskets[0].next(), publico); });
        print_counts("velmora", v_count);
        print_counts("minimal", m_count);
        std::printf("round_trips ratio=%.2f rows_read ratio=%.2f\n",
                    v_count.round_trips() / m_count.round_trips(),
                    v_count.rows_read / m_count.rows_read);

        // Ten tills at once, the two clients in turns, who goes first
        // alternating from round to round.
        std::vector<double> v_tps, m_tps;
        for (int round = 0; round < THROUGHPUT_ROUNDS; ++round) {
            // Thread t uses only till t and basket t, so neither needs a lock. Both clients draw
            // on from the same generators, so here they ring different baskets from the same
            // range.
            const auto run_velmora = [&] {
                v_tps.push_back(
                    throughput(TILLS, [&](int t) { return velmora[t]->sell(baskets[t].next()); }));
            };
            const auto run_minimal = [&] {
                m_tps.push_back(throughput(
                    TILLS, [&](int t) { return minimal[t]->sell(baskets[t].next(), publico); }));
            };
            in_turns(round, run_velmora, run_minimal);
            std::printf("ten_tills round=%d velmora=%.0f sales/s minimal=%.0f sales/s\n", round + 1,
                        v_tps.back(), m_tps.back());
            // Shows each round as it ends even when the output goes to a pipe or file.
            std::fflush(stdout);
        }
        // Both clients ran the same number of rounds, so the ratio of the sums is also the ratio
        // of the averages.
        double v_sum = 0, m_sum = 0;
        for (double x : v_tps) v_sum += x;
        for (double x : m_tps) m_sum += x;
        std::printf("ten_tills velmora=%.0f minimal=%.0f sales/s ratio=%.2f goal>=0.80 %s\n",
                    v_sum / THROUGHPUT_ROUNDS, m_sum / THROUGHPUT_ROUNDS, v_sum / m_sum,
                    v_sum >= 0.8 * m_sum ? "MET" : "NOT MET");

        // Nothing oversold, every sale's cash in the register, and every sale
        // paid by its lines.
        const auto check = db.query(
            "SELECT (SELECT COUNT(*) FROM producto WHERE producto_stock_total < 0), "
            "(SELECT caja_efectivo FROM caja WHERE caja_id = 1) = "
            "(SELECT COALESCE(SUM(venta_total), 0) FROM venta), (SELECT COUNT(*) FROM venta), "
            "(SELECT COALESCE(SUM(venta_pago_monto_usd), 0) FROM venta_pago) = "
            "(SELECT COALESCE(SUM(venta_total), 0) FROM venta)");
        // The comparisons come back as 1 for equal and 0 for different, so a good run shows 0, 1,
        // 1. The sales count is the query's third column but is printed last. The values are only
        // printed; a mismatch does not stop the program here.
        std::printf(
            "check negative_stock=%lld register_matches_sales=%lld lines_match_sales=%lld "
            "sales=%lld\n",
            static_cast<long long>(check.at(0).at(0).to_int()),
            static_cast<long long>(check.at(0).at(1).to_int()),
            static_cast<long long>(check.at(0).at(3).to_int()),
            static_cast<long long>(check.at(0).at(2).to_int()));
    });
}
