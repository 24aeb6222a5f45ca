#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pos {

inline constexpr const char* DEFAULT_MONITOR_URL = "https://pydolarve.org";
inline constexpr const char* DEFAULT_DOLAR_API_URL = "https://ve.dolarapi.com";
inline constexpr const char* DEFAULT_UPDATE_URL =
    "https://velmora-pos.github.io/updates/version.json";
inline constexpr const char* DEFAULT_GUIDE_URL =
    "https://velmora-pos.github.io/docs/manual-primeros-pasos.html";
inline constexpr const char* DEFAULT_CATALOGUE_URL =
    "https://velmora-pos.github.io/docs/catalogo-modulos.html";
inline constexpr const char* DEFAULT_SUPPORT_URL = "https://wa.me/message/VELMORAPOS";

// The outside addresses the program talks to. They are settings so that a
// shop (or a test) can point them elsewhere.
struct ServiceEndpoints {
    std::string monitor_url = DEFAULT_MONITOR_URL;      // exchange-rate monitor service
    std::string dolar_api_url = DEFAULT_DOLAR_API_URL;  // JSON fallback for USDT
    std::string update_url = DEFAULT_UPDATE_URL;        // version document
    std::string guide_url = DEFAULT_GUIDE_URL;          // first-steps guide
    std::string catalogue_url = DEFAULT_CATALOGUE_URL;  // module catalogue
    std::string support_url = DEFAULT_SUPPORT_URL;      // support chat
};

// Reads settings.json's "services" object ({"monitor_url", "dolar_api_url",
// "update_url", "guide_url", "catalogue_url", "support_url"}); a missing, empty or non-text entry
// keeps its default. Trailing slashes of the base addresses are dropped.
ServiceEndpoints service_endpoints_from(const nlohmann::json& settings);

}  // namespace pos
