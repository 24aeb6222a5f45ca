/*
 * Edits the settings of the ticket printer and the cash drawer, stores them, and tries them out
 * with a test page or a drawer pulse. form_settings is the one way from the widgets to a
 * PrinterSettings: guardar, imprimir_prueba and abrir_gaveta call it first and stop when it
 * returns nothing. guardar merges the result into the stored settings and then configures
 * ReceiptPrinter, while the two trials use the form's values without storing them. Both trials go
 * through send, which waits for the printer in the background and reports the answer in a box.
 */
#include "modules/config/printer_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/documents/receipt_printer.h"
#include "core/documents/receipt_templates.h"
#include "ui/background_wait.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

using Kind = PrinterSettings::Kind;

// The position in this table is the index in the combo: form_settings turns index 1 back into
// Kind::Network. The entries can be reordered, but the loop in build_ui counts to 4 and has to
// follow their number.
constexpr std::pair<Kind, const char*> KINDS[] = {{Kind::None, "Ninguna (solo tickets PDF)"},
                                                  {Kind::Network, "Red (TCP, puerto 9100)"},
                                                  {Kind::Usb, "USB (archivo de dispositivo)"},
                                                  {Kind::Cups, "Cola de CUPS (trabajo directo)"}};

QComboBox* combo(QWidget* parent, const char* name, const QString& accessible,
                 const QStringList& items, int current) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessible);
    c->addItems(items);
    // Has to follow addItems, because an empty combo has no item to select.
    c->setCurrentIndex(current);
    Theme::apply_combo_style(c);
    return c;
}

