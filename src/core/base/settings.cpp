#include "core/base/settings.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/base/config_keys.h"
#include "core/base/credentials.h"
#include "core/base/paths.h"

namespace pos {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The password a settings file still holds in clear, if any.
std::optional<std::string> legacy_password(const json& settings) {
    if (!settings.is_object()) return std::nullopt;
    auto mysql = settings.find(settings_key::MYSQL);
    if (mysql == settings.end() || !mysql->is_object()) return std::nullopt;
    auto pw = mysql->find(settings_key::PASSWORD);
    if (pw == mysql->end()) return std::nullopt;
    if (pw->is_string()) return pw->get<std::string>();
    if (pw->is_number()) return pw->dump();  // a hand-edited numeric password
    return std::nullopt;
}

void write_atomically(const fs::path& file, const std::string& text) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Unique per process and call, so two saves never share a temporary file.
    static std::atomic<unsigned> counter{0};
    fs::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("No se pudo escribir " + tmp.string());
        out << text;
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            throw std::runtime_error("No se pudo escribir " + tmp.string());
        }
    }
    // Keep the permissions a user gave the existing file; a new one is the
    // owner's only (it may hold a password).
    const auto old_status = fs::status(file, ec);
    if (!ec && fs::exists(old_status)) {
        fs::permissions(tmp, old_status.permissions(), ec);
    } else {
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    // rename() within one folder replaces the old file in one step, so a crash
    // leaves either the old or the new settings, never half a file.
    fs::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw std::runtime_error("No se pudo guardar " + file.string() + ": " + ec.message());
    }
}

}  // namespace

json load_settings(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return json::object();
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return json::object();
    json parsed = json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return json::object();
    return parsed;
}

std::optional<std::string> settings_file_problem(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "no se puede leer";
    std::ostringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "está vacío";
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return "no es JSON válido";
    if (!parsed.is_object()) return "no contiene un objeto JSON";
    return std::nullopt;
}

void save_settings(const fs::path& file, const json& settings, CredentialStore& store) {
    json out = settings.is_object() ? settings : json::object();
    if (auto pw = legacy_password(out)) {
        // An empty password means "none": clear the entry rather than store "".
        const bool stored = pw->empty() ? store.remove(credential_entries::MYSQL_PASSWORD)
                                        : store.write(credential_entries::MYSQL_PASSWORD, *pw);
        // When the store refuses, the password stays in the file: losing it
        // would lock the program out of its database at the next start.
        if (stored) out[settings_key::MYSQL].erase(settings_key::PASSWORD);
    }
    // Bad UTF-8 in a hand-edited value is replaced rather than failing the save.
    write_atomically(file, out.dump(4, ' ', false, json::error_handler_t::replace) + "\n");
}

std::string mysql_password(const json& settings, CredentialStore& store) {
    if (auto pw = legacy_password(settings)) return *pw;
    return store.read(credential_entries::MYSQL_PASSWORD).value_or("");
}

json startup_mysql_settings(const json& settings, CredentialStore& store) {
    json mysql = json::object();
    if (settings.is_object()) {
        auto it = settings.find(settings_key::MYSQL);
        if (it != settings.end() && it->is_object()) mysql = *it;
    }
    mysql[settings_key::PASSWORD] = mysql_password(settings, store);
    return mysql;
}

fs::path data_dir_from(const json& settings) {
    if (settings.is_object()) {
        auto it = settings.find(settings_key::DATA_DIR);
        if (it != settings.end() && it->is_string() && !it->get<std::string>().empty())
            return fs::path(it->get<std::string>());
    }
    return appdata_path();
}

}  // namespace pos
