#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "support/exact_numbers.h"
#include "support/fake_printer.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_files.h"

namespace pos {
namespace {

using namespace std::chrono_literals;
using test::qty;
using test::usd;

// Sales registered on the real server, their tickets on the receipt
// printer's queue, as the checkout does after each commit.
class SaleTicketsTest : public test::ManagerFixture {
  protected:
    void SetUp() override {
        db.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 0 WHERE caja_id = 1");
        product_ = test::seed_row(db, "producto",
                                  {{"producto_codigo", "750100"},
                                   {"producto_nombre", "Harina PAN"},
                                   {"producto_precio_venta_1", Value::decimal("1.50")},
                                   {"producto_stock_total", Value::decimal("100")}});
    }
    void TearDown() override { ReceiptPrinter::stop(); }

    void start_till() {
        PrinterSettings s;
        s.kind = PrinterSettings::Kind::Network;
        s.host = "127.0.0.1";
        s.port = fake.port();
        s.connect_timeout_ms = 300;
        ReceiptPrinter::start(dir.path() / "PrintQueue", s, log.logger());
    }

    // One cash sale of two flours and its ticket; the sale's code.
    std::string sell() {
        clock.advance(std::chrono::seconds(1));  // each sale its own code
        SaleRecord r;
        r.usuario_id = 1;
        r.items = {{product_, "Harina PAN", qty("2"), usd("1.50")}};
        r.total = Value::decimal("3.00");
        const Result done = manager.process_sale(r);
        EXPECT_TRUE(done.ok) << done.message;
        TicketData ticket;
        ticket.codigo = done.message;
        ticket.lineas = {{"2", "Harina PAN", Money::from_cents(300)}};
        ticket.total = Money::from_cents(300);
        ticket.cajero = "Admin";
        EXPECT_TRUE(ReceiptPrinter::print_sale(ticket));
        return done.message;
    }

    static std::string code_on(const test::FakePrinter::Job& job) {
        for (const auto& line : test::text_lines(job.events()))
            if (line.rfind("TICKET: ", 0) == 0) return line.substr(8);
        return {};
    }

    test::TempDir dir;
    test::FakePrinter fake;
    std::int64_t product_ = 0;
};

// Twenty sales with the printer off, the till restarted after ten: every
// sale is stored, and once the printer is back each ticket prints once, in
// the order of the sales, within 5 s; a later start prints none again.
TEST_F(SaleTicketsTest, PrinterOffTwentySalesAndARestartLoseAndDoubleNone) {
    fake.power_off();
    start_till();
    std::vector<std::string> codes;
    for (int i = 0; i < 10; ++i) codes.push_back(sell());
    ReceiptPrinter::stop();  // the till closes with ten tickets unprinted
    start_till();
    for (int i = 0; i < 10; ++i) codes.push_back(sell());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM venta").to_int(), 20);
    EXPECT_EQ(ReceiptPrinter::state().pending, 20u);
    EXPECT_EQ(fake.job_count(), 0u);

    fake.power_on();
    ASSERT_TRUE(ReceiptPrinter::wait_drained(5s));
    std::vector<std::string> printed;
    for (const auto& job : fake.jobs()) printed.push_back(code_on(job));
    EXPECT_EQ(printed, codes);

    ReceiptPrinter::stop();
    start_till();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(fake.job_count(), 20u);
}

}  // namespace
}  // namespace pos
