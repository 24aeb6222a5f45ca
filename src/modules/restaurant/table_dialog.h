#pragma once

#include <optional>

#include <QDialog>
#include "core/records/restaurant_rows.h"
#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;

namespace pos {

class DatabaseManager;

// The table window: "Nueva Mesa" (empty) or "Editar Mesa" (one row of the
// set-up list). Saving trims the texts, needs number and location, and shows
// the store's answer; a stored table emits saved(), a deleted one deleted(),
// and the window closes.
//
// Object names: "table_dialog", "lbl_titulo_dialogo", "entry_numero",
// "entry_ubicacion", "entry_reserva", "combo_estado", "btn_guardar_mesa",
// "btn_eliminar_mesa" (only when editing).
class TableDialog final : public ModalDialog {
    Q_OBJECT
  public:
    TableDialog(QWidget* parent, DatabaseManager& db, std::optional<MesaRow> editing);

    void guardar();
    void eliminar();

  private:
    void build_ui();
    QLineEdit* add_entry(const char* name, const QString& label, const QString& hint);

    DatabaseManager& db_;
    std::optional<MesaRow> editing_;
    QLineEdit* entry_numero_ = nullptr;
    QLineEdit* entry_ubicacion_ = nullptr;
    QLineEdit* entry_reserva_ = nullptr;
    QComboBox* combo_estado_ = nullptr;
};

}  // namespace pos
