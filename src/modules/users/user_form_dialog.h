#pragma once

#include <optional>

#include <QWidget>
#include "core/records/user_rows.h"
#include "ui/icon_renderer.h"
#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pos {

class DatabaseManager;

// "Usuario" (new) or "Editar: {user name}": a modal, non-blocking window
// that deletes itself when closed. It closes before it announces what the
// store accepted: saved() or deleted().
//
// Object names: "user_form", "entry_usuario", "entry_password",
// "entry_nombre", "entry_apellido", "entry_email", "combo_rol",
// "btn_guardar", "btn_eliminar" (editing any user but user 1).
class UserFormDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // The roles offered; a new account starts with the last one.
    static const QStringList& roles();

    // `user` empty: a new account.
    UserFormDialog(QWidget* parent, DatabaseManager& db, std::optional<UserRow> user);

    bool is_edit() const { return user_.has_value(); }

    // " Guardar Usuario": stores the fields as typed; closes on success.
    void guardar();
    // " Eliminar": asks, deletes, closes on success.
    void eliminar();

  private:
    void build_ui();
    QWidget* build_fields(QWidget* parent);
    void fill_from(const UserRow& user);

    DatabaseManager& db_;
    std::optional<UserRow> user_;
    IconRenderer icon_factory_;
    QLineEdit* entry_usuario_ = nullptr;
    QLineEdit* entry_password_ = nullptr;
    QLineEdit* entry_nombre_ = nullptr;
    QLineEdit* entry_apellido_ = nullptr;
    QLineEdit* entry_email_ = nullptr;
    QComboBox* combo_rol_ = nullptr;
};

}  // namespace pos
