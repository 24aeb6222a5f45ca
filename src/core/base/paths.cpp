/*
 * Works out where the program keeps its data and settings, trying environment variables before
 * asking the system. Variables are read through env(), so an empty one passes on to the next
 * candidate. Nothing is cached, and ensure_data_folders() is the one function that creates
 * folders; the others return a path that may not exist yet.
 */
#include "core/base/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace pos {
namespace fs = std::filesystem;
namespace {

// An empty variable counts as unset, as it would name no folder.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

fs::path home_dir() {
    if (const char* h = env("HOME")) return h;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    // A user id without an entry gives return code 0 and a null result, so both are tested. pw_dir
    // points into buf; the return copies it into a path before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && *result->pw_dir)
        return result->pw_dir;
    std::error_code ec;
    // With an error_code a failure yields an empty path instead of an exception.
    return fs::current_path(ec);
}

}  // namespace

fs::path appdata_path() {
    fs::path base;
    if (const char* v = env("LOCALAPPDATA"))
        base = v;
    else if (const char* v = env("APPDATA"))
        base = v;
    else if (const char* v = env("XDG_DATA_HOME"))
        base = v;
    else
        base = home_dir() / ".local" / "share";
    return base / "VelmoraPOS";
}

fs::path desktop_path() {
    if (const char* v = env("USERPROFILE")) return fs::path(v) / "Desktop";
    if (const char* v = env("XDG_DESKTOP_DIR")) return v;
    return home_dir() / "Desktop";
}

fs::path program_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    return fs::current_path(ec);
}

void ensure_data_folders(const fs::path& data_dir) {
    fs::create_directories(data_dir);
    for (const char* sub : {"DB", "Config", "Logs", "Tickets"})
        fs::create_directories(data_dir / sub);
}

fs::path settings_file_path() {
    if (const char* v = env("VELMORA_SETTINGS_FILE")) return v;
    const fs::path dir = program_dir();
    // program_dir() can come back empty, and an empty folder would turn the result into a bare
    // relative "settings.json".
    if (!dir.empty() && ::access(dir.c_str(), W_OK) == 0) return dir / "settings.json";
    // An installed program's folder is read-only; keep the file per user.
    fs::path config;
    if (const char* v = env("XDG_CONFIG_HOME"))
        config = v;
    else
        config = home_dir() / ".config";
    return config / "VelmoraPOS" / "settings.json";
}

}  // namespace pos
