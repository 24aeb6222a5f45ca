// The dashboard, its sales report and the sales history over a shop with
// 100,000 products and 100,000 sales: how long each takes to open, and how
// long the window goes without answering while a 10,000-sale report or
// spreadsheet is written. Needs the VELMORA_TEST_DB_* server
// (scripts/bench.sh starts one).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "bench_support.h"
#include "components/sale_list_model.h"
#include "core/auth.h"
#include "core/database_manager.h"
#include "core/documents/printer.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/dashboard/sales_report_dialog.h"
#include "modules/reports/reports_module.h"
#include "support/test_database.h"
#include "ui/theme.h"

namespace {

using pos::SalesReportDialog;
using pos::bench::Clock;
using pos::bench::ms_since;
using pos::bench::report;
using pos::test::TestDatabase;

// Builds a shop by SQL alone, logs in, and then times the screens from the bare queries up to the
// report window and its two exports. The test rows, the fixed clock and the dates typed further
// down depend on one another: moving one changes how many sales a figure covers. The later steps
// share one report window, so the filter has to run before the exports, which write what it
// selected. Every export is awaited through the counter of the printing boxes, since its answer
// arrives as a box after the click has returned.
constexpr int PRODUCTS = 100000;
constexpr int SALES = 100000;
// The sales lie on the 100 days up to "today" (the fixed clock's
// 2025-03-03), a thousand a day: ten days hold 10,000.
constexpr int DAYS = 100;

void fill(TestDatabase& db) {
    db.exec(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_compra, "
        "producto_precio_venta_1, producto_stock_total, producto_tipo_unidad, categoria_id) "
        "SELECT CONCAT('759', LPAD(seq, 9, '0')), CONCAT('Producto ', seq), "
        "ROUND(0.5 + (seq MOD 400) / 10, 2), ROUND(1 + (seq MOD 400) / 8, 2), "
        "seq MOD 250, 'Unidad', 1 FROM seq_1_to_" +
        std::to_string(PRODUCTS));
    // Sale 1 falls on 2 March, sale 99 on 24 November and sale 100 on 3 March again. Times run
    // from 08:00:00 to 17:59:59 and then wrap. Because 100 is a multiple of 5, the 20,000
    // 'Crédito' sales fill every fifth day completely, today included, and the other days hold
    // 'Contado' sales only.
    db.exec(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, "
        "venta_tipo, usuario_id, cliente_id, tasa_cambio) "
        "SELECT CONCAT('V-', LPAD(seq, 9, '0')), "
        "DATE_FORMAT(DATE_SUB('2025-03-03', INTERVAL seq MOD " +
        std::to_string(DAYS) +
        " DAY), '%Y-%m-%d'), "
        "TIME_FORMAT(SEC_TO_TIME(28800 + seq MOD 36000), '%H:%i:%s'), "
        "ROUND(1 + (seq MOD 9000) / 100, 2), ROUND(1 + (seq MOD 9000) / 100, 2), "
        "IF(seq MOD 5 = 0, 'Crédito', 'Contado'), 1, 1, 30 + (seq MOD 1000) / 100 "
        "FROM seq_1_to_" +
        std::to_string(SALES));
    // One line per sale, with the sale's own total as price and line total, so head and detail
    // agree. It reads venta and must follow that insert; the product ids run from 1 to 100,000.
    db.exec(
        "INSERT INTO venta_detalle (venta_detalle_cantidad, venta_detalle_precio_venta, "
        "venta_detalle_total, venta_detalle_descripcion, venta_codigo, producto_id) "
        "SELECT 1, venta_total, venta_total, 'Producto', venta_codigo, 1 + venta_id MOD " +
        std::to_string(PRODUCTS) + " FROM venta");
    // Each credit sale owes its full total and falls due on its own date. Today's 1,000 sales are
    // all on credit, so 1,000 accounts are due today for the dashboard to count.
    db.exec(
        "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
        "cuenta_saldo, cuenta_fecha_vencimiento) SELECT venta_codigo, 1, venta_total, "
        "venta_total, venta_fecha FROM venta WHERE venta_tipo = 'Crédito'");
}

// Runs `step` `n` times and returns each duration in ms.
std::vector<double> timed(int n, const std::function<void()>& step) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        // Whatever `step` creates on its stack is also destroyed inside the timed part, so closing
        // a screen counts too. The wait below is not timed and lets leftover events run before the
        // next sample.
        step();
        out.push_back(ms_since(t0));
        QTest::qWait(20);
    }
    return out;
}

