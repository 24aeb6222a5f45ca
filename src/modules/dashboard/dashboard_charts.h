#pragma once

#include <vector>

#include "core/records/stats_rows.h"

class QChartView;
class QWidget;

namespace pos {

// The dashboard's two charts, each a chart view of its own (a 5 × 3 inch
// figure at 100 dots per inch: CHART_HEIGHT pixels at the least in height).
// Both take at least one point; the screen shows its no-data text otherwise.
constexpr int CHART_HEIGHT = 300;

// The days with sales, oldest first: a SUCCESS line 2 wide with circular
// markers of 6 over an area filled with SUCCESS at 15 % opacity.
QChartView* make_trend_chart(QWidget* parent, const std::vector<DaySalesRow>& days);

// One slice per way of paying (each method, and the sales on credit),
// coloured ACCENT, SUCCESS, WARNING, DANGER, PRIMARY (then again), the first
// at the top; each slice labelled with its name outside and its share with
// one decimal inside, in bold white that reads on every slice colour.
QChartView* make_payment_chart(QWidget* parent, const std::vector<PaymentCountRow>& types);

}  // namespace pos
