#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "core/records/user_rows.h"
#include "ui/icon_renderer.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace pos {

class DatabaseManager;
class UserFormDialog;
class UserTableModel;

// "Gestión de Usuarios": the searchable list of accounts, the form to
// create or edit one, and the deletion of the selected accounts (user 1,
// the main administrator, is never deleted here).
//
// Object names: "entry_buscar_usuario", "btn_nuevo_usuario",
// "btn_eliminar_seleccionados", "tabla_usuarios"; the form: see UserFormDialog.
class UsersModule final : public QWidget {
    Q_OBJECT
  public:
    UsersModule(QWidget* parent, DatabaseManager& db);
    ~UsersModule() override;

    // Reloads the table from the store with the search entry's text.
    void load_users();
    // " Eliminar Seleccionados".
    void delete_selected();
    // The form (modal, not blocking) for `user`, or for a new account.
    UserFormDialog* open_user_form(std::optional<UserRow> user);

    UserTableModel* model() const { return model_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    QWidget* build_control_bar();
    QWidget* build_table_card();
    // The selected rows' users, in the table's order.
    std::vector<UserRow> selected_users() const;
    void update_delete_button();
    void on_double_click();
    // Deletes each user; the success and failure boxes say what happened.
    void delete_users(const std::vector<UserRow>& users);

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    UserTableModel* model_ = nullptr;
    QLineEdit* entry_buscar_ = nullptr;
    QPushButton* btn_eliminar_ = nullptr;
    QTableView* table_ = nullptr;
};

}  // namespace pos