// Clicks an export button, then turns the event loop until the answer box
// came; prints how long that took and the longest the loop went without
// turning (what a click of the person would have waited).
void measure_export(SalesReportDialog* window, pos::bench::PrintingDialogs& boxes,
                    const char* button, const char* name) {
    auto* b = window->findChild<QPushButton*>(QLatin1String(button));
    // Read before the click, because a box may already come up while the click is being handled;
    // the wait below then ends at once.
    const int before = boxes.shown;
    double longest_gap = 0;
    auto last_turn = Clock::now();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, ms_since(last_turn));
        last_turn = Clock::now();
    });
    // A zero timer fires whenever the loop has no other events left, so the time between two
    // firings shows how long the window could not answer.
    ticker.start(0);
    const auto t0 = Clock::now();
    last_turn = t0;
    QTest::mouseClick(b, Qt::LeftButton);  // the click itself reads the sales
    const double click_ms = ms_since(t0);
    // No tick can come while the click's handler runs, so its whole time is one gap. A click of
    // 180 ms followed by ticks 5 ms apart gives a stall of at least 180 ms.
    longest_gap = std::max(longest_gap, click_ms);
    // Gives up after five minutes. Any box ends the wait, an error box too, which is why the text
    // of the answer is printed at the end.
    if (!QTest::qWaitFor([&] { return boxes.shown > before; }, 300000))
        throw std::runtime_error(std::string(name) + ": no answer");
    const double done_ms = ms_since(t0);
    ticker.stop();
    report(std::string(name) + "_click_ms", {click_ms},
           "(reads the 10,000 sales, starts the writer)");
    report(std::string(name) + "_written_ms", {done_ms}, "(file on disk, answer shown)");
    report(std::string(name) + "_longest_gui_stall_ms", {longest_gap},
           "<250 (the window never freezes)");
    std::printf("%s_answer %s\n", name, boxes.last_text.toStdString().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    pos::bench::prefer_offscreen();
    QApplication app(argc, argv);
    pos::bench::PrintingDialogs& boxes = *pos::bench::start_bench_ui(app);

    return pos::bench::run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        auto t0 = Clock::now();
        fill(db);
        std::printf("fill_ms %.0f products=%lld sales=%lld\n", ms_since(t0),
                    static_cast<long long>(db.scalar("SELECT COUNT(*) FROM producto").to_int()),
                    static_cast<long long>(db.scalar("SELECT COUNT(*) FROM venta").to_int()));
        // Refreshes the server's table statistics after the bulk inserts, so that its query plans
        // are chosen for the full tables.
        db.exec("ANALYZE TABLE venta, producto, cuenta_por_cobrar");

        // These three are handed to the manager and declared before it, so they are destroyed
        // after it.
        pos::test::LogCapture log;
        pos::test::MemoryCredentialStore credentials;
        pos::test::FixedClock clock;
        pos::DatabaseManager manager(db.mysql_json(), log.logger(), home / "data", credentials,
                                     clock);
        pos::AuthSystem auth(manager);
        const pos::Result login =
            auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password());
        // Throwing here stops the run before any figure is taken without a logged-in user.
        if (!login.ok) throw std::runtime_error("login: " + login.message);

        // The queries on their own, then the whole screen.
        report("stats_queries_ms",
               timed(10,
                     [&] {
                         manager.get_daily_stats();
                         manager.get_sales_last_7_days();
                         manager.get_payment_methods_dist();
                         manager.count_vencimientos_hoy();
                     }),
               "(the dashboard's four queries)");
        report("dashboard_build_ms",
               timed(10,
                     [&] {
                         pos::DashboardModule dashboard(nullptr, manager);
                         dashboard.resize(1366, 768);
                         dashboard.show();
                         // The figures arrive from their own thread.
                         QTest::qWaitFor([&] { return !dashboard.loading(); }, 60000);
                         // Paints at once instead of leaving a paint event queued, so drawing the
                         // figures is inside the measured time.
                         dashboard.repaint();
                     }),
               "median<300 (until the figures show)");

        report("history_open_ms",
               timed(5,
                     [&] {
                         pos::ReportsModule history(nullptr, manager);
                         history.resize(1366, 768);
                         history.show();
                         history.repaint();
                     }),
               "median<1000 (100,000 sales listed with their totals)");

        pos::DashboardModule dashboard(nullptr, manager);
        dashboard.show();
        // Set inside the timed step below and used by every later one; the step runs once, so
        // there is only one window.
        SalesReportDialog* window = nullptr;
        report("report_window_open_ms",
               timed(1,
                     [&] {
                         window = dashboard.open_report();
                         window->repaint();
                     }),
               "(the last seven days: 8,000 sales)");
        // From 22 February to 3 March, both included, is ten days of 1,000 sales. The date is
        // entered before the timer starts, so only the click that applies it is measured.
        window->findChild<QLineEdit*>("entry_desde")->setText("2025-02-22");
        report("report_filter_10000_ms",
               timed(1,
                     [&] {
                         QTest::mouseClick(window->findChild<QPushButton*>("btn_filtrar"),
                                           Qt::LeftButton);
                         window->repaint();
                     }),
               "(10,000 sales in the preview)");
        // Prints the real row count, so that a reader can check that the figures named 10000 did
        // cover 10,000 sales.
        std::printf("report_rows %d\n", window->model()->rowCount());

        measure_export(window, boxes, "btn_pdf", "pdf_10000");
        measure_export(window, boxes, "btn_excel", "xlsx_10000");
        window->close();
        // Has to come before the body returns, because run_in_home then deletes the home folder
        // that the user folders point into.
        pos::PrintService::wait_idle();
    });
}
