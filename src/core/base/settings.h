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

// Why an existing settings file cannot be used ("está vacío", "no es válido:
// ...", "es una carpeta, no un archivo"); nothing when it is missing or fine.
std::optional<std::string> settings_file_problem(const std::filesystem::path& file);

// What the start-up tells the user about such a file: which file, its
// problem, and that the program ignored it and uses the defaults.
std::string settings_problem_message(const std::filesystem::path& file, const std::string& problem);

// Writes the settings pretty-printed (indent 4), replacing the file
// atomically. A mysql/password value from an earlier installation moves to the
// credential store and is left out of the file. Throws std::runtime_error
// when the file cannot be written, with a Spanish message naming the file and
// the cause ("el disco está lleno").
void save_settings(const std::filesystem::path& file, const nlohmann::json& settings,
                   CredentialStore& store);

// The start-up connection password: the file's own mysql/password when it
// still holds one, else the credential store's entry, else empty.
std::string mysql_password(const nlohmann::json& settings, CredentialStore& store);

// The settings' mysql object (empty when absent) with its password filled in
// as mysql_password() finds it, and the file's db_servers when the object
// names none.
nlohmann::json startup_mysql_settings(const nlohmann::json& settings, CredentialStore& store);

// The data folder in use: the settings' data_dir when a non-empty text, else
// appdata_path().
std::filesystem::path data_dir_from(const nlohmann::json& settings);

}  // namespace pos
