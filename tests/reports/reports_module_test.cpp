/*
 * Drives the sales report screen on a test database: total cards, sale list, detail window,
 * voiding, reprint and PDF export. Tests mostly store their sales first and then call build(),
 * because the list is loaded then and a later sale waits for a reload. From there they act through
 * clicks and scripted answers, and check the widgets, the recorded boxes, the tables and the
 * written PDFs. The CheckedModel objects refer to models of the screen and of the detail window,
 * so each is dropped before its model can go.
 */
#include <memory>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include "components/figure_card.h"
#include "components/sale_list_model.h"
#include "core/document_readers.h"
#include "modules/reports/reports_module.h"
#include "modules/reports/sale_detail_dialog.h"
#include "modules/reports/sale_items_model.h"
#include "qt_support/model_checks.h"
#include "reports/sales_fixture.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

class ReportsTest : public SalesScreenTest {
  protected:
    // Goes from the inside out: first the checks on the models, then the screen, and last the base
    // fixture, since the screen was built on the manager behind db().
    void TearDown() override {
        detail_checked_.reset();
        checked_.reset();
        screen_.reset();
        SalesScreenTest::TearDown();
    }

    // Without a manager the fixture's own is used. The old check goes first because assigning
    // screen_ destroys the previous screen and its model. The pointer returned is only borrowed:
    // it holds until the next build() or TearDown.
    ReportsModule* build(DatabaseManager* manager = nullptr) {
        checked_.reset();
        screen_ = std::make_unique<ReportsModule>(nullptr, manager ? *manager : db());
        checked_ = std::make_unique<CheckedModel>(screen_->model());
        screen_->resize(1100, 700);
        screen_->show();
        QTest::qWait(0);
        return screen_.get();
    }
    QTableView* table() { return screen_->findChild<QTableView*>("tabla_ventas"); }
    // The card values as shown, in the order dollars, bolívares, number of sales; each is a label
    // named after its card plus "_valor".
    QStringList cards() {
        QStringList out;
        for (const char* c : {"card_total_usd", "card_total_bs", "card_ventas_totales"})
            out << text_of(screen_.get(), QLatin1String(c) + QStringLiteral("_valor"));
        return out;
    }
    bool placeholder_shown() {
        auto* empty = screen_->findChild<EmptyState*>("empty_state");
        EXPECT_NE(empty, nullptr);
        return empty && empty->isVisible();
    }
    // Read from the model's rows, so the order is that of the list, first row first.
    QStringList codes() {
        QStringList out;
        for (const SaleSummary& s : screen_->model()->rows())
            out << QString::fromStdString(s.venta_codigo);
        return out;
    }
    // Double-clicks the row of `code` and answers with the detail window.
    SaleDetailDialog* open_detail(const std::string& code) {
        // indexOf gives -1 for a code that is not listed, and the check then names that code.
        const int row = static_cast<int>(codes().indexOf(QString::fromStdString(code)));
        EXPECT_GE(row, 0) << code;
        // Nothing scrolls here, so the row must already be in view.
        const QRect cell = table()->visualRect(screen_->model()->index(row, 1));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        // Found by its title, so a wrong code in the title fails here as well. The cast gives
        // nullptr for a window of another type.
        auto* w = qobject_cast<SaleDetailDialog*>(window_titled(
            QStringLiteral("Detalle de Venta: %1").arg(QString::fromStdString(code))));
        EXPECT_NE(w, nullptr) << code;
        // Only one detail window is checked at a time; the check on an earlier one ends here.
        detail_checked_.reset();
        if (w) detail_checked_ = std::make_unique<CheckedModel>(w->model());
        return w;
    }
    // Call this before the events that delete the window get to run, or detail_checked_ would
    // outlive the model it refers to.
    void forget_detail() { detail_checked_.reset(); }

    // Members are destroyed in reverse order, so both checks go before the screen even without
    // TearDown.
    std::unique_ptr<ReportsModule> screen_;
    std::unique_ptr<CheckedModel> checked_;
    std::unique_ptr<CheckedModel> detail_checked_;
};

