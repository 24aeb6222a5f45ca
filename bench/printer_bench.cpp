// The receipt printer on the sale's path: a 5-line cash sale through
// process_sale on the bench server, then its ticket handed to the print
// queue as the checkout does, printed by the fake printer on a loopback
// port. Figures: from the sale's commit to the whole job at the printer
// (goal: p95 under 500 ms), the time the queueing takes on the caller's
// thread, and the sale's own latency with and without a printer set.
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "core/services/sale_service.h"
#include "support/exact_numbers.h"
#include "support/fake_printer.h"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr int SALES = 300;
constexpr int LINES = 5;

void p95_line(const char* name, const std::vector<double>& ms, const char* goal) {
    std::printf("%s median=%.2f p95=%.2f max=%.2f n=%zu goal=%s\n", name, percentile(ms, 50),
                percentile(ms, 95), percentile(ms, 100), ms.size(), goal);
    std::fflush(stdout);
}

struct Run {
    std::vector<double> sale_ms;
    std::vector<double> queue_ms;
    std::vector<double> to_printer_ms;
};

Run ring(DatabaseManager& db, test::TestDatabase& server, test::FakePrinter* fake) {
    Run run;
    std::vector<std::int64_t> products;
    for (const auto& r : server.records("SELECT producto_id FROM producto LIMIT 50"))
        products.push_back(r.at("producto_id").to_int());
    std::vector<bench::Clock::time_point> committed;
    for (int i = 0; i < SALES; ++i) {
        // A till rings a sale every few seconds; here every 20 ms, with or
        // without a printer, so both runs meet the server alike.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SaleRecord sale;
        sale.usuario_id = 1;
        TicketData ticket;
        Money total;
        for (int l = 0; l < LINES; ++l) {
            const std::int64_t id = products[static_cast<std::size_t>((i * LINES + l) % 50)];
            sale.items.push_back(
                {id, "Producto " + std::to_string(id), test::qty("1"), test::usd("1.25")});
            ticket.lineas.push_back({"1", "Producto " + std::to_string(id), test::usd("1.25")});
            total += test::usd("1.25");
        }
        sale.total = Value::decimal(total.to_string());
        const auto t0 = bench::Clock::now();
        const Result r = db.process_sale(sale);
        const auto t1 = bench::Clock::now();
        if (!r.ok) throw std::runtime_error("venta rechazada: " + r.message);
        run.sale_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (!fake) continue;
        ticket.codigo = r.message;
        ticket.total = total;
        ticket.cajero = "Bench";
        ReceiptPrinter::print_sale(ticket);
        run.queue_ms.push_back(ms_since(t1));
        committed.push_back(t1);
    }
    if (fake) {
        if (!ReceiptPrinter::wait_drained(std::chrono::seconds(30)))
            throw std::runtime_error("tickets sin imprimir");
        const auto jobs = fake->jobs();
        for (std::size_t i = 0; i < jobs.size() && i < committed.size(); ++i)
            run.to_printer_ms.push_back(
                std::chrono::duration<double, std::milli>(jobs[i].received - committed[i]).count());
    }
    return run;
}

}  // namespace

int main() {
    return run_in_home([](const std::filesystem::path& home) {
        test::TestDatabase server;
        fill_products(server, 1000, "1000000", "'Unidad'");
        server.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 0 WHERE caja_id = 1");
        TickingClock clock(1);
        test::LogCapture log;
        test::MemoryCredentialStore credentials;
        DatabaseManager db(server.mysql_json(), log.logger(), home / "data", credentials, clock);

        ReceiptPrinter::start(home / "PrintQueue", PrinterSettings{}, log.logger());
        const Run without = ring(db, server, nullptr);

        test::FakePrinter fake;
        PrinterSettings s;
        s.kind = PrinterSettings::Kind::Network;
        s.host = "127.0.0.1";
        s.port = fake.port();
        ReceiptPrinter::configure(s);
        const Run with = ring(db, server, &fake);
        ReceiptPrinter::stop();

        p95_line("printer_commit_to_printer_ms", with.to_printer_ms, "p95<500");
        p95_line("printer_queue_on_caller_ms", with.queue_ms, "small, off the sale");
        p95_line("sale_latency_without_printer_ms", without.sale_ms, "reference");
        p95_line("sale_latency_with_printer_ms", with.sale_ms, "unchanged");
        std::printf("printer_jobs_printed=%zu of %d\n", fake.job_count(), SALES);
    });
}
