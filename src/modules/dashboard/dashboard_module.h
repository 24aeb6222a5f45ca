#pragma once

#include <exception>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "ui/icon_renderer.h"

class QVBoxLayout;

namespace pos {

class DatabaseManager;
class NativeScrollableFrame;
class SalesReportWindow;

// "Inicio": the greeting, six figure cards of the day, the sales trend and
// the sale types, and the sales report window. Its figures are those of the
// moment it was built or last refreshed; nothing refreshes by itself.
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

    // Rebuilds the cards and the charts from fresh queries (the greeting
    // stays) and says how that went in a toast.
    void refresh();
    // The sales report window, modal; returns at once.
    SalesReportWindow* open_report();

    // "Buenos días" before 12, "Buenas tardes" before 18, then "Buenas noches".
    static QString part_of_day(int hour);

  private:
    void build_ui();
    QWidget* build_header(QWidget* parent);
    QWidget* build_cards(QWidget* parent);
    QWidget* build_charts(QWidget* parent);
    QWidget* chart_frame(QWidget* parent, const char* name, const QString& title);
    // Builds cards and charts, replacing the ones shown; false when a query
    // failed (its place says so, the log has the error).
    bool build_figures();

    // Runs one store query; a failure is logged, remembered and answered
    // with nothing.
    template <class Query>
    auto ask(Query&& query) -> std::optional<decltype(query())> {
        try {
            return query();
        } catch (const std::exception& e) {
            note_failure(e.what());
            return std::nullopt;
        }
    }
    void note_failure(const std::string& error);
    void show_failure();

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    NativeScrollableFrame* page_ = nullptr;
    QVBoxLayout* page_layout_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* charts_ = nullptr;
    std::optional<std::string> failure_;
};

}  // namespace pos
