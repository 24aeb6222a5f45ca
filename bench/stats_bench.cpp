// Every statistics query the dashboard and the inventory figure cards run,
// timed through the facade over two shops, of 10,000 and of 100,000 products
// and sales, in turn: each must stay under 5 ms and flat as the shop grows. Needs
// the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures, one per line: "<query>_<size> median=<ms> p90=<ms> n=<samples>
// goal=<...>", then "<query>_growth": the median at 100,000 over the one at
// 10,000, and the rows the server reads for one call at each size.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "bench_support.h"
#include "core/database_manager.h"
#include "core/services/sale_service.h"
#include "support/test_database.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

constexpr int SAMPLES = 60;
// A busy shop: 300 sales a day, so today's share is the same at any size
// and the history simply reaches further back.
constexpr int SALES_PER_DAY = 300;

struct Query {
    const char* name;
    std::function<void(pos::DatabaseManager&)> run;
};

const std::vector<Query>& queries() {
    static const std::vector<Query> all = {
        {"daily_stats", [](pos::DatabaseManager& m) { m.get_daily_stats(); }},
        {"sales_last_7_days", [](pos::DatabaseManager& m) { m.get_sales_last_7_days(); }},
        {"payment_methods_dist", [](pos::DatabaseManager& m) { m.get_payment_methods_dist(); }},
        {"vencimientos_hoy", [](pos::DatabaseManager& m) { m.count_vencimientos_hoy(); }},
        {"inventory_totals", [](pos::DatabaseManager& m) { m.get_inventory_totals(); }},
    };
    return all;
}

// `size` products (one in fifty below the low-stock line) and `size` sales
// ending "today" (the fixed clock's 2025-03-03), newest ids newest; one sale
// in six on credit with its receivable, paid unless it is under a month old.
void fill_shop(TestDatabase& db, int size) {
    const auto t0 = Clock::now();
    fill_products(db, size, "IF(seq MOD 50 = 0, seq MOD 5, 6 + seq MOD 200)", "'Unidad'");
    const std::string n = std::to_string(size);
    db.exec(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, "
        "venta_tipo, usuario_id, cliente_id, tasa_cambio) "
        "SELECT CONCAT('V-', LPAD(seq, 9, '0')), "
        "DATE_FORMAT(DATE_SUB('2025-03-03', INTERVAL (" +
        n + " - seq) DIV " + std::to_string(SALES_PER_DAY) +
        " DAY), '%Y-%m-%d'), "
        "TIME_FORMAT(SEC_TO_TIME(28800 + seq MOD 36000), '%H:%i:%s'), "
        "ROUND(1 + (seq MOD 9000) / 100, 2), ROUND(1 + (seq MOD 9000) / 100, 2), "
        "IF(seq MOD 6 = 0, 'Crédito', 'Contado'), 1, 1, 36.5 FROM seq_1_to_" +
        n);
    db.exec(
        "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
        "cuenta_saldo, cuenta_fecha_vencimiento, cuenta_estado) "
        "SELECT venta_codigo, 1, venta_total, IF(venta_fecha >= '2025-02-01', venta_total, 0), "
        "DATE_FORMAT(DATE_ADD(venta_fecha, INTERVAL 15 DAY), '%Y-%m-%d'), "
        "IF(venta_fecha >= '2025-02-01', 'pendiente', 'pagada') "
        "FROM venta WHERE venta_tipo = 'Crédito'");
    db.exec("ANALYZE TABLE venta, producto, cuenta_por_cobrar");
    std::printf(
        "fill_shop_%d_ms %.0f products=%lld sales=%lld today=%lld receivables_due=%lld\n", size,
        ms_since(t0), static_cast<long long>(db.scalar("SELECT COUNT(*) FROM producto").to_int()),
        static_cast<long long>(db.scalar("SELECT COUNT(*) FROM venta").to_int()),
        static_cast<long long>(
            db.scalar("SELECT COUNT(*) FROM venta WHERE venta_fecha = '2025-03-03'").to_int()),
        static_cast<long long>(
            db.scalar("SELECT COUNT(*) FROM cuenta_por_cobrar WHERE cuenta_estado = "
                      "'pendiente' AND cuenta_fecha_vencimiento <= '2025-03-03'")
                .to_int()));
}

