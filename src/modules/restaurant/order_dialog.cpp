/*
 * Runs the window of one table's order: it shows the lines, the total and the state, and starts
 * the printing, kitchen and payment steps. Each of those actions asks the store again instead of
 * relying on what the window shows, because another till may have changed the order. refresh() is
 * the one path from the store to the widgets; it runs on opening and whenever the product selector
 * reports a save. Both documents go through write_document(), whose result comes back later
 * through a callback. Sending to the kitchen and charging both close the window, so what follows
 * must not depend on it staying open.
 */
#include "modules/restaurant/order_dialog.h"

#include <exception>
#include <optional>
#include <string>

#include <spdlog/logger.h>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "core/documents/printer.h"
#include "core/documents/receipt_printer.h"
#include "modules/restaurant/order_lines_model.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_text.h"
#include "platform/gui_post.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

// What the user is told once the document thread has finished.
struct DocumentNotice {
    QString ok_title;
    QString ok_text;
    QString failure;  // "No se pudo generar ...": the writer's message follows
};

// Writes the pre-bill or the kitchen ticket in the background and tells the
// outcome over `owner` (nothing is shown when the screen is gone by then).
void write_document(DatabaseManager& db, QWidget* owner, const QString& mesa,
                    const std::vector<OrdenDetalleRow>& lines, Money total, bool es_comanda,
                    DocumentNotice notice) {
    // The document can finish after the window has been closed and destroyed. QPointer turns null
    // in that case, and the posted lambda checks it before using it as the parent of a box; a raw
    // pointer would dangle.
    QPointer<QWidget> target(owner);
    auto done = [target, notice](const PrintResult& result) {
        post_to_gui([target, notice, result] {
            if (!target) return;
            if (result.ok) {
                Dialogs::instance().info(target, notice.ok_title, notice.ok_text);
            } else {
                Dialogs::instance().error(target, QStringLiteral("Error"),
                                          notice.failure + QString::fromStdString(result.message));
            }
        });
    };
    // The slip takes its own copies of the table name and the lines, with the total and the ticket
    // kind passed through unchanged, so both outputs describe the same order.
    OrderSlip slip{mesa.toStdString(), {}, total, es_comanda};
    for (const OrdenDetalleRow& l : lines) slip.lineas.push_back({l.cantidad, l.nombre, l.precio});
    // On the receipt printer as well, when the till has one.
    ReceiptPrinter::print_order_slip(slip);
    // There are two ways to fail and each is told once. An exception here means the work never
    // started, so `done` will not report and the box is shown directly over `owner`; a failure
    // while writing arrives through `done` as a result that is not ok.
    try {
        (void)PrintService::generate_precuenta(mesa.toStdString(), restaurant::document_rows(lines),
                                               total, std::nullopt, es_comanda, done);
    } catch (const std::exception& e) {  // the thread could not start
        db.logger()->error("Error Impresión Restaurante: {}", e.what());
        Dialogs::instance().error(owner, QStringLiteral("Error"),
                                  notice.failure + QString::fromStdString(e.what()));
    }
}

