/*
 * Takes the current tab from its payment type and client to a registered sale and its ticket.
 * finalizar_venta checks the register, the cart and, on credit, the client's limit, then opens the
 * checkout dialog; the dialog's confirmed signal hands the tender to register_sale, which stores
 * the sale through a background wait, prints, tells the cashier and closes the tab. Events still
 * run during that wait, so registrando_ turns away a second start and QPointers tell whether the
 * module outlived it. The payment switch and the client row reach the tab through
 * _save_current_settings, which reads the widgets: a widget has to be set before that call.
 */
#include <exception>
#include <string>

#include <spdlog/logger.h>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "components/credit_sale_dialog.h"
#include "core/auth.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "core/documents/ticket_data.h"
#include "core/records/restaurant_rows.h"
#include "core/services/sale_service.h"
#include "modules/pos/checkout_dialog.h"
#include "modules/pos/pos_module.h"
#include "ui/background_wait.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

// Both texts are captions of the switch and also the values compared with tipo_pago.
// _save_current_settings writes them as literals of its own, so a change here has to be made there
// too, or a credit sale is taken for a cash one.
const QString CONTADO = QStringLiteral("Contado");
const QString CREDITO = QStringLiteral("Crédito");
const std::string SIN_CLIENTE = SaleTab::SIN_CLIENTE;

// Room for a product's name on a line of the summary.
constexpr std::size_t SUMMARY_NAME = 20;

// The total is the caller's figure and is not summed from the lines, so the summary shows the same
// amount as the tender terms.
QString sale_summary(const std::vector<CartLine>& carrito, Money total, bool credito,
                     const QString& mesa_text) {
    const QString rule(30, QLatin1Char('='));
    QString s = QStringLiteral("Resumen de Venta\n") + rule + QLatin1Char('\n');
    for (const CartLine& line : carrito) {
        s += qs(cut_on_word(line.nombre, SUMMARY_NAME)) + QStringLiteral(" x ") +
             qs(line.cantidad.to_plain_string()) + QStringLiteral(" : ") +
             qs(format_currency(line.line_total())) + QLatin1Char('\n');
    }
    s +=
        rule + QStringLiteral("\nTOTAL A PAGAR: ") + qs(format_currency(total)) + QLatin1Char('\n');
    if (credito) s += QStringLiteral("TIPO: VENTA A CRÉDITO\n");
    if (!mesa_text.isEmpty()) {
        // The prefix is taken off and put back, so "Mesa 5" and a bare "5" both end as "UBICACIÓN:
        // Mesa 5".
        QString numero = mesa_text;
        if (numero.startsWith(QStringLiteral("Mesa "))) numero = numero.mid(5);
        s += QStringLiteral("UBICACIÓN: Mesa ") + numero + QLatin1Char('\n');
    }
    return s;
}

}  // namespace

// --- the payment-type switch and the client row -----------------------------

QWidget* POSModule::build_pay_type_switch() {
    auto* frame = new QFrame(this);
    frame->setObjectName("pay_type_switch");
    Theme::set_role(frame, StyleRole::segmented);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);

    pay_type_group_ = new QButtonGroup(frame);
    // Being exclusive, the group unchecks one button when the other is checked; that is why
    // _save_current_settings needs to look at btn_credito_ alone.
    pay_type_group_->setExclusive(true);
    auto make = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, frame);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setFont(Theme::font(12, true));
        b->setMinimumHeight(34);
        b->setCursor(Qt::PointingHandCursor);
        Theme::set_role(b, StyleRole::segment_button);
        pay_type_group_->addButton(b);
        row->addWidget(b, 1);
        // Only a click changes the tab; show_pay_type checks silently.
        connect(b, &QPushButton::clicked, this, [this, text] { on_pay_type_change(text); });
        scanner_after_click(b);
        return b;
    };
    btn_contado_ = make(CONTADO, "btn_contado");
    btn_credito_ = make(CREDITO, "btn_credito");
    btn_contado_->setChecked(true);
    return frame;
}

