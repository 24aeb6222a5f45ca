/*
 * Holds a user as plain values in two widths, the narrow one just id, name and role; equality
 * compares every field, and a default row has id 0 and empty texts.
 */
#pragma once

#include <cstdint>
#include <string>

namespace pos {

struct LoginRow {
    std::int64_t usuario_id = 0;
    std::string usuario_nombre;
    std::string rol_nombre;
    friend bool operator==(const LoginRow&, const LoginRow&) = default;
};

struct UserRow {
    std::int64_t usuario_id = 0;
    std::string usuario_usuario;
    std::string usuario_nombre;
    std::string usuario_apellido;
    std::string usuario_email;
    std::string rol_nombre;
    friend bool operator==(const UserRow&, const UserRow&) = default;
};

}  // namespace pos
