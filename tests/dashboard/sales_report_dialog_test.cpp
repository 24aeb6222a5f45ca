/*
 * Drives the sales report window from the dashboard button to the finished file. open() builds a
 * dashboard, clicks its report button and finds the window by title; type() fills the date
 * entries, and listed() and total() read the preview. Message boxes are recorded by dialogs_
 * instead of being answered by hand. The exports are written in the background by PrintService, so
 * a test waits for the box that reports the end before it reads the PDF or workbook back.
 */
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "components/sale_list_model.h"
#include "core/document_readers.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/dashboard/sales_report_dialog.h"
#include "qt_support/model_checks.h"
#include "reports/sales_fixture.h"
#include "support/exact_numbers.h"

namespace pos::test {
namespace {

class SalesReportTest : public SalesScreenTest {
  protected:
    // Goes from the inside out: checked_ looks at the window's model, so it is dropped first, then
    // the window, then the dashboard that opened it, and last the base fixture.
    void TearDown() override {
        checked_.reset();
        if (window_) window_->close();
        dashboard_.reset();
        SalesScreenTest::TearDown();
    }

    // The window as the dashboard's " Reporte" opens it.
    SalesReportDialog* open() {
        checked_.reset();
        if (window_) window_->close();
        dashboard_ = std::make_unique<DashboardModule>(nullptr, db());
        dashboard_->show();
        click(dashboard_.get(), "btn_reporte");
        // Found by its title among the open windows; the cast gives null if that window is of
        // another type, and the check below then fails.
        window_ = qobject_cast<SalesReportDialog*>(
            window_titled("Reporte Consolidado de Ventas - Vista Previa"));
        EXPECT_NE(window_, nullptr);
        if (window_) checked_ = std::make_unique<CheckedModel>(window_->model());
        return window_;
    }
    // Types as a user does. Backspace on the selected text empties the entry, so an empty text
    // leaves it blank. A missing entry fails the test but returns only from here, not from the
    // caller.
    void type(const char* entry, const QString& text) {
        auto* e = window_->findChild<QLineEdit*>(QLatin1String(entry));
        ASSERT_NE(e, nullptr) << entry;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // The codes listed in the preview, in order.
    QStringList listed() {
        QStringList out;
        for (const SaleSummary& s : window_->model()->rows())
            out << QString::fromStdString(s.venta_codigo);
        return out;
    }
    QString total() { return text_of(window_, "lbl_total_reporte"); }

    std::unique_ptr<DashboardModule> dashboard_;
    // Not owned here. QPointer turns null when the window is destroyed, so the checks before
    // close() stay valid after it has gone by itself.
    QPointer<SalesReportDialog> window_;
    std::unique_ptr<CheckedModel> checked_;
};

TEST_F(SalesReportTest, OpensOnTheLastSevenDaysNewestFirstWithEachSalesOwnRate) {
    sell(on(2, 23), "100.00");  // eight days back: outside
    // Seven days back from 3 March is 24 February, and both ends belong to the range, so this sale
    // is listed and the one of the 23rd is not.
    const std::string a = sell(on(2, 24, 9), "1000.00", "36.5");
    const std::string b = sell(on(3, 3, 11), "234.50", "40.125");
    // A rate stored later must not touch old sales: 234.50 × 40.125 = 9409.3125, shown as 9409.31,
    // where 99.0 would give 23215.50.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("99.0")).ok);
    open();
    ASSERT_NE(window_, nullptr);
    EXPECT_TRUE(window_->isModal());
    EXPECT_EQ(window_->size(), QSize(SalesReportDialog::WIDTH, SalesReportDialog::HEIGHT));
    EXPECT_EQ(window_->findChild<QLineEdit*>("entry_desde")->text(), "2025-02-24");
    EXPECT_EQ(window_->findChild<QLineEdit*>("entry_hasta")->text(), "2025-03-03");
    EXPECT_EQ(listed(), (QStringList{QString::fromStdString(b), QString::fromStdString(a)}));
    EXPECT_EQ(window_->model()->shown_values(0),
              (QStringList{QString::fromStdString(b), "2025-03-03 11:00:00", "Administrador",
                           "234.50", "9409.31", "Efectivo"}));
    // Index 4 is the bolívar column: 1000.00 × 36.5.
    EXPECT_EQ(window_->model()->shown_values(1)[4], "36500.00");
    EXPECT_EQ(total(), "Total USD: $1234.50");  // no thousands separator
}

TEST_F(SalesReportTest, FilterListsTheTypedRangeAndAnEmptyEntryListsAll) {
    const std::string old = sell(on(1, 10), "5.00");
    const std::string feb = sell(on(2, 14), "2.00");
    const std::string today = sell(on(3, 3), "3.00");
    open();
    ASSERT_EQ(listed(), QStringList{QString::fromStdString(today)});

    type("entry_desde", "2025-02-01");
    type("entry_hasta", "2025-02-28");
    click(window_, "btn_filtrar");
    EXPECT_EQ(listed(), QStringList{QString::fromStdString(feb)});
    EXPECT_EQ(total(), "Total USD: $2.00");

    type("entry_desde", "");
    click(window_, "btn_filtrar");
    // One empty entry lifts the whole range. The end date still reads 2025-02-28, yet the sale of
    // 3 March is listed too, and the total is 5 + 2 + 3.
    EXPECT_EQ(listed(), (QStringList{QString::fromStdString(today), QString::fromStdString(feb),
                                     QString::fromStdString(old)}));
    EXPECT_EQ(total(), "Total USD: $10.00");
    EXPECT_TRUE(dialogs_->calls().empty());
}

TEST_F(SalesReportTest, DatesThatAreNotRealDatesAreRefusedWithAClearMessage) {
    const std::string today = sell(on(3, 3), "3.00");
    open();
    struct Case {
        const char* desde;
        const char* hasta;
        const char* shown;  // the text the message quotes
    };
    // Covers a day that does not exist, plain words, another date format, missing leading zeros,
    // month 13 and a trailing letter. In the last case the other entry is empty, which would list
    // all, but the bad text is still refused.
    const std::vector<Case> cases = {
        {"2025-02-30", "2025-03-03", "2025-02-30"}, {"hoy", "2025-03-03", "hoy"},
        {"2025-02-01", "03/03/2025", "03/03/2025"}, {"2025-2-1", "2025-03-03", "2025-2-1"},
        {"2025-13-01", "2025-03-03", "2025-13-01"}, {"2024-02-29x", "", "2024-02-29x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desde + std::string(" / ") + c.hasta);
        dialogs_->clear_calls();
        type("entry_desde", QString::fromUtf8(c.desde));
        type("entry_hasta", QString::fromUtf8(c.hasta));
        // The exports check the entries themselves, so each of the three buttons has to refuse,
        // with one box apiece.
        for (const char* button : {"btn_filtrar", "btn_pdf", "btn_excel"}) {
            click(window_, button);
            const DialogCall last = dialogs_->last();
            EXPECT_EQ(last.kind, DialogKind::warning) << button;
            EXPECT_EQ(last.title, "Atención") << button;
            EXPECT_TRUE(last.text.contains(QStringLiteral("\"%1\"").arg(c.shown)))
                << last.text.toStdString();
            EXPECT_TRUE(last.text.contains("YYYY-MM-DD"));
        }
        EXPECT_EQ(dialogs_->calls().size(), 3u);
        // The last list stays; nothing was written.
        EXPECT_EQ(listed(), QStringList{QString::fromStdString(today)});
    }
    // Checked after all cases, so it covers every refused click on the two export buttons.
    EXPECT_TRUE(files_in(documents(PrintService::REPORTS_DIR)).empty());
    EXPECT_TRUE(files_in(documents(PrintService::EXCEL_DIR)).empty());

    // A leap day is a real date; a range backwards is refused too.
    dialogs_->clear_calls();
    type("entry_desde", "2024-02-29");
    type("entry_hasta", "2025-03-03");
    click(window_, "btn_filtrar");
    EXPECT_TRUE(dialogs_->calls().empty());
    // The end is still 2025-03-03, so the start lies one day after it. Both are real dates, hence
    // a message of its own.
    type("entry_desde", "2025-03-04");
    click(window_, "btn_filtrar");
    EXPECT_EQ(
        dialogs_->last(),
        (DialogCall{DialogKind::warning, "Atención",
                    "La fecha \"Desde:\" (2025-03-04) es posterior a \"Hasta:\" (2025-03-03)."}));
}

TEST_F(SalesReportTest, ExportsTellOnlyOnceTheFileIsWrittenAndUseTheEntriesAsTheyAreNow) {
    // Five dollars for two, the change in bolívares.
    const std::string feb = sell_paid(on(2, 14), "2.00", "10", {{"Efectivo", "5"}}, Currency::bs);
    const std::string today = sell(on(3, 3, 9), "3.00", "1", "Crédito");
    open();
    // Changed but not filtered: the exports read the entries now.
    type("entry_desde", "2025-02-01");
    type("entry_hasta", "2025-02-28");

    // No turn of the event loop before the check: the writer may finish at once.
    QTest::mouseClick(find<QPushButton>(window_, "btn_pdf"), Qt::LeftButton);
    // The button is off from the click until the answer, which keeps a second export from starting
    // meanwhile.
    EXPECT_FALSE(window_->findChild<QPushButton*>("btn_pdf")->isEnabled()) << "while writing";
    // The box comes after the writing has ended, so from here on the file can be read.
    ASSERT_TRUE(wait_for_boxes(1));
    EXPECT_TRUE(window_->findChild<QPushButton*>("btn_pdf")->isEnabled());
    const auto pdfs = files_in(documents(PrintService::REPORTS_DIR));
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito",
                          QString::fromStdString("Reporte PDF generado en " + pdfs[0].string())}));
    const PdfDoc doc = read_pdf(pdfs[0]);
    // The range asked, whatever days its sales fall on.
    EXPECT_TRUE(doc.has_line("Período: del 01/02/2025 al 28/02/2025")) << doc.joined();
    EXPECT_TRUE(doc.joined().find(feb) != std::string::npos) << doc.joined();
    // The preview still lists today's sale, but the typed range leaves it out, which shows that
    // the export does not copy the preview.
    EXPECT_TRUE(doc.joined().find(today) == std::string::npos);
    EXPECT_TRUE(doc.has_line("TOTAL GENERAL DEL REPORTE: $2.00 Bs 20.00")) << doc.joined();
    EXPECT_TRUE(doc.has_line("Pagos: Efectivo $ 5.00 · Cambio: Bs 30.00")) << doc.joined();

