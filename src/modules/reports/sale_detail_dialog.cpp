/*
 * Shows one stored sale like a ticket, with its facts, product lines, totals and payments, and
 * lets the user reprint or void it. The constructor copies what it needs from the records into
 * fields and the items model, then build_ui() lays the window out from those alone. A reprint uses
 * the same copies and asks the store only for the company's configuration. Voiding goes through
 * the store, and once the sale is known to be gone the dialog emits deleted() and closes, so that
 * its opener can refresh.
 */
#include "modules/reports/sale_detail_dialog.h"

#include <exception>

#include <spdlog/logger.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "components/compact_table.h"
#include "components/sales_documents.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "core/documents/receipt_printer.h"
#include "modules/reports/sale_items_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int LINE_ROW_HEIGHT = 30;
constexpr int VISIBLE_LINES = 8;
// With the payments under the totals the window keeps its height: fewer
// lines show at once (the rest scroll).
constexpr int VISIBLE_LINES_WITH_PAYMENTS = 6;

// Lets a column be absent: it then reads as empty text. For the customer's name, build_facts()
// turns that into "Ocasional".
std::string text_of(const RowRecord& record, std::string_view key) {
    const Value* v = record.find(key);
    return v == nullptr ? std::string() : v->to_string();
}

}  // namespace

SaleDetailDialog::SaleDetailDialog(QWidget* parent, DatabaseManager& db, const RowRecord& venta,
                                   const std::vector<RowRecord>& items,
                                   std::vector<PaymentLine> pagos)
    : ModalDialog(
          parent, "sale_detail_window",
          QStringLiteral("Detalle de Venta: %1").arg(qs(venta.at("venta_codigo").to_string())),
          WIDTH, HEIGHT),
      db_(db),
      icon_factory_(16) {
    // All fields are set before build_ui() at the end, which reads them to make the labels and
    // choose the layout.
    venta_id_ = venta.at("venta_id").to_int();
    codigo_ = venta.at("venta_codigo").to_string();
    fecha_ = text_of(venta, "venta_fecha");
    cajero_ = text_of(venta, "usuario_nombre");
    cliente_ = text_of(venta, "cliente_nombre");
    tipo_ = text_of(venta, "venta_tipo");
    total_ = venta.at("venta_total").to_money();
    tasa_ = venta.at("tasa_cambio").to_rate();
    // The header as a list row: its change and IGTF, and the lines given.
    RowRecord header = venta;
    // Set on a copy, as the given record is const. from_record() receives the date under this
    // second name next to the columns the sale came with.
    header.set("fecha_completa", Value(fecha_));
    pago_ = SaleSummary::from_record(header);
    // Has to follow the assignment above, which replaces pago_ as a whole and would drop lines set
    // earlier.
    pago_.tender.lines = std::move(pagos);
    model_ = new SaleItemsModel(this);
    std::vector<SaleDetailLine> lines;
    // Keeps the order of the records; the table and the reprinted ticket both follow it.
    for (const RowRecord& item : items) lines.push_back(SaleDetailLine::from_record(item));
    model_->set_rows(std::move(lines));
    build_ui();
}

void SaleDetailDialog::build_ui() {
    // The page's white, not the dialogs' grey: the window reads like a ticket.
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(10);
    layout->addWidget(make_label(this, QStringLiteral("VENTA: %1").arg(qs(codigo_)),
                                 StyleRole::primary_label, 20, true, "lbl_venta_codigo"));
    layout->addWidget(build_facts(this));
    layout->addWidget(build_lines(this));
    layout->addWidget(build_totals(this));
    // Without payment lines there is no box at all, so IGTF and change, which are rows of that
    // box, are not shown either.
    if (!pago_.tender.lines.empty()) layout->addWidget(build_payments(this));
    layout->addStretch(1);
    layout->addWidget(build_buttons(this));
}

QWidget* SaleDetailDialog::build_facts(QWidget* parent) {
    auto* facts = new QWidget(parent);
    auto* column = new QVBoxLayout(facts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    struct Fact {
        const char* icon;
        QString text;
        const char* name;
    };
    // Shown from top to bottom in this order. The names let each text label be found, while the
    // icons have none.
    const Fact lines[] = {
        {"calendar", QStringLiteral("Fecha: %1").arg(qs(fecha_)), "lbl_fecha"},
        {"user", QStringLiteral("Cajero: %1").arg(qs(cajero_)), "lbl_cajero"},
        {"users",
         QStringLiteral("Cliente: %1")
             .arg(cliente_.empty() ? QStringLiteral("Ocasional") : qs(cliente_)),
         "lbl_cliente"},
        {"credit-card", QStringLiteral("Método Pago: %1").arg(qs(methods_text(pago_))),
         "lbl_metodo"},
    };
    for (const Fact& fact : lines) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        auto* icon = new QLabel(facts);
        Theme::set_role(icon, StyleRole::icon_label);
        icon->setPixmap(icon_factory_.get_icon(QLatin1String(fact.icon), 16,
                                               theme_color(Theme::TEXT_SECONDARY)));
        row->addWidget(icon);
        row->addWidget(make_label(facts, fact.text, StyleRole::text_label, 12, false, fact.name),
                       1);
        column->addLayout(row);
    }
    return facts;
}

