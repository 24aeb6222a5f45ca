/*
 * Drives the exchange rate dialog from the sidebar button and checks what it refuses, what it
 * stores and which labels follow. An accepted text goes from entry_tasa into the stored rate, the
 * shell's own value, the sidebar label and the dashboard card. The dialog is looked up by object
 * name, so after a save the event loop must run once before the next one is opened. Tests start
 * with no rate known, and the plain text form of a rate is checked apart, without a shell.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "modules/dashboard/dashboard_module.h"
#include "shell/rate_dialog.h"
#include "shell_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

class RateDialogTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        start();
        login_admin();
    }
    // Gives null when no dialog came up, so callers assert on it before use.
    RateDialog* open() {
        click(app_->sidebar(), "btn_actualizar_tasa");
        return app_->findChild<RateDialog*>("rate_dialog");
    }
    // Sets the text in one go and clicks the button; the tests that use retype and Return cover
    // the keyboard way.
    void save(RateDialog* d, const QString& text) {
        d->findChild<QLineEdit*>("entry_tasa")->setText(text);
        click(d, "btn_guardar_tasa");
    }
    QString bcv() const { return app_->sidebar()->findChild<QLabel*>("lbl_tasa_bcv")->text(); }
    std::size_t rate_rows() const { return db_->query("SELECT id FROM tasa_dia").size(); }
};

// Typed with the keys and sent with Return, as a person does: a refusal is
// a warning naming the field and the form it takes, and nothing is stored.
TEST_F(RateDialogTest, RefusesWhatIsNotARateAboveZeroNamingTheField) {
    // Taken before the first attempt and compared after the last, so a row stored by any of the
    // refused entries shows up.
    const std::size_t before = rate_rows();
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Actualizar Tasa de Cambio");
    EXPECT_EQ(d->size(), QSize(400, 300));
    EXPECT_TRUE(d->isModal());
    const QString field = "El campo \"Tasa del Día (Bs/$)\"";
    const QString not_a_number = field + " pide un número, como 36,50 o 36.50.";
    const QString not_above_zero = field + " debe ser mayor que 0.";
    // "inf" and "1e999" can both come out of a floating point parse as infinity, so they must be
    // answered like a word. "36,500" has three digits after its comma and could be either number.
    // "1.23,5" has a group of two digits where thousands need three.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", not_a_number},
        {"abc", not_a_number},
        {"inf", not_a_number},
        {"1e999", not_a_number},
        {"36.5 Bs", not_a_number},
        {"0", not_above_zero},
        {"-3", not_above_zero},
        {"36,500", field + " no deja claro si \"36,500\" es 36500 o 36,5: escriba 36500 o 36,5."},
        {"1.23,5", field + " tiene los separadores de miles mal puestos: escriba el número sin "
                           "ellos, como 36,50 o 36.50."},
    };
    for (const auto& [typed, refusal] : cases) {
        // Emptied before each attempt, since the check below compares the whole list with a single
        // warning.
        dialogs_->clear_calls();
        retype(d, "entry_tasa", typed);
        QTest::keyClick(d->entry(), Qt::Key_Return);
        EXPECT_EQ(dialogs_->calls(),
                  (std::vector<DialogCall>{{DialogKind::warning, "Atención", refusal}}))
            << typed.toStdString();
        EXPECT_TRUE(d->isVisible()) << typed.toStdString();
        EXPECT_EQ(d->entry()->selectedText(), typed) << "ready to be typed over";
    }
    EXPECT_EQ(rate_rows(), before) << "a refused entry was stored";
    EXPECT_EQ(bcv(), "Tasa no disponible");
    EXPECT_FALSE(app_->tasa_val().known());
}

// "36,50" the Venezuelan way, "1.234,5" with its thousands: read as written.
TEST_F(RateDialogTest, TakesADecimalCommaTypedWithTheKeys) {
    // In the second case the dot groups thousands and the comma starts the decimals: "1.234,5" is
    // 1234.5, shown with two decimals as 1234.50.
    for (const auto& [typed, shown] :
         {std::pair{"36,50", "BCV: 36.50 Bs/$"}, std::pair{"1.234,5", "BCV: 1234.50 Bs/$"}}) {
        RateDialog* d = open();
        ASSERT_NE(d, nullptr);
        retype(d, "entry_tasa", typed);
        QTest::keyClick(d->entry(), Qt::Key_Return);
        EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Tasa actualizada correctamente"));
        EXPECT_EQ(bcv(), shown);
        // Lets the saved dialog go, so that the next open() finds the new one and not this one.
        QTest::qWait(0);
    }
    EXPECT_EQ(app_->db().get_tasa_dolar(), test::rate("1234.5"));
}

// The dashboard stays on screen while the rate changes: its card follows
// the typed rate and a synchronised one at once, without leaving it.
TEST_F(RateDialogTest, TheDashboardRateCardFollowsAChangeAtOnce) {
    auto* dashboard = qobject_cast<DashboardModule*>(app_->current_module());
    ASSERT_NE(dashboard, nullptr) << "the login showed no dashboard";
    // The figures load in the background; waiting here keeps a late result from mixing with the
    // rate changes below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dashboard->loading(); }));
    const auto card = [&] { return text_of(dashboard, "card_tasa_valor"); };
    EXPECT_EQ(card(), "No disponible") << "no rate is known yet";

    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    retype(d, "entry_tasa", "40,5");
    QTest::keyClick(d->entry(), Qt::Key_Return);
    // There is no wait between Return and these checks, so the card has to be updated within the
    // save itself.
    EXPECT_EQ(app_->current_module(), dashboard) << "the screen was left";
    EXPECT_EQ(card(), "40.50 Bs/$");

    app_->apply_rates(test::rate("41.2575"), std::nullopt, std::nullopt);
    // The card rounds to two decimals: 41.2575 becomes 41.26.
    EXPECT_EQ(card(), "41.26 Bs/$");
}

TEST_F(RateDialogTest, StoresTheRateAndShowsItInTheSidebar) {
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->entry()->text(), "") << "no rate known: none offered to save";
    // The blanks around the number must be ignored, not refused.
    save(d, " 36.5 ");
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Tasa actualizada correctamente"));
    QTest::qWait(0);
    EXPECT_EQ(app_->findChild<RateDialog*>("rate_dialog"), nullptr) << "the dialog stayed open";
    EXPECT_EQ(app_->db().get_tasa_dolar(), test::rate("36.5"));
    EXPECT_EQ(app_->tasa_val(), test::rate("36.5"));
    EXPECT_EQ(bcv(), "BCV: 36.50 Bs/$");

    RateDialog* again = open();
    ASSERT_NE(again, nullptr);
    // The entry offers the plain number, without the second decimal that the label adds.
    EXPECT_EQ(again->entry()->text(), "36.5");
}

TEST_F(RateDialogTest, KeepsTheUsdtRateAndWaitsForTheExpandedSidebar) {
    app_->apply_rates(test::rate("36.5"), test::rate("41"), test::rate("43"));
    app_->sidebar()->toggle_sidebar();
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    save(d, "37.25");
    // The new rate is already saved here; the label catches up when the sidebar is expanded again.
    EXPECT_EQ(bcv(), "BCV: 36.50 Bs/$") << "a collapsed sidebar changed its labels";
    app_->sidebar()->toggle_sidebar();
    EXPECT_EQ(bcv(), "BCV: 37.25 Bs/$");
    // The dialog replaces the first of the three rates and must leave the other two as they were.
    EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_usdt")->text(), "USDT: 41.00 Bs/$");
    EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_euro")->text(), "EURO: 43.00 Bs/€");
}

// The style sheets of entries and buttons must not undo the sizes the
// dialog gives its texts.
TEST_F(RateDialogTest, TheEntryAndButtonKeepTheirOwnSizes) {
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    // Style sheets take effect when a widget is polished, so pending events run before the fonts
    // are read.
    QTest::qWait(0);
    const QFont entry = d->findChild<QLineEdit*>("entry_tasa")->font();
    EXPECT_EQ(entry.pointSize(), 16);
    const QFont button = d->findChild<QPushButton*>("btn_guardar_tasa")->font();
    EXPECT_EQ(button.pointSize(), 14);
    EXPECT_TRUE(button.bold());
    // Masked because alignment() also carries the vertical flag.
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_tasa")->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_tasa")->size(), QSize(280, 45));
    EXPECT_EQ(d->findChild<QPushButton*>("btn_guardar_tasa")->size(), QSize(280, 45));
}

// As the entry reads it back: three decimals get a fourth, a zero.
TEST(RateDialogText, WritesTheRateAsAPlainDecimal) {
    // 36.504 becomes 36.5040, which no longer has the three digits after the mark that made
    // "36,500" unclear above. Whole rates keep one decimal, and eight decimals come through uncut.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"36.5", "36.5"},      {"1.0", "1.0"},         {"40.0", "40.0"},
        {"36.504", "36.5040"}, {"1234.56", "1234.56"}, {"36.12345678", "36.12345678"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(RateDialog::plain_number(test::rate(value)), text) << value;
}

}  // namespace
}  // namespace pos::test
