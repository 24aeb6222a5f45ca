/*
 * Takes a payment against one receivable: it shows the sale code and balance, reads an amount and
 * a method, and has the store record the payment. The button and the Enter key in the amount field
 * both lead to procesar(). A refusal there leaves the window open for another try; only a recorded
 * payment closes it and emits saved. The receivable and the methods are the dialog's own copies,
 * so the balance shown and checked here stays that of the opening.
 */
#include "modules/accounts_receivable/payment_dialog.h"

#include <utility>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/constants.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

const char* const EFECTIVO = "Efectivo";
constexpr int WIDTH = 400;
constexpr int HEIGHT = 500;

}  // namespace

PaymentDialog::PaymentDialog(QWidget* parent, DatabaseManager& db, CuentaPendienteRow cuenta,
                             Payer payer, std::vector<MetodoPagoRow> metodos)
    : ModalDialog(parent, "payment_dialog", QStringLiteral("Registrar Abono"), WIDTH, HEIGHT),
      db_(db),
      cuenta_(std::move(cuenta)),
      payer_(payer),
      metodos_(std::move(metodos)) {
    // Runs after the members are initialised, since it fills the labels from cuenta_ and the list
    // of methods from metodos_.
    build_ui();
    setFixedSize(WIDTH, HEIGHT);
}

void PaymentDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 25, 30, 25);
    layout->setSpacing(10);

    layout->addWidget(make_label(this, QStringLiteral("REGISTRAR PAGO"), StyleRole::primary_label,
                                 18, true, "lbl_registrar_pago"),
                      0, Qt::AlignHCenter);
    layout->addWidget(build_invoice_box());
    layout->addSpacing(8);

    const QString monto_label = QStringLiteral("Monto a Abonar ($):");
    layout->addWidget(make_label(this, monto_label, StyleRole::text_label, 12), 0,
                      Qt::AlignHCenter);
    entry_monto_ = make_entry(this, "entry_monto_abono", monto_label, QString(), 200, true);
    entry_monto_->setFont(Theme::font(16, true));
    connect(entry_monto_, &QLineEdit::returnPressed, this, &PaymentDialog::procesar);
    layout->addWidget(entry_monto_, 0, Qt::AlignHCenter);

    const QString metodo_label = QStringLiteral("Método de Pago:");
    layout->addWidget(make_label(this, metodo_label, StyleRole::text_label, 12), 0,
                      Qt::AlignHCenter);
    combo_metodo_ = new QComboBox(this);
    combo_metodo_->setObjectName("combo_metodo_pago");
    combo_metodo_->setAccessibleName(metodo_label);
    Theme::apply_combo_style(combo_metodo_);
    combo_metodo_->setFixedWidth(200);
    for (const MetodoPagoRow& m : metodos_) combo_metodo_->addItem(qs(m.metodo_pago_nombre));
    // "Efectivo" first, also when no active method carries that name.
    const int efectivo = combo_metodo_->findText(QLatin1String(EFECTIVO));
    if (efectivo < 0) combo_metodo_->insertItem(0, QLatin1String(EFECTIVO));
    // With "Tarjeta" and "Efectivo" loaded, the search gives 1 and that entry is selected where it
    // stands. With "Tarjeta" alone it gives -1, so "Efectivo" is inserted at 0 and selected there.
    combo_metodo_->setCurrentIndex(efectivo < 0 ? 0 : efectivo);
    layout->addWidget(combo_metodo_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    auto* button = Theme::make_button(this, {.text = QStringLiteral("PROCESAR ($)"),
                                             .role = StyleRole::success_button,
                                             .object_name = "btn_procesar",
                                             .font_size = 14,
                                             .width = 250,
                                             .height = 45});
    connect(button, &QPushButton::clicked, this, &PaymentDialog::procesar);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    entry_monto_->setFocus();
}

QWidget* PaymentDialog::build_invoice_box() {
    auto* box = new QFrame(this);
    box->setObjectName("caja_factura");
    Theme::set_role(box, StyleRole::inset);
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(15, 12, 15, 12);
    bl->setSpacing(6);
    bl->addWidget(make_label(box, QStringLiteral("Factura: %1").arg(qs(cuenta_.venta_codigo)),
                             StyleRole::text_label, 12, true, "lbl_factura"),
                  0, Qt::AlignHCenter);
    bl->addWidget(
        make_label(
            box,
            QStringLiteral("Saldo Pendiente: %1").arg(qs(format_currency(cuenta_.cuenta_saldo))),
            StyleRole::danger_label, 16, true, "lbl_saldo_pendiente"),
        0, Qt::AlignHCenter);
    return box;
}

// Looks the method up by name and not by position, because an inserted "Efectivo" shifts the
// entries by one against metodos_. That inserted entry has no row of its own and ends in the
// fallback id 1. If two methods share a name, the first one is taken.
std::int64_t PaymentDialog::chosen_method_id() const {
    const std::string nombre = us(combo_metodo_->currentText());
    for (const MetodoPagoRow& m : metodos_)
        if (m.metodo_pago_nombre == nombre) return m.metodo_pago_id;
    return 1;
}

void PaymentDialog::procesar() {
    // Any number is read; 0 and below meet the balance's refusal.
    const auto typed = read_money_entry(entry_monto_, NumberFloor::any);
    // No amount could be read: nothing is recorded and the window stays open.
    if (!typed) return;
    const Money monto = *typed;
    // Paying the exact balance is allowed. With a balance of 100, an amount of 100 passes, while
    // 0, -5 and 100.01 are refused.
    if (monto <= Money{} || monto > cuenta_.cuenta_saldo) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("Monto inválido (no puede ser mayor al saldo)."));
        return;
    }
    // The store checks the balance again under its lock: another till may
    // have paid since this window opened.
    const Result r = db_.registrar_abono(cuenta_.cuenta_id, Value(monto), payer_.usuario_id,
                                         combo_metodo_->currentText().toStdString(), payer_.caja_id,
                                         chosen_method_id());
    // Shows the store's own message and keeps the window and the typed amount, so the user can
    // correct it or try again.
    if (!r.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
        return;
    }
    // Closes before emitting, so this window is out of the way when after_payment() shows its
    // message and reloads the screen.
    close();
    emit saved();
}

}  // namespace pos
