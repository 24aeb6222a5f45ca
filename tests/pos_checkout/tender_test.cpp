// The tender at the checkout worked with the keys alone, as a cashier does:
// F5 brings the confirmation up holding the keyboard, the amounts are typed
// over, F3 adds a payment line, F4 gives the change in bolívares, Tab walks
// the fields and Return registers. The database is read afterwards.
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>

#include "core/document_readers.h"
#include "modules/pos/checkout_dialog.h"
#include "qt_support/checkout_driver.h"
#include "qt_support/terminal_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

class TenderTest : public TerminalTest {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (HasFatalFailure()) return;
        add_product("740", "Queso Llanero", 7.40, 10);
        open_register(20.0);
    }

    // A $ 7.40 sale in the cart (at 36.50 Bs/$ unless no rate is known), F5
    // pressed where the keyboard is: the confirmation holding it.
    CheckoutDialog* ring_up(bool rate_known = true) {
        if (rate_known) {
            EXPECT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
        }
        open_terminal();
        add_to_cart("740");
        activate();
        press(Qt::Key_F5);
        return checkout_with_keyboard();
    }

    QWidget* focused() const { return QApplication::focusWidget(); }

    // The stored payment lines: method, currency, amount, its dollars, reference.
    std::vector<std::string> stored_lines() {
        std::vector<std::string> out;
        for (const Row& r :
             server().query("SELECT metodo_pago_nombre, venta_pago_moneda, venta_pago_monto, "
                            "venta_pago_monto_usd, venta_pago_referencia FROM venta_pago "
                            "ORDER BY venta_pago_id"))
            out.push_back(r[0].to_string() + " " + r[1].to_string() + " " + r[2].to_string() +
                          " = $" + r[3].to_string() +
                          (r[4].to_string().empty() ? "" : " ref " + r[4].to_string()));
        return out;
    }
    // The sale's paid and change in dollars, and the change as handed over.
    std::string stored_change() {
        const auto rows = server().query(
            "SELECT venta_pagado, venta_cambio, venta_cambio_moneda, venta_cambio_monto FROM "
            "venta");
        if (rows.size() != 1) return "sales: " + std::to_string(rows.size());
        return "pagado " + rows[0][0].to_string() + " cambio " + rows[0][1].to_string() + " = " +
               rows[0][2].to_string() + " " + rows[0][3].to_string();
    }
};

TEST_F(TenderTest, ExactCashIsF5ThenReturn) {
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(focused()->objectName(), "entry_monto_0");
    EXPECT_EQ(text_of(checkout, "combo_metodo_0"), "Efectivo");
    EXPECT_EQ(text_of(checkout, "lbl_moneda_0"), "USD");
    EXPECT_EQ(text_of(checkout, "entry_monto_0"), "7.40");
    EXPECT_EQ(text_of(checkout, "lbl_total_bs"), "TOTAL Bs (BCV): 270.10");

    press(Qt::Key_Return);

    EXPECT_EQ(open_checkout(), nullptr);
    EXPECT_EQ(dialogs_->last().title, "Éxito");
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{"Efectivo USD 7.40 = $7.40"}));
    EXPECT_EQ(stored_change(), "pagado 7.40 cambio 0.00 = USD 0.00");
}

TEST_F(TenderTest, TenDollarsInCashForASaleOf740GiveTheChangeInBolivars) {
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    type("10");  // over the offered amount, which the keyboard holds selected
    EXPECT_EQ(text_of(checkout, "lbl_cambio"), "CAMBIO: $ 2.60");
    press(Qt::Key_F4);
    EXPECT_EQ(text_of(checkout, "lbl_cambio"), "CAMBIO: Bs 94.90");
    EXPECT_EQ(text_of(checkout, "lbl_recibido"), "RECIBIDO: $ 10.00");

    press(Qt::Key_Return);

    EXPECT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{"Efectivo USD 10.00 = $10.00"}));
    // 2.60 x 36.5, to the cent by the core's rule.
    EXPECT_EQ(stored_change(), "pagado 10.00 cambio 2.60 = Bs 94.90");
}

TEST_F(TenderTest, FiveDollarsInCashAndTheRestByPagoMovilWithItsReference) {
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    type("5");
    EXPECT_EQ(text_of(checkout, "lbl_falta"), "FALTA: $ 2.40 (Bs 87.60)");
    press(Qt::Key_F3);
    EXPECT_EQ(focused()->objectName(), "combo_metodo_1");
    type("Pago");
    EXPECT_EQ(text_of(checkout, "combo_metodo_1"), "Pago Móvil");
    EXPECT_EQ(text_of(checkout, "lbl_moneda_1"), "Bs");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused()->objectName(), "entry_monto_1");
    EXPECT_EQ(text_of(checkout, "entry_monto_1"), "87.60") << "the remainder in bolívares";
    press(Qt::Key_Tab);
    EXPECT_EQ(focused()->objectName(), "entry_referencia_1");
    type("0412-778899");

    press(Qt::Key_Return);

    EXPECT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{
                                  "Efectivo USD 5.00 = $5.00",
                                  "Pago Móvil Bs 87.60 = $2.40 ref 0412-778899",
                              }));
    EXPECT_EQ(stored_change(), "pagado 7.40 cambio 0.00 = USD 0.00");
}