QWidget* SaleDetailDialog::build_lines(QWidget* parent) {
    QTableView* table =
        make_compact_table(parent, model_, "tabla_detalle", QStringLiteral("Productos de la venta"),
                           LINE_ROW_HEIGHT, &SaleItemsModel::column_width);
    // The product takes what the numbers leave.
    table->horizontalHeader()->setSectionResizeMode(SaleItemsModel::PRODUCTO, QHeaderView::Stretch);
    // The product column stretches to the width left over, so the table is laid out to fit without
    // scrolling sideways.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Eight lines show (six beside the payments); more scroll.
    const int shown = pago_.tender.lines.empty() ? VISIBLE_LINES : VISIBLE_LINES_WITH_PAYMENTS;
    // Fixed from the header's height hint plus whole rows: 8 × 30 + 2 = 242 pixels below the
    // header without payments, 6 × 30 + 2 = 182 with them. The 60 pixels saved make room for the
    // payments box.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + shown * LINE_ROW_HEIGHT +
                          2);
    return table;
}

// The bolívares come from the rate stored with the sale, not from the current one, so an old sale
// keeps its figure: 10.00 dollars at a rate of 40 show as 400.00 Bs.
QWidget* SaleDetailDialog::build_totals(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName("box_totales");
    Theme::set_role(box, StyleRole::inset);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(4);
    column->addWidget(
        make_label(box, QStringLiteral("TOTAL USD: %1").arg(qs(format_currency(total_))),
                   StyleRole::success_label, 16, true, "lbl_total_usd"),
        0, Qt::AlignRight);
    // No rate, no bolívares made up.
    const QString bs =
        tasa_.known() ? qs(format_currency(total_ * tasa_, false)) + " Bs" : QStringLiteral("---");
    column->addWidget(make_label(box, QStringLiteral("TOTAL BS: %1").arg(bs),
                                 StyleRole::warning_label, 14, false, "lbl_total_bs"),
                      0, Qt::AlignRight);
    return box;
}

