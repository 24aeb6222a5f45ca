#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pos {

inline constexpr const char* DEFAULT_MONITOR_URL = "https://pydolarve.org";
inline constexpr const char* DEFAULT_DOLAR_API_URL = "https://ve.dolarapi.com";
inline constexpr const char* DEFAULT_UPDATE_URL =
    "https://velmora-pos.github.io/updates/version.json";

// The outside addresses the program talks to. They are settings so that a
// shop (or a test) can point them elsewhere.
struct ServiceEndpoints {
    std::string monitor_url = DEFAULT_MONITOR_URL;      // exchange-rate monitor service
    std::string dolar_api_url = DEFAULT_DOLAR_API_URL;  // JSON fallback for USDT
    std::string update_url = DEFAULT_UPDATE_URL;        // version document
};

// Reads settings.json's "services" object ({"monitor_url", "dolar_api_url",
// "update_url"}); a missing, empty or non-text entry keeps its default.
// Trailing slashes of the base addresses are dropped.
ServiceEndpoints service_endpoints_from(const nlohmann::json& settings);

}  // namespace pos
