// The restaurant screen on a busy evening: 60 tables, 40 open orders of four
// lines each, 100,000 products. How long the floor and the kitchen board take
// to refresh on the GUI thread, and how long a keystroke in the product
// selector takes next to the sales terminal's grid on the same catalogue.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures, one per line: "<name> median=<ms> p90=<ms> n=<samples> goal=<...>".

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bench_support.h"
#include "core/auth.h"
#include "core/database_manager.h"
#include "modules/pos/product_grid.h"
#include "modules/restaurant/floor_view.h"
#include "modules/restaurant/order_board.h"
#include "modules/restaurant/order_dialog.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/restaurant/selector_list.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Loads tables, orders and a catalogue by SQL, then walks one restaurant window through its floor,
// kitchen and delivery tabs and ends in the product selector. The order states are changed
// directly in the database between tabs, so each board reads the rows it is meant to show. Checks
// on the number of cards shown stop the run if the floor or the kitchen board is not full, since a
// half-empty one would give flattering times. The selector and the terminal's grid then get the
// same letters in the same order, which makes their figures comparable.
constexpr int TABLES = 60;
constexpr int ORDERS = 40;
constexpr int PRODUCTS = 100000;
// With 40 samples the median is the 20th and the p90 the 36th in rising order.
constexpr int SAMPLES = 40;

void fill(TestDatabase& db) {
    // Row 45, for example, becomes 'Azúcar Light 45' with the code 759000000045 and a stock of 46.
    // Every tenth product has no stock and the others hold 2 to 250. 'Unidad' is listed twice, so
    // half the catalogue has that unit.
    db.exec(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_compra, "
        "producto_precio_venta_1, producto_stock_total, producto_tipo_unidad, categoria_id) "
        "SELECT CONCAT('759', LPAD(seq, 9, '0')), "
        "CONCAT(ELT(1 + seq MOD 20, 'Arroz','Café','Leche','Queso','Harina','Azúcar','Aceite',"
        "'Jabón','Galleta','Refresco','Jugo','Pasta','Atún','Sardina','Mantequilla','Yogur',"
        "'Cereal','Chocolate','Detergente','Papel'), ' ', "
        "ELT(1 + (seq DIV 20) MOD 8, 'Premium','Clásico','Light','Familiar','Integral','Extra',"
        "'Natural','Económico'), ' ', seq), "
        "ROUND(0.5 + (seq MOD 400) / 10, 2), ROUND(1 + (seq MOD 400) / 8, 2), "
        "IF(seq MOD 10 = 0, 0, (seq MOD 250) + 1), "
        "ELT(1 + seq MOD 4, 'Unidad','Unidad','Kilogramo','Botella'), 1 "
        "FROM seq_1_to_" +
        std::to_string(PRODUCTS));
    db.exec(
        "INSERT INTO restaurante_mesa (mesa_numero, mesa_ubicacion) "
        "SELECT seq, ELT(1 + seq MOD 3, 'Salón', 'Terraza', 'Barra') FROM seq_1_to_" +
        std::to_string(TABLES));
    // Order n sits on table n, which needs table ids that start at 1. Odd orders are
    // 'en_preparacion' and even ones 'abierta'.
    db.exec(
        "INSERT INTO restaurante_orden (mesa_id, usuario_id, orden_estado) "
        "SELECT seq, 1, IF(seq MOD 2 = 0, 'abierta', 'en_preparacion') FROM seq_1_to_" +
        std::to_string(ORDERS));
    // The orders were inserted without touching their tables, so the first 40 are marked here; the
    // last 20 keep their default state.
    db.exec("UPDATE restaurante_mesa SET mesa_estado = 'ocupada' WHERE mesa_id <= " +
            std::to_string(ORDERS));
    // The join has no condition, so each order gets four lines, 160 in all. Order 1 takes products
    // 9 to 12 and order 2 takes 16 to 19, so no product is shared. Quantities 1 to 4 at 2.50 make
    // 25.00 per order.
    db.exec(
        "INSERT INTO restaurante_orden_detalle (orden_id, producto_id, cantidad, "
        "precio_venta, subtotal) "
        "SELECT o.seq, 1 + (o.seq * 7 + l.seq) MOD 5000, l.seq, 2.50, 2.50 * l.seq "
        "FROM seq_1_to_" +
        std::to_string(ORDERS) + " o JOIN seq_1_to_4 l");
}

