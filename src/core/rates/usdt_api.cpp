/*
 * Reads the central bank's dollar and euro from one publisher page, and finds the USDT price by
 * walking four publisher pages until one gives a usable price, with a JSON endpoint as the last
 * resort. A missing or unreadable rate comes back empty, so get_rates can ask for the three in a
 * row and one gap leaves the others intact. The central-bank path reports its failures to the
 * console under a mutex shared by all instances, while the USDT path stays silent.
 */
#include "core/rates/usdt_api.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/net/http_client.h"
#include "core/net/service_endpoints.h"

namespace pos {

namespace {

// The monitor service's own time-out for one page.
constexpr long MONITOR_TIMEOUT_MS = 10000;

std::string lower(std::string s) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // accented bytes become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// Console lines from several threads must not interleave mid-line.
std::mutex console_mutex;

}  // namespace

std::optional<Rate> first_usdt_price(const std::vector<MonitorRecord>& monitors) {
    for (const auto& m : monitors) {
        const std::string key = lower(m.key);
        const std::string title = lower(m.title);
        // The title is not searched for "usdt": titles like "USDT/EUR" name other pairs.
        if (!(contains(key, "binance") || contains(title, "binance") || contains(key, "usdt"))) {
            continue;
        }
        if (m.price.empty()) continue;
        const auto v = price_value(m.price);
        // A price that is no number spoils the whole page, not just this monitor.
        if (!v) throw std::invalid_argument("precio no numérico: " + m.price);
        // A price of 0 does not end the walk: with "binance" at 0 and a later "usdt" key at 36.5,
        // the answer is 36.5.
        if (v->known()) return v;
    }
    return std::nullopt;
}

// The path appended later starts with a slash, so trailing ones are cut from the base. The console
// is kept by address and must outlive the service.
USDTService::USDTService(MonitorClient monitors, std::string dolar_api_url,
                         long fallback_timeout_ms, std::ostream& console)
    : monitors_(std::move(monitors)),
      dolar_api_url_(std::move(dolar_api_url)),
      fallback_timeout_ms_(fallback_timeout_ms),
      console_(&console) {
    while (!dolar_api_url_.empty() && dolar_api_url_.back() == '/') dolar_api_url_.pop_back();
}

USDTService::USDTService(const ServiceEndpoints& endpoints)
    : USDTService(MonitorClient(endpoints.monitor_url, MONITOR_TIMEOUT_MS),
                  endpoints.dolar_api_url) {}

// `what` is the prefix of the printed line. A failed read and a price that is no number are
// printed; an empty price gives nothing without a word.
std::optional<Rate> USDTService::central_bank(const char* monitor, const char* what) const {
    std::string error;
    const auto rec = monitors_.get_value(PAGE_BCV, monitor, &error);
    if (!rec) {
        std::lock_guard lock(console_mutex);
        *console_ << what << error << std::endl;
        return std::nullopt;
    }
    if (rec->price.empty()) return std::nullopt;
    const auto v = price_value(rec->price);
    if (!v) {
        std::lock_guard lock(console_mutex);
        *console_ << what << "precio no numérico: " << rec->price << std::endl;
    }
    return v;
}

std::optional<Rate> USDTService::get_bcv() const {
    return central_bank("usd", "Error consultando BCV: ");
}

std::optional<Rate> USDTService::get_euro() const {
    return central_bank("eur", "Error consultando Euro BCV: ");
}

std::optional<Rate> USDTService::get_usdt() const {
    for (const char* page :
         {PAGE_CRIPTODOLAR, PAGE_EXCHANGEMONITOR, PAGE_ALCAMBIO, PAGE_ITALCAMBIO}) {
        // The try sits inside the loop so that a bad price thrown by first_usdt_price costs one
        // page, not the whole walk.
        try {
            const auto monitors = monitors_.get_all_monitors(page);
            if (!monitors) continue;
            if (const auto v = first_usdt_price(*monitors)) return v;
        } catch (...) {
            // This publisher is out; the next one may answer.
        }
    }
    return get_usdt_fallback();
}

std::optional<Rate> USDTService::get_usdt_fallback() const {
    try {
        const HttpResponse res =
            http_get(dolar_api_url_ + "/v1/dolares/paralelo", fallback_timeout_ms_);
        if (!res.answered() || res.status != 200) return std::nullopt;
        // With exceptions off, a malformed body parses to a discarded value, which the object test
        // below turns away.
        const auto doc = nlohmann::json::parse(res.body, nullptr, /*allow_exceptions=*/false);
        if (!doc.is_object()) return std::nullopt;
        const auto it = doc.find("promedio");
        if (it == doc.end()) return std::nullopt;
        // A number is read from its text, as a publisher's price is.
        if (it->is_number()) return price_value(it->dump());
        if (it->is_string()) return price_value(it->get<std::string>());
    } catch (...) {
    }
    // Reached when `promedio` is neither number nor text, null for instance, and after any
    // exception swallowed above.
    return std::nullopt;
}

UsdtRates USDTService::get_rates() const {
    UsdtRates out;
    out.bcv = get_bcv();
    out.euro = get_euro();
    out.usdt = get_usdt();
    return out;
}

}  // namespace pos
