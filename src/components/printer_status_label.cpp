/*
 * Polls the receipt printer's state and shows a warning while there is trouble. The timer keeps
 * running while the label is hidden, which is how the warning can come back.
 */
#include "components/printer_status_label.h"

#include <QTimer>

#include "core/documents/receipt_printer.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

PrinterStatusLabel::PrinterStatusLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("lbl_impresora");
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(Theme::font(11, true));
    Theme::set_role(this, StyleRole::warning_label);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &PrinterStatusLabel::refresh);
    timer_->start(POLL_MS);
    // A first reading at once, rather than after the first 500 ms.
    refresh();
}

void PrinterStatusLabel::refresh() {
    const PrinterState state = ReceiptPrinter::state();
    // Any other status hides the label, even when tickets are pending.
    const bool trouble = state.status == PrinterState::Status::Offline ||
                         state.status == PrinterState::Status::PaperOut;
    if (!trouble) {
        hide();
        return;
    }
    QString text = QStringLiteral("⚠ ") + qs(state.message);
    if (state.pending > 0) {
        text += QStringLiteral(" Tickets en espera: %1; se imprimirán solos al volver.")
                    .arg(state.pending);
    }
    setText(text);
    show();
}

}  // namespace pos
