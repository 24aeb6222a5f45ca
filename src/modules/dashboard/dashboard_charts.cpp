/*
 * Turns daily sales and payment counts into two finished chart views in the theme's colours. Both
 * builders take the same path: new_chart() gives a bare chart, the series are filled, added and
 * only then coloured, and new_view() wraps the chart in a named view under the given parent.
 * Nothing links a view to the rows it came from, so new data needs a new view.
 */
#include "modules/dashboard/dashboard_charts.h"

#include <algorithm>
#include <array>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int TICK_SIZE = 8;
constexpr int SHARE_SIZE = 10;
constexpr double FILL_OPACITY = 0.15;

QChart* new_chart() {
    auto* chart = new QChart();
    chart->setBackgroundBrush(theme_color(Theme::BG_PRIMARY));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->hide();
    return chart;
}

// The view takes ownership of the chart, and the parent owns the view, so callers delete neither
// part separately.
QChartView* new_view(QWidget* parent, QChart* chart, const char* name) {
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(CHART_HEIGHT);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(theme_color(Theme::BG_PRIMARY));
    return view;
}

void style_axis(QAbstractAxis* axis) {
    axis->setLabelsColor(theme_color(Theme::TEXT_SECONDARY));
    axis->setLabelsFont(Theme::font(TICK_SIZE));
    axis->setLinePenColor(theme_color(Theme::BORDER));
    axis->setGridLineVisible(false);
}

// "66.7%": `part` of `whole` in percent with one decimal.
QString share_text(std::int64_t part, std::int64_t whole) {
    // A total of zero gives "0.0%" instead of a division by zero. Each share is rounded by itself,
    // so three equal parts read 33.3% each and add up to 99.9%.
    const double share =
        whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    return QString::number(share, 'f', 1) + QLatin1Char('%');
}

}  // namespace

QChartView* make_trend_chart(QWidget* parent, const std::vector<DaySalesRow>& days) {
    QChart* chart = new_chart();
    // The area's upper edge; the visible line with its markers is a series
    // of its own, so the area draws no border.
    auto* edge = new QLineSeries(chart);
    auto* line = new QLineSeries();
    QStringList labels;
    double highest = 0.0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const double total = days[i].total.to_double();
        // The x value is the row's index, because a category axis centres its label number i on x
        // = i; points and labels must keep the same order.
        edge->append(static_cast<double>(i), total);
        line->append(static_cast<double>(i), total);
        labels << qs(days[i].dia);
        highest = std::max(highest, total);
    }
    // edge is never added to the chart as a series, which is why it was given the chart as parent.
    // area and line pass to the chart in addSeries().
    auto* area = new QAreaSeries(edge);
    chart->addSeries(area);
    chart->addSeries(line);
    // After addSeries: adding a series paints it in the chart theme's colours.
    QColor fill = theme_color(Theme::SUCCESS);
    fill.setAlphaF(FILL_OPACITY);
    area->setBrush(fill);
    area->setPen(Qt::NoPen);
    line->setPen(QPen(theme_color(Theme::SUCCESS), 2));
    line->setColor(theme_color(Theme::SUCCESS));
    line->setPointsVisible(true);
    line->setMarkerSize(6);

    auto* x = new QBarCategoryAxis();
    x->append(labels);
    auto* y = new QValueAxis();
    // Leaves 15% free above the highest day: 200 gives a range up to 230, which applyNiceNumbers()
    // then rounds out. Without sales the range is 0 to 1, so that it is not empty.
    y->setRange(0.0, highest > 0.0 ? highest * 1.15 : 1.0);
    y->applyNiceNumbers();
    y->setLabelFormat(highest >= 10.0 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractAxis* axis : chart->axes()) style_axis(axis);
    for (QAbstractSeries* s : chart->series()) {
        // A series can be attached only to an axis of the same chart, so this must come after both
        // addSeries() and addAxis().
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return new_view(parent, chart, "chart_tendencia");
}

QChartView* make_payment_chart(QWidget* parent, const std::vector<PaymentCountRow>& types) {
    static const std::array<const char*, 5> SLICE_COLOURS = {
        Theme::ACCENT, Theme::SUCCESS, Theme::WARNING, Theme::DANGER, Theme::PRIMARY};
    std::int64_t whole = 0;
    // The total is needed before any slice is made, since share_text() divides by it.
    for (const PaymentCountRow& t : types) whole += t.cantidad;

    QChart* chart = new_chart();
    // Two pies on one spot: the coloured one names each way outside, a
    // clear one over it writes each share inside.
    auto* names = new QPieSeries();
    auto* shares = new QPieSeries();
    for (const PaymentCountRow& t : types) {
        const auto value = static_cast<qreal>(t.cantidad);
        // Both pies get the same values in the same order, which keeps each share exactly over its
        // coloured slice.
        names->append(qs(t.nombre), value);
        shares->append(share_text(t.cantidad, whole), value);
    }
    for (QPieSeries* pie : {names, shares}) {
        chart->addSeries(pie);
        pie->setPieStartAngle(0);  // twelve o'clock: 90 degrees from three o'clock
        pie->setPieEndAngle(360);
        // Less than the full plot area, to leave room for the labels outside the pie.
        pie->setPieSize(0.7);
        for (QPieSlice* slice : pie->slices()) {
            slice->setLabelVisible(true);
            slice->setLabelColor(theme_color(Theme::TEXT_PRIMARY));
            slice->setLabelFont(Theme::font(TICK_SIZE));
        }
    }
    // After addSeries, as above.
    const QList<QPieSlice*> named = names->slices();
    for (qsizetype i = 0; i < named.size(); ++i) {
        // The colours repeat after five: the sixth slice has i = 5, and 5 % 5 takes the first one
        // again.
        named[i]->setBrush(
            theme_color(SLICE_COLOURS[static_cast<std::size_t>(i) % SLICE_COLOURS.size()]));
        named[i]->setPen(QPen(theme_color(Theme::BG_PRIMARY), 1));
        named[i]->setLabelPosition(QPieSlice::LabelOutside);
    }
    for (QPieSlice* share : shares->slices()) {
        // Without brush and pen the upper pie shows only its labels, and the colours beneath stay
        // visible.
        share->setBrush(Qt::NoBrush);
        share->setPen(Qt::NoPen);
        share->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        share->setLabelColor(Qt::white);
        share->setLabelFont(Theme::font(SHARE_SIZE, true));
    }
    return new_view(parent, chart, "chart_metodos");
}

}  // namespace pos