TEST_F(ReportsTest, WithoutSalesThePlaceholderShowsUntilAFirstSaleAndActualizar) {
    build();
    EXPECT_EQ(cards(), (QStringList{"$ 0.00", "Bs 0.00", "0"}));
    EXPECT_TRUE(placeholder_shown());
    EXPECT_EQ(text_of(screen_.get(), "empty_title"), "No hay ventas registradas");
    EXPECT_EQ(text_of(screen_.get(), "empty_subtitle"),
              "Las ventas del día aparecerán aquí una vez que se procesen.");

    // Stored straight in the database while the screen is open, so the screen has not loaded it
    // yet. At 36.5 the 4.00 dollars become the 146.00 Bs checked below.
    const std::string code = sell(on(3, 3, 9), "4.00", "36.5");
    EXPECT_TRUE(placeholder_shown()) << "only Actualizar reloads";
    click(screen_.get(), "btn_actualizar");
    EXPECT_FALSE(placeholder_shown());
    EXPECT_TRUE(table()->isVisible());
    EXPECT_EQ(codes(), QStringList{QString::fromStdString(code)});
    EXPECT_EQ(cards(), (QStringList{"$ 4.00", "Bs 146.00", "1"}));
}

// The bolívar total is rounded to cents after each sale, not once at the end, and each sale counts
// at its own rate.
TEST_F(ReportsTest, RunningTotalsAreExactInBothCurrencies) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> sales;  // total, rate
        QStringList cards;
    };
    // In the second case the sales add 44,596.57, 3,999,999.92 and 0.10 Bs, together 4,044,596.59.
    // The dollars go from 99,999.99 to 100,000.09, which also tests the thousands separator at six
    // digits.
    const std::vector<Case> cases = {
        // Each 0.005 Bs rounds up on its own addition: 0.03, not 0.02.
        {"each addition rounded",
         {{"0.01", "0.5"}, {"0.01", "0.5"}, {"0.01", "0.5"}},
         {"$ 0.03", "Bs 0.03", "3"}},
        {"thousands and a rate with eight decimals",
         {{"1234.56", "36.12345678"}, {"98765.43", "40.5"}, {"0.10", "1"}},
         // 3999999.915 rounds half away from zero; 44596.5748... rounds down.
         {"$ 100,000.09", "Bs 4,044,596.59", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one database, so the sales of the case before must go or they would
        // count in these totals.
        server().exec("DELETE FROM venta");
        int minute = 0;
        // One minute apart, so no two sales of a case share a time.
        for (const auto& [total, tasa] : c.sales) sell(on(3, 3, 9, minute++), total, tasa);
        build();
        EXPECT_EQ(cards(), c.cards);
    }
}

TEST_F(ReportsTest, RowsShowMoneyFormsNewestFirst) {
    const std::string first = sell(on(3, 1, 8), "1234.50", "36.5");
    const std::string second = sell(on(3, 2, 9, 30), "2.00", "40", "Crédito");
    build();
    ASSERT_EQ(codes(),
              (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
    // Row 1 is the older sale. Its bolívares come from its own rate: 1234.50 × 36.5 = 45,059.25.
    EXPECT_EQ(screen_->model()->shown_values(1),
              (QStringList{QString::fromStdString(first), "2025-03-01 08:00:00", "Administrador",
                           "$ 1,234.50", "45,059.25", "Efectivo"}));
    EXPECT_EQ(screen_->model()->shown_values(0)[5], "Crédito");
    QHeaderView* header = table()->horizontalHeader();
    QStringList headings;
    for (int c = 0; c < SaleListModel::COLUMN_COUNT; ++c) {
        headings << screen_->model()->headerData(c, Qt::Horizontal).toString();
        // Each column keeps at least 120 pixels, whatever its heading needs.
        EXPECT_GE(header->sectionSize(c), 120) << c;
        EXPECT_EQ(screen_->model()->index(0, c).data(Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignCenter));
    }
    EXPECT_EQ(headings, (QStringList{"CÓDIGO VENTA", "FECHA Y HORA", "CAJERO", "TOTAL USD",
                                     "TOTAL BS", "MÉTODO"}));
}

TEST_F(ReportsTest, DetailShowsTheSaleItsLinesAndOcasionalWithoutAClient) {
    const auto pan = add_product("PAN", "Pan campesino", 1.5, 50);
    const auto queso = add_product("QSO", "Queso blanco", 4.0, 10, "Kilogramo");
    const Result ana = db().add_client("Ana Pérez", "V-1", "0414");
    ASSERT_TRUE(ana.ok);
    // The highest id is that of the client just added.
    const auto ana_id = server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();

    // The manager takes its time from this clock, so the sale is dated March 2, as the detail
    // window must show.
    clock_.set(on(3, 2, 16, 45));
    SaleRecord r;
    r.usuario_id = user_id();
    // The total is handed over, not worked out here, so it has to agree with the lines: 2 × 1.50 +
    // 0.75 × 4.00 = 6.00. At 36.5 that is 219.00 Bs.
    r.total = Value::decimal("6.00");
    r.items = {SaleItem{pan, "Pan campesino", test::qty("2"), test::usd("1.50")},
               SaleItem{queso, "Queso blanco", test::qty("0.75"), test::usd("4.00")}};
    r.tasa = test::rate("36.5");
    r.cliente_id = ana_id;
    // On success the message of the result is the code of the new sale, which open_detail needs
    // below.
    const Result sold = db().process_sale(r);
    ASSERT_TRUE(sold.ok) << sold.message;
    clock_.set(now());
    const std::string walk_in = sell(on(3, 3, 9), "1.00");
    // Clears the client in the table itself, so the row surely has none and the window must fall
    // back to "Ocasional".
    server().exec("UPDATE venta SET cliente_id = NULL WHERE venta_codigo = ?", {walk_in});
    build();

    SaleDetailDialog* w = open_detail(sold.message);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->size(), QSize(SaleDetailDialog::WIDTH, SaleDetailDialog::HEIGHT));
    EXPECT_EQ(text_of(w, "lbl_venta_codigo"), QString::fromStdString("VENTA: " + sold.message));
    EXPECT_EQ(text_of(w, "lbl_fecha"), "Fecha: 2025-03-02");
    EXPECT_EQ(text_of(w, "lbl_cajero"), "Cajero: Administrador");
    EXPECT_EQ(text_of(w, "lbl_cliente"), "Cliente: Ana Pérez");
    EXPECT_EQ(text_of(w, "lbl_metodo"), "Método Pago: Efectivo");
    ASSERT_EQ(w->model()->rowCount(), 2);
    EXPECT_EQ(w->model()->shown_values(0), (QStringList{"Pan campesino", "2", "$ 1.50", "$ 3.00"}));
    EXPECT_EQ(w->model()->shown_values(1),
              (QStringList{"Queso blanco", "0.75", "$ 4.00", "$ 3.00"}));
    EXPECT_EQ(text_of(w, "lbl_total_usd"), "TOTAL USD: $ 6.00");
    EXPECT_EQ(text_of(w, "lbl_total_bs"), "TOTAL BS: 219.00 Bs");
    forget_detail();
    w->close();

    SaleDetailDialog* other = open_detail(walk_in);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(text_of(other, "lbl_cliente"), "Cliente: Ocasional");
    forget_detail();
    other->close();
}

// There is a sale in the list but no row is selected. Comparing the whole list of calls also shows
// that no second box came.
TEST_F(ReportsTest, DetailsWithoutASelectedRowAsksForOne) {
    sell(on(3, 3, 9));
    build();
    EXPECT_EQ(screen_->ver_detalles(), nullptr);
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::warning, "Atención", "Seleccione una venta para ver detalles."}}));
}