// Rows the server's handlers read so far, over every session.
std::int64_t rows_read(TestDatabase& db) {
    return db
        .scalar(
            "SELECT SUM(variable_value) FROM information_schema.global_status "
            "WHERE variable_name LIKE 'HANDLER_READ%'")
        .to_int();
}

// A filled shop and the facade on it, as the program holds it after start-up
// (a database of an older version gets what it lacks before the first screen).
struct Shop {
    Shop(int rows, const std::filesystem::path& home) : size(rows) {
        fill_shop(db, size);
        store = std::make_unique<BenchStore>(db, home / std::to_string(size));
        const auto t0 = Clock::now();
        store->manager.add_missing_tables();
        report("startup_schema_check_" + std::to_string(size) + "_ms", {ms_since(t0)},
               "(once per start: keys, triggers and the kept figures checked)");
    }
    int size;
    TestDatabase db;
    std::unique_ptr<BenchStore> store;
};

// Rows read by one call of `q`, over a batch, less what the counting costs.
double rows_per_call(Shop& shop, const Query& q) {
    constexpr int BATCH = 20;
    const std::int64_t first = rows_read(shop.db);
    const std::int64_t idle = rows_read(shop.db) - first;
    const std::int64_t before = rows_read(shop.db);
    for (int i = 0; i < BATCH; ++i) q.run(shop.store->manager);
    return static_cast<double>(rows_read(shop.db) - before - idle) / BATCH;
}

// What keeping the figures adds to a 5-line cash sale: the same sales with
// the triggers and, for comparison, without them (put back afterwards).
void sale_cost(Shop& shop) {
    constexpr int SALES = 60;
    shop.db.exec("UPDATE caja SET caja_estado = 'abierta' WHERE caja_id = 1");
    pos::SaleRecord sale;
    sale.usuario_id = 1;
    sale.total = pos::Value::decimal("12.50");
    // Products of 205 units each: enough for both rounds.
    for (int i = 0; i < 5; ++i) {
        sale.items.push_back({199 + 200 * i, "Producto", pos::Quantity::from_thousandths(1000),
                              pos::Money::from_cents(250)});
    }
    auto timed_sales = [&] {
        std::vector<double> out;
        for (int i = 0; i < SALES; ++i) {
            const auto t0 = Clock::now();
            const pos::Result r = shop.store->manager.process_sale(sale);
            out.push_back(ms_since(t0));
            if (!r.ok) throw std::runtime_error("sale: " + r.message);
        }
        return out;
    };
    report("sale_5_lines_with_kept_figures_ms", timed_sales(), "(informational)");
    for (const pos::Row& t : shop.db.query("SELECT trigger_name FROM information_schema.triggers "
                                           "WHERE trigger_schema = DATABASE()")) {
        shop.db.exec("DROP TRIGGER " + t.at(0).to_string());
    }
    report("sale_5_lines_without_triggers_ms", timed_sales(), "(informational)");
    shop.store->manager.add_missing_tables();
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    start_bench_ui(app);
    return run_in_home([&](const std::filesystem::path& home) {
        Shop small(10000, home);
        Shop large(100000, home);
        for (const Query& q : queries()) {
            q.run(small.store->manager);  // warm: the first read pages the index in
            q.run(large.store->manager);
            // The two sizes in turn, so a busy machine weighs on both alike.
            std::vector<double> at_small, at_large;
            for (int i = 0; i < SAMPLES; ++i) {
                for (auto [shop, samples] : {std::pair{&small, &at_small}, {&large, &at_large}}) {
                    const auto t0 = Clock::now();
                    q.run(shop->store->manager);
                    samples->push_back(ms_since(t0));
                }
            }
            report(std::string(q.name) + "_10000", at_small, "median<5");
            report(std::string(q.name) + "_100000", at_large, "median<5");
            std::printf("%s_growth %.2f rows_read_per_call %.0f -> %.0f goal=flat\n", q.name,
                        percentile(at_large, 50) / percentile(at_small, 50),
                        rows_per_call(small, q), rows_per_call(large, q));
        }
        sale_cost(large);
    });
}
