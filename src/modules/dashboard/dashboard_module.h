#pragma once

#include <QString>
#include <QWidget>

#include "core/base/money.h"
#include "ui/icon_renderer.h"

class QPushButton;
class QVBoxLayout;

namespace pos {

class DatabaseManager;
class NativeScrollableFrame;
class SalesReportDialog;
struct DashboardFigures;

// "Inicio": the greeting, six figure cards of the day, the sales trend and
// the sale types, and the sales report window. The figures are read off the
// GUI thread when the screen is built or refreshed and shown once they
// arrive; nothing refreshes by itself.
//
// Object names: "lbl_saludo", "btn_reporte", "btn_refrescar"; the cards
// "card_ventas_usd", "card_ventas_bs", "card_operaciones", "card_stock_bajo",
// "card_deudas", "card_tasa" (values "<card>_valor"); the chart frames
// "frame_tendencia" and "frame_metodos" holding "chart_tendencia" /
// "chart_metodos" or the label "lbl_sin_datos".
class DashboardModule final : public QWidget {
    Q_OBJECT
  public:
    DashboardModule(QWidget* parent, DatabaseManager& db);
    // Waits for a read still running: its thread uses the store.

    // Reads the figures afresh (the greeting stays); once they arrive they
    // replace the cards and the charts and a toast says how that went.
    // Nothing while a read is running.
    void refresh();
    // The "TASA REFERENCIAL" card shows `tasa` at once: a rate typed or
    // synchronised while the screen is up.
    void show_rate(Rate tasa);
    // True from the start of a read until its figures are shown.
    bool loading() const { return loading_; }
    // The sales report window, modal; returns at once.
    SalesReportDialog* open_report();

    // "Buenos días" before 12, "Buenas tardes" before 18, then "Buenas noches".
    static QString part_of_day(int hour);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build_ui();
    // The cards' and charts' heights and the gaps for the screen's height.
    void fit_to_height();
    QWidget* build_header(QWidget* parent);
    QWidget* build_cards(QWidget* parent, const DashboardFigures& figures);
    QWidget* build_charts(QWidget* parent, const DashboardFigures& figures);
    QWidget* chart_frame(QWidget* parent, const char* name, const QString& title);
    // Starts a read; `announce`: a toast also when every query answered.
    void load_figures(bool announce);
    // Replaces the cards and charts shown; a failed query's place says so,
    // the log has its error and a toast the first one.
    void show_figures(const DashboardFigures& figures, bool announce);

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    NativeScrollableFrame* page_ = nullptr;
    QVBoxLayout* page_layout_ = nullptr;
    QPushButton* btn_refrescar_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* charts_ = nullptr;
    bool loading_ = false;
};

}  // namespace pos
