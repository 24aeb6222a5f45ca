/*
 * Keeps the user accounts and checks their passwords. New passwords are stored as bcrypt text; a
 * login that matches an older SHA-256 digest has it replaced by bcrypt on the spot, while the
 * plain password is at hand. Reads take a connection directly, whereas every change runs as a
 * callback inside write, which supplies the connection and carries the Result back. The login must
 * release its connection before the password check, since that check may start a write of its own.
 */
#include "core/repositories/user_repository.h"

#include <crypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <spdlog/logger.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/db/sql_helpers.h"

namespace pos {
namespace {

// The cost is an exponent: 12 means 4096 rounds, and each step up doubles the time of a login or
// save. Stored hashes carry their own cost, so changing this affects new ones only.
constexpr int BCRYPT_COST = 12;
constexpr const char* MSG_NOT_FOUND = "El usuario ya no existe";

// crypt_data holds the passphrase while hashing; it is wiped on every exit.
struct CryptScratch {
    // The structure is too big to be comfortable on the stack, and make_unique also zeroes it,
    // which libxcrypt wants before first use.
    std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
    // OPENSSL_cleanse is used because a plain memset on memory about to be freed may be optimized
    // away.
    ~CryptScratch() { OPENSSL_cleanse(data.get(), sizeof(crypt_data)); }
};

// libxcrypt reports failure as NULL or as a text starting with '*'.
bool crypt_failed(const char* out) { return out == nullptr || out[0] == '*'; }

// CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
// first. Its running time does not depend on where the texts differ.
bool constant_time_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A role name that is not found does not stop the save: the account gets role id 2. It reads on
// the caller's connection, so the lookup belongs to the same unit of work as the write that
// follows.
std::int64_t role_id_for(MySQLConnection& conn, const std::string& rol) {
    auto row = conn.execute("SELECT rol_id FROM rol WHERE rol_nombre = ?", {rol}).fetchone();
    if (!row || row->empty() || (*row)[0].is_null()) return 2;
    return (*row)[0].to_int();
}

}  // namespace

std::string UserRepository::_hash_password(const std::string& password) {
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    // With no random bytes passed in, libxcrypt draws the salt from the system, so hashing one
    // password twice gives two different texts.
    if (crypt_gensalt_rn("$2b$", BCRYPT_COST, nullptr, 0, setting.data(),
                         static_cast<int>(setting.size())) == nullptr) {
        throw std::runtime_error("No se pudo generar la sal de bcrypt");
    }
    CryptScratch scratch;
    const char* out = crypt_rn(password.c_str(), setting.data(), scratch.data.get(),
                               static_cast<int>(sizeof(crypt_data)));
    if (crypt_failed(out)) throw std::runtime_error("No se pudo calcular el hash bcrypt");
    // The result points into the scratch buffer, so it is copied into a string before the scratch
    // is wiped and freed.
    return std::string(out);
}

// Gives 64 lowercase digits, two for each of the 32 digest bytes: 0xAF becomes "af". The case
// matters, because the result is compared with the stored digest character by character.
std::string UserRepository::sha256_hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("No se pudo calcular SHA-256");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 0x0f];
    }
    return out;
}

// The prefix of the stored text chooses the method: "$2" is tried as bcrypt, anything else is
// compared as a SHA-256 digest. An account without a stored password matches nothing.
bool UserRepository::_check_password(const std::string& password,
                                     const std::optional<std::string>& stored,
                                     std::optional<std::int64_t> user_id) {
    if (!stored) return false;
    if (stored->starts_with("$2")) {
        CryptScratch scratch;
        // The stored hash doubles as the setting: crypt_rn takes the cost and salt from its start,
        // so the right password reproduces the whole text.
        const char* out = crypt_rn(password.c_str(), stored->c_str(), scratch.data.get(),
                                   static_cast<int>(sizeof(crypt_data)));
        if (!crypt_failed(out)) return constant_time_equal(out, *stored);
        // A damaged bcrypt text cannot be checked; fall through to the digest.
    }
    if (!constant_time_equal(sha256_hex(password), *stored)) return false;
    // Reached only after the digest has matched, so an unproven password is never stored. Callers
    // that pass no id get a check without any write.
    if (user_id) _migrate_to_bcrypt(*user_id, password);
    return true;
}

// Returns nothing, so a write whose Result is not ok leaves the login accepted and the old digest
// is tried again next time.
void UserRepository::_migrate_to_bcrypt(std::int64_t user_id, const std::string& password) {
    const std::string what = "Error migrando usuario " + std::to_string(user_id) + " a Bcrypt";
    const Result done = write(what, [&](MySQLConnection& conn) -> Result {
        conn.execute("UPDATE usuario SET usuario_clave = ? WHERE usuario_id = ?",
                     {_hash_password(password), user_id});
        return {true, {}};
    });
    if (done.ok) logger_->info("Usuario {} migrado exitosamente a hashing Bcrypt.", user_id);
}

