/*
 * Asks for the amount of a product sold by weight, prices it in dollars and bolívares while it is
 * typed, and hands it out once it fits the stock. Each text change runs update_subtotal(), which
 * puts up with unfinished input; Return and the button both lead to confirmar(), where a bad
 * amount is refused. An event filter sees the entry's keys first and times them, so a barcode read
 * into the entry is dropped before its Return can confirm it. Product, rate and cart amount are
 * copies taken at construction, so the stock checked is the one the dialog opened with.
 */
#include "modules/pos/weighing_dialog.h"

#include <stdexcept>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/constants.h"
#include "ui/dialogs.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// A centred, wrapping line of the dialog, added to its column.
QLabel* add_line(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text,
                 StyleRole role, int size, bool bold = false) {
    QLabel* label = make_label(parent, text, role, size, bold, name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

}  // namespace

// Only the exact text "Libra" gives Lb; any other unit is shown as Kg.
QString WeighingDialog::abbreviation(const std::string& unidad) {
    return unidad == "Libra" ? QStringLiteral("Lb") : QStringLiteral("Kg");
}

WeighingDialog::WeighingDialog(QWidget* parent, const ProductRow& product, SaleRate rate,
                               Quantity en_carrito)
    : ModalDialog(parent, "weighing_dialog",
                  QStringLiteral("Venta por %1: %2").arg(qs(product.unidad), qs(product.nombre)),
                  400, 450),
      product_(product),
      rate_(std::move(rate)),
      en_carrito_(en_carrito),
      unidad_(qs(product.unidad)),
      abrev_(abbreviation(product.unidad)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 25, 30, 25);
    layout->setSpacing(8);

    add_line(this, layout, "lbl_pesaje_titulo", QStringLiteral("Venta por %1").arg(unidad_),
             StyleRole::text_label, 20, true);
    add_line(this, layout, "lbl_pesaje_producto",
             QStringLiteral("Producto: %1").arg(qs(product.nombre)), StyleRole::secondary_label,
             13);
    add_line(
        this, layout, "lbl_pesaje_precio",
        QStringLiteral("Precio por %1: %2").arg(abrev_, qs(format_currency(product.precio_venta))),
        StyleRole::accent_label, 13, true);
    layout->addSpacing(8);
    add_line(this, layout, "lbl_pesaje_pide", QStringLiteral("Ingrese Cantidad (%1):").arg(abrev_),
             StyleRole::text_label, 13);

    // Named as a refusal names it: 'El campo "Cantidad (Kg)"'.
    entry_ = make_entry(this, "entry_peso", QStringLiteral("Cantidad (%1)").arg(abrev_), QString(),
                        250, true);
    entry_->setFont(Theme::font(18));
    layout->addWidget(entry_, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    lbl_subtotal_ =
        add_line(this, layout, "lbl_subtotal", QString(), StyleRole::success_label, 16, true);
    lbl_subtotal_bs_ =
        add_line(this, layout, "lbl_subtotal_bs", QString(), StyleRole::warning_label, 13);
    layout->addStretch(1);

    auto* button = new QPushButton(QStringLiteral("AGREGAR AL CARRITO"), this);
    button->setObjectName(QStringLiteral("btn_agregar_peso"));
    button->setFixedSize(280, 45);
    button->setFont(Theme::font(14, true));
    button->setCursor(Qt::PointingHandCursor);
    Theme::set_role(button, StyleRole::success_button);
    // A push button in a QDialog is auto-default, and QLineEdit lets Return travel on to the
    // dialog after returnPressed. Left so, one Return could run confirmar() twice: from the entry
    // and from the button's click.
    button->setAutoDefault(false);
    button->setDefault(false);
    layout->addWidget(button, 0, Qt::AlignHCenter);

    connect(button, &QPushButton::clicked, this, &WeighingDialog::confirmar);
    connect(entry_, &QLineEdit::returnPressed, this, &WeighingDialog::confirmar);
    connect(entry_, &QLineEdit::textChanged, this, &WeighingDialog::update_subtotal);
    entry_->installEventFilter(this);
    // elapsed() needs a started timer, so the clock runs before the first key can come. The first
    // update_subtotal() needs both labels made and fills them with zero amounts.
    typing_clock_.start();
    update_subtotal();
    entry_->setFocus();
}

void WeighingDialog::update_subtotal() {
    // The refusal waits for the confirmation.
    const auto cantidad = quantity_so_far(entry_);
    Money dolares;
    Money bolivares;
    // Text that gives no amount, or a negative one, leaves both at zero. With 1.5 typed, a price
    // of 2.00 and a rate of 40, the lines show 3.00 and 120.00.
    if (cantidad && *cantidad >= Quantity()) {
        try {
            dolares = *cantidad * product_.precio_venta;
            bolivares = dolares * rate_.rate;
        } catch (const std::exception&) {  // beyond any amount: show the zero lines
            // Both go back to zero, so a failure on the bolívares does not leave the dollars
            // standing alone.
            dolares = bolivares = Money();
        }
    }
    lbl_subtotal_->setText(QStringLiteral("Subtotal: %1").arg(qs(format_currency(dolares))));
    // Without a rate no bolívares are made up.
    lbl_subtotal_bs_->setText(QStringLiteral("Subtotal Bs (%1): %2")
                                  .arg(qs(rate_.name), rate_.rate.known()
                                                           ? qs(format_currency(bolivares, false))
                                                           : QStringLiteral("---")));
}

// Runs before the entry handles the key, so the text holds the earlier keys but not this one.
// Returning true keeps a scan's Return from the entry and returnPressed is not emitted; other
// events pass on.
bool WeighingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_ && event->type() == QEvent::KeyPress &&
        ends_a_scan(*static_cast<QKeyEvent*>(event))) {
        refuse_scan();
        return true;  // the Return of the scan never confirms
    }
    return QDialog::eventFilter(watched, event);
}