TEST_F(ReportsTest, VoidingAsksFirstThenGivesStockAndCashBackAndReloads) {
    // The register starts at 50.00, so the cash each sale brings in and the void takes out can be
    // followed.
    open_register(50.0);
    const auto harina = add_product("HAR", "Harina", 1.0, 20);
    const std::string keep = sell(on(3, 3, 8), "1.00", "1", "Contado", "1", harina);
    const std::string gone = sell(on(3, 3, 9), "2.50", "1", "Contado", "3", harina);
    // Stock is 20 - 1 - 3 = 16, and cash is 50.00 + 1.00 + 3 × 2.50 = 58.50.
    ASSERT_EQ(server().product_stock(harina), "16.000");
    ASSERT_EQ(server().register_cash(), "58.50");
    build();

    // "No" keeps the sale and the window.
    SaleDetailDialog* w = open_detail(gone);
    ASSERT_NE(w, nullptr);
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    dialogs_->answer_yes_no(false);
    click(w, "btn_anular");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::question, "Confirmar Anulación",
                          QString::fromStdString("¿Desea ANULAR la venta " + gone +
                                                 "?\nEsta acción devolverá los productos al "
                                                 "inventario y eliminará el registro.")}));
    // Lets pending events run first, so a window about to close would be gone by the next check.
    QTest::qWait(0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(server().product_stock(harina), "16.000");

    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    // Turns null by itself when the window is deleted, so it can still be asked after w is no
    // longer valid.
    QPointer<SaleDetailDialog> guard(w);
    click(w, "btn_anular");
    // Comes between the click and the qWait below, which runs the pending deletion of the window.
    forget_detail();
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{
                  DialogKind::info, "Éxito",
                  QString::fromStdString("Venta " + gone + " anulada. Saldo reintegrado: 7.50")}));
    QTest::qWait(0);
    EXPECT_TRUE(guard.isNull()) << "the detail window closes";
    EXPECT_EQ(codes(), QStringList{QString::fromStdString(keep)});
    EXPECT_EQ(cards(), (QStringList{"$ 1.00", "Bs 1.00", "1"}));
    // Only the voided sale's 3 units and 7.50 return: 16 + 3 = 19 and 58.50 - 7.50 = 51.00.
    EXPECT_EQ(server().product_stock(harina), "19.000");
    EXPECT_EQ(server().register_cash(), "51.00");
}

