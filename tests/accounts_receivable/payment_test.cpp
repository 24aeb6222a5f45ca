/*
 * Takes payments on receivables from the screen down to the database, then reads back balances,
 * payment rows and register cash to see what was really written. Most tests open the register,
 * open the screen on a client, press the payment button and type an amount into the window it
 * returns. The register has to be open before the button is pressed, otherwise no window appears.
 * The last two tests put further DatabaseManager objects on the same server, so that an outdated
 * balance or a simultaneous payment meets the store's own check.
 */
#include <atomic>
#include <thread>

#include "cxc_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

class PaymentTest : public CxcTest {
  protected:
    // Ana owes 10.00 (due first) and 25.00; she is chosen on the screen.
    void SetUp() override {
        CxcTest::SetUp();
        ana_ = client("Ana", "V-1");
        // Due before segunda_, so this is row 0 of the table and the one paid when no row is
        // chosen. Tests that type an amount without choosing a row depend on that order.
        primera_ = receivable(ana_, "10.00", "10.00", "2025-03-01");
        // The two amounts differ, so a mix-up between them shows: the window must offer the 25.00
        // still owed, not 40.00.
        segunda_ = receivable(ana_, "40.00", "25.00", "2025-03-20");
    }
    // Kept out of SetUp so that a test can first open or close the register, or add clients,
    // before the screen loads its list.
    void open_on_ana() {
        open_screen();
        click_debtor("Ana");
    }
    std::int64_t ana_ = 0, primera_ = 0, segunda_ = 0;
};

TEST_F(PaymentTest, PayingExactlyTheBalanceSettlesItAndReloadsTheSameClient) {
    open_register(50);
    open_on_ana();
    // No row chosen: the earliest due date.
    QPointer<PaymentDialog> dialog = press_registrar_abono();
    // A null window here would make the lookups below crash, so the test stops instead of going
    // on.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Registrar Abono");
    EXPECT_EQ(dialog->size(), QSize(400, 500));
    EXPECT_EQ(dialog->findChild<QLabel*>("lbl_factura")->text(), "Factura: V-20250201000001");
    EXPECT_EQ(dialog->findChild<QLabel*>("lbl_saldo_pendiente")->text(),
              "Saldo Pendiente: $ 10.00");
    EXPECT_EQ(dialog->findChild<QComboBox*>("combo_metodo_pago")->currentText(), "Efectivo");
    EXPECT_EQ(dialog->focusWidget(), dialog->findChild<QLineEdit*>("entry_monto_abono"));

    // A successful payment destroys the window, and a QPointer turns null when its object goes, so
    // isNull() below means the window has closed. The labels must therefore be read before this
    // call.
    pay(dialog, "10.00");
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Pago registrado"}));
    EXPECT_EQ(cuenta(primera_, "cuenta_saldo"), "0.00");
    // Only says that the settled receivable is no longer pending; the exact word stored for it is
    // not fixed by this test.
    EXPECT_NE(cuenta(primera_, "cuenta_estado"), "pendiente");
    // Opening cash 50 plus the 10.00 received in cash gives 60.00.
    EXPECT_EQ(server().register_cash(), "60.00");
    const auto pago = server().records("SELECT * FROM cuenta_por_cobrar_pago");
    ASSERT_EQ(pago.size(), 1u);
    EXPECT_EQ(pago[0].at("cuenta_id").to_int(), primera_);
    EXPECT_EQ(pago[0].at("pago_monto").to_string(), "10.00");
    EXPECT_EQ(pago[0].at("metodo_pago_nombre").to_string(), "Efectivo");
    EXPECT_EQ(pago[0].at("metodo_pago_id").to_int(), 1);
    EXPECT_EQ(pago[0].at("usuario_id").to_int(), user_id());

    // Reloaded: the paid receivable is gone, the same client still shown.
    EXPECT_EQ(module_->selected_client(), ana_);
    ASSERT_EQ(module_->receivable_model()->rowCount(), 1);
    EXPECT_EQ(module_->receivable_model()->rows()[0].cuenta_id, segunda_);
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 25.00");
    // The receivable left is due on 2025-03-20, which the fixture's clock does not count as
    // overdue, so only the portfolio total keeps its 25.00.
    EXPECT_EQ(text_of(module_.get(), "lbl_vencido"), "$ 0.00");
    EXPECT_EQ(module_->debtor_model()->index(0, 0).data(DebtorListModel::DeudaTextRole),
              "Deuda: $ 25.00");
}

