#pragma once

#include <optional>

#include <QWidget>

#include "ui/icon_renderer.h"

class QPushButton;
class QStackedWidget;
class QTableView;

namespace pos {

class DatabaseManager;
class EmptyState;
class FigureCard;
class SaleDetailDialog;
class SaleListModel;
struct SaleTotals;

// "Historial de Ventas y Reportes": every registered sale, newest first,
// with running totals in dollars and bolívares; the detail of one sale
// (reprint, void) and the consolidated report of all of them.
//
// Object names: "btn_actualizar", "btn_exportar_pdf", the cards
// "card_total_usd", "card_total_bs", "card_ventas_totales" (values
// "<card>_valor"), "tabla_ventas", "empty_state".
class ReportsModule final : public QWidget {
    Q_OBJECT
  public:
    ReportsModule(QWidget* parent, DatabaseManager& db);

    void load_data();
    // The detail of the selected sale (modal); nothing without one.
    SaleDetailDialog* ver_detalles();
    void export_pdf();

    SaleListModel* model() const { return model_; }

  private:
    void build_ui();
    QWidget* build_header(QWidget* parent);
    QWidget* build_cards(QWidget* parent);
    QWidget* build_list(QWidget* parent);
    // The card values; nothing: the store gave no list.
    void show_totals(const std::optional<SaleTotals>& totals);

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    FigureCard* card_usd_ = nullptr;
    FigureCard* card_bs_ = nullptr;
    FigureCard* card_count_ = nullptr;
    QStackedWidget* list_area_ = nullptr;
    QWidget* table_card_ = nullptr;
    EmptyState* empty_ = nullptr;
    QTableView* table_ = nullptr;
    SaleListModel* model_ = nullptr;
    QPushButton* btn_exportar_ = nullptr;
};

}  // namespace pos