// Another till (a program of its own) voids the sale first.
TEST_F(ReportsTest, ASaleVoidedAtAnotherTillIsNotVoidedTwice) {
    open_register(0.0);
    const auto cafe = add_product("CAF", "Café", 1.0, 10);
    const std::string code = sell(on(3, 3, 9), "4.00", "1", "Contado", "2", cafe);
    const std::string other = sell(on(3, 3, 10), "1.00", "1", "Contado", "1", cafe);
    MemoryCredentialStore store;
    // A second manager on the same server, with its own data folder and credentials, plays the
    // other till; the screen is not told what it does.
    DatabaseManager till(server().mysql_json(), log_.logger(), home_ / "till2", store, clock_);
    build();

    SaleDetailDialog* w = open_detail(code);
    ASSERT_NE(w, nullptr);
    const auto id = server().scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {code});
    // Voided while the detail window is open, so the window still shows a sale that the database
    // no longer has.
    ASSERT_TRUE(till.delete_sale(id.to_int()).ok);

    dialogs_->answer_yes_no(true);
    QPointer<SaleDetailDialog> guard(w);
    click(w, "btn_anular");
    forget_detail();
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "No se encontró la venta"}));
    QTest::qWait(0);
    EXPECT_TRUE(guard.isNull()) << "nothing left to show";
    EXPECT_EQ(codes(), QStringList{QString::fromStdString(other)});
    // 10 - 2 - 1 = 7 after the sales, and the other till's void gives 2 back. A second return
    // would make it 11.
    EXPECT_EQ(server().product_stock(cafe), "9.000") << "given back once";
    EXPECT_EQ(server().register_cash(), "1.00") << "taken back once";

    // A row that went stale before its detail was opened says so too.
    const auto other_id =
        server().scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {other});
    ASSERT_TRUE(till.delete_sale(other_id.to_int()).ok);
    dialogs_->clear_calls();
    // The list was reloaded before this last void, so row 0 still shows the sale although it is
    // gone. ver_detalles has to notice, warn and reload, which leaves the placeholder.
    table()->selectRow(0);
    EXPECT_EQ(screen_->ver_detalles(), nullptr);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Atención",
                          QString::fromStdString("La venta " + other +
                                                 " ya no existe; puede que otra caja la haya "
                                                 "anulado.")}));
    EXPECT_TRUE(placeholder_shown());
}