TEST_F(PaymentTest, TheChosenRowAndMethodAreTheOnesPaid) {
    open_register(0);
    open_on_ana();
    // Row 1 is segunda_. Without this click the window would take primera_ and show 10.00.
    click_receivable_row(1);
    QPointer<PaymentDialog> dialog = press_registrar_abono();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("lbl_saldo_pendiente")->text(),
              "Saldo Pendiente: $ 25.00");
    // Pago Móvil is in bolívares: the payment is booked at the day's rate.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    // The amount is typed in dollars whatever the method, so a method in bolívares does not change
    // the subtraction: 25.00 - 5.50 = 19.50. The comma in "5,5" is read as a decimal separator.
    dialog->findChild<QComboBox*>("combo_metodo_pago")->setCurrentText("Pago Móvil");
    pay(dialog, "5,5");
    EXPECT_EQ(cuenta(segunda_, "cuenta_saldo"), "19.50");
    // The earlier due receivable must stay untouched, which shows that the chosen row overrides
    // the default choice.
    EXPECT_EQ(cuenta(primera_, "cuenta_saldo"), "10.00");
    const auto pago = server().records("SELECT * FROM cuenta_por_cobrar_pago");
    ASSERT_EQ(pago.size(), 1u);
    EXPECT_EQ(pago[0].at("metodo_pago_nombre").to_string(), "Pago Móvil");
    EXPECT_EQ(pago[0].at("metodo_pago_id").to_int(), 2);
}

TEST_F(PaymentTest, BadAmountsAreRefusedAndWriteNothing) {
    open_register(50);
    open_on_ana();
    QPointer<PaymentDialog> dialog = press_registrar_abono();  // balance 10.00
    ASSERT_NE(dialog, nullptr);
    const DialogCall not_a_number{
        DialogKind::warning, "Atención",
        "El campo \"Monto a Abonar ($)\" pide un número, como 12,50 o 12.50."};
    // The same message answers zero and negative amounts, although its text speaks only of
    // exceeding the balance.
    const DialogCall too_much{DialogKind::error, "Error",
                              "Monto inválido (no puede ser mayor al saldo)."};
    struct Case {
        const char* typed;
        // A reference to one of the two calls above, so both must outlive the table.
        const DialogCall& told;
    };
    // Text is refused before any arithmetic: "1e1" would be 10 in scientific notation, exactly the
    // balance, yet it counts as not a number. Amounts that do parse are judged after rounding to
    // cents: "0,004" becomes 0.00 and "10,0051" becomes 10.01, both outside the accepted range of
    // 0.01 to 10.00.
    const Case cases[] = {
        {"abc", not_a_number}, {"10a", not_a_number}, {"1e309", not_a_number},
        {"1e1", not_a_number}, {"nan", not_a_number}, {"inf", not_a_number},
        {"   ", not_a_number}, {"", not_a_number},    {"$5", not_a_number},
        {"0", too_much},       {"0.00", too_much},    {"0,004", too_much},  // zero cents
        {"-5", too_much},      {"10.01", too_much},  // one cent above the balance
        {"10,0051", too_much},                       // rounds to 10.01
    };
    for (const Case& c : cases) {
        // With the record emptied each time, the comparison below proves one box per attempt and
        // no more; otherwise boxes from earlier cases would pile up in it.
        dialogs_->clear_calls();
        pay(dialog, QString::fromUtf8(c.typed));
        // The next case types into this same window, so the loop cannot go on once it has closed.
        ASSERT_FALSE(dialog.isNull()) << c.typed;
        EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{c.told})) << c.typed;
    }
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(cuenta(primera_, "cuenta_saldo"), "10.00");
    EXPECT_EQ(server().register_cash(), "50.00");
    dialog->close();
}

TEST_F(PaymentTest, AClosedRegisterOpensNoPaymentWindow) {
    open_register(30);
    close_register(30);
    open_on_ana();
    // The register is checked before a window is built, hence the null result and the box titled
    // "Caja Cerrada".
    EXPECT_EQ(press_registrar_abono(), nullptr);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Caja Cerrada",
                                            "Debe abrir caja antes de recibir dinero."}));
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(server().register_cash(), "30.00");
}

