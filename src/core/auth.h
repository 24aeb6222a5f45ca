#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace pos {

class DatabaseManager;

// The one rule for an administrator's password, wherever it is chosen (the
// run command's first-admin prompt, the first-run wizard): at least this
// many characters, counted as a person counts them ("contraseña" is 10).
inline constexpr std::size_t MIN_ADMIN_PASSWORD_LENGTH = 8;
inline constexpr std::string_view ADMIN_PASSWORD_RULE =
    "La contraseña debe tener al menos 8 caracteres.";
bool admin_password_long_enough(std::string_view utf8);

struct CurrentUser {
    std::int64_t id = 0;
    std::string nombre;
    std::string rol;
    friend bool operator==(const CurrentUser&, const CurrentUser&) = default;
};

// Checks a login and holds the current user for the rest of the run.
class AuthSystem {
  public:
    explicit AuthSystem(DatabaseManager& db) : db_(db) {}

    // (true, "Cargando sistema...") and a new current user, or
    // (false, "Usuario o contraseña incorrectos") leaving it unchanged.
    Result authenticate(const std::string& username, const std::string& password);
    bool is_admin() const;
    const std::optional<CurrentUser>& current_user() const { return current_user_; }

  private:
    DatabaseManager& db_;
    std::optional<CurrentUser> current_user_;
};

}  // namespace pos
