/*
 * Drives the labels window from the inventory screen with clicks and keys, and checks both places
 * labels can go: a sheet saved as PDF and the receipt printer. The fixture stocks three products
 * and opens the screen, and open_labels() selects two of them and returns the window its button
 * opened. The sheet test takes the path of the PDF from the closing message and searches its text.
 * The thermal test starts the print queue against a fake printer before printing, then compares
 * the bar codes that arrive.
 */
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "core/document_readers.h"
#include "core/documents/label_sheet.h"
#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "inventory_fixture.h"
#include "modules/inventory/labels_dialog.h"
#include "support/exact_numbers.h"
#include "support/fake_printer.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

class LabelsTest : public InventoryTest {
  protected:
    void SetUp() override {
        InventoryTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so without this check the
        // seeding would go on with a half-made fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().update_tasa_dolar(rate("36.5")).ok);
        product("759123456789", "Harina PAN", "1.00", "1.25", "10");
        product("ABC-1", "Queso llanero", "3.00", "4.50", "5");
        // open_labels() never selects this one, so the "2 etiqueta(s)" of the thermal test shows
        // that only selected rows are printed.
        product("759000000001", "Arroz Mary", "1.00", "2.00", "5");
        open();
    }
    void TearDown() override {
        // The queue works with a folder under home_ and the fixture's logger, so it stops before
        // the base class tears down.
        ReceiptPrinter::stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<LabelsDialog*>(w)) w->close();
        InventoryTest::TearDown();
    }

    // Harina and Queso selected with clicks, the labels window opened with
    // its button.
    LabelsDialog* open_labels() {
        auto* button = find<QPushButton>("btn_etiquetas");
        EXPECT_FALSE(button->isEnabled());
        click_row(table(), row_of("Harina PAN"));
        // Ctrl adds this row to the selection; a plain click would replace the first one.
        click_row(table(), row_of("Queso llanero"), Qt::ControlModifier);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(0);
        LabelsDialog* dialog = nullptr;
        // The window is looked up among the top-level widgets, and the visibility test passes over
        // one that is closed but not yet deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LabelsDialog*>(w); d && d->isVisible()) dialog = d;
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Moves downwards only, so `index` must exist in the list and not lie above the current entry.
    // A failed assertion here leaves this helper, not the calling test.
    static void choose(QWidget* dialog, const char* combo, int index) {
        auto* c = dialog->findChild<QComboBox*>(combo);
        c->setFocus();
        while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), index);
    }
};

// EAN-13 on an A4 sheet: the code that is no EAN-13 is named with its reason
// and gets no label; the other's labels are on the sheet.
TEST_F(LabelsTest, InvalidCodeIsNamedAndTheOthersGoOnTheSheet) {
    LabelsDialog* dialog = open_labels();
    ASSERT_NE(dialog, nullptr);
    auto* copies = dialog->findChild<QSpinBox*>("spin_copias");
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_Up);
    QTest::keyClick(copies, Qt::Key_Up);    // 3 of each
    choose(dialog, "combo_simbologia", 1);  // EAN-13
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_imprimir_etiquetas"), Qt::LeftButton);
    // Two messages are due, the warning about the refused code and then the result, so the test
    // waits for both before reading either.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_->calls().size() >= 2; }, 10000));
    EXPECT_EQ(dialogs_->calls()[0],
              (DialogCall{DialogKind::warning, "Atención",
                          "Sin etiqueta (código no válido para EAN-13):\n• Queso llanero (ABC-1): "
                          "un EAN-13 lleva 12 o 13 dígitos y nada más"}));
    const DialogCall saved = dialogs_->calls()[1];
    // Checked before the path is cut out, because the text of any other message would give a
    // meaningless path.
    ASSERT_EQ(saved.kind, DialogKind::info) << saved.text.toStdString();
    const std::string path =
        saved.text.mid(QStringLiteral("Hoja de etiquetas guardada en ").size()).toStdString();
    const PdfDoc pdf = read_pdf(path);
    ASSERT_TRUE(pdf.loaded) << path;
    const std::string text = pdf.joined();
    std::size_t harina = 0;
    for (auto at = text.find("Harina PAN"); at != std::string::npos;
         at = text.find("Harina PAN", at + 1))
        ++harina;
    EXPECT_EQ(harina, 3u);
    EXPECT_EQ(text.find("Queso"), std::string::npos);
    // The product has 12 digits and the label adds the check digit: 36 from the odd places plus 3
    // × 30 from the even ones is 126, and 4 more reach 130.
    EXPECT_NE(text.find("7591234567894"), std::string::npos);
    // 1.25 × 36.5 = 45.625, which is rounded half up.
    EXPECT_NE(text.find("45.63"), std::string::npos);  // Bs at 36.5
}

TEST_F(LabelsTest, ThermalLabelsGoToTheReceiptPrinter) {
    FakePrinter fake;
    PrinterSettings s;
    s.kind = PrinterSettings::Kind::Network;
    s.host = "127.0.0.1";
    s.port = fake.port();
    ReceiptPrinter::start(home_ / "PrintQueue", s, log_.logger());
    LabelsDialog* dialog = open_labels();
    ASSERT_NE(dialog, nullptr);
    choose(dialog, "combo_destino", 1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_imprimir_etiquetas"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Etiquetas",
                                            "2 etiqueta(s) enviadas a la impresora de tickets."}));
    // The job reaches the printer through the queue, so its arrival is waited for separately from
    // the message on screen.
    ASSERT_TRUE(fake.wait_for_jobs(1, 5s));
    std::vector<std::string> bars;
    for (const auto& e : fake.jobs()[0].events())
        if (e.kind == PrinterEvent::Kind::Barcode) bars.push_back(e.str());
    // The symbology is left as the window opens it, so ABC-1, which EAN-13 refuses, gets its bar
    // code here.
    EXPECT_EQ(bars, (std::vector<std::string>{"barcode Code 128 759123456789",
                                              "barcode Code 128 ABC-1"}));
}

}  // namespace
}  // namespace pos::test
