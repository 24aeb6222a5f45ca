/*
 * Runs the accounts-receivable screen against a real database and checks its totals, debtor list,
 * search, overdue marking and error report. Each test seeds its rows first and then opens the
 * screen, because the screen reads them as it opens. Expected figures follow from the balances
 * (the fourth argument of receivable() is the due date) and from the fixture's clock, which stands
 * at 3 March 2025.
 */
#include <QStackedWidget>

#include "cxc_fixture.h"

namespace pos::test {
namespace {

TEST_F(CxcTest, WithoutOpenReceivablesBothTotalsAreZeroAndTheListIsEmpty) {
    const auto ana = client("Ana", "V-1");
    const auto cxc = receivable(ana, "20.00", "0.00", "2025-01-01");
    // receivable() leaves the state column to the database, so the paid state has to be written
    // separately.
    server().exec("UPDATE cuenta_por_cobrar SET cuenta_estado = 'pagada' WHERE cuenta_id = ?",
                  {static_cast<long long>(cxc)});
    open_screen();
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 0.00");
    EXPECT_EQ(text_of(module_.get(), "lbl_vencido"), "$ 0.00");
    EXPECT_TRUE(debtor_names().isEmpty());
    // With no client chosen, the detail stack stays on its "nothing selected" page.
    EXPECT_EQ(find<QStackedWidget>(module_.get(), "panel_detalle")->currentWidget()->objectName(),
              "lbl_sin_seleccion");
}

TEST_F(CxcTest, DebtorsLargestFirstAndTheSearchMatchesNameOrDocument) {
    const auto ana = client("Ana Pérez", "V-12345678");
    const auto bruno = client("Bruno Díaz", "J-40011122-3");
    const auto carla = client("Carla Ruiz", "E-777");
    receivable(ana, "30.00", "30.00", "2025-03-10");
    receivable(ana, "12.50", "5.25", "2025-02-20");  // overdue
    receivable(bruno, "100.00", "80.00", "2025-03-03");
    receivable(carla, "9.99", "9.99", "2025-03-02");  // overdue
    open_screen();
    // Ordered by the summed balance of each client, not by name or seeding order: 80.00, then
    // 30.00 + 5.25 = 35.25, then 9.99.
    EXPECT_EQ(debtor_names(), (QStringList{"Bruno Díaz", "Ana Pérez", "Carla Ruiz"}));
    EXPECT_EQ(module_->debtor_model()->index(1, 0).data(DebtorListModel::DeudaTextRole),
              "Deuda: $ 35.25");
    // The total adds balances, not original amounts: 30.00 + 5.25 + 80.00 + 9.99 = 125.24. Overdue
    // are only 5.25 + 9.99 = 15.24, since Bruno's falls due on the clock's own day.
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 125.24");
    EXPECT_EQ(text_of(module_.get(), "lbl_vencido"), "$ 15.24");

    struct Case {
        const char* typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"ana", {"Ana Pérez"}},
        {"RUIZ", {"Carla Ruiz"}},
        {"perez", {"Ana Pérez"}},  // case and accents aside
        {"DÍAZ", {"Bruno Díaz"}},
        {"diaz", {"Bruno Díaz"}},
        {"4001", {"Bruno Díaz"}},  // a part of the document only
        {"e-7", {"Carla Ruiz"}},
        {"zzz", {}},
        {"", {"Bruno Díaz", "Ana Pérez", "Carla Ruiz"}},
    };
    auto* entry = find<QLineEdit>(module_.get(), "entry_buscar_deudor");
    for (const Case& c : cases) {
        // Clears the previous text with real key presses. The empty last case types nothing more,
        // so it checks that clearing the entry brings back the full list after "zzz" had emptied
        // it.
        entry->setFocus();
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, QString::fromUtf8(c.typed));
        EXPECT_EQ(debtor_names(), c.shown) << c.typed;
    }
    // Filtering changes neither total.
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 125.24");
}