std::optional<LoginRow> UserRepository::login(const std::string& login_text,
                                              const std::string& password) {
    // Accounts may have an empty e-mail; an empty login text must not reach them.
    if (login_text.empty()) return std::nullopt;

    // Declared outside the block so that the fetched row outlives the connection.
    std::optional<Row> row;
    {
        auto conn = get_connection();
        row = conn.execute(
                      "SELECT u.usuario_id, u.usuario_nombre, r.rol_nombre, u.usuario_clave "
                      "FROM usuario u JOIN rol r ON u.rol_id = r.rol_id "
                      "WHERE u.usuario_usuario = ? OR u.usuario_email = ?",
                      {login_text, login_text})
                  .fetchone();
    }  // back to the pool before a migration takes its own connection
    // The inner join also leaves out a user whose role row is missing, so such an account ends
    // here like an unknown one.
    if (!row || row->size() < 4) return std::nullopt;

    const std::int64_t id = (*row)[0].to_int();
    std::optional<std::string> stored;
    // NULL is kept apart from empty text, so that the check can refuse an account with no
    // password.
    if (!(*row)[3].is_null()) stored = (*row)[3].to_string();
    if (!_check_password(password, stored, id)) return std::nullopt;
    return LoginRow{id, (*row)[1].to_string(), (*row)[2].to_string()};
}

std::vector<UserRow> UserRepository::get_users(const std::string& search) {
    std::string sql =
        "SELECT u.usuario_id, u.usuario_usuario, u.usuario_nombre, u.usuario_apellido, "
        "u.usuario_email, r.rol_nombre FROM usuario u JOIN rol r ON u.rol_id = r.rol_id";
    Params params;
    if (!search.empty()) {
        sql +=
            " WHERE u.usuario_nombre LIKE ? ESCAPE '!' OR u.usuario_usuario LIKE ? ESCAPE '!'"
            " OR u.usuario_email LIKE ? ESCAPE '!'";
        // The pattern is bound, not pasted into the SQL. ESCAPE '!' in the query has to agree with
        // the character like_contains uses to escape wildcards.
        const std::string pattern = sql::like_contains(search);
        params = {pattern, pattern, pattern};
    }
    auto conn = get_connection();
    std::vector<UserRow> out;
    for (const auto& r : conn.execute(sql, params).fetchall()) {
        out.push_back(UserRow{r[0].to_int(), r[1].to_string(), r[2].to_string(), r[3].to_string(),
                              r[4].to_string(), r[5].to_string()});
    }
    return out;
}

// Each new account is created with caja_id 1; callers cannot choose another.
Result UserRepository::add_user(const std::string& usuario, const std::string& password,
                                const std::string& nombre, const std::string& apellido,
                                const std::string& email, const std::string& rol) {
    return write("Error creando usuario", [&](MySQLConnection& conn) -> Result {
        const std::string hashed = _hash_password(password);
        const std::int64_t rol_id = role_id_for(conn, rol);
        conn.execute(
            "INSERT INTO usuario (usuario_usuario, usuario_clave, usuario_nombre, "
            "usuario_apellido, usuario_email, rol_id, caja_id) VALUES (?, ?, ?, ?, ?, ?, 1)",
            {usuario, hashed, nombre, apellido, email, rol_id});
        return {true, "Usuario creado con éxito"};
    });
}

Result UserRepository::update_user(std::int64_t user_id, const std::string& usuario,
                                   const std::string& password, const std::string& nombre,
                                   const std::string& apellido, const std::string& email,
                                   const std::string& rol) {
    return write("Error actualizando usuario", [&](MySQLConnection& conn) -> Result {
        std::optional<std::string> hashed;
        // Hashed before the row is locked, because bcrypt is slow on purpose and would otherwise
        // hold the lock all that time.
        if (!password.empty()) hashed = _hash_password(password);
        // Another till may have deleted the account since it was listed.
        if (!conn.execute("SELECT usuario_id FROM usuario WHERE usuario_id = ? FOR UPDATE",
                          {user_id})
                 .fetchone()) {
            // Existence is settled by the locking SELECT, not by the UPDATE's row count: MySQL by
            // default counts only rows whose values changed, so saving an unchanged form would
            // look like a missing user.
            return {false, MSG_NOT_FOUND};
        }
        const std::int64_t rol_id = role_id_for(conn, rol);
        if (hashed) {
            conn.execute(
                "UPDATE usuario SET usuario_usuario = ?, usuario_clave = ?, usuario_nombre = ?, "
                "usuario_apellido = ?, usuario_email = ?, rol_id = ? WHERE usuario_id = ?",
                {usuario, *hashed, nombre, apellido, email, rol_id, user_id});
        } else {
            conn.execute(
                "UPDATE usuario SET usuario_usuario = ?, usuario_nombre = ?, "
                "usuario_apellido = ?, usuario_email = ?, rol_id = ? WHERE usuario_id = ?",
                {usuario, nombre, apellido, email, rol_id, user_id});
        }
        return {true, "Usuario actualizado con éxito"};
    });
}

Result UserRepository::delete_user(std::int64_t user_id) {
    return write("Error eliminando usuario", [&](MySQLConnection& conn) -> Result {
        // No deleted row means the id was already gone, which is reported as a refusal and not as
        // success.
        if (conn.execute("DELETE FROM usuario WHERE usuario_id = ?", {user_id}).rowcount() == 0)
            return {false, MSG_NOT_FOUND};
        return {true, "Usuario eliminado"};
    });
}

}  // namespace pos
