/*
 * Shows one deposit and hands out a quantity from it. The constructor builds the labels and the
 * entry from the window's own copy of the row, and both the button and Return lead to confirmar().
 * That method checks the entry against the copy, asks the database to record the hand-out, and
 * announces success through saved() before closing.
 */
#include "modules/liquor_store/dispatch_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

DispatchDialog::DispatchDialog(QWidget* parent, DatabaseManager& db, DepositoRow deposito)
    : ModalDialog(parent, "dialogo_despacho", QStringLiteral("Procesar Despacho"), 400, 300),
      db_(db),
      deposito_(std::move(deposito)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(15, 15, 15, 15);
    auto* card = new QWidget(this);
    Theme::set_role(card, StyleRole::card);
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);

    // Read from the member deposito_, since the constructor's parameter has already been moved
    // from.
    add_label_lines(
        card, layout,
        {
            {QStringLiteral("Despachar Producto"), StyleRole::primary_label, 16, true,
             "lbl_despachar_producto"},
            {QStringLiteral("Cliente: %1").arg(qs(deposito_.cliente)), StyleRole::text_label, 11,
             false, "lbl_cliente"},
            {QStringLiteral("Licor: %1").arg(qs(deposito_.producto)), StyleRole::text_label, 11,
             false, "lbl_licor"},
            {QStringLiteral("Disponible: %1").arg(written_quantity(deposito_.en_reserva)),
             StyleRole::success_label, 14, true, "lbl_disponible"},
            {QStringLiteral("Cantidad a entregar ahora:"), StyleRole::secondary_label, 11, false,
             "lbl_cantidad_entregar"},
        });
    entry_ =
        make_entry(card, "entry_cantidad_despacho", QStringLiteral("Cantidad a entregar ahora:"),
                   QStringLiteral("1"), 150, true);
    layout->addWidget(entry_, 0, Qt::AlignHCenter);
    QPushButton* ok = Theme::make_button(card, {.text = QStringLiteral("CONFIRMAR ENTREGA"),
                                                .role = StyleRole::primary_button,
                                                .object_name = "btn_confirmar_entrega",
                                                .height = 40});
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &DispatchDialog::confirmar);
    connect(entry_, &QLineEdit::returnPressed, this, &DispatchDialog::confirmar);
    focus_soon(entry_);
}

void DispatchDialog::confirmar() {
    Dialogs& dialogs = Dialogs::instance();
    // An empty result ends the attempt with the window still open; past this line the quantity is
    // above zero and within MAX_QUANTITY.
    const auto cantidad = read_quantity_entry(entry_, NumberFloor::above_zero, MAX_QUANTITY);
    if (!cantidad) return;
    // Strictly greater, so the whole remainder can go at once: with 3 in reserve, 3 passes and 4
    // is refused.
    if (*cantidad > deposito_.en_reserva) {
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("No puede despachar más de lo disponible."));
        return;
    }
    // The check above uses the figure read when the window opened. The store answers for the
    // deposit as it stands now, so its refusal must be handled too.
    const Result r = db_.dispatch_liquor(deposito_.deposito_id, Value(*cantidad));
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"), qs(r.message));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), qs(r.message));
    // Emitted before close(), so whoever listens reloads while this window still exists.
    emit saved();
    close();
}

}  // namespace pos