// The boundary of "overdue" is strict: the due date must lie before today. The account due today
// is seeded first yet expected in the second row, so the test also fixes that the earlier due date
// comes first.
TEST_F(CxcTest, AReceivableDueYesterdayIsRedAndOverdueOneDueTodayIsNeither) {
    const auto ana = client("Ana", "V-1");
    const auto hoy = receivable(ana, "20.00", "20.00", "2025-03-03");
    const auto ayer = receivable(ana, "15.00", "7.50", "2025-03-02");
    open_screen();
    EXPECT_EQ(text_of(module_.get(), "lbl_vencido"), "$ 7.50");
    click_debtor("Ana");
    EXPECT_EQ(module_->selected_client(), ana);
    EXPECT_EQ(find<QStackedWidget>(module_.get(), "panel_detalle")->currentWidget()->objectName(),
              "detalle_cliente");
    EXPECT_EQ(text_of(module_.get(), "lbl_cliente_nombre"), "Ana");
    EXPECT_EQ(text_of(module_.get(), "lbl_cliente_doc"), "Doc: V-1");

    const auto* m = module_->receivable_model();
    ASSERT_EQ(m->rowCount(), 2);
    // The code ends in 2 because this was the second sale seeded in the test.
    const QStringList first = {QString::number(ayer), "V-20250201000002", "2025-02-01",
                               "2025-03-02",          "$ 15.00",          "$ 7.50"};
    for (int c = 0; c < ReceivableTableModel::COLUMN_COUNT; ++c)
        EXPECT_EQ(m->index(0, c).data().toString(), first[c]) << c;
    EXPECT_EQ(m->index(1, 0).data().toLongLong(), hoy);
    const QColor red(QLatin1String(Theme::DANGER));
    for (int c = 0; c < ReceivableTableModel::COLUMN_COUNT; ++c) {
        EXPECT_EQ(m->index(0, c).data(Qt::ForegroundRole).value<QColor>(), red) << c;
        // An invalid variant means that the model sets no colour and the view uses its own.
        EXPECT_FALSE(m->index(1, c).data(Qt::ForegroundRole).isValid()) << c;
    }

    // A day later, today's receivable is overdue too.
    clock_.advance(std::chrono::hours(24));
    // `m` was fetched before the reload, so the reload has to refill the same model object. The
    // overdue sum becomes 7.50 + 20.00 = 27.50.
    module_->load_global_data();
    module_->select_client(ana);
    EXPECT_EQ(text_of(module_.get(), "lbl_vencido"), "$ 27.50");
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), red);
}

TEST_F(CxcTest, HistoryButtonShowsTheNotice) {
    // Ana needs an open balance to appear in the list; without it click_debtor() would find no
    // card.
    receivable(client("Ana", "V-1"), "5.00", "5.00", "2025-03-10");
    open_screen();
    click_debtor("Ana");
    click(module_.get(), "btn_historial");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Proximamente",
                          "Historial detallado de abonos en siguiente actualización."}));
}

TEST_F(CxcTest, AFailingServerIsReportedAndTheScreenStaysEmpty) {
    receivable(client("Ana", "V-1"), "5.00", "5.00", "2025-03-10");
    // Renaming the table makes the screen's query fail while the connection itself stays up. It
    // has to happen before open_screen(), which triggers the load.
    server().exec("RENAME TABLE cuenta_por_cobrar TO cxc_oculta");
    open_screen();
    // Exactly one dialog: the failure must not be reported once for the list and again for the
    // totals.
    ASSERT_EQ(dialogs_->calls_of(DialogKind::error).size(), 1u);
    // The person reads what to do; the driver's words go to the log.
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          "No se pudo cargar la cartera. Verifique la conexión con el servidor e "
                          "intente de nuevo."}));
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando cartera: "));
    // The table's name appears in the log through the database's own error text, which shows that
    // the cause was kept.
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "cuenta_por_cobrar"));
    EXPECT_TRUE(debtor_names().isEmpty());
    EXPECT_EQ(text_of(module_.get(), "lbl_total_cartera"), "$ 0.00");
    server().exec("RENAME TABLE cxc_oculta TO cuenta_por_cobrar");
}

}  // namespace
}  // namespace pos::test
