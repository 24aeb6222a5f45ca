#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
    RateDialog* open() {
        click(app_->sidebar(), "btn_actualizar_tasa");
        return app_->findChild<RateDialog*>("rate_dialog");
    }
    void save(RateDialog* d, const QString& text) {
        d->findChild<QLineEdit*>("entry_tasa")->setText(text);
        click(d, "btn_guardar_tasa");
    }
    QString bcv() const { return app_->sidebar()->findChild<QLabel*>("lbl_tasa_bcv")->text(); }
    std::size_t rate_rows() const { return db_->query("SELECT id FROM tasa_dia").size(); }
};

TEST_F(RateDialogTest, RefusesWhatIsNotAPositiveDecimalWithAPoint) {
    const std::size_t before = rate_rows();
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Actualizar Tasa de Cambio");
    EXPECT_EQ(d->size(), QSize(400, 300));
    EXPECT_TRUE(d->isModal());
    for (const QString& bad : {QStringLiteral("36,5"), QStringLiteral(""), QStringLiteral("abc"),
                               QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("inf"),
                               QStringLiteral("nan"), QStringLiteral("1e999")}) {
        dialogs_->clear_calls();
        save(d, bad);
        EXPECT_TRUE(dialogs_->saw(DialogKind::error, "Error",
                                  "Ingrese un valor numérico válido mayor a cero"))
            << bad.toStdString();
        EXPECT_TRUE(d->isVisible()) << bad.toStdString();
    }
    EXPECT_EQ(rate_rows(), before) << "a refused entry was stored";
    EXPECT_EQ(bcv(), "Tasa no disponible");
    EXPECT_FALSE(app_->tasa_val().known());
}

TEST_F(RateDialogTest, StoresTheRateAndShowsItInTheSidebar) {
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->entry()->text(), "") << "no rate known: none offered to save";
    save(d, " 36.5 ");
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Tasa actualizada correctamente"));
    QTest::qWait(0);
    EXPECT_EQ(app_->findChild<RateDialog*>("rate_dialog"), nullptr) << "the dialog stayed open";
    EXPECT_EQ(app_->db().get_tasa_dolar(), test::rate("36.5"));
    EXPECT_EQ(app_->tasa_val(), test::rate("36.5"));
    EXPECT_EQ(bcv(), "BCV: 36.50 Bs/$");

    RateDialog* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->entry()->text(), "36.5");
}

TEST_F(RateDialogTest, KeepsTheUsdtRateAndWaitsForTheExpandedSidebar) {
    app_->apply_rates(test::rate("36.5"), test::rate("41"), test::rate("43"));
    app_->sidebar()->toggle_sidebar();
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    save(d, "37.25");
    EXPECT_EQ(bcv(), "BCV: 36.50 Bs/$") << "a collapsed sidebar changed its labels";
    app_->sidebar()->toggle_sidebar();
    EXPECT_EQ(bcv(), "BCV: 37.25 Bs/$");
    EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_usdt")->text(), "USDT: 41.00 Bs/$");
    EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_euro")->text(), "EURO: 43.00 Bs/€");
}

// The style sheets of entries and buttons must not undo the sizes the
// dialog gives its texts.
TEST_F(RateDialogTest, TheEntryAndButtonKeepTheirOwnSizes) {
    RateDialog* d = open();
    ASSERT_NE(d, nullptr);
    QTest::qWait(0);
    const QFont entry = d->findChild<QLineEdit*>("entry_tasa")->font();
    EXPECT_EQ(entry.pointSize(), 16);
    const QFont button = d->findChild<QPushButton*>("btn_guardar_tasa")->font();
    EXPECT_EQ(button.pointSize(), 14);
    EXPECT_TRUE(button.bold());
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_tasa")->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_tasa")->size(), QSize(280, 45));
    EXPECT_EQ(d->findChild<QPushButton*>("btn_guardar_tasa")->size(), QSize(280, 45));
}

TEST(RateDialogText, WritesTheRateAsAPlainDecimal) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"36.5", "36.5"},     {"1.0", "1.0"},         {"40.0", "40.0"},
        {"36.504", "36.504"}, {"1234.56", "1234.56"}, {"36.12345678", "36.12345678"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(RateDialog::plain_number(test::rate(value)), text) << value;
}

}  // namespace
}  // namespace pos::test