// Both limits are included. With 2 to 510, " 100 " gives 100, while "1", "12.5" and an empty entry
// give nullopt, so callers can't tell a wrong format from a number out of range.
std::optional<int> whole_number(const QLineEdit* entry, int low, int high) {
    bool ok = false;
    const int v = entry->text().trimmed().toInt(&ok);
    if (!ok || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace

PrinterTab::PrinterTab(QWidget* parent, ConfigShell shell)
    : QWidget(parent), shell_(std::move(shell)) {
    setObjectName("tab_impresora");
    // load_settings may be unset; the form is then built from an empty JSON object, with whatever
    // values from_settings gives for it.
    build_ui(PrinterSettings::from_settings(shell_.load_settings ? shell_.load_settings()
                                                                 : nlohmann::json::object()));
}

void PrinterTab::build_ui(const PrinterSettings& s) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(make_label(this, QStringLiteral("Impresora de Tickets y Gaveta"),
                                 StyleRole::muted_label, 16, true, "lbl_impresora_titulo"));
    auto* form = new QFormLayout;
    form->setSpacing(8);
    QStringList kinds;
    // Stays at 0, the entry for no printer, if the stored kind matches none in the table.
    int kind_index = 0;
    for (int i = 0; i < 4; ++i) {
        kinds << QString::fromUtf8(KINDS[i].second);
        if (KINDS[i].first == s.kind) kind_index = i;
    }
    // Each call appends one line to the form, so the order of the calls is the order on screen. It
    // captures by reference and is used only inside build_ui.
    const auto row = [&](const QString& label, QWidget* field) {
        form->addRow(make_label(this, label, StyleRole::secondary_label, 12, true), field);
    };
    kind_ = combo(this, "combo_impresora_tipo", QStringLiteral("Conexión"), kinds, kind_index);
    row(QStringLiteral("Conexión"), kind_);
    host_ =
        make_entry(this, "entry_impresora_host", QStringLiteral("Dirección IP"), qs(s.host), 260);
    row(QStringLiteral("Dirección IP (red)"), host_);
    port_ = make_entry(this, "entry_impresora_puerto", QStringLiteral("Puerto"),
                       QString::number(s.port), 100);
    row(QStringLiteral("Puerto (red)"), port_);
    device_ = make_entry(this, "entry_impresora_dispositivo", QStringLiteral("Dispositivo USB"),
                         qs(s.device), 260);
    row(QStringLiteral("Dispositivo (USB)"), device_);
    queue_ =
        make_entry(this, "entry_impresora_cola", QStringLiteral("Cola de CUPS"), qs(s.queue), 260);
    row(QStringLiteral("Cola (CUPS)"), queue_);
    server_ = make_entry(this, "entry_impresora_servidor", QStringLiteral("Servidor CUPS"),
                         qs(s.cups_server), 260);
    row(QStringLiteral("Servidor CUPS (opcional)"), server_);
    // Any stored width but 58 shows as 80 mm, and form_settings maps back the same way: index 0 is
    // 58, the other is 80. The two places must change together.
    width_ = combo(this, "combo_impresora_ancho", QStringLiteral("Ancho del papel"),
                   {QStringLiteral("58 mm"), QStringLiteral("80 mm")}, s.width_mm == 58 ? 0 : 1);
    row(QStringLiteral("Ancho del papel"), width_);
    // Pin 5 is index 1, and any other stored value shows as Pin 2; form_settings reverses this.
    pin_ = combo(this, "combo_gaveta_pin", QStringLiteral("Pin de la gaveta"),
                 {QStringLiteral("Pin 2"), QStringLiteral("Pin 5")}, s.drawer_pin == 5 ? 1 : 0);
    row(QStringLiteral("Gaveta conectada al"), pin_);
    pulse_on_ = make_entry(this, "entry_gaveta_on", QStringLiteral("Pulso encendido (ms)"),
                           QString::number(s.pulse_on_ms), 100);
    row(QStringLiteral("Pulso encendido (ms)"), pulse_on_);
    pulse_off_ = make_entry(this, "entry_gaveta_off", QStringLiteral("Pulso apagado (ms)"),
                            QString::number(s.pulse_off_ms), 100);
    row(QStringLiteral("Pulso apagado (ms)"), pulse_off_);
    polling_ =
        new QCheckBox(QStringLiteral("Consultar el sensor de papel antes de cada ticket"), this);
    polling_->setObjectName("chk_impresora_estado");
    polling_->setChecked(s.status_polling);
    row(QStringLiteral("Estado"), polling_);
    // Index 1 stands for Raster here and in form_settings, so the order of the two texts matters.
    qr_ = combo(
        this, "combo_impresora_qr", QStringLiteral("Código QR"),
        {QStringLiteral("Comando de la impresora"), QStringLiteral("Imagen (impresoras sin QR)")},
        s.qr_mode == PrinterSettings::QrMode::Raster ? 1 : 0);
    row(QStringLiteral("Código QR"), qr_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* save = Theme::make_button(this, {.text = QStringLiteral("GUARDAR IMPRESORA"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_guardar_impresora",
                                           .height = 40});
    connect(save, &QPushButton::clicked, this, &PrinterTab::guardar);
    // This button and the drawer's are members because send disables the one that was pressed; the
    // save button needs no later access.
    test_button_ = Theme::make_button(this, {.text = QStringLiteral("Imprimir prueba"),
                                             .role = StyleRole::primary_button,
                                             .object_name = "btn_imprimir_prueba",
                                             .height = 40});
    connect(test_button_, &QPushButton::clicked, this, &PrinterTab::imprimir_prueba);
    drawer_button_ = Theme::make_button(this, {.text = QStringLiteral("Abrir gaveta"),
                                               .role = StyleRole::warning_button,
                                               .object_name = "btn_abrir_gaveta",
                                               .height = 40});
    connect(drawer_button_, &QPushButton::clicked, this, &PrinterTab::abrir_gaveta);
    buttons->addWidget(save);
    buttons->addWidget(test_button_);
    buttons->addWidget(drawer_button_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

std::optional<PrinterSettings> PrinterTab::form_settings() {
    // Starts from the stored settings rather than a blank object, so any value without a widget
    // here keeps what was stored.
    PrinterSettings s = PrinterSettings::from_settings(
        shell_.load_settings ? shell_.load_settings() : nlohmann::json::object());
    // currentIndex is -1 when nothing is selected; max turns that into 0, the entry for no
    // printer, and keeps the read inside the table.
    s.kind = KINDS[std::max(kind_->currentIndex(), 0)].first;
    s.host = us(host_->text().trimmed());
    s.device = us(device_->text().trimmed());
    s.queue = us(queue_->text().trimmed());
    s.cups_server = us(server_->text().trimmed());
    s.width_mm = width_->currentIndex() == 0 ? 58 : 80;
    s.drawer_pin = pin_->currentIndex() == 1 ? 5 : 2;
    s.status_polling = polling_->isChecked();
    s.qr_mode = qr_->currentIndex() == 1 ? PrinterSettings::QrMode::Raster
                                         : PrinterSettings::QrMode::Native;
    // The numbers are checked whatever the connection, so an invalid port holds back a USB printer
    // or a form with no printer too.
    const auto port = whole_number(port_, 1, 65535);
    const auto on = whole_number(pulse_on_, 2, 510);
    const auto off = whole_number(pulse_off_, 2, 510);
    // One problem is shown per attempt, in this order: port, pulse times, then the address or
    // queue. The address is required just for a network printer and the queue just for CUPS.
    QString problem;
    if (!port)
        problem = QStringLiteral("El puerto debe ser un número entre 1 y 65535.");
    else if (!on || !off)
        problem = QStringLiteral("Los tiempos del pulso van de 2 a 510 ms.");
    else if (s.kind == Kind::Network && s.host.empty())
        problem = QStringLiteral("Escriba la dirección IP de la impresora.");
    else if (s.kind == Kind::Cups && s.queue.empty())
        problem = QStringLiteral("Escriba el nombre de la cola de CUPS.");
    if (!problem.isEmpty()) {
        Dialogs::instance().warning(this, QStringLiteral("Atención"), problem);
        return std::nullopt;
    }
    // The three optionals are read only here, past the return above, where each is known to hold a
    // number.
    s.port = *port;
    s.pulse_on_ms = *on;
    s.pulse_off_ms = *off;
    return s;
}

void PrinterTab::guardar() {
    const auto s = form_settings();
    if (!s) return;
    try {
        // The settings are loaded again and merged, not replaced by the form's values alone. If
        // loading or saving throws, configure is not reached and ReceiptPrinter keeps its current
        // settings.
        shell_.save_settings(s->merged_into(shell_.load_settings()));
    } catch (const std::exception& e) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudo guardar la impresora: ") + qs(e.what()));
        return;
    }
    // Comes after the save, so the printer in use doesn't take on settings that failed to be
    // stored.
    ReceiptPrinter::configure(*s);
    Dialogs::instance().info(
        this, QStringLiteral("Éxito"),
        s->enabled() ? QStringLiteral("Impresora guardada: ") + qs(s->describe()) + "."
                     : QStringLiteral("Sin impresora: los tickets se guardan solo en PDF."));
}

void PrinterTab::send(const std::string& bytes, const PrinterSettings& s, const QString& title,
                      const QString& ok_text, QPushButton* button) {
    // Stays disabled until the answer arrives, so a second click can't send the same job again
    // meanwhile. The other button remains usable.
    button->setEnabled(false);
    // The button may be destroyed before the answer comes; a QPointer turns null then, where a
    // plain pointer would dangle.
    QPointer<QPushButton> b(button);
    // The job captures bytes and s by copy because it can outlive this call, and both refer to the
    // caller's locals and temporaries.
    run_then<TransportAnswer>(
        this, [bytes, s] { return ReceiptPrinter::send_now(s, bytes); },
        [this, b, title, ok_text](const Outcome<TransportAnswer>& out) {
            if (b) b->setEnabled(true);
            // Success needs an answer that also says printed(). An answer that didn't print
            // supplies its own message; with no answer at all the fixed text is shown.
            if (out.value && out.value->printed()) {
                Dialogs::instance().info(this, title, ok_text);
            } else {
                Dialogs::instance().error(
                    this, title,
                    out.value ? qs(out.value->message)
                              : QStringLiteral("No se pudo enviar a la impresora."));
            }
        });
}

void PrinterTab::imprimir_prueba() {
    const auto s = form_settings();
    if (!s) return;
    // The page is built and sent with the values in the form, so a change can be tried before it
    // is saved.
    send(test_page_job(*s, ReceiptPrinter::clock()), *s, QStringLiteral("Imprimir prueba"),
         QStringLiteral("Página de prueba enviada a ") + qs(s->describe()) +
             QStringLiteral(": revise que los acentos y la ñ salgan bien."),
         test_button_);
}

void PrinterTab::abrir_gaveta() {
    const auto s = form_settings();
    if (!s) return;
    // The pin chosen in the form goes into both the job and the message: with index 1 selected,
    // the text ends in "(pin 5).".
    send(drawer_job(*s), *s, QStringLiteral("Abrir gaveta"),
         QStringLiteral("Orden de apertura enviada a ") + qs(s->describe()) +
             QStringLiteral(" (pin %1).").arg(s->drawer_pin),
         drawer_button_);
}

}  // namespace pos
