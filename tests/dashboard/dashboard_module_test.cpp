/*
 * Runs the dashboard screen against a seeded store and reads it back through the object names of
 * its widgets, as a user would see it. Sales, products and rates go in first; build() or refresh()
 * then starts a read and waits until loading() is false, and the small readers fetch cards,
 * charts, replacement texts and toasts. Clock, store and sale helpers come from the base fixture,
 * and "today" is 3 March 2025. Order matters: data added after a read stays unseen until the next
 * refresh().
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTest>

#include "components/figure_card.h"
#include "modules/dashboard/dashboard_module.h"
#include "reports/sales_fixture.h"
#include "support/exact_numbers.h"
#include "support/seed_rows.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

class DashboardTest : public SalesScreenTest {
  protected:
    // The screen was built on db(), which belongs to the base fixture, so it has to be gone before
    // that fixture tears down.
    void TearDown() override {
        screen_.reset();
        SalesScreenTest::TearDown();
    }

    // Replaces the screen of an earlier call, so a test can build several in a row. The returned
    // pointer is owned by screen_ and dies at the next build() or at TearDown.
    DashboardModule* build() {
        screen_ = std::make_unique<DashboardModule>(nullptr, db());
        screen_->resize(1200, 900);
        screen_->show();
        wait_for_figures();
        return screen_.get();
    }
    // The figures are read off the GUI thread: they show once they arrive.
    void wait_for_figures() {
        // qWaitFor keeps the event loop turning while it polls, which lets the finished read
        // deliver its figures. After 10 s the check fails but the test goes on, so later failures
        // may only be the result of this one.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !screen_->loading(); }, 10000));
    }
    // The wait ends at once when loading() is already false. It therefore relies on the click
    // having started the new read by the time click() returns; otherwise the old figures would be
    // compared.
    void refresh() {
        click(screen_.get(), "btn_refrescar");
        wait_for_figures();
    }

    // The figure sits in a label named after its card: "card_tasa" is read from "card_tasa_valor".
    QString card(const char* name) {
        return text_of(screen_.get(), QLatin1String(name) + QStringLiteral("_valor"));
    }
    QStringList cards() {
        QStringList out;
        // The order is part of the contract with the tests: they compare whole lists, and mid(0,
        // 3) must give the three sales figures.
        for (const char* c : {"card_ventas_usd", "card_ventas_bs", "card_operaciones",
                              "card_stock_bajo", "card_deudas", "card_tasa"})
            out << card(c);
        return out;
    }
    // Null when no view has that name, which is how the tests tell that a frame holds a text
    // instead of a chart. The lookup is done anew on each call, so nothing kept from before a
    // refresh is used.
    QChart* chart(const char* view) {
        auto* v = screen_->findChild<QChartView*>(QLatin1String(view));
        return v ? v->chart() : nullptr;
    }
    // The text shown in a chart frame instead of its chart ("" with a chart).
    QString no_data(const char* frame) {
        // A missing frame fails the test, while a missing label is a normal answer: it gives the
        // empty string.
        auto* f = screen_->findChild<QWidget*>(QLatin1String(frame));
        EXPECT_NE(f, nullptr) << frame;
        auto* label = f ? f->findChild<QLabel*>(QStringLiteral("lbl_sin_datos")) : nullptr;
        return label ? label->text() : QString();
    }
    // The messages of the toasts on show.
    QStringList toasts() {
        // One entry per toast, with its kind behind the text, as in "Dashboard actualizado
        // correctamente [success]", so a single comparison covers both.
        QStringList out;
        for (auto* t : screen_->findChildren<ToastNotification*>())
            out << t->accessibleName() + " [" + t->property("kind").toString() + "]";
        return out;
    }
    // Day labels and sums of the trend chart's line.
    std::vector<std::pair<QString, double>> trend() {
        // Pairs the category at position i on the horizontal axis with the height of point i.
        // Empty without a chart; an axis or line that is missing fails the test and also gives an
        // empty list.
        std::vector<std::pair<QString, double>> out;
        QChart* c = chart("chart_tendencia");
        if (c == nullptr) return out;
        // value(0) yields null on an empty list, so a chart without a horizontal axis reaches the
        // check below instead of reading out of range.
        auto* axis = qobject_cast<QBarCategoryAxis*>(c->axes(Qt::Horizontal).value(0));
        QLineSeries* line = nullptr;
        // The chart also holds the filled area, but QAreaSeries does not derive from QLineSeries,
        // so the cast picks out the line alone.
        for (QAbstractSeries* s : c->series())
            if (auto* l = qobject_cast<QLineSeries*>(s)) line = l;
        EXPECT_TRUE(axis && line);
        if (!axis || !line) return out;
        EXPECT_EQ(axis->count(), line->count());
        for (int i = 0; i < line->count(); ++i) out.emplace_back(axis->at(i), line->at(i).y());
        return out;
    }

    // Built with a null parent, so this pointer is the sole owner.
    std::unique_ptr<DashboardModule> screen_;
};

TEST_F(DashboardTest, GreetingFollowsTheHourItWasBuiltAtAndARefreshKeepsIt) {
    // The cases sit on both ends of each span: midnight to 11:59:59 is morning, 12:00:00 to
    // 17:59:59 afternoon, 18:00:00 to 23:59:59 night. One second moves 11:59:59 into the next
    // greeting.
    const std::vector<std::pair<std::tm, const char*>> cases = {
        {on(3, 3, 0, 0, 0), "¡Buenos días, Administrador!"},
        {on(3, 3, 11, 59, 59), "¡Buenos días, Administrador!"},
        {on(3, 3, 12, 0, 0), "¡Buenas tardes, Administrador!"},
        {on(3, 3, 17, 59, 59), "¡Buenas tardes, Administrador!"},
        {on(3, 3, 18, 0, 0), "¡Buenas noches, Administrador!"},
        {on(3, 3, 23, 59, 59), "¡Buenas noches, Administrador!"},
    };
    for (const auto& [when, greeting] : cases) {
        SCOPED_TRACE(greeting);
        // The clock is set before build() because the greeting is taken while the screen is being
        // made.
        clock_.set(when);
        build();
        EXPECT_EQ(text_of(screen_.get(), "lbl_saludo"), QString::fromUtf8(greeting));
    }
    // Built at 11:59 and refreshed at 18:30: the morning greeting must stay, since a refresh
    // renews the figures only.
    clock_.set(on(3, 3, 11, 59, 0));
    build();
    clock_.set(on(3, 3, 18, 30, 0));
    refresh();
    EXPECT_EQ(text_of(screen_.get(), "lbl_saludo"), "¡Buenos días, Administrador!");
}

TEST_F(DashboardTest, CardsShowTodaysFiguresAtTodaysRate) {
    // Today 10.00 and 5.50 (each at its own rate), yesterday 99.00.
    sell(on(3, 3, 9, 0, 0), "10.00", "20");
    // A credit sale counts like a cash one, both in the sum and in the number of operations.
    sell(on(3, 3, 9, 30, 0), "5.50", "30", "Crédito");
    sell(on(3, 2, 17, 0, 0), "99.00");
    // The bolívar card uses this stored rate, not those of the sales: 15.50 × 36.5 = 565.75. At
    // their own rates it would be 10 × 20 + 5.50 × 30 = 365.00.
    ASSERT_TRUE(db().update_tasa_dolar(test::rate("36.5")).ok);
    // Low stock is below 5: 4.999 and 0 count, 5 does not.
    add_product("L1", "Casi agotado", 1.0, 4.999);
    // Exactly 5 is the edge case: the limit itself is not low stock, so L1 and L3 make the
    // expected 2.
    add_product("L2", "Justo cinco", 1.0, 5.0);
    add_product("L3", "Agotado", 1.0, 0.0);
    // Due today or earlier and pending: counted; due later or paid: not.
    server().exec(
        "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
        "cuenta_saldo, cuenta_fecha_vencimiento, cuenta_estado) SELECT venta_codigo, 1, 1, 1, "
        "d.fecha, d.estado FROM venta, (SELECT '2025-03-03' fecha, 'pendiente' estado UNION ALL "
        "SELECT '2025-02-20', 'pendiente' UNION ALL SELECT '2025-03-01', 'pagada') d "
        "WHERE venta_total = 99.00");
    build();
    // The debts card shows 2 as well: the insert joins the one 99.00 sale with three rows, of
    // which those due on 3 March and 20 February are pending and the third is paid.
    EXPECT_EQ(cards(), (QStringList{"$ 15.50", "Bs 565.75", "2", "2", "2", "36.50 Bs/$"}));
}

TEST_F(DashboardTest, WithoutSalesTheChartsSayThereIsNoData) {
    build();
    // No rate stored either: no bolívares are made up.
    EXPECT_EQ(cards().mid(0, 3), (QStringList{"$ 0.00", "Bs ---", "0"}));
    EXPECT_EQ(card("card_tasa"), "No disponible");
    // No chart view is made at all for an empty store; the frame carries a text in its place.
    EXPECT_EQ(chart("chart_tendencia"), nullptr);
    EXPECT_EQ(chart("chart_metodos"), nullptr);
    EXPECT_EQ(no_data("frame_tendencia"), "Sin datos históricos");
    EXPECT_EQ(no_data("frame_metodos"), "Sin datos de transacciones");
    // Having no sales is not a failure, and a first load that goes well is silent too, so no toast
    // may show.
    EXPECT_TRUE(toasts().isEmpty()) << toasts().join(", ").toStdString();
}

TEST_F(DashboardTest, TrendShowsOnlyTheSevenLatestDaysThatHadSales) {
    // Three days of a month, two sales on the 9th.
    sell(on(2, 1), "4.00");
    sell(on(2, 2), "2.50");
    sell(on(2, 9, 8), "1.25");
    sell(on(2, 9, 9), "1.00");
    build();
    // Days without sales get no point, so the gap from the 2nd to the 9th is closed up. The 9th is
    // one point with 1.25 + 1.00 = 2.25. These days lie weeks before today, so the limit counts
    // sales days and not calendar days.
    EXPECT_EQ(trend(), (std::vector<std::pair<QString, double>>{
                           {"01/02", 4.0}, {"02/02", 2.5}, {"09/02", 2.25}}));
    EXPECT_EQ(no_data("frame_tendencia"), QString());

    // Eight sales days: the oldest drops out.
    for (int day : {10, 11, 12, 13, 14}) sell(on(2, day), "1.00");
    refresh();
    const auto points = trend();
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points.front().first, "02/02");
    EXPECT_EQ(points.back().first, "14/02");
}

TEST_F(DashboardTest, TrendLineIsSuccessGreenWithMarkersOverALightArea) {
    sell(on(3, 1), "3.00");
    sell(on(3, 2), "6.00");
    build();
    QChart* c = chart("chart_tendencia");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->backgroundBrush().color(), QColor(Theme::BG_PRIMARY));
    QLineSeries* line = nullptr;
    QAreaSeries* area = nullptr;
    // Line and area are two series of one chart; the casts tell them apart whatever their order.
    for (QAbstractSeries* s : c->series()) {
        if (auto* l = qobject_cast<QLineSeries*>(s)) line = l;
        if (auto* a = qobject_cast<QAreaSeries*>(s)) area = a;
    }
    ASSERT_TRUE(line && area);
    EXPECT_EQ(line->pen().color(), QColor(Theme::SUCCESS));
    EXPECT_EQ(line->pen().widthF(), 2.0);
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_EQ(line->markerSize(), 6.0);
    QColor fill(Theme::SUCCESS);
    // QColor compares the alpha as well, so the expected colour needs the same 15 % opacity as the
    // area.
    fill.setAlphaF(0.15);
    EXPECT_EQ(area->brush().color(), fill);
    EXPECT_EQ(area->pen().style(), Qt::NoPen);
    for (QAbstractAxis* axis : c->axes()) {
        EXPECT_EQ(axis->labelsColor(), QColor(Theme::TEXT_SECONDARY));
        EXPECT_EQ(axis->labelsFont().pointSize(), 8);
        EXPECT_EQ(axis->linePenColor(), QColor(Theme::BORDER));
    }
}

// One slice per way of paying: the payment lines of each method, then the
// credit sales.
TEST_F(DashboardTest, PieHasOneSlicePerMethodInThePaletteOrderWithItsShare) {
    struct Case {
        std::vector<std::pair<std::string, int>> ways;  // method (or "Crédito"), times
        std::vector<const char*> colours;
        QStringList shares;
    };
    const std::vector<Case> cases = {
        {{{"Efectivo", 2}, {"Pago Móvil", 1}, {"Crédito", 1}},
         {Theme::ACCENT, Theme::SUCCESS, Theme::WARNING},
         {"50.0%", "25.0%", "25.0%"}},
        // A sixth way takes the first colour again.
        {{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 3}},
         {Theme::ACCENT, Theme::SUCCESS, Theme::WARNING, Theme::DANGER, Theme::PRIMARY,
          Theme::ACCENT},
         {"12.5%", "12.5%", "12.5%", "12.5%", "12.5%", "37.5%"}},
    };
    int n = 0;  // codes are never given twice, voided or not
    for (const Case& c : cases) {
        server().exec("DELETE FROM venta");
        for (const auto& [way, count] : c.ways)
            for (int i = 0; i < count; ++i) {
                // n runs on across the cases: the first uses V-1 to V-4, the second V-5 to V-12.
                const std::string code = "V-" + std::to_string(++n);
                const bool credito = way == "Crédito";
                // A sale of this version: its line in the ledger, by its method.
                seed_row(server(), "venta",
                         {{"venta_codigo", code},
                          {"venta_fecha", "2025-03-03"},
                          {"venta_hora", "10:00:00"},
                          {"venta_total", 1},
                          {"venta_tipo", credito ? "Crédito" : "Contado"},
                          {"venta_terminal", "caja-1"},
                          {"usuario_id", 1}});
                // A credit sale gets no ledger line here, so its slice can only come from the
                // sale's own type. The other slices take their name from the ledger line.
                if (!credito)
                    seed_row(server(), "caja_movimiento",
                             {{"movimiento_tipo", "venta"},
                              {"metodo_pago_nombre", way},
                              {"movimiento_monto", 1},
                              {"movimiento_monto_usd", 1},
                              {"venta_codigo", code},
                              {"movimiento_fecha", "2025-03-03 10:00:00"}});
            }
        build();
        QChart* chart_ = chart("chart_metodos");
        ASSERT_NE(chart_, nullptr);
        const auto pies = chart_->series();
        // Two pies lie over each other: the first has the colours and the method names, the second
        // only the percentages.
        ASSERT_EQ(pies.size(), 2);
        auto* names = qobject_cast<QPieSeries*>(pies[0]);
        auto* shares = qobject_cast<QPieSeries*>(pies[1]);
        ASSERT_TRUE(names && shares);
        QStringList labels, share_labels;
        for (std::size_t i = 0; i < c.ways.size(); ++i) {
            // Names, colours and shares are matched by position, so both pies must keep the order
            // of c.ways.
            QPieSlice* slice = names->slices().at(static_cast<qsizetype>(i));
            labels << slice->label();
            EXPECT_EQ(slice->brush().color(), QColor(c.colours[i])) << i;
            EXPECT_TRUE(slice->isLabelVisible());
            EXPECT_EQ(slice->labelColor(), QColor(Theme::TEXT_PRIMARY));
            share_labels << shares->slices().at(static_cast<qsizetype>(i))->label();
        }
        QStringList wanted;
        for (const auto& w : c.ways) wanted << QString::fromStdString(w.first);
        EXPECT_EQ(labels, wanted);
        EXPECT_EQ(share_labels, c.shares);
        // With different start angles the percentages would sit over the wrong slices.
        EXPECT_EQ(names->pieStartAngle(), shares->pieStartAngle());
        EXPECT_EQ(names->pieStartAngle(), 0.0);  // the top: 90 degrees from three o'clock
        // The upper pie is left unfilled so that the coloured one stays visible.
        EXPECT_EQ(shares->slices().front()->brush().style(), Qt::NoBrush);
    }
}

TEST_F(DashboardTest, RefreshShowsNewSalesAndSaysSo) {
    build();
    ASSERT_EQ(card("card_operaciones"), "0");
    sell(on(3, 3, 13, 0, 0), "7.25");
    EXPECT_EQ(card("card_operaciones"), "0") << "nothing refreshes by itself";

    refresh();
    EXPECT_EQ(card("card_operaciones"), "1");
    EXPECT_EQ(card("card_ventas_usd"), "$ 7.25");
    EXPECT_EQ(trend().size(), 1u);
    // Unlike the first load, a refresh asked for by the user is confirmed, and with one toast
    // only.
    EXPECT_EQ(toasts(), QStringList{"Dashboard actualizado correctamente [success]"});
    // Six cards, not twelve: the refresh has to remove the earlier set before or when it shows the
    // new one.
    EXPECT_EQ(screen_->findChildren<FigureCard*>().size(), 6) << "old cards are gone";
}

TEST_F(DashboardTest, TheFiguresAreReadOffTheGuiThreadAndShownWhenTheyArrive) {
    sell(on(3, 3, 9, 0, 0), "10.00");
    // The store's product reads wait until the lock goes, 600 ms from now.
    auto locker = hold_products();
    // The lock must be released from a second thread, because this one is busy building the
    // screen. If the screen read the store on the GUI thread, its constructor would sit here for
    // the whole 600 ms.
    std::thread release([&locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        locker.reset();
    });
    // Not through build(), which would wait for the figures and miss the state to be checked.
    screen_ = std::make_unique<DashboardModule>(nullptr, db());
    screen_->show();
    QTest::qWait(100);
    // The state is sampled about 100 ms in, while the lock is still held, and checked only after
    // the join. The thread must be joined before the test ends, as destroying a joinable
    // std::thread ends the program.
    const bool waited_on_its_own = screen_->loading();
    const bool refresh_offered =
        screen_->findChild<QPushButton*>(QStringLiteral("btn_refrescar"))->isEnabled();
    const auto cards_meanwhile = screen_->findChildren<FigureCard*>().size();
    release.join();
    EXPECT_TRUE(waited_on_its_own) << "the screen was built only after the store answered";
    EXPECT_FALSE(refresh_offered) << "a second read while the first one waits";
    EXPECT_EQ(cards_meanwhile, 0u) << "cards before their figures";

    wait_for_figures();
    EXPECT_EQ(card("card_ventas_usd"), "$ 10.00");
    EXPECT_EQ(card("card_operaciones"), "1");
    EXPECT_TRUE(toasts().isEmpty()) << toasts().join(", ").toStdString();
}

TEST_F(DashboardTest, AFailedQueryShowsTheMarkNotAZero) {
    sell(on(3, 3, 9, 0, 0), "10.00");
    // With the table out of the way the sales queries fail, while the others still find theirs.
    server().exec("RENAME TABLE venta TO venta_fuera");
    build();
    const QString mark = QString::fromLatin1(FigureCard::UNAVAILABLE);
    // The rate is read apart from the sales (and none is stored).
    EXPECT_EQ(cards(), (QStringList{mark, mark, mark, mark, "0", "No disponible"}));
    EXPECT_EQ(no_data("frame_tendencia"), mark);
    EXPECT_EQ(no_data("frame_metodos"), mark);
    // Several figures failed, yet they are told in one toast.
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(toasts().front().startsWith("No se pudieron cargar todas las cifras: "));
    EXPECT_TRUE(toasts().front().endsWith("[danger]"));

    // A failure must not stick: once the table is back, a plain refresh shows the true sum.
    server().exec("RENAME TABLE venta_fuera TO venta");
    refresh();
    EXPECT_EQ(card("card_ventas_usd"), "$ 10.00");
}

}  // namespace
}  // namespace pos::test