QWidget* POSModule::build_client_row() {
    client_row_ = new QWidget(this);
    client_row_->setObjectName("client_row");
    auto* row = new QHBoxLayout(client_row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    // The text of this button is more than a caption: _save_current_settings copies it into the
    // tab's cliente. It must hold either SIN_CLIENTE or the whole text that set_client_from_modal
    // builds.
    btn_cliente_ = new QPushButton(qs(SIN_CLIENTE), client_row_);
    btn_cliente_->setObjectName("btn_cliente");
    btn_cliente_->setFont(Theme::font(12));
    btn_cliente_->setMinimumHeight(38);
    btn_cliente_->setCursor(Qt::PointingHandCursor);
    Theme::set_role(btn_cliente_, StyleRole::secondary_button);
    connect(btn_cliente_, &QPushButton::clicked, this, [this] { abrir_modal_credito(); });
    scanner_after_click(btn_cliente_);
    row->addWidget(btn_cliente_, 1);

    auto icon_button = [&](const char* name, const QString& icon, const QString& tip,
                           StyleRole role, const char* colour) {
        auto* b = new QPushButton(client_row_);
        b->setObjectName(name);
        b->setFixedSize(38, 38);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        Theme::set_role(b, role);
        const QPixmap pm = icon_factory_.get_icon(icon, 18, theme_color(colour));
        // Without a pixmap the button falls back to a character, "✕" for the icon "x" and "…" for
        // the rest, so it is never blank.
        if (!pm.isNull()) {
            b->setIcon(QIcon(pm));
            b->setIconSize(QSize(18, 18));
        } else {
            b->setText(icon == QLatin1String("x") ? QStringLiteral("✕") : QStringLiteral("…"));
        }
        row->addWidget(b);
        // Connected before the caller adds its own handler, so on a click the scanner gets the
        // focus first and a dialog opened by that handler takes it afterwards.
        scanner_after_click(b);
        return b;
    };
    auto* buscar = icon_button("btn_buscar_cliente", QStringLiteral("search"),
                               QStringLiteral("Buscar cliente"), StyleRole::accent_button,
                               Theme::BG_SECONDARY);
    connect(buscar, &QPushButton::clicked, this, [this] { abrir_modal_credito(); });
    auto* limpiar =
        icon_button("btn_limpiar_cliente", QStringLiteral("x"), QStringLiteral("Quitar cliente"),
                    StyleRole::secondary_button, Theme::TEXT_SECONDARY);
    connect(limpiar, &QPushButton::clicked, this, [this] { limpiar_cliente(); });

    // Shown by the first on_pay_type_change (when the terminal opens).
    client_row_->hide();
    return client_row_;
}

// Any text but CREDITO checks Contado, so an unknown payment type shows as a cash sale. The
// blockers silence the signals only: the group still unchecks the other button.
void POSModule::show_pay_type(const QString& tipo) {
    if (!btn_contado_ || !btn_credito_) return;
    const QSignalBlocker b1(btn_contado_);
    const QSignalBlocker b2(btn_credito_);
    (tipo == CREDITO ? btn_credito_ : btn_contado_)->setChecked(true);
}

// Reached by a click on the switch and by cambiar_venta for each tab it shows. The buttons are set
// first because _save_current_settings reads the type from them.
void POSModule::on_pay_type_change(const QString& tipo) {
    show_pay_type(tipo);
    _save_current_settings();
    if (client_row_) client_row_->show();
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    // A credit sale needs a client, so the choice is asked for at once. This also happens on
    // switching to a credit tab that has none yet.
    if (tipo == CREDITO && current_tab().cliente == SIN_CLIENTE) abrir_modal_credito();
}

// A dialog that is already there is raised rather than doubled. open() does not wait for an
// answer: the client arrives later through the chosen signal, in set_client_from_modal.
CreditSaleDialog* POSModule::abrir_modal_credito() {
    if (modal_credito_) {
        modal_credito_->raise();
        modal_credito_->activateWindow();
        return modal_credito_;
    }
    modal_credito_ = new CreditSaleDialog(window(), db_);
    connect(modal_credito_, &CreditSaleDialog::chosen, this, &POSModule::set_client_from_modal);
    modal_credito_->open();
    modal_credito_->activateWindow();
    return modal_credito_;
}

// Joins the first two columns: "7" and "Bodega" become "7 - Bodega", the form tab_name takes apart
// again. A row with fewer than two columns is ignored and the tab keeps its client.
void POSModule::set_client_from_modal(const QStringList& row) {
    if (row.size() < 2) return;
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    const QString text = row.at(0) + QStringLiteral(" - ") + row.at(1);
    current_tab().cliente = text.toStdString();
    // Button and tab have to change together: _save_current_settings would otherwise write the
    // button's old text back over the tab's new client.
    if (btn_cliente_) btn_cliente_->setText(text);
    _save_current_settings();
    render_tabs();
}

// The payment type stays as it is, so a credit tab can be left without a client; finalizar_venta
// refuses it until one is chosen.
void POSModule::limpiar_cliente() {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    current_tab().cliente = SIN_CLIENTE;
    if (btn_cliente_) btn_cliente_->setText(qs(SIN_CLIENTE));
    _save_current_settings();
    render_tabs();
}

// --- the checkout -------------------------------------------------------------

QString POSModule::table_text_of_tab(const SaleTab& tab) {
    // Asks the nearest source first: the combo, the loaded tables, the store, and at last the bare
    // id. A tab linked to a table therefore gets a text even when the store cannot be read.
    if (!tab.mesa_id) return {};
    const std::int64_t mesa_id = *tab.mesa_id;
    // The combo's text counts only when its table has the tab's id; otherwise the search goes on
    // below.
    if (combo_mesa_ && combo_mesa_->currentText().startsWith(QStringLiteral("Mesa "))) {
        if (const auto m = mesa_by_text(combo_mesa_->currentText()); m && m->mesa_id == mesa_id)
            return combo_mesa_->currentText();
    }
    for (const auto& m : mesas_)
        if (m.mesa_id == mesa_id) return QStringLiteral("Mesa ") + qs(m.mesa_numero);
    // A table created after the terminal opened (its order came from the floor).
    try {
        for (const auto& m : db_.get_mesas())
            if (m.mesa_id == mesa_id) return QStringLiteral("Mesa ") + qs(m.mesa_numero);
    } catch (const std::exception& e) {
        db_.logger()->error("Error leyendo mesas: {}", e.what());
    }
    // The number here is the table's id and not its mesa_numero: an id of 12 that no source knows
    // gives "Mesa 12".
    return QStringLiteral("Mesa ") + QString::number(mesa_id);
}

// Shows the busy state, waits for the store and puts the button back. An exception becomes a
// result that is not ok, so register_sale has a single way to handle failure.
SaleAnswer POSModule::register_in_background(const SaleRecord& venta) {
    registrando_ = true;
    const QString idle_text = btn_finalizar_->text();
    const bool was_enabled = btn_finalizar_->isEnabled();
    btn_finalizar_->setText(QStringLiteral(" REGISTRANDO VENTA..."));
    btn_finalizar_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SaleAnswer result;
    // The work captures this local reference, so it does not reach the database through a module
    // that may be gone before the wait ends.
    DatabaseManager& db = db_;
    QPointer<POSModule> alive(this);
    try {
        wait_in_background([&] { result = db.process_sale_answer(venta); });
    } catch (const std::exception& e) {
        result.result = {false, e.what()};
    }
    // The override cursor belongs to the whole application, so it is restored before the check
    // below; a module closed during the wait would otherwise leave it busy.
    QApplication::restoreOverrideCursor();
    if (!alive) return result;
    btn_finalizar_->setText(idle_text);
    btn_finalizar_->setEnabled(was_enabled);
    registrando_ = false;
    return result;
}

// Registers nothing itself: it returns once the dialog is open, and register_sale runs from the
// confirmed signal. A check that fails on the register, the cart, the total or the credit names
// its reason in a box and stops here.
void POSModule::finalizar_venta() {
    if (registrando_) return;  // F5 again while the first one is on its way
    if (checkout_) {
        checkout_->raise();
        checkout_->activateWindow();
        return;
    }
    Dialogs& dialogs = Dialogs::instance();
    QWidget* parent = window();
    // The register comes first: F5 reaches here even with the button disabled.
    if (!sesion_caja_) {
        dialogs.error(parent, QStringLiteral("Error"),
                      QStringLiteral("Debe abrir caja antes de realizar ventas."));
        return;
    }
    // The index is tested before the cart, because carrito() goes through at() and throws on an
    // index out of range.
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size()) ||
        carrito().empty()) {
        dialogs.warning(parent, QStringLiteral("Carrito Vacío"),
                        QStringLiteral("No hay productos para vender."));
        return;
    }
    const SaleTab tab = current_tab();  // a copy: nothing here changes the tab
    ExactAmount total;
    try {
        total = charged_total(tab.carrito);
    } catch (const std::exception& e) {
        dialogs.error(parent, QStringLiteral("Error"),
                      QStringLiteral("No se pudo completar la venta: ") + qs(e.what()));
        return;
    }

    const std::string& tipo = tab.tipo_pago;
    const bool chosen = tab.client_chosen();
    const bool credito = qs(tipo) == CREDITO;
    std::optional<std::int64_t> cliente_id;
    if (credito) {
        if (!chosen) {
            dialogs.error(parent, QStringLiteral("Error"),
                          QStringLiteral("Debe seleccionar un cliente para ventas a crédito"));
            return;
        }
        cliente_id = tab.client_id();
        // Stays empty when the client's text yields no id and also when the limit check throws.
        // Both end in the refusal below, so no credit sale goes on without an answered check.
        std::optional<Result> cupo;
        if (cliente_id) {
            try {
                cupo = db_.verificar_cupo_credito(*cliente_id, Value::decimal(total.to_string()));
            } catch (const std::exception& e) {
                db_.logger()->error("Error verificando crédito: {}", e.what());
            }
        }
        if (!cupo) {
            dialogs.error(parent, QStringLiteral("Error"),
                          QStringLiteral("Selección de cliente inválida"));
            return;
        }
        if (!cupo->ok) {
            dialogs.error(parent, QStringLiteral("Crédito Denegado"), qs(cupo->message));
            return;
        }
    } else if (chosen) {
        cliente_id = tab.client_id();
    }

    // current_rate also sets rate_notice_, so it has to run before the offer copies that notice.
    const SaleRate rate = current_rate();
    const std::vector<PaymentMethod> metodos = payment_methods();
    CheckoutOffer offer{
        sale_summary(tab.carrito, total.to_money(), credito, table_text_of_tab(tab)),
        TenderTerms{total.to_money(), rate.rate, igtf_in_force()},
        qs(rate.name),
        rate_notice_,
        credito,
        metodos,
        std::nullopt};
    // Matched by name. When the tab's method is no longer active nothing matches and the offer
    // carries no preselected method.
    for (const PaymentMethod& m : metodos)
        if (m.nombre == tab.metodo_pago) offer.metodo = m;
    // Taken out before the offer is moved into the dialog; reading it from offer afterwards would
    // be reading a moved-from object.
    const Percent igtf = offer.terms.igtf;
    checkout_ = new CheckoutDialog(parent, std::move(offer));
    // The lambda holds copies of the tab, rate, total and IGTF, so the sale is registered at the
    // figures the dialog showed, even if the rate is read anew while it is open.
    connect(checkout_, &CheckoutDialog::confirmed, this,
            [this, tab, cliente_id, rate, total = total.to_money(), igtf](const Tender& tender) {
                register_sale(tab, PendingSale{cliente_id, rate, total, tender, igtf});
            });
    // Back to the cart: the next scan goes to the scanner again.
    connect(checkout_, &QDialog::rejected, this, [this] {
        window()->activateWindow();
        focus_scanner();
    });
    checkout_->open();
    checkout_->activateWindow();
}