TEST_F(PaymentTest, ARegisterClosedWhileTheWindowIsOpenIsRefusedByTheStore) {
    open_register(0);
    open_on_ana();
    QPointer<PaymentDialog> dialog = press_registrar_abono();
    ASSERT_NE(dialog, nullptr);
    // Closing the register after the window is up gets past the button's check. The amount 4 is
    // below the 10.00 owed, so the closed register is the only ground for refusal, and it arrives
    // under the plain title "Error".
    close_register(0);
    pay(dialog, "4");
    EXPECT_FALSE(dialog.isNull());
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "Debe abrir caja antes de recibir dinero."}));
    EXPECT_EQ(payments(), 0);
    dialog->close();
}

TEST_F(PaymentTest, AClientWithNothingLeftToPayGetsTheNotice) {
    open_register(0);
    open_on_ana();
    // The order of the amounts matters: the first press takes the 10.00 due earliest, and only
    // after the reload does the second press reach the 25.00. Typing 25 first would exceed the
    // balance on show.
    pay(press_registrar_abono(), "10");
    pay(press_registrar_abono(), "25");
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 0.00");
    EXPECT_TRUE(debtor_names().isEmpty());
    // Still shown with the header of the last load, the table empty.
    EXPECT_EQ(text_of(module_.get(), "lbl_cliente_nombre"), "Ana");
    EXPECT_EQ(module_->receivable_model()->rowCount(), 0);
    EXPECT_EQ(press_registrar_abono(), nullptr);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::warning, "Info",
                                            "Este cliente no tiene deudas pendientes."}));
    EXPECT_EQ(payments(), 2);
}

// Ana owes 35.00 and comes first, Beto 20.00. Paying 25.00 of Ana's puts
// her below Beto, paying the rest takes her off the list; the detail stays on
// her both times, also when Tab gives the list the keyboard focus again
// (which makes its first card the current one).
TEST_F(PaymentTest, PayingTheFirstDebtorKeepsTheDetailOnTheSameClient) {
    const auto beto = client("Beto", "V-2");
    receivable(beto, "20.00", "20.00", "2025-03-10");
    open_register(0);
    open_screen();
    ASSERT_EQ(debtor_names(), (QStringList{"Ana", "Beto"}));
    auto* list = find<QTableView>(module_.get(), "lista_deudores");
    // Compares the selected id, the header and the table rows separately, since the detail could
    // keep one of them and lose another. The ids are expected in table order.
    const auto shows_ana_owing = [&](std::vector<std::int64_t> cuentas) {
        EXPECT_EQ(module_->selected_client(), ana_);
        EXPECT_EQ(text_of(module_.get(), "lbl_cliente_nombre"), "Ana");
        EXPECT_EQ(text_of(module_.get(), "lbl_cliente_doc"), "Doc: V-1");
        std::vector<std::int64_t> shown;
        for (const CuentaPendienteRow& r : module_->receivable_model()->rows())
            shown.push_back(r.cuenta_id);
        EXPECT_EQ(shown, cuentas);
    };
    // The window active again, as after the payment window closes.
    const auto tab_into_the_list = [&] {
        module_->activateWindow();
        // An ASSERT inside a lambda returns from the lambda only, so the test itself carries on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(module_.get()));
        // Starts from the search box because the list comes next in the tab order; the focus check
        // below fails if that order changes.
        click(module_.get(), "entry_buscar_deudor");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), list);
    };

    click_debtor("Ana");
    click_receivable_row(1);
    pay(press_registrar_abono(), "25");
    EXPECT_EQ(debtor_names(), (QStringList{"Beto", "Ana"}));
    shows_ana_owing({primera_});
    tab_into_the_list();
    shows_ana_owing({primera_});

    pay(press_registrar_abono(), "10");
    EXPECT_EQ(debtor_names(), (QStringList{"Beto"}));
    shows_ana_owing({});
    tab_into_the_list();
    // The current card and the selected client are different things: the list now points at Beto
    // while the detail still belongs to Ana.
    EXPECT_EQ(list->currentIndex().row(), 0);  // the focus made Beto's card current
    shows_ana_owing({});

    // Choosing another client is still the person's choice.
    click_debtor("Beto");
    EXPECT_EQ(module_->selected_client(), beto);
    EXPECT_EQ(text_of(module_.get(), "lbl_cliente_nombre"), "Beto");
}

