/*
 * Checks a password's length in characters and keeps the user of the last successful login, from
 * which is_admin reads the role.
 */
#include "core/auth.h"

#include <algorithm>

#include "core/database_manager.h"

namespace pos {

bool admin_password_long_enough(std::string_view utf8) {
    // Continuation bytes (10xxxxxx) are no characters of their own.
    const auto characters = std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // "ñ" is the bytes C3 B1: C3 masks to C0 and counts, B1 masks to 80 and does not.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<std::size_t>(characters) >= MIN_ADMIN_PASSWORD_LENGTH;
}

Result AuthSystem::authenticate(const std::string& username, const std::string& password) {
    auto row = db_.login(username, password);
    if (!row) return {false, "Usuario o contraseña incorrectos"};
    current_user_ = CurrentUser{row->usuario_id, row->usuario_nombre, row->rol_nombre};
    return {true, "Cargando sistema..."};
}

// False before the first login; the role name must match exactly, including case.
bool AuthSystem::is_admin() const {
    return current_user_ &&
           (current_user_->rol == "Administrador" || current_user_->rol == "Super Admin");
}

}  // namespace pos
