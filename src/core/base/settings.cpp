#include "core/base/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/base/config_keys.h"
#include "core/base/credentials.h"
#include "core/base/disk_errors.h"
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

// Why the file could not be saved, as the user reads it; the old settings
// stay as they were.
[[noreturn]] void refuse_save(const fs::path& file, int error) {
    throw std::runtime_error("No se pudo guardar la configuración en " + file.string() + ": " +
                             disk_error_text(std::error_code(error, std::generic_category())) +
                             "; la configuración anterior sigue como estaba");
}

// Writes `text` into the new file `tmp`, on disk before it is closed: 0, or
// the error number of the step that failed.
int write_new_file(const fs::path& tmp, const std::string& text) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = 0;
    for (std::string_view rest = text; error == 0 && !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n >= 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

void write_atomically(const fs::path& file, const std::string& text) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) refuse_save(file, ec.value());
    // Unique per process and call, so two saves never share a temporary file.
    static std::atomic<unsigned> counter{0};
    fs::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (const int error = write_new_file(tmp, text); error != 0) {
        fs::remove(tmp, ec);
        refuse_save(file, error);
    }
    // Keep the permissions a user gave the existing file; a new one is the
    // owner's only (it may hold a password).
    const auto old_status = fs::status(file, ec);
    if (!ec && fs::exists(old_status)) fs::permissions(tmp, old_status.permissions(), ec);
    // rename() within one folder replaces the old file in one step, so a crash
    // leaves either the old or the new settings, never half a file.
    fs::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        refuse_save(file, ec.value());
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
    const auto status = fs::status(file, ec);
    if (!fs::exists(status)) return std::nullopt;
    if (fs::is_directory(status)) return "es una carpeta, no un archivo";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "no se puede leer";
    std::ostringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "está vacío";
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return "no es válido: no está escrito en JSON";
    if (parsed.is_array()) return "no es válido: contiene una lista en lugar de un objeto JSON";
    if (parsed.is_string()) return "no es válido: contiene un texto en lugar de un objeto JSON";
    if (!parsed.is_object()) {
        return "no es válido: contiene un valor suelto en lugar de un objeto JSON";
    }
    return std::nullopt;
}

std::string settings_problem_message(const fs::path& file, const std::string& problem) {
    return "El archivo de configuración " + file.string() + " " + problem +
           ". El programa lo ignoró y usa los valores predeterminados; el archivo se dejó como "
           "estaba: corríjalo o bórrelo y vuelva a abrir el programa.";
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
    if (settings.is_object() && !mysql.contains(settings_key::DB_SERVERS)) {
        if (auto it = settings.find(settings_key::DB_SERVERS); it != settings.end())
            mysql[settings_key::DB_SERVERS] = *it;
    }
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
