/*
 * Builds a till's identity from parsed settings: it starts from the host name and no own drawer,
 * and a missing, mistyped or blank entry leaves that default in place.
 */
#include "core/base/till_settings.h"

#include <unistd.h>

#include <array>

#include <nlohmann/json.hpp>

#include "core/base/config_keys.h"

namespace pos {

std::string host_name() {
    std::array<char, 256> buf{};
    // One byte less than the zeroed buffer, so a truncated name still ends in a zero.
    if (gethostname(buf.data(), buf.size() - 1) != 0 || buf[0] == '\0') return "Caja";
    return buf.data();
}

TillSettings till_settings_from(const nlohmann::json& settings) {
    TillSettings till{host_name(), false};
    if (!settings.is_object()) return till;
    const auto name = settings.find(settings_key::TERMINAL);
    if (name != settings.end() && name->is_string() &&
        name->get<std::string>().find_first_not_of(" \t") != std::string::npos) {
        till.terminal = name->get<std::string>();
    }
    const auto own = settings.find(settings_key::CAJA_PROPIA);
    till.caja_propia = own != settings.end() && own->is_boolean() && own->get<bool>();
    return till;
}

}  // namespace pos