TEST_F(TenderTest, AMissingReferenceIsRefusedNamingTheFieldAndNothingIsWritten) {
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    type("5");
    press(Qt::Key_F3);
    type("Pago");
    press(Qt::Key_Return);

    ASSERT_FALSE(dialogs_->calls().empty());
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Atención",
                                            "Referencia de Pago Móvil: es obligatoria."}));
    EXPECT_EQ(open_checkout(), checkout) << "the confirmation stays for the mending";
    EXPECT_EQ(focused()->objectName(), "entry_referencia_1");
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(count("venta_pago"), 0);
    EXPECT_EQ(term().carrito().size(), 1u);

    // Typed now, the same Return sells.
    type("55512");
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs_->last().title, "Éxito");
    EXPECT_EQ(stored_lines().size(), 2u);
}

// Lines beyond three scroll: the window keeps the size that fits a laptop
// screen, and the keyboard goes to the line just added.
TEST_F(TenderTest, MoreLinesScrollInsteadOfGrowingTheWindow) {
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    const QSize before = checkout->size();
    type("1");
    for (int i = 0; i < 4; ++i) press(Qt::Key_F3);
    EXPECT_EQ(checkout->size(), before);
    EXPECT_EQ(focused()->objectName(), "combo_metodo_4");
    EXPECT_TRUE(focused()->visibleRegion().boundingRect().height() > 0) << "scrolled out of sight";
}

// IGTF on: its own line on the confirmation, the dollar line offered with
// it, stored with the sale and printed on the ticket.
TEST_F(TenderTest, TheIgtfIsItsOwnLineOfferedStoredAndPrinted) {
    ASSERT_TRUE(db().update_config("igtf_activo", Value(1)).ok);
    ASSERT_TRUE(db().update_config("igtf_porcentaje", Value("3")).ok);
    CheckoutDialog* checkout = ring_up();
    ASSERT_NE(checkout, nullptr);
    ASSERT_TRUE(find<QWidget>(checkout, "lbl_igtf")->isVisible());
    EXPECT_EQ(text_of(checkout, "lbl_igtf"), "IGTF (3%): $ 0.22");
    EXPECT_EQ(text_of(checkout, "entry_monto_0"), "7.62") << "7.40 and 3 % of it";

    press(Qt::Key_Return);

    EXPECT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    EXPECT_EQ(server().scalar("SELECT venta_igtf FROM venta").to_string(), "0.22");
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{"Efectivo USD 7.62 = $7.62"}));
    ASSERT_TRUE(PrintService::wait_idle());
    const std::string code = server().scalar("SELECT venta_codigo FROM venta").to_string();
    const PdfDoc ticket = read_pdf(home_ / "Desktop" / "Sistema_POS_Data" / "Tickets_PDF" /
                                   ("Ticket_" + code + ".pdf"));
    EXPECT_TRUE(ticket.has_line("IGTF 3%: $0.22")) << ticket.joined();
    EXPECT_TRUE(ticket.has_line("TOTAL CON IGTF: $7.62")) << ticket.joined();
}

// With no rate known nothing in bolívares is made up or taken: the
// confirmation says so, a bolívar line is refused naming the rate, and the
// sale can still be paid in dollars.
TEST_F(TenderTest, BolivarsAreRefusedUntilARateIsEntered) {
    CheckoutDialog* checkout = ring_up(false);
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(text_of(checkout, "lbl_total_bs"), "TOTAL Bs: ---");
    EXPECT_EQ(text_of(checkout, "lbl_tasa_aviso"),
              "Tasa no disponible: ingrésela con «Actualizar Tasa» en el menú.");
    EXPECT_TRUE(find<QWidget>(checkout, "lbl_sin_tasa")->isVisible());
    type("5");
    press(Qt::Key_F3);
    type("Pago");
    EXPECT_EQ(text_of(checkout, "entry_monto_1"), "") << "no bolívars offered without a rate";
    EXPECT_EQ(find<QLineEdit>(checkout, "entry_monto_1")->placeholderText(), "---");
    press(Qt::Key_Tab);
    type("250");
    press(Qt::Key_Tab);
    type("1234");
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención",
                          "Tasa no disponible: ingrese la tasa antes de cobrar en bolívares."}));
    EXPECT_EQ(count("venta"), 0);

    // Back to the cart, and the same sale in dollars.
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == term().scanner_entry(); }, 2000));
    press(Qt::Key_F5);
    ASSERT_NE(checkout_with_keyboard(), nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    EXPECT_EQ(stored_lines(), (std::vector<std::string>{"Efectivo USD 7.40 = $7.40"}));
    EXPECT_NE(server().scalar("SELECT tasa_cambio FROM venta").to_string(), "1.00000000")
        << "the sale kept an invented rate";
}

}  // namespace
}  // namespace pos::test
