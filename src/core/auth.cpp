/*
 * Checks a login against the database and, on success, stores the user whose role is_admin reads.
 */
#include "core/auth.h"

#include "core/database_manager.h"

namespace pos {

Result AuthSystem::authenticate(const std::string& username, const std::string& password) {
    auto row = db_.login(username, password);
    if (!row) return {false, "Usuario o contraseña incorrectos"};
    current_user_ = CurrentUser{row->usuario_id, row->usuario_nombre, row->rol_nombre};
    return {true, "Cargando sistema..."};
}

bool AuthSystem::is_admin() const {
    // Without a login the answer is false; role names must match exactly, including case.
    return current_user_ &&
           (current_user_->rol == "Administrador" || current_user_->rol == "Super Admin");
}

}  // namespace pos