// Read from the store at each checkout, unlike metodos_pago_, which changes only on opening and
// with the "↻" button.
std::vector<PaymentMethod> POSModule::payment_methods() {
    std::vector<PaymentMethod> activos;
    try {
        for (PaymentMethod& m : db_.payment_methods())
            if (m.activo) activos.push_back(std::move(m));
    } catch (const std::exception& e) {
        // None offered: the tender says so and nothing is sold blind.
        db_.logger()->error("Error leyendo métodos de pago: {}", e.what());
    }
    return activos;
}

Percent POSModule::igtf_in_force() {
    try {
        return db_.igtf();
    } catch (const std::exception& e) {
        // Unreadable: the sale's check in the store reads it again.
        db_.logger()->error("Error leyendo el IGTF: {}", e.what());
        return Percent();
    }
}

void POSModule::register_sale(const SaleTab& tab, const PendingSale& sale) {
    Dialogs& dialogs = Dialogs::instance();
    QWidget* parent = window();
    const auto& user = auth_.current_user();
    // The register's id is taken now and not when the dialog opened, since check_register may have
    // replaced sesion_caja_ in between.
    SaleRecord venta = sale_record_of(
        tab, CheckoutContext{user ? user->id : user_id_, sale.cliente_id, sale.rate.rate,
                             sesion_caja_ ? std::optional(sesion_caja_->caja_id) : std::nullopt,
                             metodos_pago_});
    venta.tender = sale.tender;
    QPointer<POSModule> alive(this);
    const SaleAnswer answer = register_in_background(venta);
    if (!alive) return;  // the window went while the server answered
    const Result& result = answer.result;
    // Refreshed before the outcome is judged, so the count is current for a refused sale too.
    show_offline_pending(db_.offline_pending());
    if (!result.ok && tab.orden_id && result.message == ORDEN_YA_PAGADA) {
        // Another till charged the order: its lines here are stale.
        dialogs.warning(parent, QStringLiteral("Orden ya Cobrada"),
                        QStringLiteral("Otra caja ya cobró esta orden; aquí no se cobró nada. La "
                                       "pestaña se cierra."));
        close_tab_of(tab.id);
        return;
    }
    // The tab stays open with its cart, so the cashier can correct the cause and finish again.
    if (!result.ok) {
        dialogs.error(parent, QStringLiteral("Error"),
                      QStringLiteral("No se pudo completar la venta: ") + qs(result.message));
        return;
    }

    // On success the result's message carries the sale's code, not a text for the cashier.
    const std::string& codigo = result.message;
    QString ticket_line;
    // The sale is already registered, so a failure in here is only logged. ticket_line is set last
    // and stays empty then, leaving the success box without a file. print_sale comes before
    // generate_ticket because that one takes the ticket by move.
    try {
        TicketData ticket;
        ticket.empresa = ticket_company(db_.get_config());
        ticket.codigo = codigo;
        ticket.cajero = user ? user->nombre : user_name_;
        ticket.lineas = ticket_lines(tab.carrito);
        ticket.total = sale.total;
        ticket.tasa = sale.rate.rate;
        ticket.tender = sale.tender;
        ticket.credito = qs(tab.tipo_pago) == CREDITO;
        ticket.pendiente = answer.fate == SaleFate::journaled;
        // The percentage goes on the ticket only when the tender really bore an IGTF amount.
        if (sale.tender.igtf_usd > Money()) ticket.igtf = sale.igtf;
        // Written in the background; the sale stands whatever becomes of it.
        ticket.cliente = tab.client_name();
        // The receipt printer's queue prints it off this thread; the drawer
        // opens with it when cash was taken.
        ReceiptPrinter::print_sale(ticket);
        (void)PrintService::generate_ticket(std::move(ticket));
        // The cashier learns where it goes; the writer logs how it went.
        ticket_line = QStringLiteral("\nTicket: ") + qs(PrintService::ticket_file(codigo).string());
    } catch (const std::exception& e) {
        db_.logger()->error("Error al imprimir PDF: {}", e.what());
    }

    dialogs.info(
        parent, QStringLiteral("Éxito"),
        QStringLiteral("Venta %1 registrada: %2").arg(qs(tab.tipo_pago), qs(codigo)) + ticket_line);
    close_tab_of(tab.id);
    refresh_sold_products(tab.carrito);
    // The delay lets the events of the closing box pass before the focus is set. The timer is
    // bound to this, so it does not fire on a deleted module.
    QTimer::singleShot(100, this, [this] {
        if (!entry_scanner_) return;
        entry_scanner_->window()->activateWindow();
        entry_scanner_->setFocus(Qt::OtherFocusReason);
    });
}

// Goes by id because a position may have shifted since the checkout began. An id that is no longer
// open does nothing.
void POSModule::close_tab_of(std::int64_t tab_id) {
    for (int i = 0; i < static_cast<int>(ventas_activas_.size()); ++i)
        if (ventas_activas_[i].id == tab_id) {
            // The loop must end here: cerrar_venta_tab erases from the vector being walked.
            cerrar_venta_tab(i);
            return;
        }
}

}  // namespace pos
