// The bakery's product pickers and the liquor store's deposit window and
// search over 100,000 products and 5,000 deposits: how long opening and
// each keystroke keep the window busy.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures, one per line: "<name> median=<ms> p90=<ms> n=<samples> goal=<...>".

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "bench_support.h"
#include "core/auth.h"
#include "core/database_manager.h"
#include "modules/bakery/bakery_module.h"
#include "modules/bakery/product_picker_dialog.h"
#include "modules/liquor_store/deposit_dialog.h"
#include "modules/liquor_store/liquor_store_module.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Fills a test database in bulk, then drives the real bakery and liquor store windows on one
// thread and times what the person at the screen would wait for. Each timed step ends with
// processEvents, so the events it queued count towards its time. The rows go in before the store
// and the modules are built, so that these find them. Keys are typed only into a picker that
// agregar_ingrediente has just opened. A thrown error gives the exit status 1, while a missed goal
// only shows in the printed figures.
constexpr int PRODUCTS = 100000;
constexpr int DEPOSITS = 5000;
constexpr int OPENINGS = 5;

void fill(TestDatabase& db) {
    // Prices follow seq: product 100 costs 10.50 and sells at 13.50, and the sale price stays
    // above the cost on every row. Name and unit cycle together, so each Harina, a multiple of 8,
    // has the unit 'Unidad'.
    db.exec(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_compra, "
        "producto_precio_venta_1, producto_stock_total, producto_tipo_unidad) "
        "SELECT CONCAT('B', seq), CONCAT(ELT(1 + seq MOD 8, 'Harina','Azúcar','Ron','Vino',"
        "'Cerveza','Levadura','Mantequilla','Whisky'), ' ', seq), ROUND(0.5 + (seq MOD 400) / 10, "
        "2), "
        "ROUND(1 + (seq MOD 400) / 8, 2), seq MOD 250, "
        "ELT(1 + seq MOD 4, 'Unidad','Kilogramo','Botella','Caja') FROM seq_1_to_" +
        std::to_string(PRODUCTS));
    db.exec(
        "INSERT INTO cliente (cliente_nombre, cliente_apellido, cliente_numero_documento) "
        "SELECT CONCAT('Cliente ', seq), '', CONCAT('V-', seq) FROM seq_1_to_500");
    // Uses client ids 2 to 501, which fit the 500 clients above only if one client was there
    // before them. seq MOD 1000 also fixes the client, so there are 1,000 pairs of client and
    // product with five deposits each.
    db.exec(
        "INSERT INTO licoreria_deposito (cliente_id, producto_id, cantidad_total, "
        "fecha_registro) SELECT 2 + seq MOD 500, 3 + 4 * (seq MOD 1000), 12, '01/03/2025 10:00' "
        "FROM seq_1_to_" +
        std::to_string(DEPOSITS));
}

// Types `text` into `entry` one key at a time; the time of each key.
std::vector<double> keystrokes(QLineEdit* entry, const std::string& text) {
    std::vector<double> out;
    // Walks the text byte by byte, so it must be plain ASCII.
    for (char c : text) {
        const auto t0 = Clock::now();
        QTest::keyClick(entry, c);
        QApplication::processEvents();
        out.push_back(ms_since(t0));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    start_bench_ui(app);
    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        fill(db);
        BenchStore store(db, home);
        pos::DatabaseManager& manager = store.manager;

        pos::BakeryModule bakery(nullptr, manager);
        bakery.resize(1100, 700);
        bakery.show();
        // at(0) throws when nothing matches, which ends the run before anything is measured.
        bakery.set_producto(manager.get_products("Harina 1").at(0));
        std::vector<double> open, keys;
        for (int i = 0; i < OPENINGS; ++i) {
            const auto t0 = Clock::now();
            bakery.agregar_ingrediente();
            QApplication::processEvents();
            open.push_back(ms_since(t0));
            // 140 of the names start with this text, from Harina 120 to Harina 12992. Nine keys in
            // five openings give 45 samples.
            const auto typed = keystrokes(bakery.picker()->search_entry(), "harina 12");
            keys.insert(keys.end(), typed.begin(), typed.end());
            bakery.picker()->close();
            QApplication::processEvents();
        }
        report("ingredient_picker_open_ms", open, "< 1500 (reads all 100,000 products)");
        report("ingredient_picker_key_ms", keys, "< 100");

        pos::LiquorStoreModule liquor(nullptr, manager);
        liquor.resize(1100, 700);
        liquor.show();
        std::vector<double> deposit_open, search;
        for (int i = 0; i < OPENINGS; ++i) {
            const auto t0 = Clock::now();
            liquor.registrar_consumo();
            QApplication::processEvents();
            deposit_open.push_back(ms_since(t0));
            liquor.deposit_dialog()->close();
            QApplication::processEvents();
        }
        report("deposit_window_open_ms", deposit_open, "< 1500 (every client and product)");
        auto* entry = liquor.findChild<QLineEdit*>("entry_buscar_deposito");
        for (int i = 0; i < OPENINGS; ++i) {
            entry->clear();
            // 111 of the 500 client names start with this text: 4, 40 to 49 and 400 to 499. The
            // box is cleared before the first key's timer starts.
            const auto typed = keystrokes(entry, "cliente 4");
            search.insert(search.end(), typed.begin(), typed.end());
        }
        report("deposit_search_key_ms", search, "< 150 (one query per key, 5,000 deposits)");
    });
}
