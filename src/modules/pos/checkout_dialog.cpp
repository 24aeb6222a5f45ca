/*
 * Asks the cashier to confirm a sale and, unless it is on credit, to enter how it is paid. The
 * constructor keeps the offer and builds the summary, the totals, the optional payment panel and
 * the buttons from it. Confirming takes the tender from the panel, validates it against the same
 * offer, closes the window and emits confirmed(). A credit sale has no panel, so the code tests
 * panel_ for null wherever payment matters.
 */
#include "modules/pos/checkout_dialog.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/base/constants.h"
#include "modules/pos/tender_panel.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int WIDTH = 660;
constexpr int HEIGHT = 620;
constexpr int SUMMARY_HEIGHT = 170;

}  // namespace

CheckoutDialog::CheckoutDialog(QWidget* parent, CheckoutOffer offer)
    : ModalDialog(parent, "checkout_dialog", QStringLiteral("Confirmar Finalización"), WIDTH,
                  HEIGHT),
      offer_(std::move(offer)) {
    build_ui();
    // Ties a key to an action for the whole window, so it works whichever field has the keyboard.
    // The shortcut is a child of the dialog and goes with it.
    auto bind = [this](int key, auto action) {
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, action);
    };
    // Must follow build_ui(), which decides whether there is a panel. On credit the keys stay
    // unbound, as their actions would use a null pointer.
    if (panel_ != nullptr) {
        bind(Qt::Key_F3, [this] { panel_->add_line(); });
        bind(Qt::Key_F4, [this] { panel_->toggle_change_currency(); });
    }
}

void CheckoutDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(10);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("resumen_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A long summary scrolls inside 170 pixels of the 620 high window and leaves room for the
    // totals and the payment lines.
    scroll->setMaximumHeight(SUMMARY_HEIGHT);
    // Neither the scroll area nor its label takes the keyboard, which stays with the amount or the
    // confirm button.
    scroll->setFocusPolicy(Qt::NoFocus);
    Theme::set_role(scroll, StyleRole::transparent);
    QLabel* summary = make_label(scroll, offer_.summary.trimmed(), StyleRole::text_label, 12, false,
                                 "lbl_resumen");
    summary->setTextInteractionFlags(Qt::NoTextInteraction);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(summary);
    layout->addWidget(scroll);

    layout->addWidget(build_totals(this));
    if (!offer_.rate_notice.isEmpty()) {
        QLabel* notice = make_label(this, offer_.rate_notice, StyleRole::warning_label, 12, true,
                                    "lbl_tasa_aviso");
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    if (!offer_.credito) {
        // The preselected method is optional: the panel gets its address, or null when the offer
        // has none.
        panel_ = new TenderPanel(this, offer_.terms, offer_.metodos,
                                 offer_.metodo ? &*offer_.metodo : nullptr);
        layout->addWidget(panel_);
    }
    layout->addStretch(1);
    layout->addWidget(make_label(this, QStringLiteral("¿Proceder con el registro del pago?"),
                                 StyleRole::secondary_label, 12, false, "lbl_pregunta"));
    layout->addWidget(build_buttons(this));

    // The cashier types the amount received over the offered one.
    QLineEdit* amount = panel_ != nullptr ? panel_->first_amount() : nullptr;
    if (amount != nullptr) amount->selectAll();
    // Comes after build_buttons(), which sets btn_confirmar_, the fallback when there is no amount
    // field. The cast gives both branches one pointer type.
    focus_soon(amount != nullptr ? static_cast<QWidget*>(amount) : btn_confirmar_);
}

QWidget* CheckoutDialog::build_totals(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("box_total"));
    Theme::set_role(box, StyleRole::inset);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(15, 8, 15, 8);
    row->addWidget(
        make_label(box, QStringLiteral("TOTAL: %1").arg(qs(format_currency(offer_.terms.total))),
                   StyleRole::success_label, 22, true, "lbl_total_usd"));
    row->addStretch(1);
    // An unknown rate shows dashes, not a figure worked out from a rate that is not there. With a
    // total of 10 and a rate of 40 the amount is 400.
    const Rate tasa = offer_.terms.tasa;
    const QString bs =
        tasa.known()
            ? QStringLiteral("TOTAL Bs (%1): %2")
                  .arg(offer_.rate_name, qs(format_currency(offer_.terms.total * tasa, false)))
            : QStringLiteral("TOTAL Bs: ---");
    row->addWidget(make_label(box, bs, StyleRole::warning_label, 15, true, "lbl_total_bs"));
    return box;
}

QWidget* CheckoutDialog::build_buttons(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QPushButton* cancelar = Theme::make_button(holder, {.text = QStringLiteral("Volver (Esc)"),
                                                        .role = StyleRole::ghost_button,
                                                        .object_name = "btn_cancelar_venta",
                                                        .height = 45});
    // Push buttons in a dialog are auto-default and take over Return while focused. These two
    // settings keep Return from cancelling the sale.
    cancelar->setAutoDefault(false);
    cancelar->setFocusPolicy(Qt::NoFocus);
    connect(cancelar, &QPushButton::clicked, this, &CheckoutDialog::reject);
    row->addWidget(cancelar, 1);

    QPushButton* confirmar =
        Theme::make_button(holder, {.text = QStringLiteral("REGISTRAR VENTA (Enter)"),
                                    .role = StyleRole::success_button,
                                    .object_name = "btn_confirmar_venta",
                                    .font_size = 14,
                                    .height = 45});
    // Return registers from wherever the keyboard is in the window; without
    // a tender the button itself holds the keyboard.
    confirmar->setDefault(true);
    // With a panel, a click here leaves the keyboard in the payment field, so a tender that is
    // refused can be corrected at once.
    if (!offer_.credito) confirmar->setFocusPolicy(Qt::NoFocus);
    btn_confirmar_ = confirmar;
    connect(confirmar, &QPushButton::clicked, this, &CheckoutDialog::confirmar);
    row->addWidget(confirmar, 2);
    return holder;
}

// On credit the default-built Tender is emitted without validation. Otherwise a refused tender
// shows its message, puts the focus back in the panel and keeps the window open; nothing is
// emitted.
void CheckoutDialog::confirmar() {
    Tender tender;
    if (panel_ != nullptr) {
        tender = panel_->tender();
        const Result checked = validate_tender(tender, offer_.terms, offer_.metodos);
        if (!checked.ok) {
            Dialogs::instance().warning(this, QStringLiteral("Atención"), qs(checked.message));
            panel_->focus_to_mend();
            return;
        }
    }
    // Closed first: the registration that follows waits with the window gone.
    close();
    emit confirmed(tender);
}

}  // namespace pos
