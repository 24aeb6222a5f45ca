/*
 * Drives the cash-register screen through its named widgets and compares three things after an
 * action: the dialogs it raised, the row held in the caja table, and the view on show. CashierTest
 * supplies the steps: build() makes a screen, type_and_click() works it, and state() reads the row
 * by SQL so that a label alone does not decide a test. Sales go straight to the store through
 * sell(), so an open screen shows them after refresh() or a new build(). CashierLookTest reuses
 * all this to check fonts, sizes, colours and layout, and to save a picture of each view.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "core/auth.h"
#include "core/base/payment.h"
#include "core/document_readers.h"
#include "core/documents/printer.h"
#include "modules/cashier/cashier_module.h"
#include "modules/cashier/resumen_model.h"
#include "qt_support/colour_checks.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/exact_numbers.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

// The status and cash columns of the register row, kept as text so that a comparison is exact to
// the digit: "150.00" and "150" are different states.
struct RegisterState {
    std::string estado;
    std::string efectivo;
    bool operator==(const RegisterState&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RegisterState. Without it a failed comparison prints the raw bytes of the struct.
void PrintTo(const RegisterState& s, std::ostream* out) {
    *out << "{" << s.estado << ", " << s.efectivo << "}";
}

// What the close answers: the store's words and where the Z summary goes.
const QString CLOSED = QStringLiteral(
    "Caja cerrada correctamente\n\nEl resumen Z se guarda en la carpeta Reportes_Exportados.");

// Owns the screen under test. A test may call build() several times, and each call replaces the
// former screen, so widget pointers taken before it must not be used after it.
class CashierTest : public ScreenTest {
  protected:
    // The screen goes first because it was built on the database and login that the base fixture
    // provides; the base is taken down after it.
    void TearDown() override {
        screen_.reset();
        ScreenTest::TearDown();
    }

    // Uses the fixture's own login unless another one is passed. The new screen is constructed
    // before the assignment destroys the old one, so for a moment both exist.
    CashierModule* build(AuthSystem* as = nullptr) {
        screen_ = std::make_unique<CashierModule>(nullptr, db(), as ? *as : auth());
        screen_->resize(1100, 700);
        screen_->show();
        // Lets the pending show and layout events run, so that sizes and focus are in place before
        // a test looks at them.
        QTest::qWait(0);
        return screen_.get();
    }

    // Searches the whole widget tree by object name and gives null when no child has both that
    // name and the type T. Tests that dereference the result directly first assert which view is
    // on show.
    template <class T>
    T* find(const char* name) const {
        return screen_->findChild<T*>(QLatin1String(name));
    }
    // Name of the view on show; "" when there is none.
    std::string view() const {
        // Goes by whether the view's widget exists, not by whether it is visible, so a hidden
        // leftover of the former view would also count and trip the check below.
        const bool closed = find<QWidget>("vista_cerrada") != nullptr;
        const bool open = find<QWidget>("vista_abierta") != nullptr;
        EXPECT_FALSE(closed && open) << "both views are present";
        return closed ? "vista_cerrada" : open ? "vista_abierta" : "";
    }
    // Touches just the one entry. What another entry of the same view holds, pre-filled or set
    // earlier, is still there when the button is clicked.
    void type_and_click(const char* entry, const QString& value, const char* button) {
        retype(screen_.get(), entry, value);
        click(screen_.get(), button);
    }

    // Reads the shared row, caja_id 1, past the screen and the store class. If there is not
    // exactly one such row the result is two empty strings, which match none of the states
    // expected by the tests.
    RegisterState state() {
        const auto rows =
            server().query("SELECT caja_estado, caja_efectivo FROM caja WHERE caja_id = 1");
        if (rows.size() != 1) return {};
        return {rows[0][0].to_string(), rows[0][1].to_string()};
    }

    // A sale of one item at `price`, paid by `tender` (none: exactly in cash
    // dollars); each sale a second later (the code is the time).
    Result sell(const std::string& price, const std::string& tipo = "Contado",
                std::optional<std::int64_t> cliente = std::nullopt, Tender tender = {},
                const std::string& referencia = {}) {
        // The counter gives codes P1, P2 and so on, so that several sales in one test do not ask
        // for the same product code twice.
        const auto id = add_product("P" + std::to_string(++products_), "Producto", 1.0, 100.0);
        clock_.advance(std::chrono::seconds(1));
        SaleRecord r;
        r.usuario_id = user_id();
        // The single item has quantity 1, so the total is the item's price and the two cannot
        // disagree.
        r.total = Value::decimal(price);
        r.items = {SaleItem{id, "Producto", test::qty("1"), test::usd(price)}};
        r.tipo_pago = tipo;
        r.cliente_id = cliente;
        r.tasa = test::rate("36.5");
        // Writes the reference on each payment line of the local copy of the tender. With no
        // reference given, whatever the lines already carry is kept, as with the "778" set in the
        // split payment further down.
        if (!referencia.empty())
            for (PaymentLine& line : tender.lines) line.referencia = referencia;
        r.tender = std::move(tender);
        return db().process_sale(r);
    }

    // Null until a test calls build(); the helpers that read widgets go through it, so build() has
    // to come first.
    std::unique_ptr<CashierModule> screen_;
    int products_ = 0;
};

// Runs the full cycle once per typed amount: closed view, opening, open view, closing. The
// register holds 42.00 from an earlier session each time, and that amount must show up nowhere.
TEST_F(CashierTest, ClosedViewOpensWithTheTypedAmountWhateverTheRegisterHeld) {
    struct Case {
        const char* typed;
        const char* typed_bs;
        // Dollars only: the row's caja_efectivo column is compared with the dollar entry, while
        // the bolívares are checked through the labels.
        const char* stored;
        const char* shown;     // "Monto Inicial" and the total
        const char* shown_bs;  // the same in bolívares
        const char* prefill;   // the closing entry
    };
    // Both ways of writing a number are covered. Where both separators appear the later one is the
    // decimal mark, so "1.234,5" and "1,234.5" both mean 1234.50. Blanks around the number are
    // dropped, and a negative amount is taken as typed.
    const std::vector<Case> cases = {
        {"150", "0.00", "150.00", "$ 150.00", "Bs 0.00", "150.00"},
        {" 1234.5 ", "2500", "1234.50", "$ 1,234.50", "Bs 2,500.00", "1234.50"},
        {"0.255", "0.005", "0.26", "$ 0.26", "Bs 0.01", "0.26"},  // half away from zero
        {"36,50", "1.234,5", "36.50", "$ 36.50", "Bs 1,234.50", "36.50"},
        {"1,234.5", "0", "1234.50", "$ 1,234.50", "Bs 0.00", "1234.50"},
        {"-20", "0", "-20.00", "$ -20.00", "Bs 0.00", "-20.00"},
        {"0.00", "10", "0.00", "$ 0.00", "Bs 10.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Leaves a closed row that holds 42.00. A view that took its opening amount from the row
        // would then show 42.00 in place of the 0.00 expected below.
        open_register(42.0);
        close_register(42.0);
        // The dialogs are compared as a complete list, so calls recorded in the round before have
        // to be dropped first.
        dialogs_->clear_calls();
        build();
        ASSERT_EQ(view(), "vista_cerrada");
        EXPECT_EQ(find<QLineEdit>("entry_monto_inicial")->text(), "0.00");
        EXPECT_EQ(find<QLineEdit>("entry_monto_inicial_bs")->text(), "0.00");

        // Must be set before the click, because the one button sends both entries.
        find<QLineEdit>("entry_monto_inicial_bs")->setText(QString::fromUtf8(c.typed_bs));
        type_and_click("entry_monto_inicial", QString::fromUtf8(c.typed), "btn_abrir_caja");
        EXPECT_EQ(
            dialogs_->calls(),
            (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Caja abierta correctamente"}}));
        EXPECT_EQ(state(), (RegisterState{"abierta", c.stored}));
        ASSERT_EQ(view(), "vista_abierta");
        EXPECT_EQ(text_of(screen_.get(), "lbl_monto_inicial"), c.shown);
        EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), c.shown);
        EXPECT_EQ(text_of(screen_.get(), "lbl_monto_inicial_bs"), c.shown_bs);
        EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo_bs"), c.shown_bs);
        // No sale is made here, so sell() has not advanced the clock and each round expects the
        // same opening minute.
        EXPECT_EQ(text_of(screen_.get(), "lbl_fecha_apertura"), "03/03/2025 14:05");
        EXPECT_EQ(text_of(screen_.get(), "lbl_caja"), "Compartida");
        EXPECT_EQ(text_of(screen_.get(), "lbl_usuario"),
                  QString::fromStdString(auth().current_user()->nombre));
        // The entry is pre-filled without the currency sign or thousands separator that the labels
        // carry: "1234.50" beside "$ 1,234.50".
        EXPECT_EQ(find<QLineEdit>("entry_monto_real")->text(), c.prefill);
        // The next round begins with open_register(), so this one has to end with the register
        // closed.
        close_register(0.0);
    }
}

// The opening amount stays as it was typed; the cash grows with the cash
// sales only, and the count is compared with it.
TEST_F(CashierTest, CashSalesAddUpAndClosingWithAShortfallAsksWithTheDifference) {
    build();
    type_and_click("entry_monto_inicial", "150", "btn_abrir_caja");
    ASSERT_EQ(view(), "vista_abierta");

    // The sales bypass the screen, which is why the label still reads 150.00 until refresh(): then
    // 150.00 + 20.00 + 5.50 gives 175.50.
    ASSERT_TRUE(sell("20.00").ok);
    ASSERT_TRUE(sell("5.50").ok);
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 150.00")
        << "read once when the view is built";
    screen_->refresh();
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 175.50");
    EXPECT_EQ(text_of(screen_.get(), "lbl_monto_inicial"), "$ 150.00");
    // The refresh also moves the pre-filled count along with the expected cash, so closing without
    // typing would mean no difference.
    EXPECT_EQ(find<QLineEdit>("entry_monto_real")->text(), "175.50");
    EXPECT_EQ(find<QLineEdit>("entry_monto_real_bs")->text(), "0.00");

    dialogs_->clear_calls();
    // The answer is scripted before the click, since the question comes up while the click is
    // being handled.
    dialogs_->answer_yes_no(true);
    // Counts 170.00 against an expected 175.50, so the question must show 170.00 - 175.50 = -5.50.
    // The bolívares agree and get no difference line.
    type_and_click("entry_monto_real", "170", "btn_cerrar_caja");
    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{
                                     {DialogKind::question, "Confirmar Cierre",
                                      "¿Cerrar caja ahora?\n\nEsperado: $ 175.50\nReal: $ 170.00\n"
                                      "Esperado: Bs 0.00\nReal: Bs 0.00\n\nDiferencia: $ -5.50"},
                                     {DialogKind::info, "Caja Cerrada", CLOSED}}));
    // The row keeps the counted amount, not the expected one.
    EXPECT_EQ(state(), (RegisterState{"cerrada", "170.00"}));
    ASSERT_EQ(view(), "vista_cerrada");
    // The next opening starts from zero again; the 170.00 just counted is not carried over as a
    // suggestion.
    EXPECT_EQ(find<QLineEdit>("entry_monto_inicial")->text(), "0.00");
}

// Checks the wording of the question for each mix of differences, and that the answer alone
// decides whether the register closes. Yes stores the counted dollars; no leaves the row at its
// 100.00.
TEST_F(CashierTest, ClosingQuestionAndAnswer) {
    struct Case {
        std::optional<QString> typed;     // none: the pre-filled amount
        std::optional<QString> typed_bs;  // none: the pre-filled amount
        bool yes;
        QString question;
        RegisterState after;
        const char* view;
    };
    // The two fixed parts of the question; each case adds the counted amounts and the difference
    // lines. A currency gets a difference line just when its count is off, and one blank line
    // stands before the first of them.
    const QString head = QStringLiteral("¿Cerrar caja ahora?\n\nEsperado: $ 100.00\nReal: ");
    const QString bs = QStringLiteral("\nEsperado: Bs 0.00\nReal: ");
    // The count is rounded to cents before it is compared: "100.0041" becomes 100.00 and shows no
    // difference, while "99.99" shows -0.01. With both currencies off, the dollar line comes
    // before the bolívar line.
    const std::vector<Case> cases = {
        {std::nullopt,
         std::nullopt,
         true,
         head + "$ 100.00" + bs + "Bs 0.00",
         {"cerrada", "100.00"},
         "vista_cerrada"},
        {"100.0041",
         std::nullopt,
         true,
         head + "$ 100.00" + bs + "Bs 0.00",
         {"cerrada", "100.00"},
         "vista_cerrada"},
        {"1.250,75",
         std::nullopt,
         true,
         head + "$ 1,250.75" + bs + "Bs 0.00\n\nDiferencia: $ 1,150.75",
         {"cerrada", "1250.75"},
         "vista_cerrada"},
        {"99.99",
         "35.5",
         true,
         head + "$ 99.99" + bs + "Bs 35.50\n\nDiferencia: $ -0.01\nDiferencia: Bs 35.50",
         {"cerrada", "99.99"},
         "vista_cerrada"},
        {std::nullopt,
         "-3",
         true,
         head + "$ 100.00" + bs + "Bs -3.00\n\nDiferencia: Bs -3.00",
         {"cerrada", "100.00"},
         "vista_cerrada"},
        {"90",
         std::nullopt,
         false,
         head + "$ 90.00" + bs + "Bs 0.00\n\nDiferencia: $ -10.00",
         {"abierta", "100.00"},
         "vista_abierta"},
        {std::nullopt,
         std::nullopt,
         false,
         head + "$ 100.00" + bs + "Bs 0.00",
         {"abierta", "100.00"},
         "vista_abierta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString() + (c.yes ? " / yes" : " / no"));
        // A round answered with no leaves the register open at 100.00, so the next one can use it
        // as it stands. After a yes it is closed and has to be opened again.
        if (!db().get_caja_abierta(user_id())) open_register(100.0);
        // A fresh screen brings back the pre-filled amounts; otherwise the "90" typed in a
        // declined round would still be in the entry for the next one.
        build();
        ASSERT_EQ(view(), "vista_abierta");
        dialogs_->clear_calls();
        dialogs_->answer_yes_no(c.yes);
        // An absent value leaves the pre-filled amount alone, which is not the same as setting an
        // empty text: an empty entry is refused as not being a number.
        if (c.typed) find<QLineEdit>("entry_monto_real")->setText(*c.typed);
        if (c.typed_bs) find<QLineEdit>("entry_monto_real_bs")->setText(*c.typed_bs);
        click(screen_.get(), "btn_cerrar_caja");
        std::vector<DialogCall> expected = {{DialogKind::question, "Confirmar Cierre", c.question}};
        // The closing notice belongs to a yes only; after a no the question must be the sole
        // dialog.
        if (c.yes) expected.push_back({DialogKind::info, "Caja Cerrada", CLOSED});
        EXPECT_EQ(dialogs_->calls(), expected);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(view(), c.view);
    }
}

// The register worked from the keyboard alone: the amount has the focus on
// each view, typing replaces it, Tab reaches the bolívares and Return does
// what the view's button does.
TEST_F(CashierTest, TheAmountTakesTheKeyboardAndReturnActsAsTheButton) {
    build();
    screen_->activateWindow();
    // Keyboard focus belongs to the active window, so without this wait focusWidget() could still
    // be null when the first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
    // Asked anew at each use, because Tab moves the focus and opening or closing replaces the view
    // along with its entries.
    auto focused = [] { return QApplication::focusWidget(); };
    ASSERT_EQ(focused(), find<QLineEdit>("entry_monto_inicial"));
    QTest::keyClicks(focused(), "75.5");
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), find<QLineEdit>("entry_monto_inicial_bs"));
    // Selects the whole text first, so that 300 replaces the 0.00 in the entry and does not join
    // on to it.
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), "300");
    // Return is pressed in the bolívares entry, which shows that the second entry also triggers
    // the button, not just the first.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_EQ(state(), (RegisterState{"abierta", "75.50"}));
    ASSERT_EQ(view(), "vista_abierta");
    EXPECT_EQ(text_of(screen_.get(), "lbl_monto_inicial_bs"), "Bs 300.00");

    // Waits for the focus to arrive, since it may settle later than the new view appears. Keys
    // sent too soon would go to another widget or to none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == find<QLineEdit>("entry_monto_real"); }));
    dialogs_->answer_yes_no(true);
    QTest::keyClicks(focused(), "80");
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::qWait(0);
    // Only the dollars were retyped: 80.00 - 75.50 gives 4.50, and the bolívares keep their
    // pre-filled 300.00 and so add no line.
    EXPECT_TRUE(dialogs_->saw(DialogKind::question, "Confirmar Cierre",
                              "¿Cerrar caja ahora?\n\nEsperado: $ 75.50\nReal: $ 80.00"
                              "\nEsperado: Bs 300.00\nReal: Bs 300.00\n\nDiferencia: $ 4.50"));
    EXPECT_EQ(state(), (RegisterState{"cerrada", "80.00"}));
    EXPECT_EQ(view(), "vista_cerrada");
    EXPECT_EQ(focused(), find<QLineEdit>("entry_monto_inicial"));
}

// Each refusal names the entry as its caption reads and says what it takes.
TEST_F(CashierTest, AnEntryThatIsNotAnAmountIsRefusedByNameAndNothingIsSent) {
    struct Bad {
        const char* typed;
        const char* refusal;  // after 'El campo "<caption>"'
    };
    // "1,250" is refused because a lone comma before three digits can be read as thousands or as
    // decimals. "1.23,5" has a group of two digits before the decimal comma. Exponents and
    // currency signs are not taken as part of a number either.
    const Bad bad[] = {
        {"abc", " pide un número, como 12,50 o 12.50."},
        {"", " pide un número, como 12,50 o 12.50."},
        {"  ", " pide un número, como 12,50 o 12.50."},
        {"12abc", " pide un número, como 12,50 o 12.50."},
        {"1e3", " pide un número, como 12,50 o 12.50."},
        {"$5", " pide un número, como 12,50 o 12.50."},
        {"-", " pide un número, como 12,50 o 12.50."},
        {".", " pide un número, como 12,50 o 12.50."},
        {"1,250", " no deja claro si \"1,250\" es 1250 o 1,25: escriba 1250 o 1,25."},
        {"1.23,5",
         " tiene los separadores de miles mal puestos: escriba el número sin ellos, "
         "como 12,50 o 12.50."},
    };
    // One entry of one view, with the button that sends it, the caption the refusal must quote and
    // the row that must survive.
    struct ViewCase {
        bool open;
        const char* entry;
        const char* button;
        const char* caption;
        RegisterState held;
        const char* view;
    };
    // The closed cases come with 42.00 and the open ones with 60.00, so the state compared below
    // also tells which preparation was in force.
    const std::vector<ViewCase> views = {
        {false,
         "entry_monto_inicial",
         "btn_abrir_caja",
         "Monto Inicial ($)",
         {"cerrada", "42.00"},
         "vista_cerrada"},
        {false,
         "entry_monto_inicial_bs",
         "btn_abrir_caja",
         "Monto Inicial (Bs)",
         {"cerrada", "42.00"},
         "vista_cerrada"},
        {true,
         "entry_monto_real",
         "btn_cerrar_caja",
         "Monto Real en Caja ($)",
         {"abierta", "60.00"},
         "vista_abierta"},
        {true,
         "entry_monto_real_bs",
         "btn_cerrar_caja",
         "Monto Real en Caja (Bs)",
         {"abierta", "60.00"},
         "vista_abierta"},
    };
    for (const ViewCase& v : views) {
        const bool open = db().get_caja_abierta(user_id()).has_value();
        if (v.open && !open) open_register(60.0);
        // Closing needs an open register, so a closed one is first opened with 42.00. Either way
        // the row ends up closed and holding 42.00.
        if (!v.open) {
            if (!open) open_register(42.0);
            close_register(42.0);
        }
        // One screen serves all the bad entries of a case, so each refusal must also leave the
        // screen fit for the next try. The entry not under test keeps its valid pre-filled amount,
        // and the refusal can only concern the one typed into.
        build();
        ASSERT_EQ(view(), v.view);
        for (const Bad& b : bad) {
            SCOPED_TRACE(std::string(v.view) + ": \"" + b.typed + "\"");
            dialogs_->clear_calls();
            // A question here would fail the test: none is scripted.
            type_and_click(v.entry, QString::fromUtf8(b.typed), v.button);
            // The caption is quoted without the colon that its label shows on the screen.
            const QString refusal =
                QStringLiteral("El campo \"%1\"").arg(QString::fromUtf8(v.caption)) +
                QString::fromUtf8(b.refusal);
            EXPECT_EQ(dialogs_->calls(),
                      (std::vector<DialogCall>{{DialogKind::warning, "Atención", refusal}}));
            EXPECT_EQ(state(), v.held);
            EXPECT_EQ(view(), v.view);
        }
    }
}

// There is one register for everybody: the user label follows whoever is logged in at this screen,
// not whoever opened the register.
TEST_F(CashierTest, AnotherUserSeesTheOpenRegisterUnderTheirOwnName) {
    const Result added =
        db().add_user("vendedora", "pw-vendedora", "Carla", "Rojas", "carla@x.com", "Vendedor");
    ASSERT_TRUE(added.ok) << added.message;
    AuthSystem seller(db());
    ASSERT_TRUE(seller.authenticate("vendedora", "pw-vendedora").ok);
    // If both users had the same first name, the label checks below would pass without proving
    // anything.
    ASSERT_NE(auth().current_user()->nombre, "Carla");

    build();
    type_and_click("entry_monto_inicial", "150", "btn_abrir_caja");
    ASSERT_EQ(view(), "vista_abierta");
    EXPECT_EQ(text_of(screen_.get(), "lbl_usuario"),
              QString::fromStdString(auth().current_user()->nombre));

    // Replaces the administrator's screen with one for the seller on the same database, so the
    // open register is read back from the store.
    build(&seller);
    ASSERT_EQ(view(), "vista_abierta");
    EXPECT_EQ(text_of(screen_.get(), "lbl_usuario"), "Carla");
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 150.00");

    // The seller closes what the administrator opened.
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    // The count is left as pre-filled, so the row closes with the 150.00 that the other user put
    // in.
    click(screen_.get(), "btn_cerrar_caja");
    EXPECT_EQ(state(), (RegisterState{"cerrada", "150.00"}));
    EXPECT_EQ(view(), "vista_cerrada");
}

TEST_F(CashierTest, ACreditSaleLeavesTheCashAsItWas) {
    const Result client = db().add_client("Ana Pérez", "V-123", "0414", Value(100.0));
    ASSERT_TRUE(client.ok) << client.message;
    const auto cliente_id =
        server()
            .scalar("SELECT cliente_id FROM cliente WHERE cliente_nombre = 'Ana Pérez'")
            .to_int();
    // Opened before build(), so the screen starts directly on the open view.
    open_register(50.0);
    build();
    const Result credit = sell("30.00", "Crédito", cliente_id);
    ASSERT_TRUE(credit.ok) << credit.message;
    screen_->refresh();
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 50.00");
    EXPECT_EQ(find<QLineEdit>("entry_monto_real")->text(), "50.00");
    // The row is checked as well as the label, since a credit sale must not touch the stored cash
    // either.
    EXPECT_EQ(state(), (RegisterState{"abierta", "50.00"}));

    ASSERT_TRUE(sell("30.00").ok);  // the same amount paid in cash does count
    screen_->refresh();
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 80.00");
}

TEST_F(CashierTest, AStoreRefusalIsShownAndTheViewStays) {
    // Makes every update of the register row fail with a text the test can recognise. Opening and
    // closing both update that row, so one trigger serves both cases.
    server().exec(
        "CREATE TRIGGER caja_bloqueada BEFORE UPDATE ON caja FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'caja bloqueada'");
    struct Case {
        const char* view;
        const char* entry;
        const char* button;
        bool asks;
    };
    // The seed row is closed; the second case opens it behind the trigger's back.
    for (const Case& c : {Case{"vista_cerrada", "entry_monto_inicial", "btn_abrir_caja", false},
                          Case{"vista_abierta", "entry_monto_real", "btn_cerrar_caja", true}}) {
        SCOPED_TRACE(c.view);
        if (c.asks) {
            // open_register() has to update the row as well, so the trigger is lifted for it and
            // put back before the screen is built.
            server().exec("DROP TRIGGER caja_bloqueada");
            open_register(10.0);
            server().exec(
                "CREATE TRIGGER caja_bloqueada BEFORE UPDATE ON caja FOR EACH ROW "
                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'caja bloqueada'");
        }
        const RegisterState before = state();
        build();
        ASSERT_EQ(view(), c.view);
        dialogs_->clear_calls();
        // Only closing asks for confirmation, so an answer is scripted for that case alone.
        if (c.asks) dialogs_->answer_yes_no(true);
        type_and_click(c.entry, "25", c.button);
        // Picked out by kind because the closing case records its question too. The count is
        // asserted before the first element is read.
        const auto errors = dialogs_->calls_of(DialogKind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        EXPECT_TRUE(errors[0].text.contains("caja bloqueada")) << errors[0].text.toStdString();
        EXPECT_TRUE(dialogs_->calls_of(DialogKind::info).empty());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(view(), c.view);
        // "25" is neither the 0.00 nor the 10.00 that a newly built view would put there, so
        // finding it proves that the entry survived and the user need not type it again.
        EXPECT_EQ(find<QLineEdit>(c.entry)->text(), "25") << "the view was rebuilt";
    }
}

TEST_F(CashierTest, AnUnreadableRegisterIsReportedAndNoViewIsShown) {
    // Takes away a table that the screen reads while it is being built. The name of the table then
    // serves as the mark to look for in both the dialog and the log.
    server().exec("DROP TABLE caja_sesion");
    build();
    EXPECT_EQ(view(), "");
    EXPECT_EQ(screen_->current_view(), nullptr);
    const auto errors = dialogs_->calls_of(DialogKind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_TRUE(errors[0].text.contains("caja_sesion")) << errors[0].text.toStdString();
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "caja_sesion"));
    // The title lies outside the two views, so it is there even when neither of them could be
    // built.
    EXPECT_EQ(text_of(screen_.get(), "lbl_titulo_caja"), "Mi Caja Virtual");
}

// The newcomer's first day: $20 counted in, $5.60 in cash, $4.13 by Pago
// Móvil (bolívares into the bank, not the drawer) and $3.20 on credit. The
// drawer should hold $25.60, an honest count of it shows no difference, and
// the Z summary written at the close says the same.
TEST_F(CashierTest, TheNewcomersDayClosesWithNoDifference) {
    // Sets the stored rate to the same 36.5 that sell() writes on each sale and that the tender
    // below is worked out with.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    const Result client = db().add_client("Ana Pérez", "V-123", "0414", Value(100.0));
    ASSERT_TRUE(client.ok) << client.message;
    const auto ana =
        server()
            .scalar("SELECT cliente_id FROM cliente WHERE cliente_nombre = 'Ana Pérez'")
            .to_int();
    build();
    screen_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
    QTest::keyClicks(QApplication::focusWidget(), "20");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(view(), "vista_abierta");

    ASSERT_TRUE(sell("5.60").ok);
    const auto metodos = db().payment_methods();
    const auto pago_movil =
        *std::find_if(metodos.begin(), metodos.end(),
                      [](const PaymentMethod& m) { return m.nombre == "Pago Móvil"; });
    // 4.13 x 36.5 is 150.745, which rounds half away from zero to the Bs 150.75 expected in the
    // Pago Móvil row.
    const TenderTerms terms{test::usd("4.13"), test::rate("36.5"), {}};
    ASSERT_TRUE(
        sell("4.13", "Contado", std::nullopt, exact_tender(pago_movil, terms), "0412-5550000").ok);
    ASSERT_TRUE(sell("3.20", "Crédito", ana).ok);
    screen_->refresh();

    EXPECT_EQ(text_of(screen_.get(), "lbl_monto_inicial"), "$ 20.00");
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 25.60");
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo_bs"), "Bs 0.00");
    // Three sales were made but two are counted: the one on credit brought in no money and is left
    // out.
    EXPECT_EQ(text_of(screen_.get(), "lbl_resumen_cuentas"),
              "Ventas: 2   Anuladas: 0   IGTF: $ 0.00");
    const ResumenModel* x = screen_->resumen_model();
    ASSERT_NE(x, nullptr);
    const CheckedModel checked(screen_->resumen_model());
    // Two cash rows and Pago Móvil. The bolívar cash row is there even with nothing in it, and the
    // credit sale has no row. The count is asserted before the rows are read by index.
    ASSERT_EQ(x->rowCount(), 3);
    // After the method and currency come the opening amount, sales, change, receivable payments,
    // voids and the balance: 20.00 + 5.60 = 25.60.
    EXPECT_EQ(x->shown_values(0),
              (QStringList{"Efectivo", "USD", "20.00", "5.60", "0.00", "0.00", "0.00", "25.60"}));
    EXPECT_EQ(x->shown_values(1),
              (QStringList{"Efectivo Bs", "Bs", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(x->shown_values(2), (QStringList{"Pago Móvil", "Bs", "0.00", "150.75", "0.00", "0.00",
                                               "0.00", "150.75"}));

    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    // Counts exactly what is expected, so the question must end after the bolívares with no
    // difference line.
    type_and_click("entry_monto_real", "25.60", "btn_cerrar_caja");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::question, "Confirmar Cierre",
                                        "¿Cerrar caja ahora?\n\nEsperado: $ 25.60\nReal: $ 25.60\n"
                                        "Esperado: Bs 0.00\nReal: Bs 0.00"},
                                       {DialogKind::info, "Caja Cerrada", CLOSED}}));
    EXPECT_EQ(state(), (RegisterState{"cerrada", "25.60"}));

    // The summary is written by the print service apart from the click, so the folder is listed
    // only once the service has nothing left to do.
    ASSERT_TRUE(PrintService::wait_idle());
    const auto pdfs = files_in(home_ / "Desktop" / "Sistema_POS_Data" / PrintService::REPORTS_DIR);
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_TRUE(pdfs[0].filename().string().starts_with("Cierre_Z_")) << pdfs[0];
    const PdfDoc z = read_pdf(pdfs[0]);
    ASSERT_TRUE(z.loaded);
    // The method lines repeat the columns of the running summary. The last two compare the drawer
    // by currency: the opening amount, the expected and counted cash, and the difference.
    for (const char* line : {"CIERRE DE CAJA (Z)", "Ventas: 2 Anuladas: 0 IGTF: $0.00",
                             "Efectivo USD 20.00 5.60 0.00 0.00 0.00 25.60",
                             "Pago Móvil Bs 0.00 150.75 0.00 0.00 0.00 150.75",
                             "USD 20.00 25.60 25.60 0.00", "Bs 0.00 0.00 0.00 0.00"}) {
        EXPECT_TRUE(z.has_line(line)) << line << "\n" << z.joined();
    }
}

// The running summary shows change, voids and receivable payments by
// method and currency: the change in bolívares leaves the bolívar drawer,
// a void gives back each line in its own currency.
TEST_F(CashierTest, TheRunningSummaryShowsChangeVoidsAndReceivablePayments) {
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    open_register(10.0);
    const auto metodos = db().payment_methods();
    // Gives a copy of the method found by name, so its id is the one in the database and not a
    // number fixed in the test.
    const auto method = [&](const char* nombre) {
        return *std::find_if(metodos.begin(), metodos.end(),
                             [&](const PaymentMethod& m) { return m.nombre == nombre; });
    };
    const TenderTerms terms{test::usd("7.40"), test::rate("36.5"), {}};
    // $10 cash for $7.40, the change in bolívares: Bs 94.90 out of the drawer.
    const Tender change =
        settle({make_line(method("Efectivo"), test::usd("10"), terms.tasa)}, Currency::bs, terms);
    ASSERT_TRUE(sell("7.40", "Contado", std::nullopt, change).ok);
    // $5 cash and the rest by Pago Móvil, then voided.
    std::vector<PaymentLine> split{make_line(method("Efectivo"), test::usd("5"), terms.tasa)};
    // Dollars cover 5.00 of the 7.40, so the rest is 2.40 x 36.5 = Bs 87.60.
    split.push_back(make_line(method("Pago Móvil"), remainder_in(split, Currency::bs, terms),
                              terms.tasa, "778"));
    const Result voided =
        sell("7.40", "Contado", std::nullopt, settle(split, Currency::usd, terms));
    ASSERT_TRUE(voided.ok) << voided.message;
    // On success the result's message holds the code of the sale, which leads to its id. That is
    // why the sale is asserted first: on failure the message would be an error text.
    const auto id =
        server()
            .scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {voided.message})
            .to_int();
    ASSERT_TRUE(db().delete_sale(id).ok);
    const Result fiado = db().add_client("Luis", "V-9", "0414", Value(100.0));
    ASSERT_TRUE(fiado.ok);
    const auto luis =
        server().scalar("SELECT cliente_id FROM cliente WHERE cliente_nombre = 'Luis'").to_int();
    ASSERT_TRUE(sell("8.00", "Crédito", luis).ok);
    // Reads without a condition, which works because the one credit sale above is the only
    // receivable in this test.
    const auto cuenta = server().scalar("SELECT cuenta_id FROM cuenta_por_cobrar").to_int();
    // The payment is given in dollars but made by a bolívar method, so the summary shows it as
    // 2.00 x 36.5 = Bs 73.00.
    ASSERT_TRUE(
        db().registrar_abono(cuenta, "2.00", user_id(), "Pago Móvil", 1, method("Pago Móvil").id)
            .ok);
    // Built after all the movements, so the figures are read in one go and no refresh is needed.
    build();

    // The voided sale counts in both figures: the two sales are the one with change and the voided
    // one, while the credit sale is again left out.
    EXPECT_EQ(text_of(screen_.get(), "lbl_resumen_cuentas"),
              "Ventas: 2   Anuladas: 1   IGTF: $ 0.00");
    const ResumenModel* x = screen_->resumen_model();
    ASSERT_EQ(x->rowCount(), 3);
    // Sales are the full 10.00 handed over plus the 5.00 of the split payment, since the change
    // went out in the other currency: 10.00 + 15.00 - 5.00 = 20.00.
    EXPECT_EQ(x->shown_values(0),
              (QStringList{"Efectivo", "USD", "10.00", "15.00", "0.00", "0.00", "-5.00", "20.00"}));
    // The drawer opened without bolívares, so paying out 2.60 x 36.5 = 94.90 in change takes its
    // balance below zero; it is shown as it is, not cut off at zero.
    EXPECT_EQ(x->shown_values(1), (QStringList{"Efectivo Bs", "Bs", "0.00", "0.00", "-94.90",
                                               "0.00", "0.00", "-94.90"}));
    // The void cancels the 87.60 in full, which leaves the 73.00 of the receivable payment as the
    // balance.
    EXPECT_EQ(x->shown_values(2), (QStringList{"Pago Móvil", "Bs", "0.00", "87.60", "0.00", "73.00",
                                               "-87.60", "73.00"}));
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo"), "$ 20.00");
    EXPECT_EQ(text_of(screen_.get(), "lbl_total_efectivo_bs"), "Bs -94.90");
}

// Sizes, fonts and colours a person sees, and pictures of both views.
class CashierLookTest : public CashierTest {
  protected:
    void SetUp() override {
        CashierTest::SetUp();
        // A fatal assertion in the base SetUp() returns from that function only, so this one has
        // to stop by itself before it uses home_.
        if (HasFatalFailure()) return;
        // Must come before build(), so that the screen finds the theme's font family and its text
        // is measured with it.
        Theme::register_fonts();
        const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
        // A variable that is unset or empty means the test's own folder; otherwise the pictures go
        // to the folder it names.
        out_ = dir && *dir ? std::filesystem::path(dir) : home_ / "screenshots";
        std::filesystem::create_directories(out_);
    }
    // Saves the whole screen as a PNG and returns the same image for colour checks. The size must
    // be the 1100 x 700 that build() asks for, so a layout that forces the window larger is
    // noticed here.
    QImage shoot(const std::string& name) {
        QTest::qWait(20);
        const QPixmap pixmap = screen_->grab();
        EXPECT_EQ(pixmap.size(), QSize(1100, 700));
        const auto file = out_ / (name + ".png");
        EXPECT_TRUE(pixmap.save(QString::fromStdString(file.string()))) << file;
        return pixmap.toImage();
    }
    // Draws one widget by itself, so a colour found in the image comes from that widget and not
    // from its neighbours.
    QImage grab(const char* name) const {
        auto* w = find<QWidget>(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->grab().toImage() : QImage();
    }
    // A label or entry: its font and, for labels, its text.
    struct TextCase {
        const char* name;
        int size;
        bool bold;
        const char* text;  // nullptr: an entry, its text is checked apart
    };
    // Stops at the first name that is missing, because the assertion leaves this function; the
    // test that called it goes on.
    void check_texts(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto* w = find<QWidget>(c.name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->font().pointSize(), c.size);
            EXPECT_EQ(w->font().bold(), c.bold);
            EXPECT_EQ(w->font().family(), Theme::FONT_FAMILY);
            if (c.text != nullptr) {
                EXPECT_EQ(text_of(screen_.get(), c.name), QString::fromUtf8(c.text));
            }
        }
    }
    // The amount entries: 200 wide, centred, named for screen readers.
    void check_amount_entry(const char* name, const char* accessible, const char* value) {
        SCOPED_TRACE(name);
        auto* entry = find<QLineEdit>(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width(), 200);
        // Masks the horizontal flag, so the vertical alignment stored in the same value does not
        // matter.
        EXPECT_EQ(entry->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_EQ(entry->text(), QString::fromUtf8(value));
        EXPECT_EQ(entry->accessibleName(), QString::fromUtf8(accessible));
    }
    // The two action buttons: text, height, a 20-pixel icon, the fill colour.
    QPushButton* check_action_button(const char* name, const char* label, int height,
                                     const char* fill) {
        SCOPED_TRACE(name);
        auto* button = find<QPushButton>(name);
        // Not an ASSERT, because those can only be used in functions that return void. The null is
        // reported here and then handed back, so a caller that goes on to use the button must
        // check it.
        EXPECT_NE(button, nullptr);
        if (button == nullptr) return nullptr;
        EXPECT_EQ(button->text(), QString::fromUtf8(label));
        EXPECT_EQ(button->height(), height);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(20, 20));
        EXPECT_TRUE(image_has_colour(grab(name), hex(fill), 2));
        return button;
    }
    std::filesystem::path out_;
};

TEST_F(CashierLookTest, ClosedView) {
    build();
    const QImage picture = shoot("cashier_closed");

    check_texts({{"lbl_titulo_caja", 26, true, "Mi Caja Virtual"},
                 {"lbl_caja_cerrada", 20, true, "La caja está cerrada"},
                 {"lbl_caja_cerrada_hint", 12, false,
                  "Para comenzar a vender, primero debes abrir tu caja del día."},
                 {"lbl_monto_inicial_caption", 14, true, "Monto Inicial ($):"},
                 {"entry_monto_inicial", 16, false, nullptr}});
    check_amount_entry("entry_monto_inicial", "Monto Inicial ($)", "0.00");
    check_action_button("btn_abrir_caja", " ABRIR CAJA AHORA", 45, Theme::SUCCESS);

    // The card sits in the middle of the content area.
    auto* card = find<QWidget>("card_caja_cerrada");
    auto* area = find<QWidget>("vista_cerrada");
    // Translates the centre of the card into the coordinates of the view, so the check holds
    // whatever containers lie between them. The two pixels allow for halves lost in integer
    // division.
    const QPoint centre = card->mapTo(area, card->rect().center());
    EXPECT_NEAR(centre.x(), area->width() / 2, 2);
    EXPECT_NEAR(centre.y(), area->height() / 2, 2);

    const auto* lock = find<QLabel>("icon_caja_cerrada");
    EXPECT_EQ(lock->pixmap().size(), QSize(50, 50));
    EXPECT_TRUE(image_has_colour(lock->pixmap().toImage(), hex(Theme::WARNING), 8));
    EXPECT_TRUE(image_has_colour(picture, hex(Theme::BG_PRIMARY), 0));
}

TEST_F(CashierLookTest, OpenView) {
    // An amount above a thousand, so that the separator shows in the big label ("$ 1,234.50") and
    // its absence in the entry ("1234.50") are both checked.
    open_register(1234.5);
    build();
    const QImage picture = shoot("cashier_open");

    check_texts({{"lbl_estado_caja", 14, true, "ESTADO DE CAJA"},
                 {"lbl_total_caption", 12, true, "TOTAL EN EFECTIVO ACTUAL"},
                 {"lbl_total_efectivo", 36, true, "$ 1,234.50"},
                 {"lbl_cierre_caja", 14, true, "CIERRE DE CAJA"},
                 {"lbl_monto_real_caption", 12, false, "Monto Real en Caja ($):"},
                 {"lbl_nota_cierre", 10, false, "Contabilice el efectivo físico antes de cerrar."},
                 {"entry_monto_real", 18, false, nullptr}});

    // Each status line: icon, bold caption with a colon, the value.
    for (const char* value : {"lbl_fecha_apertura", "lbl_usuario", "lbl_monto_inicial"}) {
        SCOPED_TRACE(value);
        auto* card = find<QWidget>("card_estado_caja");
        const QLabel* v = find<QLabel>(value);
        ASSERT_NE(v, nullptr);
        const QLabel* caption = nullptr;
        const QLabel* icon = nullptr;
        // The caption and icon are found by position: a label whose centre is within 4 pixels of
        // the value's height is on the same line, and the one with a pixmap is the icon. The
        // positions are relative to the parent, so this relies on the three labels sharing one.
        for (const QLabel* l : card->findChildren<QLabel*>()) {
            if (l == v || std::abs(l->geometry().center().y() - v->geometry().center().y()) > 4)
                continue;
            if (!l->pixmap().isNull()) {
                icon = l;
            } else {
                caption = l;
            }
        }
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(caption->text().endsWith(':')) << caption->text().toStdString();
        EXPECT_TRUE(caption->font().bold());
        EXPECT_EQ(icon->pixmap().size(), QSize(16, 16));
        EXPECT_TRUE(image_has_colour(icon->pixmap().toImage(), hex(Theme::TEXT_MUTED), 8));
        // Fixes the reading order from left to right: icon, caption, value.
        EXPECT_LT(icon->x(), caption->x());
        EXPECT_LT(caption->x(), v->x());
    }

    auto* left = find<QWidget>("card_estado_caja");
    auto* right = find<QWidget>("card_cierre_caja");
    EXPECT_NEAR(left->width(), right->width(), 1) << "the columns are not equal";
    EXPECT_EQ(left->y(), right->y());
    EXPECT_LT(left->x(), right->x());

    check_amount_entry("entry_monto_real", "Monto Real en Caja ($)", "1234.50");
    auto* close = check_action_button("btn_cerrar_caja", " CERRAR CAJA Y TURNO", 50, Theme::DANGER);
    // The helper returns null when the button is missing, and the width is read from it next.
    ASSERT_NE(close, nullptr);
    // Measured against the card's layout area without its margins, so the button has to fill the
    // card from edge to edge.
    EXPECT_EQ(close->width(), right->layout()->contentsRect().width()) << "not the card's width";
    EXPECT_TRUE(image_has_colour(grab("lbl_total_efectivo"), hex(Theme::SUCCESS), 10));
    EXPECT_TRUE(image_has_colour(grab("lbl_estado_caja"), hex(Theme::SUCCESS), 10));
    EXPECT_TRUE(image_has_colour(picture, hex(Theme::BG_PRIMARY), 0));
}

}  // namespace
}  // namespace pos::test
