/*
 * Shows the registered sales in a table under three total cards, and leads from there to the
 * detail of one sale or to a PDF of them all. load_data() is the one path that fills the screen:
 * it reads the store, sets the cards, picks the table or the empty page and hands the rows to the
 * model. It runs at construction, on the reload button, when a detail dialog reports its sale
 * gone, and when the selected sale turns out to be missing. The export reads the store itself and
 * leaves the table as it is.
 */
#include "modules/reports/reports_module.h"

#include <exception>

#include <spdlog/logger.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/figure_card.h"
#include "components/list_table.h"
#include "components/sale_list_model.h"
#include "components/sales_documents.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/reports/sale_detail_dialog.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int SUMMARY_HEIGHT = 100;
constexpr int MIN_COLUMN_WIDTH = 120;

QString error_text(const QString& lead, const std::exception& e) { return lead + qs(e.what()); }

}  // namespace

ReportsModule::ReportsModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db), icon_factory_(18, QColor(Qt::white)) {
    setObjectName("reports_module");
    // The icon factory comes first because the empty page made in build_ui() draws with it.
    // load_data() comes last because it writes to the cards, the model and the stack that
    // build_ui() makes.
    set_icon_factory(this, &icon_factory_);
    build_ui();
    load_data();
}

void ReportsModule::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(build_header(this));
    layout->addWidget(build_cards(this));
    // Only the list has a stretch factor, so spare height goes to it and not to the header or the
    // cards.
    layout->addWidget(build_list(this), 1);
}

QWidget* ReportsModule::build_header(QWidget* parent) {
    auto* header = new QFrame(parent);
    header->setObjectName("reports_header");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Historial de Ventas y Reportes"), header);
    title->setObjectName("lbl_titulo_reportes");
    row->addWidget(title);
    row->addStretch(1);
    Theme::apply_header_style(header);

    // Captures by reference, which holds because it is called only inside this method. Buttons are
    // added after the stretch, so they sit at the right edge in the order of the calls.
    auto add_button = [&](const char* name, const QString& text, const char* icon, StyleRole role) {
        QPushButton* b = Theme::make_button(
            header, {.text = text, .role = role, .object_name = name, .height = 40});
        b->setIcon(icon_factory_.get_icon(QLatin1String(icon), 18, QColor(Qt::white)));
        b->setIconSize(QSize(18, 18));
        row->addWidget(b);
        return b;
    };
    QPushButton* reload = add_button("btn_actualizar", QStringLiteral(" Actualizar"), "refresh-cw",
                                     StyleRole::primary_button);
    connect(reload, &QPushButton::clicked, this, &ReportsModule::load_data);
    btn_exportar_ = add_button("btn_exportar_pdf", QStringLiteral(" Exportar PDF"), "file-text",
                               StyleRole::success_button);
    connect(btn_exportar_, &QPushButton::clicked, this, &ReportsModule::export_pdf);
    return header;
}

QWidget* ReportsModule::build_cards(QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    // def is a copy, so the common size and height are written here and the calls below leave them
    // out. The same stretch factor for each card shares the width between them.
    auto card = [&](FigureCardContent def) {
        def.value_size = 18;
        def.height = SUMMARY_HEIGHT;
        auto* c = new FigureCard(host, def, icon_factory_);
        row->addWidget(c, 1);
        return c;
    };
    card_usd_ = card({QStringLiteral("TOTAL USD"), QStringLiteral("dollar-sign"), Theme::SUCCESS,
                      Theme::ALERT_SUCCESS_BG, "card_total_usd", StyleRole::success_label});
    card_bs_ = card({QStringLiteral("TOTAL BS"), QStringLiteral("coins"), Theme::WARNING,
                     Theme::ALERT_WARNING_BG, "card_total_bs", StyleRole::warning_label});
    card_count_ =
        card({QStringLiteral("VENTAS TOTALES"), QStringLiteral("shopping-bag"), Theme::PRIMARY,
              Theme::BG_ACCENT, "card_ventas_totales", StyleRole::primary_label});
    // Starting values: load_data() replaces them before the constructor returns, whether its read
    // succeeds or fails.
    card_usd_->set_value(QStringLiteral("0.00"));
    card_bs_->set_value(QStringLiteral("0.00"));
    card_count_->set_value(QStringLiteral("0"));
    return host;
}

