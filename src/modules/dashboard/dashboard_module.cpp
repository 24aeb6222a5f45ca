/*
 * Builds the dashboard page once, then swaps its cards and charts for new ones each time a read of
 * the store comes back. The constructor lays out the header and starts the first read;
 * load_figures hands the queries to run_then, whose callback passes the result to show_figures.
 * cards_ and charts_ stay null until the first result is shown, so code that touches them checks
 * first. loading_ and the disabled refresh button go together: both are set when a read starts and
 * undone in show_figures, whether the read worked or not.
 */
#include "modules/dashboard/dashboard_module.h"

#include <memory>

#include <spdlog/logger.h>

#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "components/figure_card.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/dashboard/dashboard_charts.h"
#include "modules/dashboard/dashboard_figures.h"
#include "modules/dashboard/sales_report_dialog.h"
#include "ui/background_wait.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

// On a low screen (a laptop's) the cards, the charts and the gaps between
// them give up some height, so that both charts show whole without
// scrolling; where there is room they keep their full sizes.
constexpr int ROOMY_HEIGHT = 800;
// Each LOW_ value replaces its roomy partner while the module is under ROOMY_HEIGHT. The roomy
// heights of cards and charts are FIGURE_CARD_HEIGHT and CHART_HEIGHT.
constexpr int PAGE_SPACING = 25;
constexpr int LOW_PAGE_SPACING = 12;
constexpr int CARD_SPACING = 20;
constexpr int LOW_CARD_SPACING = 12;
constexpr int LOW_CARD_HEIGHT = 96;
constexpr int LOW_CHART_HEIGHT = 220;

// Whole card texts, or the unavailable mark when the store gave nothing.
template <class T, class Format>
QString shown(const std::optional<T>& value, Format format) {
    // The formatter runs only when there is a value, so the lambdas passed in need no empty case
    // of their own.
    return value ? format(*value) : QString::fromLatin1(FigureCard::UNAVAILABLE);
}

// Under its "TASA REFERENCIAL" title: short enough for the card.
QString rate_text(Rate tasa) {
    // Two cases stay apart here: a rate query that failed never reaches this function and gets the
    // unavailable mark from shown(), while a query that answered without a known rate gets this
    // text.
    return tasa.known() ? qs(tasa.to_string(2)) + QStringLiteral(" Bs/$")
                        : QStringLiteral("No disponible");
}

}  // namespace

DashboardModule::DashboardModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db), icon_factory_(20, QColor(Qt::white)) {
    setObjectName("dashboard_module");
    set_icon_factory(this, &icon_factory_);
    // Must come before load_figures, which disables btn_refrescar_ at once and later inserts into
    // page_layout_; both are created here.
    build_ui();
    // False keeps the success toast for a refresh the person asked for; a failed query still
    // raises its toast on this first load.
    load_figures(false);
}

// Expects an hour from 0 to 23. The limits belong to the later greeting: 11 gives "Buenos días",
// 12 and 17 "Buenas tardes", 18 "Buenas noches". The small hours count as morning, so 2 gives
// "Buenos días".
QString DashboardModule::part_of_day(int hour) {
    if (hour < 12) return QStringLiteral("Buenos días");
    if (hour < 18) return QStringLiteral("Buenas tardes");
    return QStringLiteral("Buenas noches");
}

void DashboardModule::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new NativeScrollableFrame(this, QLatin1String(Theme::BG_ACCENT));
    page_->setObjectName("dashboard_page");
    layout->addWidget(page_);
    page_layout_ = new QVBoxLayout(page_->inner);
    page_layout_->setContentsMargins(10, 10, 10, 10);
    page_layout_->setSpacing(PAGE_SPACING);
    // The header takes index 0 and the stretch follows it; show_figures relies on that when it
    // inserts the cards at 1 and the charts at 2. The stretch takes up spare height so that the
    // rows stay at the top.
    page_layout_->addWidget(build_header(page_->inner));
    page_layout_->addStretch(1);
}