// Times `step` (followed by a repaint of `shown`) SAMPLES times.
std::vector<double> time_refresh(QWidget& shown, const std::function<void()>& step) {
    std::vector<double> samples;
    for (int i = 0; i < SAMPLES; ++i) {
        const auto t0 = Clock::now();
        step();
        // Draws at once, so the painting is timed with the step; the short wait afterwards is not
        // timed and lets remaining events run.
        shown.repaint();
        samples.push_back(ms_since(t0));
        QTest::qWait(5);
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    PrintingDialogs* boxes = start_bench_ui(app);
    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        auto t0 = Clock::now();
        fill(db);
        std::printf("fill_ms %.0f tables=%d orders=%d products=%d\n", ms_since(t0), TABLES, ORDERS,
                    PRODUCTS);

        BenchStore store(db, home);
        pos::DatabaseManager& manager = store.manager;
        pos::AuthSystem auth(manager);
        // Comes before the screen is built, which is given this same auth object and must not
        // outlive it.
        if (!auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password()).ok)
            throw std::runtime_error("login");

        t0 = Clock::now();
        pos::RestaurantModule screen(nullptr, manager, &auth);
        screen.resize(1366, 768);
        screen.show();
        screen.repaint();
        report("restaurant_open_ms", {ms_since(t0)}, "(first floor: every card built)");
        // Makes sure that the opening just reported really built all 60 cards.
        if (screen.floor()->shown_count() != TABLES) throw std::runtime_error("floor not filled");

        report("floor_refresh_60_tables_ms",
               time_refresh(screen, [&] { screen.refresh_shown_tab(); }), "median<50");

        screen.tabs()->setCurrentIndex(1);
        // Lets the events of the tab change run before the cards are counted. Orders in both
        // starting states must show on this board to reach 40.
        QTest::qWait(0);
        if (screen.kitchen()->shown_count() != ORDERS)
            throw std::runtime_error("kitchen board not filled");
        report("kitchen_refresh_40_orders_ms",
               time_refresh(screen, [&] { screen.refresh_shown_tab(); }), "median<50");

        manager.get_orden_detalle(1);  // warm
        // Moves all 40 orders on for the delivery tab. The change goes past the screen, so it is
        // made before the tab is switched.
        db.exec("UPDATE restaurante_orden SET orden_estado = 'listo'");
        screen.tabs()->setCurrentIndex(2);
        QTest::qWait(0);
        report("delivery_refresh_40_orders_ms",
               time_refresh(screen, [&] { screen.refresh_shown_tab(); }), "median<50");
        // Puts every order back to 'abierta', also the odd ones that began as 'en_preparacion',
        // before the order window is opened.
        db.exec("UPDATE restaurante_orden SET orden_estado = 'abierta'");
        screen.tabs()->setCurrentIndex(0);
        QTest::qWait(0);

        // The selector over 100,000 products, next to the terminal's grid.
        pos::OrderDialog* window = screen.open_order_window(1, 1);
        t0 = Clock::now();
        pos::ProductSelectorDialog* selector = window->abrir_selector();
        // The call returns while the catalogue is still being read, so this is only the time the
        // window was blocked. The second figure counts from the same start and therefore includes
        // this one.
        const double opened = ms_since(t0);
        while (selector->loading()) QTest::qWait(10);
        report("selector_open_ms", {opened}, "(GUI thread; the catalogue is read behind it)");
        report("selector_catalogue_ready_ms", {ms_since(t0)},
               "(100,000 products read and indexed)");

        auto* entry = selector->findChild<QLineEdit*>("entry_buscar_producto");
        // Plain ASCII, so that toLatin1 loses nothing. With 16 letters and 40 samples, the first
        // eight are typed three times and the others twice.
        const QString letters = QStringLiteral("aeiouclmnprstbdg");
        std::vector<double> keystroke;
        for (int i = 0; i < SAMPLES; ++i) {
            // Empties the box outside the timed part, so every sample is a search for one single
            // letter.
            entry->clear();
            t0 = Clock::now();
            QTest::keyClick(entry, letters[i % letters.size()].toLatin1());
            selector->repaint();
            keystroke.push_back(ms_since(t0));
        }
        report("selector_keystroke_ms", keystroke, "median<50 (as the terminal's grid)");

        pos::ProductGrid grid(manager);
        grid.resize(900, 700);
        grid.show();
        grid.load_catalogue();
        std::vector<double> redraw;
        for (int i = 0; i < SAMPLES; ++i) {
            // Created before the call, so the spy is already connected when the grid starts its
            // work.
            QSignalSpy settled(&grid, &pos::ProductGrid::settled);
            t0 = Clock::now();
            grid.show_matches(std::string(1, letters[i % letters.size()].toLatin1()), std::nullopt);
            grid.repaint();
            redraw.push_back(ms_since(t0));
            // Not timed: it lets the grid finish one letter before the next, so that no work is
            // carried over into the following sample.
            settled.wait(60000);
        }
        report("terminal_grid_keystroke_ms", redraw, "(the terminal's grid, same data)");
        // Boxes are answered without stopping the run, so this line is the sign on standard output
        // that some figures may include one.
        if (boxes->shown > 0) std::printf("boxes_shown %d\n", boxes->shown);
    });
}