TEST_F(ReportsTest, ReprintUsesTheSalesOwnRate) {
    const std::string code = sell(on(3, 1, 9), "10.00", "36.5", "Contado", "2");
    // The current rate moves to 50 after the sale. The ticket must keep 36.5: 2 × 10.00 = 20.00
    // dollars are 730.00 Bs, where the new rate would give 1,000.00.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("50.0")).ok);
    build();
    SaleDetailDialog* w = open_detail(code);
    ASSERT_NE(w, nullptr);
    click(w, "btn_reimprimir");
    // The box tells that the ticket is written, so the file is read only after it.
    ASSERT_TRUE(wait_for_boxes(1));
    const std::filesystem::path file =
        documents(PrintService::TICKETS_DIR) / ("Ticket_" + code + ".pdf");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito",
                          QString::fromStdString("Ticket generado en " + file.string())}));
    const PdfDoc doc = read_pdf(file);
    ASSERT_TRUE(doc.loaded);
    EXPECT_TRUE(doc.has_line("TICKET: " + code)) << doc.joined();
    EXPECT_TRUE(doc.has_line("CAJERO: Administrador")) << doc.joined();
    EXPECT_TRUE(doc.has_line("TOTAL USD: $20.00")) << doc.joined();
    EXPECT_TRUE(doc.has_line("TASA REF: 36.50 Bs/$")) << doc.joined();
    EXPECT_TRUE(doc.has_line("TOTAL BS: 730.00")) << doc.joined();
    forget_detail();
    w->close();
}

TEST_F(ReportsTest, ExportPdfWritesEverySaleOrSaysThereAreNone) {
    build();
    click(screen_.get(), "btn_exportar_pdf");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Sin Datos", "No hay ventas para exportar."}));
    // Leaves time for a file written late to appear before the folder is checked.
    QTest::qWait(50);
    EXPECT_TRUE(files_in(documents(PrintService::REPORTS_DIR)).empty());

    // Both sales are stored after build() and btn_actualizar is not clicked, so the export cannot
    // rely on the rows loaded at the start.
    const std::string a = sell(on(1, 5, 9), "3.00", "10");
    const std::string b = sell(on(3, 3, 9), "1.50", "20", "Crédito");
    // Drops the warning from above, so that the one box waited for is the export's.
    dialogs_->clear_calls();
    click(screen_.get(), "btn_exportar_pdf");
    ASSERT_TRUE(wait_for_boxes(1));
    const auto pdfs = files_in(documents(PrintService::REPORTS_DIR));
    // Exactly one file also shows that the first click, without sales, left none behind.
    ASSERT_EQ(pdfs.size(), 1u);
    // The box names the file in full.
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito",
                          QString::fromStdString("Reporte PDF generado en " + pdfs[0].string())}));
    const std::string text = read_pdf(pdfs[0]).joined();
    // Every sale there is: the period runs from the first sale's day to the last's.
    EXPECT_NE(text.find("Período: del 05/01/2025 al 03/03/2025"), std::string::npos) << text;
    EXPECT_NE(text.find(a), std::string::npos);
    EXPECT_LT(text.find(b), text.find(a)) << "newest first";
    // Each sale is converted at its own rate: 3.00 × 10 + 1.50 × 20 = 60.00 Bs.
    EXPECT_NE(text.find("TOTAL GENERAL DEL REPORTE: $4.50 Bs 60.00"), std::string::npos) << text;
}