// Separates "could not read" from "no lines": nullopt means the read threw and the user has
// already been told, so callers just stop, while an empty vector is a successful read of an order
// without products.
std::optional<std::vector<OrdenDetalleRow>> read_lines(DatabaseManager& db, QWidget* parent,
                                                       std::int64_t orden_id) {
    try {
        return db.get_orden_detalle(orden_id);
    } catch (const std::exception& e) {
        Dialogs::instance().error(parent, QStringLiteral("Error"),
                                  QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

}  // namespace

OrderDialog::OrderDialog(QWidget* parent, DatabaseManager& db, std::int64_t orden_id,
                         std::int64_t mesa_id, OrderDialogHooks hooks)
    : ModalDialog(parent, "order_window", QStringLiteral("Detalle de Orden #%1").arg(orden_id), 500,
                  650),
      db_(db),
      orden_id_(orden_id),
      mesa_id_(mesa_id),
      hooks_(std::move(hooks)) {
    // The widgets must exist first: refresh() writes to the model and the labels without checking
    // them for null.
    build_ui();
    refresh();
}

QWidget* OrderDialog::build_header() {
    auto* strip = new QWidget(this);
    strip->setMinimumHeight(60);
    Theme::set_role(strip, StyleRole::primary_strip);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(0);
    layout->addWidget(make_label(strip, QStringLiteral("ORDEN #%1").arg(orden_id_),
                                 StyleRole::inverse_label, 20, true, "lbl_orden_titulo"),
                      0, Qt::AlignHCenter);
    // Created empty; show_estado() sets both the text and the colour role on every refresh.
    lbl_estado_ = make_label(strip, QString(), StyleRole::inverse_secondary_label, 14, true,
                             "lbl_orden_estado");
    layout->addWidget(lbl_estado_, 0, Qt::AlignHCenter);
    return strip;
}

void OrderDialog::build_ui() {
    Theme::set_role(this, StyleRole::card);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(12);
    layout->addWidget(build_header());

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(10);
    // Built hidden. refresh() shows or hides it according to the register, and cobrar() shows it
    // when the register turns out to be closed at that moment.
    lbl_caja_cerrada_ = make_label(
        this,
        QStringLiteral(
            "La caja está cerrada: ábrala en \"Caja Virtual\" para poder cobrar esta orden."),
        StyleRole::danger_label, 12, true, "lbl_caja_cerrada");
    lbl_caja_cerrada_->setWordWrap(true);
    lbl_caja_cerrada_->hide();
    body->addWidget(lbl_caja_cerrada_);
    model_ = new OrderLinesModel(this);
    lines_ = new QTableView(this);
    lines_->setObjectName("lista_lineas");
    lines_->setAccessibleName(QStringLiteral("Productos de la orden"));
    lines_->setModel(model_);
    Theme::configure_table(lines_);
    lines_->horizontalHeader()->hide();
    lines_->verticalHeader()->hide();
    lines_->setShowGrid(false);
    lines_->setSelectionMode(QAbstractItemView::NoSelection);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setFocusPolicy(Qt::NoFocus);
    // Resize modes per section can only be set once the sections exist, so these calls have to
    // stay after setModel().
    lines_->horizontalHeader()->setSectionResizeMode(OrderLinesModel::PRODUCTO,
                                                     QHeaderView::Stretch);
    lines_->horizontalHeader()->setSectionResizeMode(OrderLinesModel::SUBTOTAL,
                                                     QHeaderView::ResizeToContents);
    body->addWidget(lines_, 1);

    lbl_total_ = make_label(this, QString(), StyleRole::accent_label, 18, true, "lbl_total_pedido");
    body->addWidget(lbl_total_, 0, Qt::AlignRight);

    struct Action {
        QString text;
        StyleRole role;
        const char* name;
        int height;
        // A null slot marks the button that opens the selector. abrir_selector() returns a
        // pointer, so it does not fit this void member type and is connected through a lambda that
        // drops the result.
        void (OrderDialog::*slot)();
    };
    const Action actions[] = {
        {QStringLiteral("+ AÑADIR PRODUCTOS"), StyleRole::primary_button, "btn_anadir_productos",
         40, nullptr},
        {QStringLiteral("IMPRIMIR PRE-CUENTA"), StyleRole::info_button, "btn_precuenta", 45,
         &OrderDialog::imprimir_precuenta},
        {QStringLiteral("ENVIAR A COCINA (COMANDA)"), StyleRole::warning_button, "btn_comanda", 45,
         &OrderDialog::enviar_a_cocina},
        {QStringLiteral("LIBERAR Y COBRAR EN POS"), StyleRole::success_button, "btn_cobrar", 45,
         &OrderDialog::cobrar},
    };
    // Buttons appear in the order of the array. The null-slot entry also gets extra space above
    // and below, which sets it apart from the three that act on the finished order.
    for (const Action& a : actions) {
        auto* button = Theme::make_button(
            this, {.text = a.text, .role = a.role, .object_name = a.name, .height = a.height});
        if (a.slot) {
            connect(button, &QPushButton::clicked, this, a.slot);
        } else {
            connect(button, &QPushButton::clicked, this, [this] { abrir_selector(); });
            body->addSpacing(4);
        }
        body->addWidget(button);
        if (!a.slot) body->addSpacing(12);
    }
    layout->addLayout(body, 1);
}

void OrderDialog::refresh() {
    // When the read fails the model keeps its previous rows, and the total below is computed from
    // the model, so the list and the total still agree with each other.
    if (const auto lines = read_lines(db_, this, orden_id_)) model_->set_rows(*lines);
    lbl_total_->setText(QStringLiteral("TOTAL PEDIDO: ") +
                        restaurant::dollars(restaurant::order_total(model_->rows())));
    // State and register are asked separately from the lines, so a failed read of the lines does
    // not stop these two from being updated.
    show_estado();
    lbl_caja_cerrada_->setVisible(!register_open());
}

bool OrderDialog::register_open() {
    try {
        // The one shared register: any user's question gets the same answer.
        return db_.get_caja_abierta(0).has_value();
    } catch (const std::exception& e) {
        db_.logger()->error("Error consultando la caja: {}", e.what());
        // An unanswered question counts as open: the closed-register line stays hidden and
        // cobrar() goes on to its confirmation.
        return true;
    }
}

// Looks the state up through the table's active order. If there is none, or the query throws,
// "abierta" stands in; the failure is only logged, so a refresh does not raise a box for it.
void OrderDialog::show_estado() {
    std::string estado = "abierta";
    try {
        if (const auto activa = db_.get_mesa_orden_activa(mesa_id_))
            estado = activa->at("orden_estado").to_string();
    } catch (const std::exception& e) {
        db_.logger()->error("Error consultando orden: {}", e.what());
    }
    const QString text = restaurant::estado_text(estado);
    lbl_estado_->setText(QStringLiteral("ESTADO: ") + text);
    // The colour follows the displayed text, not the stored state, so rewording estado_text() can
    // change it. "LISTO" is tested first and wins if a text contains both words; anything else
    // gets the neutral role.
    Theme::set_role(lbl_estado_, text.contains(QLatin1String("LISTO")) ? StyleRole::success_label
                                 : text.contains(QLatin1String("ENTREGADO"))
                                     ? StyleRole::accent_label
                                     : StyleRole::inverse_secondary_label);
}

ProductSelectorDialog* OrderDialog::abrir_selector() {
    // One selector per order window: while it exists a second request only raises it. selector_ is
    // a QPointer, so it becomes null once that dialog is destroyed and the next request builds a
    // new one.
    if (selector_) {
        selector_->raise();
        return selector_;
    }
    // Without a catalogue there is nothing to list, so callers must be ready for a null result.
    if (!hooks_.catalogue) return nullptr;
    auto* selector = new ProductSelectorDialog(this, db_, orden_id_, *hooks_.catalogue);
    // Every product added emits saved() while the selector stays open, so the lines and total
    // behind it are updated after each addition.
    connect(selector, &ModalDialog::saved, this, &OrderDialog::refresh);
    selector_ = selector;
    selector->open();
    return selector;
}

void OrderDialog::imprimir_precuenta() {
    // The pre-bill uses lines read now, and its total is computed from those same lines rather
    // than from the model. An order without products ends here silently, unlike enviar_a_cocina(),
    // which warns.
    const auto lines = read_lines(db_, this, orden_id_);
    if (!lines || lines->empty()) return;
    const QString mesa = restaurant::mesa_label(db_, mesa_id_);
    write_document(db_, this, mesa, *lines, restaurant::order_total(*lines), false,
                   {QStringLiteral("Impresión"),
                    QStringLiteral("Pre-cuenta de la %1 generada en el Escritorio").arg(mesa),
                    QStringLiteral("No se pudo generar la pre-cuenta: ")});
}

void OrderDialog::enviar_a_cocina() {
    const auto lines = read_lines(db_, this, orden_id_);
    if (!lines) return;
    Dialogs& dialogs = Dialogs::instance();
    if (lines->empty()) {
        dialogs.warning(this, QStringLiteral("Vacío"),
                        QStringLiteral("No hay productos para enviar a cocina."));
        return;
    }
    // The state first: an order paid at a till meanwhile gets no ticket.
    const Result r = db_.actualizar_estado_orden(orden_id_, "en_preparacion");
    // A refused state change stops here, before anything is printed and with the window still
    // open.
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
        return;
    }
    // The window goes: the outcome is told over the screen that opened it.
    write_document(db_, parentWidget(), restaurant::mesa_label(db_, mesa_id_), *lines, Money{},
                   true,
                   {QStringLiteral("Cocina"), QStringLiteral("Comanda generada y enviada a cocina"),
                    QStringLiteral("No se pudo generar la comanda: ")});
    // The window closes before saved() is emitted, and the listener then reloads the tables with
    // the new state. A document that fails later is only reported; the stored state stays as it
    // is.
    close();
    emit saved();
}

// Checks in order: register open, user confirms, terminal reachable. Stopping at any of them
// leaves the order untouched and the window open.
void OrderDialog::cobrar() {
    Dialogs& dialogs = Dialogs::instance();
    const QString mesa = restaurant::mesa_label(db_, mesa_id_);
    // Asked again here because the register may have been closed since the last refresh; the line
    // under the header is brought up to date as well.
    if (!register_open()) {
        lbl_caja_cerrada_->show();
        dialogs.warning(
            this, QStringLiteral("Caja Cerrada"),
            QStringLiteral("La caja está cerrada. Ábrala en \"Caja Virtual\" antes de cobrar "
                           "la %1; la orden sigue abierta.")
                .arg(mesa));
        return;
    }
    if (!dialogs.ask_yes_no(
            this, QStringLiteral("Finalizar"),
            QStringLiteral("¿Abrir terminal de ventas para cobrar la %1?").arg(mesa)))
        return;
    if (!hooks_.cobrar) {
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("No se pudo conectar con el terminal de ventas."));
        return;
    }
    // The table stays "ocupada" until the sale is registered.
    const OrderHandOver cobrar = hooks_.cobrar;
    // The callback and both ids are copied into locals before close(), so the hand-over reads no
    // member of the dialog after it has closed.
    const TableOrderHandover order{.orden_id = orden_id_, .mesa_id = mesa_id_};
    close();
    cobrar(order);
}

}  // namespace pos
