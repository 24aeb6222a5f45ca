#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/money.h"
#include "core/records/client_rows.h"
#include "core/records/config_rows.h"
#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;

namespace pos {

class DatabaseManager;

// "Registrar Abono": the payment on one receivable, while the register is
// open. Modal but not blocking; closes itself once the store took the
// payment and then emits saved(). A refusal keeps it open.
//
// Object names: "entry_monto_abono", "combo_metodo_pago", "btn_procesar",
// "lbl_factura", "lbl_saldo_pendiente".
class PaymentDialog final : public ModalDialog {
    Q_OBJECT
  public:
    struct Payer {
        std::int64_t usuario_id = 0;
        std::int64_t caja_id = 1;
    };

    PaymentDialog(QWidget* parent, DatabaseManager& db, CuentaPendienteRow cuenta, Payer payer,
                  std::vector<MetodoPagoRow> metodos);

    // "PROCESAR ($)".
    void procesar();

  private:
    void build_ui();
    QWidget* build_invoice_box();
    // The id of the first active method with the chosen name, else 1.
    std::int64_t chosen_method_id() const;

    DatabaseManager& db_;
    CuentaPendienteRow cuenta_;
    Payer payer_;
    std::vector<MetodoPagoRow> metodos_;
    QLineEdit* entry_monto_ = nullptr;
    QComboBox* combo_metodo_ = nullptr;
};

}  // namespace pos
