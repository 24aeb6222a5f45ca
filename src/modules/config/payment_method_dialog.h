#pragma once

#include <optional>

#include <QDialog>
#include "core/records/config_rows.h"
#include "ui/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pos {

class DatabaseManager;
class IconRenderer;

// "Configurar Pago" / "Editar: {name}": one payment method's name, its
// currency, whether it is cash, whether a reference must be typed, and its
// state; saving creates or changes it, and an existing one can be deleted
// here: saved() or deleted(), then it closes.
//
// Object names: "entry_nombre_metodo", "combo_moneda", "chk_efectivo",
// "chk_referencia", "combo_estado", "btn_guardar_metodo",
// "btn_eliminar_metodo" (existing methods only).
class PaymentMethodDialog final : public ModalDialog {
    Q_OBJECT
  public:
    PaymentMethodDialog(QWidget* parent, DatabaseManager& db, IconRenderer& icons,
                        std::optional<MetodoPagoRow> metodo);

    void guardar();
    void eliminar();

  private:
    void build_ui(IconRenderer& icons);

    DatabaseManager& db_;
    std::optional<MetodoPagoRow> metodo_;
    QLineEdit* entry_nombre_ = nullptr;
    QComboBox* combo_moneda_ = nullptr;
    QCheckBox* chk_efectivo_ = nullptr;
    QCheckBox* chk_referencia_ = nullptr;
    QComboBox* combo_estado_ = nullptr;
};

}  // namespace pos
