// The inventory window with 100,000 products: how soon it takes input, how
// long one typed character takes to narrow the table, how long the figures
// and the whole list take to arrive. Needs the VELMORA_TEST_DB_* server
// (scripts/bench.sh starts one).
//
// Figures, one per line: "<name> median=<ms> p90=<ms> n=<samples> goal=<...>".

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "bench_support.h"
#include "modules/inventory/inventory_module.h"
#include "modules/inventory/product_table_model.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Measures the inventory data first through direct store calls and then through the real window.
// open_once() builds a window, notes when it has been drawn, and keeps the event loop turning
// until the product list has landed. After the timed openings one more window is opened and kept
// for the typing, category and memory figures. Wrong counts, a list that does not arrive or a
// search field that is not found throw, which ends the run with exit status 1.
constexpr int PRODUCTS = 100000;
constexpr int SAMPLES = 40;
constexpr int OPENINGS = 5;

// A low stock for about one product in eight.
void fill_catalogue(TestDatabase& db) {
    // Multiples of 8 get a stock of 0 to 4, the others at least 5.5, so exactly 12,500 products
    // fall under the limit of 5 used in the query below. Row 8 has 3, row 250 has 5.5.
    fill_products(db, PRODUCTS, "IF(seq MOD 8 = 0, seq MOD 5, (seq MOD 250) + 5.5)",
                  "ELT(1 + seq MOD 4, 'Unidad','Kilogramo','Caja','Botella')");
}

void wait_loaded(pos::InventoryModule& screen) {
    // Up to 6,000 waits of 5 ms, so about half a minute at least before giving up. QTest::qWait()
    // turns the event loop, which lets the loaded list reach the screen; a plain sleep would hold
    // it back.
    for (int i = 0; i < 6000 && screen.loading(); ++i) QTest::qWait(5);
    if (screen.loading()) throw std::runtime_error("the product list never arrived");
}