bool WeighingDialog::ends_a_scan(const QKeyEvent& key) {
    // The window system's own time of the key when it gives one: events
    // queued while the screen was busy would otherwise arrive together.
    const qint64 at =
        key.timestamp() != 0 ? static_cast<qint64>(key.timestamp()) : typing_clock_.elapsed();
    // The starting -1 means no key yet, so the first key is never close. A gap of exactly 50 ms
    // still counts as close.
    const bool close_to_last = last_key_ms_ >= 0 && at - last_key_ms_ <= SCAN_GAP_MS;
    last_key_ms_ = at;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        // A scan fills the entry: keys whose text was cleared since do not count.
        const bool scan =
            close_to_last && burst_keys_ >= SCAN_MIN_KEYS && entry_->text().size() >= SCAN_MIN_KEYS;
        // Return ends the burst whatever the verdict, so the next printable key counts from 1.
        burst_keys_ = 0;
        return scan;
    }
    const bool printable = !key.text().isEmpty() && key.text().at(0).isPrint();
    // Six digits 10 ms apart count from 1 to 6, and a Return within 50 ms of the last makes a
    // scan; five digits stop at 5 and their Return confirms. A key without printable text, such as
    // Backspace, sets the count to 0; a slow printable key starts again at 1.
    burst_keys_ = !printable ? 0 : close_to_last ? burst_keys_ + 1 : 1;
    return false;
}

void WeighingDialog::refuse_scan() {
    // Taken before clear() so the warning can name it. Clearing also fires textChanged, which
    // brings the subtotals back to zero.
    const QString code = entry_->text().trimmed();
    entry_->clear();
    Dialogs::instance().warning(
        this, QStringLiteral("Atención"),
        QStringLiteral("Se leyó un código de barras (%1) en la cantidad; no se tomó como peso. "
                       "Escriba el peso en %2 con el teclado, o cierre esta ventana y vuelva a "
                       "escanear el producto.")
            .arg(code, abrev_));
    entry_->setFocus();
}

void WeighingDialog::confirmar() {
    const auto cantidad = read_quantity_entry(entry_);
    if (!cantidad) return;
    Dialogs& dialogs = Dialogs::instance();
    // Checked alone first, so that the message can tell how much stock there is.
    if (*cantidad > product_.stock) {
        dialogs.error(this, QStringLiteral("Stock Insuficiente"),
                      QStringLiteral("Solo hay %1 %2 disponibles.")
                          .arg(qs(product_.stock.to_plain_string()), abrev_));
        return;
    }
    // With a stock of 5 and 3 in the cart, 2.5 passes the check above but is refused here, as 5.5
    // exceeds 5; 2 fits exactly and goes through.
    if (en_carrito_ + *cantidad > product_.stock) {
        dialogs.error(this, QStringLiteral("Stock Insuficiente"),
                      QStringLiteral("La suma del carrito excede el stock."));
        return;
    }
    // Emitted before close(), so directly connected slots run while the window is still up.
    emit weighed(*cantidad);
    close();
}

}  // namespace pos