QWidget* SaleDetailDialog::build_payments(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName("box_pagos");
    Theme::set_role(box, StyleRole::card);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(15, 8, 15, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Writes one grid row and then moves row on, so calls stack downwards. It holds row by
    // reference, and the loop below builds its label names from the same counter.
    const auto add = [&](const QString& text, const QString& amount, const QString& name,
                         const QString& amount_name, StyleRole role) {
        QLabel* what = make_label(box, text, role, 12, false);
        what->setObjectName(name);
        QLabel* how_much = make_label(box, amount, role, 12, true);
        how_much->setObjectName(amount_name);
        how_much->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(what, row, 0);
        grid->addWidget(how_much, row, 1);
        ++row;
    };
    const Tender& t = pago_.tender;
    for (const PaymentLine& line : t.lines) {
        QString text = qs(line.metodo_nombre);
        if (!line.referencia.empty()) text += QStringLiteral(" (Ref %1)").arg(qs(line.referencia));
        // Both names are built before add() raises row, so they carry the same number: two
        // payments give lbl_pago_0 and lbl_pago_1, and the IGTF, if there is one, lands in grid
        // row 2.
        add(text, qs(format_amount(line.monto, line.moneda)),
            QStringLiteral("lbl_pago_%1").arg(row), QStringLiteral("lbl_pago_monto_%1").arg(row),
            StyleRole::text_label);
    }
    // IGTF and change get a row only when above zero, so a plain payment shows just its own line.
    if (t.igtf_usd > Money())
        add(QStringLiteral("IGTF"), qs(format_currency(t.igtf_usd)), QStringLiteral("lbl_igtf"),
            QStringLiteral("lbl_igtf_monto"), StyleRole::secondary_label);
    if (t.cambio > Money())
        add(QStringLiteral("CAMBIO"), qs(change_text(t)), QStringLiteral("lbl_cambio"),
            QStringLiteral("lbl_cambio_monto"), StyleRole::success_label);
    // The text column takes the spare width, which pushes the amounts to the right edge.
    grid->setColumnStretch(0, 1);
    return box;
}

QWidget* SaleDetailDialog::build_buttons(QWidget* parent) {
    auto* buttons = new QWidget(parent);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPushButton* reprint =
        Theme::make_button(buttons, {.text = QStringLiteral(" REIMPRIMIR TICKET"),
                                     .role = StyleRole::primary_button,
                                     .object_name = "btn_reimprimir",
                                     .height = 45});
    reprint->setIcon(icon_factory_.get_icon(QStringLiteral("printer"), 18, QColor(Qt::white)));
    reprint->setIconSize(QSize(18, 18));
    connect(reprint, &QPushButton::clicked, this, &SaleDetailDialog::reimprimir_ticket);
    column->addWidget(reprint);

    QPushButton* void_sale = Theme::make_button(buttons, {.text = QStringLiteral(" ANULAR VENTA"),
                                                          .role = StyleRole::danger_outline_button,
                                                          .object_name = "btn_anular",
                                                          .height = 40});
    void_sale->setIcon(
        icon_factory_.get_icon(QStringLiteral("trash-2"), 18, theme_color(Theme::DANGER)));
    void_sale->setIconSize(QSize(18, 18));
    connect(void_sale, &QPushButton::clicked, this, &SaleDetailDialog::anular_venta);
    column->addWidget(void_sale);
    return buttons;
}

void SaleDetailDialog::reimprimir_ticket() {
    // Stays empty when the read throws, and ticket_company() then supplies the placeholder. A
    // store failure here is logged and does not stop the reprint.
    std::optional<RowRecord> config;
    try {
        config = db_.get_config();
    } catch (const std::exception& e) {
        // The placeholder company rather than no ticket.
        db_.logger()->error("Configuración no disponible para el ticket: {}", e.what());
    }
    // Filled from what the dialog holds since it opened, so the ticket matches what is on screen.
    TicketData ticket;
    ticket.empresa = ticket_company(config);
    ticket.codigo = codigo_;
    ticket.cajero = cajero_;
    ticket.total = total_;
    ticket.tasa = tasa_;
    ticket.tender = pago_.tender;
    // An exact comparison, accent included: any other sale type, or none, prints as a sale that is
    // not on credit.
    ticket.credito = tipo_ == "Crédito";
    for (const SaleDetailLine& item : model_->rows())
        ticket.lineas.push_back(
            {item.cantidad.to_plain_string(), item.descripcion, item.subtotal()});
    // A copy on the receipt printer too; a reprint never opens the drawer.
    ReceiptPrinter::print_reprint(ticket);
    // Must come after the receipt printer's copy, because the callback moves the ticket away. The
    // callback holds the ticket by reference, so it has to be run before this method returns, and
    // only once.
    write_document(
        this,
        [&](PrintCallback done) {
            return PrintService::generate_ticket(std::move(ticket), std::move(done));
        },
        QStringLiteral("Ticket generado en %1"), QStringLiteral("No se pudo generar el ticket: "));
}

void SaleDetailDialog::anular_venta() {
    // Asked first because voiding removes the record and puts the products back in stock; any
    // answer but yes leaves the sale untouched.
    const QString question =
        QStringLiteral(
            "¿Desea ANULAR la venta %1?\nEsta acción devolverá los productos al "
            "inventario y eliminará el registro.")
            .arg(qs(codigo_));
    if (!Dialogs::instance().ask_yes_no(this, QStringLiteral("Confirmar Anulación"), question))
        return;
    // The store answers every failure in its result.
    const Result r = db_.delete_sale(venta_id_);
    // A refusal may mean that the sale was already voided elsewhere. After showing the message,
    // close_if_gone() checks for that; if the sale still exists the window stays open and voiding
    // can be tried again.
    if (!r.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
        close_if_gone();
        return;
    }
    // The store's message is shown with this dialog as parent, so it comes before the close.
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(r.message));
    close_as_gone();
}

// Closes only on proof: a lookup that succeeds and finds nothing. A sale that is found, or a
// lookup that throws, leaves the window as it is.
void SaleDetailDialog::close_if_gone() {
    try {
        if (db_.get_sale_by_code(codigo_)) return;
    } catch (const std::exception&) {
        return;  // cannot tell: the window stays
    }
    close_as_gone();
}

// The shared ending for a sale voided here and one found missing. deleted() goes out before
// close(), and ReportsModule answers it with load_data(), so the list is read again without the
// sale.
void SaleDetailDialog::close_as_gone() {
    emit deleted();
    close();
}

}  // namespace pos
