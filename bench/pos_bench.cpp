// The sales terminal with 100,000 products: how long typing, opening the
// terminal and scanning take, and how much memory the program holds.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures, one per line: "<name> median=<ms> p90=<ms> n=<samples> goal=<...>".

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "bench_support.h"
#include "core/auth.h"
#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Times the product grid on its own, then the whole sales terminal with typing and scanning, and
// reads the process memory along the way. The grid answers a search in two stages, an immediate
// redraw and a later settled signal, so the loops store the signal count before they act and pass
// it to wait_settled(). The login comes first because opening the register needs the user's id,
// and the register is opened before a terminal is built. Memory is read before the grid, after the
// terminal has filled and after a hundred quick searches.
constexpr int PRODUCTS = 100000;
constexpr int SAMPLES = 40;

// Every tenth product sold out, a few sold by weight in halves.
void fill_catalogue(TestDatabase& db) {
    // Row 7 has a stock of 7.5, row 8 has 8, and row 70 has 0 because the test for sold out comes
    // first. Two of the six unit slots are 'Unidad', taken when seq MOD 6 is 0 or 1; the scan loop
    // below relies on this.
    pos::bench::fill_products(db, PRODUCTS,
                              "IF(seq MOD 10 = 0, 0, (seq MOD 250) + IF(seq MOD 7 = 0, 0.5, 0))",
                              "ELT(1 + seq MOD 6, 'Unidad','Unidad','Kilogramo','Caja','Botella',"
                              "'Paquete')");
}