    dialogs_->clear_calls();
    // With an empty start the workbook takes in all sales, so both are expected.
    type("entry_desde", "");
    click(window_, "btn_excel");
    ASSERT_TRUE(wait_for_boxes(1));
    const auto books = files_in(documents(PrintService::EXCEL_DIR));
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(
        dialogs_->last(),
        (DialogCall{DialogKind::info, "Éxito",
                    QString::fromStdString("Reporte Excel generado en " + books[0].string())}));
    const auto cells = read_xlsx(books[0]);
    EXPECT_EQ(cells.at("A2").value, today);  // newest first
    EXPECT_EQ(cells.at("F2").value, "Crédito");
    EXPECT_EQ(cells.at("A3").value, feb);
    EXPECT_TRUE(cells.count("G3"));
    EXPECT_EQ(cells.at("F3").value, "Efectivo");
    EXPECT_EQ(cells.at("H3").value, "Efectivo $ 5.00");
    EXPECT_EQ(cells.at("I3").value, "Bs 30.00");
    // Two sales fill rows 2 and 3, and nothing may follow in column A.
    EXPECT_FALSE(cells.count("A4"));
}

TEST_F(SalesReportTest, ExportOfAnEmptyRangeWritesNothing) {
    // Lies before the default range that starts on 24 February, so the window opens with an empty
    // list.
    sell(on(1, 5), "2.00");
    open();
    for (const char* button : {"btn_pdf", "btn_excel"}) {
        click(window_, button);
        EXPECT_EQ(dialogs_->last(),
                  (DialogCall{DialogKind::warning, "Sin Datos", "No hay datos para exportar"}));
    }
    // Gives a write that was started by mistake time to leave its file before the folders are
    // looked at.
    QTest::qWait(50);
    EXPECT_TRUE(files_in(documents(PrintService::REPORTS_DIR)).empty());
    EXPECT_TRUE(files_in(documents(PrintService::EXCEL_DIR)).empty());
}

TEST_F(SalesReportTest, AFileThatCannotBeWrittenIsReportedAsAnError) {
    sell(on(3, 3), "2.00");
    // The documents' folder is taken by a file.
    std::filesystem::create_directories(home_ / "Desktop");
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // window opens. A folder of the same name can then no longer be made.
    std::ofstream(home_ / "Desktop" / "Sistema_POS_Data") << "x";
    open();
    for (const char* button : {"btn_pdf", "btn_excel"}) {
        // Cleared for each button, so that waiting for one box means the box of this click.
        dialogs_->clear_calls();
        click(window_, button);
        ASSERT_TRUE(wait_for_boxes(1)) << button;
        const DialogCall last = dialogs_->last();
        EXPECT_EQ(last.kind, DialogKind::error) << button;
        EXPECT_TRUE(last.text.startsWith("Error exportando")) << last.text.toStdString();
        // The button has to come back after a failure as well, or the user could not try again.
        EXPECT_TRUE(window_->findChild<QPushButton*>(QLatin1String(button))->isEnabled());
    }
}

TEST_F(SalesReportTest, AWindowClosedWhileWritingHearsNothing) {
    sell(on(3, 3), "2.00");
    open();
    // No turn of the event loop between the click and the close: the
    // writer's answer must come after it.
    QTest::mouseClick(find<QPushButton>(window_, "btn_pdf"), Qt::LeftButton);
    // The model's checker must let go before the window it watches closes.
    checked_.reset();
    window_->close();
    // Waits for the writer itself; the short wait after it turns the event loop, so that an answer
    // still on its way would be delivered and show up as a box.
    ASSERT_TRUE(PrintService::wait_idle());
    QTest::qWait(50);
    EXPECT_TRUE(dialogs_->calls().empty());
    // Closing the window does not cancel the work: the file is still written.
    EXPECT_EQ(files_in(documents(PrintService::REPORTS_DIR)).size(), 1u);
}

// The writer finished and its answer waits in the queue when the window closes.
TEST_F(SalesReportTest, AWindowClosedBeforeItsAnswerArrivesHearsNothing) {
    sell(on(3, 3), "2.00");
    open();
    QTest::mouseClick(find<QPushButton>(window_, "btn_pdf"), Qt::LeftButton);
    // Differs from the test above in the order: the writer is done before the close, and as the
    // event loop has not turned, its answer is still undelivered when the window goes.
    ASSERT_TRUE(PrintService::wait_idle());
    checked_.reset();
    window_->close();
    QTest::qWait(50);
    EXPECT_TRUE(dialogs_->calls().empty());
    EXPECT_EQ(files_in(documents(PrintService::REPORTS_DIR)).size(), 1u);
}

}  // namespace
}  // namespace pos::test