QWidget* ReportsModule::build_list(QWidget* parent) {
    // Holds two pages, the card with the table and the empty notice; load_data() picks the one
    // that shows.
    list_area_ = new QStackedWidget(parent);
    list_area_->setObjectName("lista_ventas");

    auto* card = new QFrame(list_area_);
    card->setObjectName("ventas_card");
    Theme::set_role(card, StyleRole::card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);
    model_ = new SaleListModel(SaleListModel::Style::history, this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_ventas");
    table_->setAccessibleName(QStringLiteral("Ventas registradas"));
    setup_list_table(table_, model_, false, 40);
    QHeaderView* columns = table_->horizontalHeader();
    // The columns share the width, never narrower than their 120 pixels.
    columns->setMinimumSectionSize(MIN_COLUMN_WIDTH);
    columns->setSectionResizeMode(QHeaderView::Stretch);
    // The clicked index is dropped: ver_detalles() takes the row from the table's selection, so it
    // also works when called without a click.
    connect(table_, &QTableView::doubleClicked, this, [this] { ver_detalles(); });
    card_layout->addWidget(table_);
    table_card_ = card;
    list_area_->addWidget(card);

    // Made with this screen as parent: it draws with the screen's icons.
    empty_ = new EmptyState(this, QStringLiteral("No hay ventas registradas"),
                            QStringLiteral("Las ventas del día aparecerán aquí una vez que se "
                                           "procesen."),
                            QStringLiteral("shopping-bag"));
    list_area_->addWidget(empty_);
    return list_area_;
}

void ReportsModule::show_totals(const std::optional<SaleTotals>& totals) {
    // No totals means the read failed. The cards then show the unavailable mark, since a zero
    // would read as if there were no sales.
    if (!totals) {
        for (FigureCard* c : {card_usd_, card_bs_, card_count_})
            c->set_value(QString::fromLatin1(FigureCard::UNAVAILABLE));
        return;
    }
    card_usd_->set_value(qs(format_currency(totals->usd)));
    card_bs_->set_value(QStringLiteral("Bs ") + qs(format_currency(totals->bs, false)));
    card_count_->set_value(QString::number(totals->count));
}

void ReportsModule::load_data() {
    // Emptied before the read, so a failure cannot leave old sales listed under totals marked
    // unavailable.
    model_->set_rows({});
    std::vector<SaleSummary> rows;
    try {
        rows = read_sale_summaries(db_);
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando el historial de ventas: {}", e.what());
        show_totals(std::nullopt);
        // The table page, now without rows, and not the empty notice: after a failed read nobody
        // knows whether there are sales, and the notice would say there are none.
        list_area_->setCurrentWidget(table_card_);
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            error_text(QStringLiteral("No se pudieron cargar las ventas: "), e));
        return;
    }
    // The totals and the page are worked out while rows still holds the list. The last step moves
    // it into the model, so nothing may read rows after that.
    show_totals(running_totals(rows));
    list_area_->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(empty_) : table_card_);
    model_->set_rows(std::move(rows));
}

// Reads the sale afresh from the store instead of showing the list's row, which may be out of
// date. Returns the opened dialog, or null when no row is selected, the read fails or the sale is
// gone.
SaleDetailDialog* ReportsModule::ver_detalles() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Dialogs::instance().warning(this, QStringLiteral("Atención"),
                                    QStringLiteral("Seleccione una venta para ver detalles."));
        return nullptr;
    }
    // The view's row number serves directly as an index into the model's rows, which holds only
    // while no sorting or filtering proxy stands between them. The code is copied because
    // load_data() replaces those rows.
    const std::string codigo =
        model_->rows().at(static_cast<std::size_t>(selected.front().row())).venta_codigo;
    std::optional<RowRecord> venta;
    std::vector<RowRecord> items;
    std::vector<PaymentLine> pagos;
    try {
        venta = db_.get_sale_by_code(codigo);
        // The lines are looked up by the sale's id, which only the header record gives, and the
        // payments by its code. All three reads share one try, so a failure in any of them opens
        // no half-filled dialog.
        if (venta) {
            items = db_.get_sale_items(venta->at("venta_id").to_int());
            pagos = db_.get_sale_payments(codigo);
        }
    } catch (const std::exception& e) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  error_text(QStringLiteral("No se pudo leer la venta: "), e));
        return nullptr;
    }
    if (!venta) {
        // Voided from another till since the list was read.
        Dialogs::instance().warning(
            this, QStringLiteral("Atención"),
            QStringLiteral("La venta %1 ya no existe; puede que otra caja la haya anulado.")
                .arg(qs(codigo)));
        // Reads the list again so that the missing sale leaves the table and the totals.
        load_data();
        return nullptr;
    }
    auto* dialog = new SaleDetailDialog(this, db_, *venta, items, std::move(pagos));
    // Connected before the dialog opens, so a sale voided there leaves the list. open() does not
    // wait for the dialog to close, which is why the pointer can be returned while it is still
    // showing.
    connect(dialog, &SaleDetailDialog::deleted, this, &ReportsModule::load_data);
    dialog->open();
    return dialog;
}

void ReportsModule::export_pdf() {
    std::vector<SaleSummary> ventas;
    try {
        // Read anew and not taken from the model, so sales registered since the last load are in
        // the report too.
        ventas = read_sale_summaries(db_);
    } catch (const std::exception& e) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  error_text(QStringLiteral("No se pudo generar el reporte: "), e));
        return;
    }
    if (ventas.empty()) {
        Dialogs::instance().warning(this, QStringLiteral("Sin Datos"),
                                    QStringLiteral("No hay ventas para exportar."));
        return;
    }
    // Disabled only after the early returns, which leave the button usable. It stays off until the
    // callback runs, so a second report cannot be started from it meanwhile.
    btn_exportar_->setEnabled(false);
    // Every sale there is: the report names the days of its first and last.
    write_sales_report(this, db_, std::move(ventas), {},
                       [this] { btn_exportar_->setEnabled(true); });
}

}  // namespace pos
