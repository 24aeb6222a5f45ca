#pragma once

#include <filesystem>

namespace pos {

// Default data folder: LOCALAPPDATA, else APPDATA, else the XDG data folder
// ($XDG_DATA_HOME or ~/.local/share), joined with "VelmoraPOS".
std::filesystem::path appdata_path();

// The user's desktop: USERPROFILE/Desktop when USERPROFILE is set, else
// XDG_DESKTOP_DIR or ~/Desktop.
std::filesystem::path desktop_path();

// Folder holding the running program.
std::filesystem::path program_dir();

// Creates the data folder and its DB, Config, Logs and Tickets sub-folders
// (with any missing parents). Throws std::filesystem::filesystem_error.
void ensure_data_folders(const std::filesystem::path& data_dir);

// settings.json beside the program when that folder is writable, else in the
// user's configuration folder (XDG_CONFIG_HOME or ~/.config)/VelmoraPOS.
// VELMORA_SETTINGS_FILE, when set, names the file instead (tests, run script).
std::filesystem::path settings_file_path();

}  // namespace pos
