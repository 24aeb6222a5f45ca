// The start screen on a laptop: both charts whole without scrolling, and the
// shares written on the pie readable on its slices.
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QTest>

#include "modules/dashboard/dashboard_module.h"
#include "qt_support/colour_checks.h"
#include "qt_support/pixel_probe.h"
#include "ui/theme.h"
#include "windows_fixture.h"

namespace pos::test {
namespace {

class DashboardFitTest : public LaptopShellTest {
  protected:
    void SetUp() override {
        LaptopShellTest::SetUp();
        if (HasFatalFailure()) return;
        dashboard_ = qobject_cast<DashboardModule*>(app_->current_module());
        ASSERT_NE(dashboard_, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dashboard_->loading(); }, 10000));
        QTest::qWait(50);
    }
    DashboardModule* dashboard_ = nullptr;
};

TEST_F(DashboardFitTest, BothChartsShowWholeAboveTheFold) {
    for (const char* frame : {"frame_tendencia", "frame_metodos"}) {
        const QWidget* w = find(dashboard_, frame);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(wholly_in_sight(w, app_.get())) << frame;
    }
    for (const char* card : {"card_ventas_usd", "card_tasa"})
        EXPECT_TRUE(wholly_in_sight(find(dashboard_, card), app_.get())) << card;
}

// The largest share is written inside its slice: white on the slice's blue,
// in letters large enough to read (more ink than a size 8 label leaves).
TEST_F(DashboardFitTest, ThePieSharesAreWhiteOnTheirSlices) {
    auto* view = find<QChartView>(dashboard_, "chart_metodos");
    ASSERT_NE(view, nullptr);
    QPieSeries* names = nullptr;
    for (QAbstractSeries* s : view->chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s); pie && !names) names = pie;
    ASSERT_NE(names, nullptr);
    const QPieSlice* largest = names->slices().front();
    for (const QPieSlice* s : names->slices())
        if (s->percentage() > largest->percentage()) largest = s;
    ASSERT_GT(largest->percentage(), 0.5) << "the demo sells mostly for cash";

    // The middle of the slice, halfway out from the centre.
    const QRectF plot = view->chart()->plotArea();
    const double radius = names->pieSize() * std::min(plot.width(), plot.height()) / 2;
    const double mid = (largest->startAngle() + largest->angleSpan() / 2) * M_PI / 180;
    const QPointF at = plot.center() + QPointF(std::sin(mid), -std::cos(mid)) * radius / 2;
    const QPoint centre = view->mapFromScene(at);
    const PixelProbe probe(view->grab().toImage(), QRect(centre - QPoint(24, 9), QSize(48, 18)));
    EXPECT_TRUE(colour_is(probe.fill(), Theme::ACCENT));
    EXPECT_TRUE(ink_is(probe, "#ffffff"));
    EXPECT_GT(probe.ink_pixels(), 60);
}

}  // namespace
}  // namespace pos::test
