#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QString>
#include <nlohmann/json.hpp>

namespace pos {

struct VersionInfo;

// What the settings screen asks of the shell; the shell's factory line fills
// it in. An empty entry does nothing. (The menu's reload after a module
// switch is ConfigModule's modules_saved() signal.)
struct ConfigShell {
    // Stores preferencia_tasa and confirms it (the terminal reads it at its
    // next computation).
    std::function<void(const QString& value)> change_tasa_preference;
    // settings.json read afresh, and written (throws when it cannot be).
    std::function<nlohmann::json()> load_settings;
    std::function<void(const nlohmann::json&)> save_settings;
    // Merges host/port/user/password/database into settings.json's `mysql`;
    // false when the file could not be written.
    std::function<bool(const nlohmann::json&)> save_mysql_config;
    // The full shutdown: backup, then the process ends.
    std::function<void()> quit_app;
    // Closes the sales-terminal and inventory windows when they are open.
    std::function<void()> close_module_windows;
    // Ends the process at once with that status (no backup).
    std::function<void(int status)> end_process;
    // The update prompt for a published newer version.
    std::function<void(const VersionInfo&)> show_update_prompt;
    // The version document's address.
    std::string update_url;
    // The data folder in use (the folder choosers open there or below it).
    std::filesystem::path data_dir;
};

}  // namespace pos
