#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pos {

class DatabaseManager;

// "Ficha de Cliente" (new) or "Editar Cliente": a modal, non-blocking
// window that deletes itself when closed; saved() once the store took it.
//
// Object names: "client_form", "entry_nombre", "combo_tipo_documento",
// "entry_documento", "entry_telefono", "entry_limite", "combo_estado",
// "btn_guardar".
class ClientFormDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `cliente_id` empty: a new client. Otherwise the client's row is read
    // by id; when it cannot be read the form shows a new client's values
    // and saving updates that id.
    ClientFormDialog(QWidget* parent, DatabaseManager& db, std::optional<std::int64_t> cliente_id);

    // Stored text "{type}-{number}" split at its first "-"; without one the
    // type is "V" and the whole text is the number.
    struct Document {
        QString type;
        QString number;
    };
    static Document split_document(const QString& stored);

    bool is_edit() const { return cliente_id_.has_value(); }
    std::optional<std::int64_t> cliente_id() const { return cliente_id_; }

    // The save button: checks, stores, reports, closes on success.
    void guardar();

  private:
    void build_ui();
    void load_client();
    void set_document(const QString& stored);

    DatabaseManager& db_;
    std::optional<std::int64_t> cliente_id_;
    QLineEdit* entry_nombre_ = nullptr;
    QComboBox* combo_tipo_ = nullptr;
    QLineEdit* entry_documento_ = nullptr;
    QLineEdit* entry_telefono_ = nullptr;
    QLineEdit* entry_limite_ = nullptr;
    QComboBox* combo_estado_ = nullptr;
    QPushButton* btn_guardar_ = nullptr;
};

}  // namespace pos
