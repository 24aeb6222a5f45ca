#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/records/user_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

class UserRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    // Login text matches the login name or the e-mail (collation: any case).
    std::optional<LoginRow> login(const std::string& login_text, const std::string& password);
    // An empty search lists all users that have a role; the query sets no order.
    std::vector<UserRow> get_users(const std::string& search = "");
    Result add_user(const std::string& usuario, const std::string& password,
                    const std::string& nombre, const std::string& apellido,
                    const std::string& email, const std::string& rol);
    // An empty password keeps the stored hash.
    Result update_user(std::int64_t user_id, const std::string& usuario,
                       const std::string& password, const std::string& nombre,
                       const std::string& apellido, const std::string& email,
                       const std::string& rol);
    Result delete_user(std::int64_t user_id);

    static std::string _hash_password(const std::string& password);
    // With a user id, a matching legacy SHA-256 digest is migrated to bcrypt.
    bool _check_password(const std::string& password, const std::optional<std::string>& stored,
                         std::optional<std::int64_t> user_id = std::nullopt);
    // Call only with a password already verified, since it overwrites the stored one.
    void _migrate_to_bcrypt(std::int64_t user_id, const std::string& password);

    static std::string sha256_hex(const std::string& text);
};

}  // namespace pos
