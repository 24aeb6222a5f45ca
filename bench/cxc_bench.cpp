// The accounts-receivable screen with 5,000 open receivables of 1,000
// clients: how long opening the screen, choosing a client, a search keystroke
// and the reload after a payment take.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).
//
// Figures, one per line: "<name> median=<ms> p90=<ms> n=<samples> goal=<...>".

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "bench_support.h"
#include "core/auth.h"
#include "modules/accounts_receivable/accounts_receivable_module.h"
#include "modules/accounts_receivable/debtor_list_model.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

// Fills clients, credit sales and receivables by SQL, logs in, and then times the receivables
// screen in four loops of SAMPLES rounds. The first loop builds a new screen each round; the other
// three share one screen and select clients, type a letter and reload the data. Each span ends
// with repaint(), which draws at once instead of leaving the drawing to a later turn of the event
// loop. An exception in the body ends the run with exit status 1.
constexpr int CLIENTS = 1000;
constexpr int RECEIVABLES = 5000;
constexpr int SAMPLES = 30;

// Clients 2..1001 after the walk-in client; five credit sales each, every
// third one overdue, some paid in part.
void fill_receivables(TestDatabase& db) {
    db.exec(
        "INSERT INTO cliente (cliente_nombre, cliente_numero_documento) "
        "SELECT CONCAT(ELT(1 + seq MOD 10, 'Ana','Bruno','Carla','Diego','Elena','Fabio',"
        "'Gabriela','Héctor','Irene','José'), ' ', ELT(1 + (seq DIV 10) MOD 6, 'Pérez','Gómez',"
        "'Díaz','Ruiz','Mora','Rojas'), ' ', seq), CONCAT('V-', 10000000 + seq) "
        "FROM seq_1_to_" +
        std::to_string(CLIENTS));
    // cliente_id is 2 + seq MOD 1000, so seq 1 goes to client 3 and seq 1000 to client 2.
    // RECEIVABLES must stay at least CLIENTS, or some client has no debt and the row count check
    // in main() throws.
    db.exec(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, "
        "venta_tipo, usuario_id, cliente_id, caja_id) "
        "SELECT CONCAT('V-B', LPAD(seq, 8, '0')), '2025-02-01', '10:00:00', "
        "ROUND(5 + (seq MOD 300) / 3, 2), 0, 'Crédito', 1, 2 + seq MOD " +
        std::to_string(CLIENTS) + ", 1 FROM seq_1_to_" + std::to_string(RECEIVABLES));
    // Reads the whole venta table, so the sales must be inserted first. Sale 12 is both half paid
    // (12 MOD 4 = 0) and due on 20 February (12 MOD 3 = 0), which is past for the store's fixed
    // clock of 3 March; the other due date is still ahead.
    db.exec(
        "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
        "cuenta_saldo, cuenta_fecha_vencimiento) "
        "SELECT venta_codigo, cliente_id, venta_total, "
        "IF(venta_id MOD 4 = 0, ROUND(venta_total / 2, 2), venta_total), "
        "IF(venta_id MOD 3 = 0, '2025-02-20', '2025-03-15') FROM venta");
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    start_bench_ui(app);

    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        auto t0 = Clock::now();
        fill_receivables(db);
        std::printf(
            "fill_ms %.0f receivables=%lld\n", ms_since(t0),
            static_cast<long long>(db.scalar("SELECT COUNT(*) FROM cuenta_por_cobrar").to_int()));

        BenchStore store(db, home);
        pos::DatabaseManager& manager = store.manager;
        pos::AuthSystem auth(manager);
        // The screens below take this same auth object, so the login comes before the first of
        // them is built.
        if (!auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password()).ok)
            throw std::runtime_error("login failed");

        std::vector<double> open_ms;
        for (int i = 0; i < SAMPLES; ++i) {
            t0 = Clock::now();
            // Lives for one round only; it is destroyed after the time is stored, so tearing it
            // down is not part of the figure.
            pos::AccountsReceivableModule screen(nullptr, manager, auth);
            screen.resize(1366, 768);
            screen.show();
            screen.repaint();
            open_ms.push_back(ms_since(t0));
            // Checked without turning the event loop, so it also proves that the list was complete
            // when the clock stopped.
            if (screen.debtor_model()->rowCount() != CLIENTS)
                throw std::runtime_error("not every debtor listed");
        }
        report("cxc_screen_open_ms", open_ms, "median<300 (5,000 open receivables, drawn)");

        pos::AccountsReceivableModule screen(nullptr, manager, auth);
        screen.resize(1366, 768);
        screen.show();
        // Lets events pending from show() run now, so that they do not fall into the first
        // selection's time.
        QTest::qWait(0);
        const auto& debtors = screen.debtor_model()->debtors();
        std::vector<double> select_ms;
        for (int i = 0; i < SAMPLES; ++i) {
            t0 = Clock::now();
            // Steps of 31 spread the choices over the list: rows 0, 31, 62 up to 899 of 1,000,
            // with no client chosen twice. The modulo keeps the index in range for a shorter list.
            screen.select_client(
                debtors[static_cast<std::size_t>(i * 31) % debtors.size()].cliente_id);
            screen.repaint();
            select_ms.push_back(ms_since(t0));
        }
        report("cxc_select_client_ms", select_ms, "median<50 (detail table drawn)");

        auto* search = screen.findChild<QLineEdit*>("entry_buscar_deudor");
        std::vector<double> key_ms;
        const QString letters = QStringLiteral("aeioubcdglmnprst");
        for (int i = 0; i < SAMPLES; ++i) {
            // Done before the clock starts, so each sample is one letter typed into an empty
            // field.
            search->clear();
            t0 = Clock::now();
            QTest::keyClick(search, letters[i % letters.size()].toLatin1());
            screen.repaint();
            key_ms.push_back(ms_since(t0));
        }
        report("cxc_search_keystroke_ms", key_ms, "median<50 (list filtered and drawn)");

        std::vector<double> reload_ms;
        for (int i = 0; i < SAMPLES; ++i) {
            t0 = Clock::now();
            // The data does not change between rounds, so each one reads and draws the same totals
            // and list.
            screen.load_global_data();
            screen.repaint();
            reload_ms.push_back(ms_since(t0));
        }
        report("cxc_reload_after_payment_ms", reload_ms, "median<300 (totals and list again)");
    });
}