QWidget* DashboardModule::build_header(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName("dashboard_header");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    // Taken once from the store's clock while the header is built. A refresh does not rebuild the
    // header, so a screen left open past noon keeps its morning greeting.
    const int hour = db_.clock().local_now().tm_hour;
    texts->addWidget(make_label(header,
                                QStringLiteral("¡%1, Administrador!").arg(part_of_day(hour)),
                                StyleRole::text_label, 28, true, "lbl_saludo"));
    texts->addWidget(make_label(header, QStringLiteral("Aquí tienes el resumen de tu negocio hoy."),
                                StyleRole::secondary_label, 14, false, "lbl_resumen"));
    row->addLayout(texts);
    row->addStretch(1);

    QPushButton* report = Theme::make_button(header, {.text = QStringLiteral(" Reporte"),
                                                      .role = StyleRole::primary_button,
                                                      .object_name = "btn_reporte",
                                                      .height = 40});
    report->setIcon(icon_factory_.get_icon(QStringLiteral("file-text"), 18, QColor(Qt::white)));
    report->setIconSize(QSize(18, 18));
    connect(report, &QPushButton::clicked, this, [this] { open_report(); });
    row->addWidget(report, 0, Qt::AlignVCenter);

    btn_refrescar_ = Theme::make_button(header, {.text = QString(),
                                                 .role = StyleRole::sunken_button,
                                                 .object_name = "btn_refrescar",
                                                 .width = 40,
                                                 .height = 40,
                                                 .compact = true});
    // The button carries an icon and no text, so the tooltip's words also serve as the name a
    // screen reader announces.
    const QString hint = QStringLiteral("Actualizar dashboard");
    btn_refrescar_->setToolTip(hint);
    btn_refrescar_->setAccessibleName(hint);
    btn_refrescar_->setIcon(icon_factory_.get_icon(QStringLiteral("rotate-cw"), 18,
                                                   theme_color(Theme::TEXT_SECONDARY)));
    btn_refrescar_->setIconSize(QSize(18, 18));
    connect(btn_refrescar_, &QPushButton::clicked, this, &DashboardModule::refresh);
    row->addWidget(btn_refrescar_, 0, Qt::AlignVCenter);
    return header;
}

// Does not look at loading_ itself: callers must make sure that no read is running, as refresh()
// does. The flag and the button change before the job starts, so a second click cannot slip in
// between.
void DashboardModule::load_figures(bool announce) {
    loading_ = true;
    btn_refrescar_->setEnabled(false);
    // The job captures the store's address alone and so has no way to reach this widget from its
    // thread. Widgets are touched only in the second lambda, which builds new ones and therefore
    // has to run on the GUI thread.
    DatabaseManager* db = &db_;
    run_then<DashboardFigures>(
        this, [db] { return read_dashboard_figures(*db); },
        [this, announce](const Outcome<DashboardFigures>& outcome) {
            // A value here can still hold failed queries, listed in its errors; the branch below
            // is for a job that failed as a whole.
            if (outcome.value) {
                show_figures(*outcome.value, announce);
                return;
            }
            DashboardFigures none;  // every place says it is unavailable
            // Puts the job's own error where a query's would be, so show_figures logs it and shows
            // it by the same path.
            none.errors.push_back(outcome.error);
            show_figures(none, announce);
        });
}

void DashboardModule::show_figures(const DashboardFigures& figures, bool announce) {
    loading_ = false;
    btn_refrescar_->setEnabled(true);
    // Harmless on the first call, when both are null. Later, deleting a widget also takes its item
    // out of the page layout, which leaves header and stretch alone again and keeps the indexes 1
    // and 2 below right.
    delete cards_;
    delete charts_;
    cards_ = build_cards(page_->inner, figures);
    charts_ = build_charts(page_->inner, figures);
    // After the header, before the closing stretch.
    page_layout_->insertWidget(1, cards_);
    page_layout_->insertWidget(2, charts_);
    // New cards and charts start at their roomy sizes and no resize event need follow, so a low
    // screen has to be fitted here.
    fit_to_height();
    for (const std::string& error : figures.errors)
        db_.logger()->error("Error cargando el dashboard: {}", error);
    // Failures take precedence over the success toast, and they are shown even when `announce` is
    // false. With two failed queries the log gets two lines and the person one toast, with the
    // first error.
    if (!figures.errors.empty()) {
        show_toast(this,
                   QStringLiteral("No se pudieron cargar todas las cifras: %1")
                       .arg(qs(figures.errors.front())),
                   QStringLiteral("danger"));
    } else if (announce) {
        show_toast(this, QStringLiteral("Dashboard actualizado correctamente"),
                   QStringLiteral("success"));
    }
}

