/*
 * Lays the settings' entries over the defaults that ServiceEndpoints starts with, so settings that
 * are not an object, or that hold no services object, give those defaults unchanged.
 */
#include "core/net/service_endpoints.h"

#include "core/base/config_keys.h"

namespace pos {

namespace {

// `base` marks the addresses that get paths appended; the others name a whole page or document and
// keep their ending as written.
void take(const nlohmann::json& services, const char* key, std::string& target, bool base) {
    const auto it = services.find(key);
    if (it == services.end() || !it->is_string()) return;
    std::string value = it->get<std::string>();
    // A base address gets paths appended: "https://x/" + "/api" must not double the slash.
    if (base) {
        while (!value.empty() && value.back() == '/') value.pop_back();
    }
    // Tested after the stripping, so a base of "/" ends up empty and keeps its default too.
    if (!value.empty()) target = std::move(value);
}

}  // namespace

ServiceEndpoints service_endpoints_from(const nlohmann::json& settings) {
    ServiceEndpoints out;
    if (!settings.is_object()) return out;
    const auto it = settings.find(settings_key::SERVICES);
    if (it == settings.end() || !it->is_object()) return out;
    take(*it, settings_key::MONITOR_URL, out.monitor_url, true);
    take(*it, settings_key::DOLAR_API_URL, out.dolar_api_url, true);
    take(*it, settings_key::UPDATE_URL, out.update_url, false);
    take(*it, settings_key::GUIDE_URL, out.guide_url, false);
    take(*it, settings_key::CATALOGUE_URL, out.catalogue_url, false);
    take(*it, settings_key::SUPPORT_URL, out.support_url, false);
    return out;
}

}  // namespace pos
