// A backup taken while four tills sell: it restores into a database whose
// tables all show one moment (sales, their lines, stock, register and the
// kept figures agree), and no sale waits more than 100 ms longer than the
// sales before it without a backup.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/services/sale_service.h"
#include "db/backup_support.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int TILLS = 4;
// Products the tills draw from. The seeding makes one more, seq 0 to 40, and that first row
// carries the old sales alone.
constexpr int PRODUCTS = 40;
// Old sales that make the dump take a while, so the tills sell during it.
constexpr int HISTORY = 60000;
// Every product's stock plus what its lines sold.
constexpr long long STOCK = 10000000;
constexpr double MAX_EXTRA_WAIT_MS = 100;

// One timed try at a sale, from just before process_sale to just after it; ms() keeps fractions of
// a millisecond.
struct Rung {
    Clock::time_point start, end;
    double ms() const { return std::chrono::duration<double, std::milli>(end - start).count(); }
};

// Cash sales of one unit at 1.00, each till on its own thread, until stopped;
// each try is timed, a refused one too.
class Selling {
  public:
    // The threads start in the body, once the flag, the mutex and the lists they use are
    // constructed. They capture this, so the object has to stay where it was built.
    Selling(test::Tills& tills, std::int64_t first_product) : tills_(tills), first_(first_product) {
        for (int t = 0; t < TILLS; ++t) threads_.emplace_back([this, t] { sell(t); });
    }
    // Joins even when an exception leaves the test early; destroying a std::thread that is still
    // joinable would end the process.
    ~Selling() { stop(); }

    // Lets each till finish the sale it is in, then joins it. The joinable test makes a second
    // call harmless, which the destructor relies on after an explicit stop.
    std::vector<Rung> stop() {
        stopping_ = true;
        for (auto& th : threads_) {
            if (th.joinable()) th.join();
        }
        // No lock is needed here: the threads that wrote the list have ended.
        return rungs_;
    }
    // The first few refusals.
    const std::vector<std::string>& failures() const { return failures_; }

  private:
    // Till t uses the manager tills_[t] alone, so the threads share just the flag and the lists
    // under mutex_.
    void sell(int t) {
        // A fixed seed per till gives the same picks on each run, yet different ones from till to
        // till.
        std::mt19937 rng(7u + static_cast<unsigned>(t));
        // Both bounds are inclusive, hence the -1: ids first_ to first_ + 39.
        std::uniform_int_distribution<std::int64_t> pick(first_, first_ + PRODUCTS - 1);
        while (!stopping_) {
            SaleRecord sale;
            sale.usuario_id = 1;
            sale.total = Value::decimal("1.00");
            sale.items = {SaleItem{pick(rng), "Pan", test::qty("1"), test::usd("1.00")}};
            const auto start = Clock::now();
            const Result r = tills_[static_cast<std::size_t>(t)].process_sale(sale);
            // Read before the lock is taken, so waiting for another till to record its time does
            // not count as part of the sale.
            const auto end = Clock::now();
            // A refused sale kept the cashier waiting as well.
            std::lock_guard lock(mutex_);
            rungs_.push_back({start, end});
            if (!r.ok && failures_.size() < 3) failures_.push_back(r.message);
        }
    }

    test::Tills& tills_;
    std::int64_t first_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Rung> rungs_;
    // Guarded by mutex_ while the tills run. failures() hands it out without locking, so read it
    // after stop().
    std::vector<std::string> failures_;
    std::vector<std::thread> threads_;
};

// Longest try that overlaps the window from..to, with the number of such tries in count. A try
// that straddles an edge is measured whole: one begun 50 ms before from and lasting 200 ms counts
// as 200. With no try in the window both results are 0.
double longest(const std::vector<Rung>& rungs, Clock::time_point from, Clock::time_point to,
               int& count) {
    double out = 0;
    count = 0;
    for (const Rung& r : rungs) {
        if (r.end < from || r.start > to) continue;
        out = std::max(out, r.ms());
        ++count;
    }
    return out;
}

