#pragma once

#include <optional>
#include <string>

namespace pos {

// The platform's credential store as the core sees it: secrets by entry
// name. Implementations never log a secret.
class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    // The secret of an entry, or nothing when absent or the store is unavailable.
    virtual std::optional<std::string> read(const std::string& entry) = 0;
    virtual bool write(const std::string& entry, const std::string& secret) = 0;
    // True also when the entry did not exist.
    virtual bool remove(const std::string& entry) = 0;
};

// Entry names used by the system.
namespace credential_entries {
inline constexpr const char* MYSQL_PASSWORD = "mysql_password";  // start-up connection
inline constexpr const char* REMOTE_DB_PASS = "remote_db_pass";  // config key db_pass
inline std::string remembered_login(const std::string& username) { return "login:" + username; }
}  // namespace credential_entries

}  // namespace pos
