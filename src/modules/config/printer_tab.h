#pragma once

#include <QWidget>

#include "core/documents/printer_settings.h"
#include "modules/config/config_shell.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pos {

// "Impresora": this till's receipt printer, kept in settings.json (each till
// its own): the connection (none, network, USB device, CUPS queue), the
// paper width, the drawer's pin and pulse, the status polling and how the QR
// is printed. "Imprimir prueba" and "Abrir gaveta" send straight to the
// printer the form describes, saved or not, and say what happened; the
// screen is the administrator's, so is the drawer's button.
//
// Object names: "combo_impresora_tipo", "entry_impresora_host",
// "entry_impresora_puerto", "entry_impresora_dispositivo",
// "entry_impresora_cola", "entry_impresora_servidor", "combo_impresora_ancho",
// "combo_gaveta_pin", "entry_gaveta_on", "entry_gaveta_off",
// "chk_impresora_estado", "combo_impresora_qr", "btn_guardar_impresora",
// "btn_imprimir_prueba", "btn_abrir_gaveta".
class PrinterTab final : public QWidget {
    Q_OBJECT
  public:
    PrinterTab(QWidget* parent, ConfigShell shell);

    void guardar();
    void imprimir_prueba();
    void abrir_gaveta();

  private:
    void build_ui(const PrinterSettings& s);
    // The form as settings; nothing (after telling what to mend) when a
    // number is not one.
    std::optional<PrinterSettings> form_settings();
    void send(const std::string& bytes, const PrinterSettings& s, const QString& title,
              const QString& ok_text, QPushButton* button);

    ConfigShell shell_;
    QComboBox* kind_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* device_ = nullptr;
    QLineEdit* queue_ = nullptr;
    QLineEdit* server_ = nullptr;
    QComboBox* width_ = nullptr;
    QComboBox* pin_ = nullptr;
    QLineEdit* pulse_on_ = nullptr;
    QLineEdit* pulse_off_ = nullptr;
    QCheckBox* polling_ = nullptr;
    QComboBox* qr_ = nullptr;
    QPushButton* test_button_ = nullptr;
    QPushButton* drawer_button_ = nullptr;
};

}  // namespace pos