QWidget* DashboardModule::build_cards(QWidget* parent, const DashboardFigures& figures) {
    const auto& stats = figures.stats;
    auto count = [](std::int64_t n) { return QString::number(n); };

    struct Card {
        FigureCardContent def;
        QString value;
    };
    const Card cards[] = {
        {{QStringLiteral("VENTAS HOY (USD)"), QStringLiteral("dollar-sign"), Theme::SUCCESS,
          Theme::ALERT_SUCCESS_BG, "card_ventas_usd"},
         shown(stats, [](const DailyStats& s) { return qs(format_currency(s.total_usd)); })},
        {{QStringLiteral("VENTAS HOY (BS)"), QStringLiteral("coins"), Theme::WARNING,
          Theme::ALERT_WARNING_BG, "card_ventas_bs"},
         // Bolívares only at a known rate.
         shown(stats,
               [&](const DailyStats& s) {
                   // The bolívar total depends on two queries. Without the day's stats the whole
                   // card shows the unavailable mark; with stats but a failed or unknown rate it
                   // shows "Bs ---", and the dollar card beside it keeps its figure.
                   const bool priced = figures.tasa && figures.tasa->known();
                   return "Bs " +
                          (priced ? qs(format_currency(s.total_bs, false)) : QStringLiteral("---"));
               })},
        {{QStringLiteral("OPERACIONES"), QStringLiteral("receipt"), Theme::ACCENT,
          Theme::ALERT_INFO_BG, "card_operaciones"},
         shown(stats, [&](const DailyStats& s) { return count(s.ventas_count); })},
        {{QStringLiteral("STOCK BAJO"), QStringLiteral("triangle-alert"), Theme::DANGER,
          Theme::ALERT_DANGER_BG, "card_stock_bajo"},
         shown(stats, [&](const DailyStats& s) { return count(s.stock_alerta); })},
        {{QStringLiteral("DEUDAS HOY"), QStringLiteral("calendar"), Theme::INDIGO, Theme::INDIGO_BG,
          "card_deudas"},
         shown(figures.deudas, count)},
        {{QStringLiteral("TASA REFERENCIAL"), QStringLiteral("refresh-cw"), Theme::TEXT_MUTED,
          Theme::BG_ACCENT, "card_tasa"},
         shown(figures.tasa, &rate_text)},
    };

    auto* grid_host = new QWidget(parent);
    grid_host->setObjectName("dashboard_cards");
    auto* grid = new QGridLayout(grid_host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(CARD_SPACING);
    // Filled row by row: i / 3 is the row and i % 3 the column, so index 4, "DEUDAS HOY", lands in
    // row 1, column 1. The bound has to follow the length of cards[].
    for (int i = 0; i < 6; ++i) {
        auto* card = new FigureCard(grid_host, cards[i].def, icon_factory_);
        card->set_value(cards[i].value);
        grid->addWidget(card, i / 3, i % 3);
    }
    // Equal stretch shares spare width evenly among the three columns.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    return grid_host;
}

// Changes this one card's text. The bolívar sales card keeps its figure until the next read, and a
// read that finishes later replaces the rate shown here with the one it found. Before the first
// figures arrive there is no card, and the call does nothing.
void DashboardModule::show_rate(Rate tasa) {
    if (cards_ == nullptr) return;
    // The name must match the one given to the rate card in build_cards; if they differ, the
    // lookup finds nothing and the card silently keeps its old text.
    if (auto* card = cards_->findChild<FigureCard*>(QStringLiteral("card_tasa")))
        card->set_value(rate_text(tasa));
}

// Returns a panel that holds only its title. The caller adds the body after it, and fit_to_height
// counts on that body being the last item in the layout.
QWidget* DashboardModule::chart_frame(QWidget* parent, const char* name, const QString& title) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    Theme::set_role(frame, StyleRole::panel);
    // Equal halves whatever each chart would like.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);
    layout->addWidget(make_label(frame, title, StyleRole::text_label, 14, true));
    return frame;
}