// A second till pays the same receivable while this window still shows the
// old balance: the store, not the window, has the last word.
TEST_F(PaymentTest, AnotherTillPayingFirstLeavesNothingToOverpay) {
    open_register(0);
    open_on_ana();
    QPointer<PaymentDialog> dialog = press_registrar_abono();  // shows 10.00
    ASSERT_NE(dialog, nullptr);
    // Has a data folder of its own but the same server, so this till and the screen meet only in
    // the database.
    DatabaseManager other(server().mysql_json(), log_.logger(), home_ / "data2", credentials_,
                          clock_);
    ASSERT_EQ(other.registrar_abono(primera_, Value("6.00"), 1, "Efectivo", 1, 1),
              (Result{true, "Pago registrado"}));
    // Within the 10.00 the window showed but above the 4.00 left after the other till's 6.00, so
    // the store refuses it and the window stays open for another try.
    pay(dialog, "10");
    EXPECT_FALSE(dialog.isNull());
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error",
                                            "Monto inválido (no puede ser mayor al saldo)."}));
    EXPECT_EQ(cuenta(primera_, "cuenta_saldo"), "4.00");
    dialogs_->clear_calls();
    pay(dialog, "4");
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(cuenta(primera_, "cuenta_saldo"), "0.00");
    // Both tills feed the same register: 6.00 + 4.00 on an opening of 0. The refused 10 adds
    // nothing.
    EXPECT_EQ(server().register_cash(), "10.00");
}

// Two managers (two tills) pay 6.00 of the same 10.00 at the same moment,
// many times over: exactly one wins each round and the balance never goes
// below zero.
TEST_F(PaymentTest, TwoTillsPayingAtOnceNeverGoBelowZero) {
    open_register(0);
    DatabaseManager till_a(server().mysql_json(), log_.logger(), home_ / "a", credentials_, clock_);
    DatabaseManager till_b(server().mysql_json(), log_.logger(), home_ / "b", credentials_, clock_);
    constexpr int ROUNDS = 15;
    int wins = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // A fresh receivable each round, so that every round starts from 10.00 whatever happened
        // before.
        const auto cxc = receivable(ana_, "10.00", "10.00", "2025-03-10");
        // Both threads spin on this flag until it is set, which brings their payments close
        // together; without it the first thread could finish before the second has started.
        std::atomic<bool> go{false};
        Result ra, rb;
        {
            // A jthread joins when it is destroyed, at the closing brace of this block. Each
            // thread writes only its own result, and the join makes both results complete before
            // they are read below; without the block that would be a data race.
            std::jthread a([&] {
                while (!go) std::this_thread::yield();
                ra = till_a.registrar_abono(cxc, Value("6.00"), 1, "Efectivo", 1, 1);
            });
            std::jthread b([&] {
                while (!go) std::this_thread::yield();
                rb = till_b.registrar_abono(cxc, Value("6.00"), 1, "Efectivo", 1, 1);
            });
            go = true;
        }
        // Together the two payments come to 12.00 against 10.00, so both succeeding would leave
        // -2.00 and both failing would lose a valid payment.
        EXPECT_NE(ra.ok, rb.ok) << round << ": " << ra.message << " / " << rb.message;
        const Result& lost = ra.ok ? rb : ra;
        EXPECT_EQ(lost.message, "Monto inválido (no puede ser mayor al saldo).") << round;
        EXPECT_EQ(cuenta(cxc, "cuenta_saldo"), "4.00") << round;
        wins += (ra.ok ? 1 : 0) + (rb.ok ? 1 : 0);
    }
    EXPECT_EQ(wins, ROUNDS);
    EXPECT_EQ(payments(), ROUNDS);
    // Only winning payments reach the register: 15 rounds of 6.00 give 90.00.
    EXPECT_EQ(server().register_cash(), std::to_string(6 * ROUNDS) + ".00");
}

}  // namespace
}  // namespace pos::test
