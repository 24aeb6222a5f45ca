/*
 * Looks for a newer published version, words the prompt for it and restarts the program in place.
 * check_for_updates fetches the version document, compares its number with the running one and
 * hands a newer one to the caller's callback; it downloads and installs nothing.
 * restart_application rebuilds the argument list from /proc and replaces the process image, which
 * ties it to Linux.
 */
#include "core/net/updater.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "core/net/http_client.h"

namespace pos {

namespace {

// "1.0.10" -> {"1", "0", "10"}; nothing when a part is empty or not all
// digits, so "1.0-beta" or "v1.2" never counts as newer.
std::optional<std::vector<std::string_view>> numeric_parts(std::string_view v) {
    // The views point into the caller's string, which must outlive them.
    std::vector<std::string_view> parts;
    while (true) {
        const auto dot = v.find('.');
        std::string_view part = v.substr(0, dot);
        if (part.empty()) return std::nullopt;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        // For a part of zeros find_first_not_of gives npos, which min cuts to the part's length:
        // "007" becomes "7" and "00" becomes "".
        part.remove_prefix(std::min(part.find_first_not_of('0'), part.size()));
        parts.push_back(part);  // leading zeros dropped; "" stands for 0
        if (dot == std::string_view::npos) break;
        v.remove_prefix(dot + 1);
    }
    return parts;
}

// Compares digit strings without leading zeros, so any length fits.
int compare_number(std::string_view a, std::string_view b) {
    // Without leading zeros the longer string is the larger number: "10" beats "9", though as text
    // it would sort first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool is_newer_version(const std::string& published, const std::string& current) {
    const auto pub = numeric_parts(published);
    const auto cur = numeric_parts(current);
    if (!pub || !cur) return false;
    const std::size_t n = std::max(pub->size(), cur->size());
    for (std::size_t i = 0; i < n; ++i) {
        // A missing part takes the same empty form that numeric_parts gives to 0, so 1.0 and 1.0.0
        // are equal and neither is newer.
        const std::string_view a = i < pub->size() ? (*pub)[i] : std::string_view{};
        const std::string_view b = i < cur->size() ? (*cur)[i] : std::string_view{};
        if (const int c = compare_number(a, b); c != 0) return c > 0;
    }
    return false;
}

std::string update_prompt_text(const VersionInfo& info) {
    std::string text = "¡Hay una mejora disponible (v" + info.version + ")!\n\n";
    text += "Cambios recientas:\n";
    if (info.changelog.empty()) {
        text += "- \n";
    } else {
        for (const auto& line : info.changelog) text += "- " + line + "\n";
    }
    text += "\n¿Desea aplicarla ahora? El sistema se ejecutará de nuevo.";
    return text;
}

Updater::Updater(std::string url, long timeout_ms)
    : url_(std::move(url)), timeout_ms_(timeout_ms) {}

bool Updater::check_for_updates(const std::string& current,
                                const std::function<void(const VersionInfo&)>& on_newer) const {
    VersionInfo info;
    try {
        const HttpResponse res = http_get(url_, timeout_ms_);
        if (!res.answered() || res.status != 200) return false;

        const auto doc = nlohmann::json::parse(res.body, nullptr, /*allow_exceptions=*/false);
        // Text that does not parse gives a discarded value, which is no object and so ends here
        // too.
        if (!doc.is_object()) return false;

        // A document without a version counts as the current one, so the comparison below answers
        // false.
        info.version = current;
        if (const auto it = doc.find("version"); it != doc.end()) {
            if (!it->is_string()) return false;
            info.version = it->get<std::string>();
        }
        if (!is_newer_version(info.version, current)) return false;

        if (const auto it = doc.find("changelog"); it != doc.end() && it->is_array()) {
            for (const auto& entry : *it) {
                // An entry that is not text is kept as its JSON text instead of being dropped.
                info.changelog.push_back(entry.is_string() ? entry.get<std::string>()
                                                           : entry.dump());
            }
        }
    } catch (...) {
        return false;
    }

    if (on_newer) {
        try {
            on_newer(info);
        } catch (...) {
            // The prompt is the caller's business; the answer stays "newer".
        }
    }
    return true;
}

std::vector<std::string> Updater::current_command_line() {
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) return args;
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string arg;
    for (char c : raw) {
        // The kernel ends each argument with a NUL, so splitting there keeps spaces inside
        // arguments and also keeps empty arguments.
        if (c == '\0') {
            args.push_back(std::move(arg));
            // A moved-from string has unspecified content; clearing it makes it a sure start for
            // the next argument.
            arg.clear();
        } else {
            arg += c;
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));
    return args;
}

void Updater::restart_application() {
    std::cout << "Reiniciando aplicación..." << std::endl;
    std::vector<std::string> args = current_command_line();
    if (args.empty()) {
        // The file can read as empty without errno being set; ENOENT then keeps the exception from
        // carrying code 0, which means success.
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                                "no se pudo leer la línea de órdenes");
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // execv wants a null-terminated array of pointers. They point into args, which must stay alive
    // and unchanged until the call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A successful execv runs no destructors and flushes no stdio buffers, so output still waiting
    // there would be lost.
    std::fflush(nullptr);
    // /proc/self/exe is the program file itself, whatever argv[0] says.
    ::execv("/proc/self/exe", argv.data());
    // Reached when execv failed, since on success it does not return.
    throw std::system_error(errno, std::generic_category(), "execv");
}

}  // namespace pos