TEST(BackupWhileSelling, RestoresOneMomentAndHoldsNoSaleUp) {
    test::TestDatabase db;
    test::TempDir dir{"velmora-backup-selling"};
    // The register opens with 60000, the sum of the old sales at 1.00 each, so its cash and the
    // total of venta agree from the start.
    db.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = ? WHERE caja_id = 1",
            {Value(HISTORY)});
    db.exec(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_venta_1, "
        "producto_stock_total) SELECT CONCAT('P', seq), CONCAT('Pan ', seq), 1.00, ? "
        "FROM seq_0_to_" +
            std::to_string(PRODUCTS),
        {Value(STOCK)});
    const std::int64_t old_product = db.scalar("SELECT MIN(producto_id) FROM producto").to_int();
    // The old product has already sold 60000 units: 9940000 in stock plus those lines gives STOCK
    // again, the sum the last stock check expects of each product.
    db.exec("UPDATE producto SET producto_stock_total = ? WHERE producto_id = ?",
            {Value(STOCK - HISTORY), Value(old_product)});
    // These sales go in by plain SQL, not through process_sale, yet the checks at the end expect
    // the kept count and the issued codes to include them.
    db.exec(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, "
        "venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, tasa_cambio) "
        "SELECT CONCAT('H-', seq), '2025-01-02', '10:00:00', 1.00, 1.00, 0, 'Contado', 1, 1, 1, 1 "
        "FROM seq_1_to_" +
        std::to_string(HISTORY));
    // One line per old sale, tied to it by the same code H-n.
    db.exec(
        "INSERT INTO venta_detalle (venta_detalle_cantidad, venta_detalle_precio_compra, "
        "venta_detalle_precio_venta, venta_detalle_total, venta_detalle_descripcion, "
        "venta_codigo, producto_id) SELECT 1, 0, 1.00, 1.00, 'Pan viejo', CONCAT('H-', seq), ? "
        "FROM seq_1_to_" +
            std::to_string(HISTORY),
        {Value(old_product)});

    test::LogCapture log;
    test::Tills tills(TILLS, db, log.logger());
    test::MemoryCredentialStore creds;
    DatabaseManager backup_till(db.mysql_json(), log.logger(), dir.path(), creds);

    const auto began = Clock::now();
    // Selling begins with this declaration, on the 40 products after the old one.
    Selling selling(tills, old_product + 1);
    // Less the 300 ms of warming up, this leaves about 1.2 s of sales to compare with.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto backup_start = Clock::now();
    const Result r = backup_till.backup_database(dir.path() / "respaldo");
    const auto backup_end = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Stopping before the first ASSERT means the lists are complete and no longer written to when
    // they are read below.
    const std::vector<Rung> rungs = selling.stop();
    ASSERT_TRUE(r.ok) << r.message;
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(selling.failures().empty()) << selling.failures().front();

    // The first moments warm the tills' connections up.
    int without_count = 0, during_count = 0;
    const double without = longest(rungs, began + std::chrono::milliseconds(300),
                                   backup_start - std::chrono::milliseconds(1), without_count);
    const double during = longest(rungs, backup_start, backup_end, during_count);
    const double dump_ms =
        std::chrono::duration<double, std::milli>(backup_end - backup_start).count();
    std::printf(
        "[backup while selling] dump %.0f ms; %d tills rang %d sales during it; longest sale "
        "%.1f ms during it, %.1f ms before it (%d sales): %+.1f ms (limit +%.0f ms)\n",
        dump_ms, TILLS, during_count, during, without, without_count, during - without,
        MAX_EXTRA_WAIT_MS);
    std::fflush(stdout);
    // Without this the wait check below could pass on nothing, as longest gives 0 for an empty
    // window.
    EXPECT_GE(during_count, TILLS) << "the tills did not sell during the backup";
    EXPECT_LE(during, without + MAX_EXTRA_WAIT_MS);

    // The restored tables agree with each other, as at one moment.
    const fs::path file = fs::path(r.message.substr(r.message.find(": ") + 2));
    const test::RestoredDump restore(file, db.settings(), dir.path());
    ASSERT_TRUE(restore.restored());
    // The checks go through db's own connection and name the restored database in each query.
    const std::string q = test::quote_identifier(restore.name());
    const auto sales = db.scalar("SELECT COUNT(*) FROM " + q + ".venta").to_int();
    // Bounds for what the dump may hold: a sale finished before the backup began must be in it,
    // one begun after it ended cannot be, and those between may fall either way. With 500 and 620
    // the restored count must lie from 60500 to 60620. The counts are of tries, so they rely on no
    // sale having been refused.
    int sold_before = 0, sold_by_end = 0;
    for (const Rung& rung : rungs) {
        sold_before += rung.end < backup_start;
        sold_by_end += rung.start <= backup_end;
    }
    std::printf(
        "[backup while selling] restored %lld sales (%d before the backup, %d by its end)\n",
        static_cast<long long>(sales - HISTORY), sold_before, sold_by_end);
    EXPECT_GE(sales, HISTORY + sold_before);
    EXPECT_LE(sales, HISTORY + sold_by_end);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + q + ".venta_detalle").to_int(), sales);
    // Equal counts could still hide one sale without a line beside another with two; the join
    // finds the former.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + q + ".venta v LEFT JOIN " + q +
                        ".venta_detalle d ON d.venta_codigo = v.venta_codigo "
                        "WHERE d.venta_detalle_id IS NULL")
                  .to_int(),
              0)
        << "sales without their line";
    EXPECT_EQ(db.scalar("SELECT caja_efectivo FROM " + q + ".caja WHERE caja_id = 1").to_string(),
              db.scalar("SELECT SUM(venta_total) FROM " + q + ".venta").to_string())
        << "register and sales of different moments";
    // COALESCE matters for a product no till picked: its sum is NULL, and a comparison with NULL
    // would drop the row from the count even if its stock were wrong.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + q +
                            ".producto p LEFT JOIN (SELECT producto_id, "
                            "SUM(venta_detalle_cantidad) AS vendido FROM " +
                            q +
                            ".venta_detalle GROUP BY producto_id) d "
                            "ON d.producto_id = p.producto_id "
                            "WHERE p.producto_stock_total + COALESCE(d.vendido, 0) <> ?",
                        {Value(STOCK)})
                  .to_int(),
              0)
        << "stock and lines of different moments";
    EXPECT_EQ(db.scalar("SELECT SUM(resumen_ventas) FROM " + q + ".venta_tipo_resumen").to_int(),
              sales)
        << "the kept sales count of another moment";
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + q + ".venta v LEFT JOIN " + q +
                        ".venta_codigo_emitido e ON e.venta_codigo = v.venta_codigo "
                        "WHERE e.venta_codigo IS NULL")
                  .to_int(),
              0)
        << "sale codes not recorded as given";
}

}  // namespace
}  // namespace pos