// How each sale was paid, wherever it is shown: the list's "MÉTODO", the
// detail's payment lines and change, the reprinted ticket, the report PDF.
TEST_F(ReportsTest, HowEachSaleWasPaidShowsInTheListTheDetailTheTicketAndTheReport) {
    open_register(20.0);
    // Paid with a 10 dollar note and the change given in bolívares: 10.00 - 7.40 = 2.60, and 2.60
    // × 36.5 = 94.90 Bs.
    const std::string cambio =
        sell_paid(on(3, 3, 9), "7.40", "36.5", {{"Efectivo", "10"}}, Currency::bs);
    // Two payments that cover the total exactly: 87.60 Bs at 36.5 are 2.40 dollars, and 5.00 +
    // 2.40 = 7.40.
    const std::string mixto = sell_paid(on(3, 3, 10), "7.40", "36.5",
                                        {{"Efectivo", "5"}, {"Pago Móvil", "87.60", "0412"}});
    const std::string credito = sell(on(3, 3, 11), "3.00", "36.5", "Crédito");
    build();
    ASSERT_EQ(codes(), (QStringList{QString::fromStdString(credito), QString::fromStdString(mixto),
                                    QString::fromStdString(cambio)}));
    QStringList metodos;
    for (int r = 0; r < 3; ++r) metodos << screen_->model()->shown_values(r)[5];
    EXPECT_EQ(metodos, (QStringList{"Crédito", "Efectivo + Pago Móvil", "Efectivo"}));

    SaleDetailDialog* w = open_detail(cambio);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_of(w, "lbl_metodo"), "Método Pago: Efectivo");
    EXPECT_EQ(text_of(w, "lbl_pago_0"), "Efectivo");
    EXPECT_EQ(text_of(w, "lbl_pago_monto_0"), "$ 10.00");
    EXPECT_EQ(text_of(w, "lbl_cambio"), "CAMBIO");
    EXPECT_EQ(text_of(w, "lbl_cambio_monto"), "Bs 94.90");
    forget_detail();
    w->close();

    w = open_detail(mixto);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text_of(w, "lbl_pago_1"), "Pago Móvil (Ref 0412)");
    EXPECT_EQ(text_of(w, "lbl_pago_monto_1"), "Bs 87.60");
    // Looked up directly, because text_of would fail the test for a label that is rightly absent.
    EXPECT_EQ(w->findChild<QWidget*>("lbl_cambio"), nullptr) << "no change was given";
    click(w, "btn_reimprimir");
    ASSERT_TRUE(wait_for_boxes(1));
    const PdfDoc ticket =
        read_pdf(documents(PrintService::TICKETS_DIR) / ("Ticket_" + mixto + ".pdf"));
    for (const char* line : {"FORMA DE PAGO", "Efectivo $5.00", "Pago Móvil Bs 87.60", "Ref: 0412"})
        EXPECT_TRUE(ticket.has_line(line)) << line << "\n" << ticket.joined();
    forget_detail();
    w->close();

    dialogs_->clear_calls();
    click(screen_.get(), "btn_exportar_pdf");
    ASSERT_TRUE(wait_for_boxes(1));
    const auto pdfs = files_in(documents(PrintService::REPORTS_DIR));
    ASSERT_EQ(pdfs.size(), 1u);
    const PdfDoc report = read_pdf(pdfs[0]);
    // The total for cash adds what was handed over, 10.00 + 5.00 = 15.00, and is not lowered by
    // the change, which stands on the line of its sale.
    for (const char* line : {"Pagos: Efectivo $ 10.00 · Cambio: Bs 94.90",
                             "Pagos: Efectivo $ 5.00 + Pago Móvil Bs 87.60 (Ref 0412)",
                             "Efectivo $ 15.00", "Pago Móvil Bs 87.60"})
        EXPECT_TRUE(report.has_line(line)) << line << "\n" << report.joined();
}

}  // namespace
}  // namespace pos::test
