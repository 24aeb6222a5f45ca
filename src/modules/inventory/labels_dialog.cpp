/*
 * Gathers the choices for printing labels of a fixed set of products and sends the result one of
 * two ways. build_ui creates the controls once, and a click on the button runs imprimir, which
 * reads them, checks the products against the chosen symbology and branches on the destination.
 * Tickets go out within the same call. The A4 sheet is written by a task handed to run_then, whose
 * second function reports the outcome. The combos are read by index, so the order of their items
 * is part of the logic.
 */
#include "modules/inventory/labels_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/documents/barcode_rules.h"
#include "core/documents/label_sheet.h"
#include "core/documents/receipt_printer.h"
#include "ui/background_wait.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// The range is set before the value because a spin box clamps a value to the range in force, and
// Qt starts it at 0 to 99.
QSpinBox* spin(QWidget* parent, const char* name, const QString& accessible, int low, int high,
               int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setAccessibleName(accessible);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// Adding items to an empty combo selects the first one, so the first entry of `items` is the
// default.
QComboBox* choice(QWidget* parent, const char* name, const QString& accessible,
                  const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessible);
    c->addItems(items);
    Theme::apply_combo_style(c);
    return c;
}

}  // namespace

LabelsDialog::LabelsDialog(QWidget* parent, std::vector<LabelData> products)
    : ModalDialog(parent, "labels_window", QStringLiteral("Imprimir Etiquetas"), 420, 420),
      products_(std::move(products)) {
    // The controls are null until build_ui has run, so the focus can be asked for only afterwards.
    build_ui();
    focus_soon(copies_);
}

void LabelsDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(
        make_label(this, QStringLiteral("Etiquetas de %1 producto(s)").arg(products_.size()),
                   StyleRole::accent_label, 16, true, "lbl_etiquetas"));
    auto* form = new QFormLayout;
    copies_ = spin(this, "spin_copias", QStringLiteral("Etiquetas por producto"), 1, 500, 1);
    form->addRow(QStringLiteral("Etiquetas por producto"), copies_);
    // imprimir takes index 1 as EAN-13 and anything else as Code 128; a new entry needs a change
    // there too.
    symbology_ = choice(this, "combo_simbologia", QStringLiteral("Código de barras"),
                        {QStringLiteral("Code 128"), QStringLiteral("EAN-13")});
    form->addRow(QStringLiteral("Código de barras"), symbology_);
    // Index 0 is the sheet and index 1 the ticket printer, both here and in imprimir.
    destination_ =
        choice(this, "combo_destino", QStringLiteral("Imprimir en"),
               {QStringLiteral("Hoja A4 (PDF)"), QStringLiteral("Impresora de tickets")});
    form->addRow(QStringLiteral("Imprimir en"), destination_);
    // The defaults of 8 rows and 3 columns give 8 × 3 = 24 places on a sheet.
    rows_ = spin(this, "spin_filas", QStringLiteral("Filas por hoja"), 1, SheetLayout::MAX, 8);
    form->addRow(QStringLiteral("Filas por hoja"), rows_);
    columns_ =
        spin(this, "spin_columnas", QStringLiteral("Columnas por hoja"), 1, SheetLayout::MAX, 3);
    form->addRow(QStringLiteral("Columnas por hoja"), columns_);
    layout->addLayout(form);
    layout->addStretch(1);
    print_ = Theme::make_button(this, {.text = QStringLiteral("IMPRIMIR ETIQUETAS"),
                                       .role = StyleRole::success_button,
                                       .object_name = "btn_imprimir_etiquetas",
                                       .height = 45});
    connect(print_, &QPushButton::clicked, this, &LabelsDialog::imprimir);
    layout->addWidget(print_);
    // The sheet's rows and columns mean nothing on the roll.
    connect(destination_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The combo starts at index 0, so both fields are rightly enabled before this has ever
        // run.
        rows_->setEnabled(i == 0);
        columns_->setEnabled(i == 0);
    });
}

void LabelsDialog::imprimir() {
    const auto symbology = symbology_->currentIndex() == 1 ? EscPosEncoder::Symbology::Ean13
                                                           : EscPosEncoder::Symbology::Code128;
    const LabelBatch batch = check_labels(products_, symbology);
    Dialogs& dialogs = Dialogs::instance();
    // The warning does not end the run: with three products and one bad code, it names that one
    // and the other two go on.
    if (!batch.problems.empty()) {
        QString text = QStringLiteral("Sin etiqueta (código no válido para %1):")
                           .arg(QString::fromUtf8(symbology_name(symbology)));
        for (const auto& p : batch.problems) text += QStringLiteral("\n• ") + qs(p);
        dialogs.warning(this, QStringLiteral("Atención"), text);
    }
    // With nothing left to print the dialog stays open, so another symbology can be tried.
    if (batch.labels.empty()) return;
    const int copies = copies_->value();
    if (destination_->currentIndex() == 1) {
        // Only this route needs the ticket printer. The refusal leaves the dialog open so the
        // destination can be switched to A4.
        if (!ReceiptPrinter::settings().enabled()) {
            dialogs.error(this, QStringLiteral("Error"),
                          QStringLiteral("No hay impresora de tickets configurada: elija la hoja "
                                         "A4 o configure la impresora en Configuración."));
            return;
        }
        ReceiptPrinter::print_labels(batch.labels, copies, symbology);
        // The count is labels times copies: 4 accepted products at 3 copies are announced as 12.
        dialogs.info(this, QStringLiteral("Etiquetas"),
                     QStringLiteral("%1 etiqueta(s) enviadas a la impresora de tickets.")
                         .arg(static_cast<int>(batch.labels.size()) * copies));
        close();
        return;
    }
    const SheetLayout layout{rows_->value(), columns_->value()};
    // Keeps a second click from starting another sheet while this one is being written.
    print_->setEnabled(false);
    // A QPointer turns null once its button is destroyed, so the outcome function can test it
    // before use.
    QPointer<QPushButton> button(print_);
    // The task holds copies of the labels and settings, read from the controls beforehand, so it
    // touches no widget while it works.
    run_then<std::string>(
        this,
        [labels = batch.labels, copies, symbology, layout] {
            return write_label_sheet(labels, copies, symbology, layout, ReceiptPrinter::clock())
                .string();
        },
        [this, button](const Outcome<std::string>& out) {
            // Done before the outcome is looked at, so a failed sheet leaves a usable button for
            // another try.
            if (button) button->setEnabled(true);
            if (!out.value) {
                Dialogs::instance().error(
                    this, QStringLiteral("Error"),
                    QStringLiteral("No se pudo crear la hoja de etiquetas: ") + qs(out.error));
                return;
            }
            Dialogs::instance().info(
                this, QStringLiteral("Etiquetas"),
                QStringLiteral("Hoja de etiquetas guardada en ") + qs(*out.value));
            close();
        });
}

}  // namespace pos