QWidget* DashboardModule::build_charts(QWidget* parent, const DashboardFigures& figures) {
    auto* host = new QWidget(parent);
    host->setObjectName("dashboard_charts");
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    // A chart of the points, the no-data text, or the unavailable mark.
    auto fill = [](QWidget* frame, const auto& points, auto make, const QString& no_data) {
        QWidget* body = nullptr;
        // Two checks for two meanings: no value means that the query failed, while an empty list
        // means that it answered with nothing to draw. The chart makers need at least one point,
        // so neither case may reach them.
        if (points && !points->empty()) {
            body = make(frame, *points);
        } else {
            auto* label =
                make_label(frame, points ? no_data : QString::fromLatin1(FigureCard::UNAVAILABLE),
                           StyleRole::muted_label, 12, false, "lbl_sin_datos");
            label->setAlignment(Qt::AlignCenter);
            // As tall as a chart's minimum, so that a panel with only a text keeps its height
            // beside one with a chart.
            label->setMinimumHeight(CHART_HEIGHT);
            body = label;
        }
        frame->layout()->addWidget(body);
    };

    QWidget* trend = chart_frame(host, "frame_tendencia",
                                 QStringLiteral("Tendencia de Ventas (Últimos 7 días)"));
    fill(trend, figures.trend, &make_trend_chart, QStringLiteral("Sin datos históricos"));
    row->addWidget(trend, 1);

    QWidget* types =
        chart_frame(host, "frame_metodos", QStringLiteral("Distribución por Método de Pago"));
    fill(types, figures.types, &make_payment_chart, QStringLiteral("Sin datos de transacciones"));
    row->addWidget(types, 1);
    return host;
}

void DashboardModule::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes can arrive before any figures have; fit_to_height skips the rows that are still
    // null.
    fit_to_height();
}

void DashboardModule::fit_to_height() {
    // Measures the module itself, not the scrolled page, whose height changes with the sizes set
    // below. A height of 799 is low, 800 is roomy.
    const bool low = height() < ROOMY_HEIGHT;
    page_layout_->setSpacing(low ? LOW_PAGE_SPACING : PAGE_SPACING);
    if (cards_ != nullptr) {
        cards_->layout()->setSpacing(low ? LOW_CARD_SPACING : CARD_SPACING);
        for (FigureCard* card : cards_->findChildren<FigureCard*>())
            card->setFixedHeight(low ? LOW_CARD_HEIGHT : FIGURE_CARD_HEIGHT);
    }
    if (charts_ != nullptr) {
        // Direct children only: QLabel and QChartView derive from QFrame too, so a deeper search
        // would also return titles and chart bodies, which have no layout of their own to ask for
        // an item.
        for (QWidget* frame : charts_->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
            // The last item is the chart or the text that stands in for it; the title before it
            // keeps its natural height.
            QLayoutItem* body = frame->layout()->itemAt(frame->layout()->count() - 1);
            if (body != nullptr && body->widget() != nullptr)
                body->widget()->setMinimumHeight(low ? LOW_CHART_HEIGHT : CHART_HEIGHT);
        }
    }
}

void DashboardModule::refresh() {
    // The button is already disabled during a read; this check covers calls made from code.
    if (!loading_) load_figures(true);
}

SalesReportDialog* DashboardModule::open_report() {
    // Parented to this screen, which so owns it. open() does not block, so the returned pointer
    // refers to a window that is already up.
    auto* dialog = new SalesReportDialog(this, db_);
    dialog->open();
    return dialog;
}

}  // namespace pos