// Opens the screen the way the window does and answers how long it took to
// take input, how long until the table was filled, and the longest pause of
// the event loop meanwhile (what a key pressed then would wait).
struct Opening {
    // ready_ms and filled_ms start from the same moment, so the second includes the first.
    // stall_ms covers only the time after the window was ready.
    double ready_ms, filled_ms, stall_ms;
};
Opening open_once(pos::DatabaseManager& manager, std::unique_ptr<pos::InventoryModule>& screen) {
    const auto t0 = Clock::now();
    // The caller owns the screen and can go on using it. Assigning here would also destroy an
    // earlier one inside the timed span, so the callers pass an empty pointer.
    screen = std::make_unique<pos::InventoryModule>(nullptr, manager);
    screen->resize(1366, 720);
    screen->show();
    screen->repaint();
    QCoreApplication::processEvents();
    Opening o{ms_since(t0), 0, 0};

    auto last_turn = Clock::now();
    QTimer ticker;
    // Fires on each turn of the event loop, so a long gap between two calls means that something
    // held the GUI thread.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        o.stall_ms = std::max(o.stall_ms, ms_since(last_turn));
        last_turn = Clock::now();
    });
    ticker.start(0);
    wait_loaded(*screen);
    screen->repaint();
    o.filled_ms = ms_since(t0);
    ticker.stop();
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    PrintingDialogs* boxes = start_bench_ui(app);
    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        fill_catalogue(db);

        BenchStore store(db, home);
        pos::DatabaseManager& manager = store.manager;
        Clock::time_point t0;

        std::vector<double> totals_ms, kpis_ms, read_ms;
        for (int i = 0; i < 5; ++i) {
            t0 = Clock::now();
            const pos::InventoryTotals totals = manager.get_inventory_totals();
            totals_ms.push_back(ms_since(t0));
            // A time for a half-filled table would mislead, so a wrong count stops the run.
            if (totals.total_items != PRODUCTS) throw std::runtime_error("wrong product count");
        }
        for (int i = 0; i < 3; ++i) {
            t0 = Clock::now();
            manager.get_inventory_kpis();
            kpis_ms.push_back(ms_since(t0));
            // Restarted so that reading the products is timed apart from the figures just above.
            // No screen exists yet, so no window's loader is working at the same time.
            t0 = Clock::now();
            manager.get_products();
            read_ms.push_back(ms_since(t0));
        }
        report("figures_ms", totals_ms, "(three cards, summed by the server from the index)");
        // Which index the server reads for the figures (the store's query).
        const auto plan = db.query(
            "EXPLAIN SELECT COUNT(*), ROUND(COALESCE(SUM(producto_precio_compra * "
            "producto_stock_total), 0), 2), COALESCE(SUM(producto_stock_total < 5), 0) "
            "FROM producto");
        // In an EXPLAIN row, column 3 is the access type and column 5 the chosen key.
        if (!plan.empty())
            std::printf("figures_plan type=%s key=%s\n", plan[0].at(3).to_string().c_str(),
                        plan[0].at(5).to_string().c_str());
        report("kpis_with_low_stock_rows_ms", kpis_ms, "(the same plus every low-stock row)");
        report("store_read_all_ms", read_ms, "(every product, on the loader's thread)");

        std::vector<double> ready, filled, stall;
        std::unique_ptr<pos::InventoryModule> screen;
        for (int i = 0; i < OPENINGS; ++i) {
            const Opening o = open_once(manager, screen);
            ready.push_back(o.ready_ms);
            filled.push_back(o.filled_ms);
            stall.push_back(o.stall_ms);
            // Destroys the window outside the timing; the wait after it lets remaining events run
            // before the next opening.
            screen.reset();
            QTest::qWait(50);
        }
        report("inventory_ready_ms", ready, "median<1000 (window shown, takes input)");
        report("inventory_table_filled_ms", filled, "(every product in the table and the cards)");
        report("load_gui_stall_ms", stall, "(longest event-loop pause while the list lands)");

        // The returned times are dropped; this call is here for the open window it leaves in
        // screen.
        open_once(manager, screen);
        // report() prints plain numbers, so here median and p90 are megabytes. A value of -1 means
        // that VmRSS could not be read.
        report("rss_after_open_mb", {resident_mb()}, "(100,000 products loaded)");
        auto* search = screen->findChild<QLineEdit*>("entry_buscar");
        if (search == nullptr) throw std::runtime_error("no search entry");
        const QString letters = QStringLiteral("aeioucmnprstbdgl");
        std::vector<double> first_key, next_key;
        int shown_total = 0;
        for (int i = 0; i < SAMPLES; ++i) {
            search->clear();
            // Brings the full list back at once, before the clock starts, so that each first
            // letter narrows all the products.
            screen->filter_products();
            QCoreApplication::processEvents();
            t0 = Clock::now();
            QTest::keyClick(search, letters[i % letters.size()].toLatin1());
            screen->repaint();
            first_key.push_back(ms_since(t0));
            t0 = Clock::now();
            // Adds a second letter to the first: round 0 types 'a' and then 'o', so the search is
            // 'ao'. An offset of 3 in a list of 16 different letters never repeats the first one.
            QTest::keyClick(search, letters[(i + 3) % letters.size()].toLatin1());
            screen->repaint();
            next_key.push_back(ms_since(t0));
            // Counted after the second letter, so the mean printed below is for two-letter
            // searches.
            shown_total += screen->model()->rowCount();
        }
        report("keystroke_first_char_ms", first_key, "median<50 (all 100,000 narrowed)");
        report("keystroke_next_char_ms", next_key, "median<50");
        std::printf("keystroke_rows_shown_mean %d\n", shown_total / SAMPLES);

        std::vector<double> category_ms;
        search->clear();
        for (int i = 0; i < 10; ++i) {
            t0 = Clock::now();
            // Even rounds set the filter and odd rounds remove it, five of each, so the median
            // mixes narrowing the table with filling it again.
            screen->set_category_filter(i % 2 == 0 ? std::optional<std::string>("Bebidas")
                                                   : std::nullopt);
            screen->repaint();
            category_ms.push_back(ms_since(t0));
        }
        report("category_filter_ms", category_ms, "(a click on a category entry)");
        report("rss_after_searches_mb", {resident_mb()}, "");
        screen.reset();
        // Turns the event loop once more after the window is gone, so that boxes from late events
        // are still in the count.
        QTest::qWait(0);
        if (boxes->shown > 0) std::printf("boxes_shown %d\n", boxes->shown);
    });
}