// `before` is the signal count from before the action. The count is tested first because
// QSignalSpy::wait() only reacts to a new signal: one that had already come would otherwise cost
// the full 60 seconds. Answers false when that time runs out.
bool wait_settled(QSignalSpy& spy, int before) {
    if (spy.count() > before) return true;
    return spy.wait(60000) && spy.count() > before;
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
        pos::AuthSystem auth(manager);
        const pos::Result login =
            auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password());
        if (!login.ok) throw std::runtime_error("login: " + login.message);
        // Taken before products are read or widgets made, as the base for the later memory
        // figures; it is printed near the end.
        const double rss_start = resident_mb();

        // (a) the grid alone.
        {
            t0 = Clock::now();
            const auto all = manager.get_products("", std::nullopt);
            report("store_read_all_ms", {ms_since(t0)}, "(the store's own time for every product)");
            pos::ProductGrid grid(manager);
            grid.resize(900, 700);
            grid.show();
            QTest::qWait(0);
            t0 = Clock::now();
            grid.load_catalogue();
            report("catalogue_load_ms", {ms_since(t0)}, "(once, when the terminal opens)");

            QSignalSpy settled(&grid, &pos::ProductGrid::settled);
            // Shows the full catalogue and lets it settle, so that the first sample does not
            // include the first fill.
            grid.show_matches("", std::nullopt);
            wait_settled(settled, 0);

            const std::string letters = "aeiouclmnprstbdg";
            std::vector<double> redraw, settle, stall;
            // The longest the event loop went without turning while an
            // answer was taken in: what a keystroke then would wait.
            double longest_gap = 0;
            auto last_turn = Clock::now();
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                longest_gap = std::max(longest_gap, ms_since(last_turn));
                last_turn = Clock::now();
            });
            ticker.start(0);
            for (int i = 0; i < SAMPLES; ++i) {
                const std::string search(1, letters[static_cast<std::size_t>(i) % letters.size()]);
                // Must be read before show_matches(), or an answer that came at once would be
                // missed.
                const int before = settled.count();
                t0 = Clock::now();
                grid.show_matches(search, std::nullopt);
                grid.repaint();
                redraw.push_back(ms_since(t0));
                // Starts the gap afresh after the redraw, which has its own figure, so the stall
                // covers only the wait for the answer and its landing.
                last_turn = Clock::now();
                longest_gap = 0;
                if (!wait_settled(settled, before)) throw std::runtime_error("no answer");
                settle.push_back(ms_since(t0));
                // Gives the ticker time to fire after the signal, so that work done right behind
                // it still shows up in longest_gap.
                QTest::qWait(20);
                stall.push_back(longest_gap);
            }
            ticker.stop();
            report("search_redraw_ms", redraw, "median<50");
            report("search_settled_ms", settle, "(store answer on screen; informational)");
            report("settle_gui_stall_ms", stall,
                   "(longest event-loop pause while an answer lands)");
        }

        // (b)-(e) the terminal: register open, as a cashier finds it.
        const pos::Result opened = manager.abrir_caja(auth.current_user()->id, pos::Value(0.0));
        if (!opened.ok) throw std::runtime_error("abrir_caja: " + opened.message);
        std::vector<double> open_ms, filled_ms;
        for (int i = 0; i < 5; ++i) {
            t0 = Clock::now();
            auto module = std::make_unique<pos::POSModule>(nullptr, manager, auth);
            module->resize(1280, 800);
            module->show();
            module->repaint();
            // Stored before the event loop has turned, so it is the time until the terminal is
            // drawn, not until its products are there.
            open_ms.push_back(ms_since(t0));
            // The spy can only be attached once the module exists. Waiting from 0 therefore relies
            // on the grid settling in a later turn of the event loop, not in the constructor or
            // while it is shown.
            QSignalSpy settled(module->product_grid(), &pos::ProductGrid::settled);
            if (!wait_settled(settled, 0)) throw std::runtime_error("the grid never filled");
            module->repaint();
            filled_ms.push_back(ms_since(t0));
            QTest::qWait(150);  // shortcuts
        }
        report("terminal_open_ms", open_ms, "median<1000 (ready: scanner, cart, tabs)");
        report("terminal_grid_filled_ms", filled_ms, "(every product's card available)");

        auto module = std::make_unique<pos::POSModule>(nullptr, manager, auth);
        module->resize(1280, 800);
        module->show();
        {
            // In a block of its own, so the spy is gone before the terminal is used further.
            QSignalSpy settled(module->product_grid(), &pos::ProductGrid::settled);
            if (!wait_settled(settled, 0)) throw std::runtime_error("the grid never filled");
        }
        QTest::qWait(200);
        report("rss_after_open_mb", {resident_mb()}, "<200 (catalogue of every product loaded)");

        auto* search = module->findChild<QLineEdit*>("entry_search");
        auto* grid = module->product_grid();
        std::vector<double> keystroke;
        // If either is missing the samples stay empty, and report() prints 'n=0 (not measured)' in
        // place of a time.
        if (search != nullptr && grid != nullptr) {
            QSignalSpy settled(grid, &pos::ProductGrid::settled);
            const QString letters = QStringLiteral("aeiouclmnprstbdg");
            for (int i = 0; i < SAMPLES; ++i) {
                search->clear();
                const int before = settled.count();
                t0 = Clock::now();
                QTest::keyClick(search, letters[i % letters.size()].toLatin1());
                module->repaint();
                keystroke.push_back(ms_since(t0));
                // Lets the answer land before the next round, so that its work does not run into
                // the next letter's time. The result is not tested, since only the redraw is
                // measured here.
                wait_settled(settled, before);
            }
        }
        report("terminal_keystroke_redraw_ms", keystroke, "median<50");

        std::vector<double> scan;
        int scan_missed = 0;
        QLineEdit* scanner = module->scanner_entry();
        if (scanner != nullptr) {
            for (int i = 0; i < SAMPLES; ++i) {
                // The numbers run from 1201 to 1435 in steps of 6. All leave 1 when divided by 6,
                // which gives 'Unidad', and all are odd, so none is a sold-out multiple of 10.
                const int seq = 1201 + 6 * i;  // sold by the unit, in stock
                char code[16];
                // Builds the code just as fill_products() stores it: 1201 becomes 759000001201.
                // These 12 characters and the closing zero fit into the 16 bytes.
                std::snprintf(code, sizeof code, "759%09d", seq);
                const std::size_t lines = module->carrito().size();
                scanner->setText(QString::fromLatin1(code));
                t0 = Clock::now();
                QTest::keyClick(scanner, Qt::Key_Return);
                module->repaint();
                const double took = ms_since(t0);
                // Each round scans a different product, so a successful scan adds exactly one line
                // to the cart. Other outcomes are counted apart, because a failed scan's time
                // would distort the median.
                if (module->carrito().size() == lines + 1) {
                    scan.push_back(took);
                } else {
                    ++scan_missed;
                }
            }
        }
        report("scan_ms", scan, "median<30");
        if (scan_missed > 0)
            std::printf("scan_missed %d (the cart did not get the line)\n", scan_missed);

        for (int i = 0; i < 100; ++i) {
            if (search == nullptr) break;
            search->clear();
            QTest::keyClick(search, "aeiou"[i % 5]);
            // Far too short to wait for each answer on purpose: the next search starts after 5 ms,
            // as with fast typing.
            QTest::qWait(5);
        }
        // Gives the last searches time to finish, so that the memory figure is read at rest.
        QTest::qWait(1500);
        report("rss_after_100_searches_mb", {resident_mb()}, "<200");
        std::printf("rss_before_grid_mb %.1f\n", rss_start);
        // Destroys the terminal while auth and the manager it was given still exist, then lets
        // late events run before the boxes are counted.
        module.reset();
        QTest::qWait(0);
        if (boxes->shown > 0) std::printf("boxes_shown %d\n", boxes->shown);
    });
}
