#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pos {

class CredentialStore;

// Reads settings.json afresh. A missing, unreadable or broken file, or one
// that does not hold a JSON object, counts as an empty object.
nlohmann::json load_settings(const std::filesystem::path& file);

// Why an existing settings file cannot be used ("está vacío", "no es JSON
// válido", "no contiene un objeto JSON"); nothing when it is missing or fine.
std::optional<std::string> settings_file_problem(const std::filesystem::path& file);

// Writes the settings pretty-printed (indent 4), replacing the file
// atomically. A mysql/password value from an earlier installation moves to the
// credential store and is left out of the file. Throws std::runtime_error when
// the file cannot be written.
void save_settings(const std::filesystem::path& file, const nlohmann::json& settings,
                   CredentialStore& store);

// The start-up connection password: the file's own mysql/password when it
// still holds one, else the credential store's entry, else empty.
std::string mysql_password(const nlohmann::json& settings, CredentialStore& store);

// The settings' mysql object (empty when absent) with its password filled in
// as mysql_password() finds it.
nlohmann::json startup_mysql_settings(const nlohmann::json& settings, CredentialStore& store);

// The data folder in use: the settings' data_dir when a non-empty text, else
// appdata_path().
std::filesystem::path data_dir_from(const nlohmann::json& settings);

}  // namespace pos
