#include <algorithm>
#include <chrono>

#include <QLabel>

#include "core/documents/receipt_printer.h"
#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"
#include "support/fake_printer.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// The terminal on a till whose receipt printer is the fake one.
class CheckoutPrinterTest : public TerminalTest {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (HasFatalFailure()) return;
        PrinterSettings s;
        s.kind = PrinterSettings::Kind::Network;
        s.host = "127.0.0.1";
        s.port = fake_.port();
        s.connect_timeout_ms = 300;
        ReceiptPrinter::start(home_ / "PrintQueue", s, log_.logger());
        add_product("750100", "Harina PAN", 1.50, 10);
        open_register(10.0);
    }
    void TearDown() override {
        ReceiptPrinter::stop();
        TerminalTest::TearDown();
    }

    // Rings a sale of two flours; its code.
    std::string sell(bool credito) {
        if (credito) {
            const std::int64_t ana = add_client("Ana Pérez", 100.0);
            term().set_client_from_modal({QString::number(ana), QStringLiteral("Ana Pérez")});
            click(terminal_.get(), "btn_credito");
        }
        add_to_cart("750100", 2);
        finalizar();
        test::answer_checkout(true);
        const DialogCall done = dialogs_->last();
        EXPECT_EQ(done.title, "Éxito") << done.text.toStdString();
        // "Venta Contado registrada: V-…" on the box's first line.
        return done.text.section(QLatin1Char('\n'), 0, 0)
            .section(QStringLiteral(": "), 1)
            .toStdString();
    }

    static bool pulses(const FakePrinter::Job& job) {
        const auto events = job.events();
        return std::any_of(events.begin(), events.end(), [](const PrinterEvent& e) {
            return e.kind == PrinterEvent::Kind::Pulse;
        });
    }

    FakePrinter fake_;
};

struct SaleCase {
    const char* name;
    bool credito;
    bool drawer;
    const char* tipo_line;
};

// A cash sale prints its ticket and opens the drawer; a credit sale prints
// and leaves it shut.
TEST_F(CheckoutPrinterTest, TicketPrintsAndTheDrawerOpensOnlyForCash) {
    const SaleCase cases[] = {{"cash", false, true, "TIPO: Contado"},
                              {"credit", true, false, "TIPO: Crédito"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.clear();
        open_terminal();
        const std::string codigo = sell(c.credito);
        ASSERT_TRUE(fake_.wait_for_jobs(1, 5s));
        const auto job = fake_.jobs()[0];
        EXPECT_EQ(pulses(job), c.drawer);
        const auto lines = text_lines(job.events());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.tipo_line), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "TICKET: " + codigo), lines.end());
        EXPECT_EQ(job.events().back().str(), "cut partial");
        server().exec("DELETE FROM venta_detalle");
        server().exec("DELETE FROM cuenta_por_cobrar");
        server().exec("DELETE FROM venta");
    }
}

// With the printer off the sale goes through at once, the cashier sees why
// no ticket came out and how many wait, and they print when it is back.
TEST_F(CheckoutPrinterTest, PrinterOffIsShownBeforeTheNextSaleAndTheTicketFollows) {
    fake_.power_off();
    open_terminal();
    auto* status = child<QLabel>("lbl_impresora");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisible());
    sell(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 3000));
    EXPECT_EQ(status->text(),
              QString::fromStdString("⚠ No hay conexión con la impresora de red 127.0.0.1:" +
                                     std::to_string(fake_.port()) +
                                     ": revise que esté encendida y conectada a la red. Tickets en "
                                     "espera: 1; se imprimirán solos al volver."));
    fake_.power_on();
    ASSERT_TRUE(fake_.wait_for_jobs(1, 5s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }, 3000));
}

}  // namespace
}  // namespace pos::test
