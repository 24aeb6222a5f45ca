/*
 * Table-driven checks of the rate and update logic, each calling one function with literal inputs.
 * They cover which rate a sale uses and the name it carries, whether a published version beats the
 * running one, the exact wording of the update prompt, how settings replace single service
 * addresses, and what a rate synchronisation does when its store fails. No test needs a network or
 * a database: the synchronisation gets lambdas as its store, a fixed rate source and counting
 * callbacks. Cases share only constants, so rows can be added or reordered freely.
 */
#include "core/rates/rate_sync.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/constants.h"
#include "core/net/service_endpoints.h"
#include "core/net/updater.h"
#include "support/exact_numbers.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::rate;

// A live rate is used only when the shell was found, the preference names it exactly and it is
// positive. Otherwise the stored rate comes back under the name BCV, so the name always tells
// which rate was really applied.
TEST(ChooseSaleRate, FollowsPreferenceOnlyWithALiveRateFromTheShell) {
    struct Case {
        const char* pref;
        bool shell_found;
        Rate usdt, euro;
        Rate want_rate;
        const char* want_name;
    };
    // The stored 36.5, the live 45 and the live 39 all differ, so a wrong source shows up in the
    // rate itself and not only in the name.
    const Rate stored = rate("36.5");
    const Rate none;
    const std::vector<Case> cases = {
        {"BCV", true, rate("45"), rate("39"), stored, "BCV"},
        {"", true, rate("45"), rate("39"), stored, "BCV"},  // absent preference
        {"USDT", true, rate("45"), rate("39"), rate("45"), "USDT"},
        {"EURO", true, rate("45"), rate("39"), rate("39"), "EURO"},
        // Before this run fetched the rate: the stored one, named BCV.
        {"USDT", true, none, rate("39"), stored, "BCV"},
        {"EURO", true, rate("45"), none, stored, "BCV"},
        {"USDT", true, rate("-1"), rate("39"), stored, "BCV"},
        // The other live rate never stands in.
        {"USDT", true, none, rate("39"), stored, "BCV"},
        {"EURO", true, rate("45"), rate("-2"), stored, "BCV"},
        // No shell above the terminal: the stored rate whatever is asked.
        {"USDT", false, rate("45"), rate("39"), stored, "BCV"},
        {"EURO", false, rate("45"), rate("39"), stored, "BCV"},
        // Unknown words act as BCV.
        {"usdt", true, rate("45"), rate("39"), stored, "BCV"},
        {"PARALELO", true, rate("45"), rate("39"), stored, "BCV"},
    };
    for (const auto& c : cases) {
        const SaleRate got = choose_sale_rate(c.pref, stored, c.shell_found, c.usdt, c.euro);
        SCOPED_TRACE(std::string(c.pref) + " shell=" + (c.shell_found ? "1" : "0") +
                     " usdt=" + c.usdt.to_string() + " euro=" + c.euro.to_string());
        EXPECT_EQ(got.rate, c.want_rate);
        EXPECT_EQ(got.name, c.want_name);
    }
}

// Parts are compared as numbers from the left: in 1.0.9 against 1.0.10 the third parts are 9 and
// 10, so the published one is older, though as text "9" sorts after "10". Malformed text appears
// only on the published side here; the current version is well formed in every row.
TEST(IsNewerVersion, ComparesDottedNumbersPartByPart) {
    struct Case {
        const char* published;
        const char* current;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"1.0.2", "1.0.1", true},
        {"1.1", "1.0.1", true},
        {"1.0.10", "1.0.1", true},
        {"2", "1.9.9", true},
        {"1.0.1.1", "1.0.1", true},
        {"1.0.1", "1.0.1", false},
        {"1.0.0", "1.0.1", false},
        {"1.0", "1.0.1", false},
        {"0.9.9", "1.0.1", false},
        // The numeric order, not the text order.
        {"1.0.9", "1.0.10", false},
        {"1.0.11", "1.0.10", true},
        {"1.10", "1.9", true},
        // A missing part counts as 0; leading zeros do not change a number.
        {"1.0.1.0", "1.0.1", false},
        {"1.0.01", "1.0.1", false},
        {"1.0.002", "1.0.1", true},
        {"10000000000000000000000.0", "1.0.1", true},  // beyond any integer type
        // Text that is not dotted numbers is never newer.
        {"", "1.0.1", false},
        {"v1.0.2", "1.0.1", false},
        {"1.0.2-beta", "1.0.1", false},
        {"1..2", "1.0.1", false},
        {"1.0.2.", "1.0.1", false},
        {" 1.0.2", "1.0.1", false},
        {"abc", "1.0.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer_version(c.published, c.current), c.newer)
            << c.published << " vs " << c.current;
    }
}

// Equality counts as not newer for the real VERSION constant too, so this holds through each
// version bump without editing the test.
TEST(IsNewerVersion, OwnVersionIsNotNewerThanItself) {
    EXPECT_FALSE(is_newer_version(std::string(VERSION), std::string(VERSION)));
}

// The whole text is compared, blank lines included. An empty change list still prints one bare "-
// " line, so the heading is never left with nothing under it.
TEST(UpdatePromptText, ListsEveryChangeOnItsOwnLine) {
    struct Case {
        VersionInfo info;
        const char* want;
    };
    const std::vector<Case> cases = {
        {{"1.0.2", {"Nuevo reporte de ventas", "Corrección en la caja"}},
         "¡Hay una mejora disponible (v1.0.2)!\n"
         "\n"
         "Cambios recientas:\n"
         "- Nuevo reporte de ventas\n"
         "- Corrección en la caja\n"
         "\n"
         "¿Desea aplicarla ahora? El sistema se ejecutará de nuevo."},
        {{"1.1", {}},
         "¡Hay una mejora disponible (v1.1)!\n"
         "\n"
         "Cambios recientas:\n"
         "- \n"
         "\n"
         "¿Desea aplicarla ahora? El sistema se ejecutará de nuevo."},
    };
    for (const auto& c : cases) EXPECT_EQ(update_prompt_text(c.info), c.want) << c.info.version;
}

// An entry that is missing, empty, null or not a string leaves its own default in place and does
// not disturb the others. Slashes at the end of a base address are dropped, even two in a row.
TEST(ServiceEndpoints, SettingsOverrideEachAddressAlone) {
    struct Case {
        const char* settings;
        ServiceEndpoints want;
    };
    // The expected values are filled by position, so reordering the members of ServiceEndpoints
    // breaks the rows below. Trailing members left out of a row keep their defaults.
    const ServiceEndpoints defaults;
    const std::vector<Case> cases = {
        {"{}", defaults},
        {R"({"services": "x"})", defaults},
        {R"({"services": {"monitor_url": "", "dolar_api_url": 5, "update_url": null}})", defaults},
        {R"({"services": {"monitor_url": "http://127.0.0.1:9/"}})",
         {"http://127.0.0.1:9", DEFAULT_DOLAR_API_URL, DEFAULT_UPDATE_URL}},
        {R"({"services": {"dolar_api_url": "http://a//", "update_url": "http://u/v.json"}})",
         {DEFAULT_MONITOR_URL, "http://a", "http://u/v.json"}},
        {R"({"services": {"guide_url": "file:///srv/guia.html", "support_url": "https://wa.me/58412"}})",
         {DEFAULT_MONITOR_URL, DEFAULT_DOLAR_API_URL, DEFAULT_UPDATE_URL, "file:///srv/guia.html",
          DEFAULT_CATALOGUE_URL, "https://wa.me/58412"}},
    };
    // The rows compare defaults with themselves, so only these literals notice when one of the
    // three constants changes.
    EXPECT_EQ(defaults.monitor_url, "https://pydolarve.org");
    EXPECT_EQ(defaults.dolar_api_url, "https://ve.dolarapi.com");
    EXPECT_EQ(defaults.update_url, "https://velmora-pos.github.io/updates/version.json");
    for (const auto& c : cases) {
        const ServiceEndpoints got = service_endpoints_from(nlohmann::json::parse(c.settings));
        EXPECT_EQ(got.monitor_url, c.want.monitor_url) << c.settings;
        EXPECT_EQ(got.dolar_api_url, c.want.dolar_api_url) << c.settings;
        EXPECT_EQ(got.update_url, c.want.update_url) << c.settings;
        EXPECT_EQ(got.guide_url, c.want.guide_url) << c.settings;
        EXPECT_EQ(got.catalogue_url, c.want.catalogue_url) << c.settings;
        EXPECT_EQ(got.support_url, c.want.support_url) << c.settings;
    }
}

// The synchronisation's failure paths need no server: a store that breaks.
struct FixedSource final : RateSource {
    RateCollection rates;
    int calls = 0;
    RateCollection get_rates() override {
        ++calls;
        return rates;
    }
};

// The store is a read function followed by a write function. A thrown exception and a refused
// Result must end the same way: one error text with the common prefix and the store's own message,
// no info entry and no callback.
TEST(SyncTasa, StoreFailuresAreLoggedAndNothingIsPosted) {
    struct Case {
        const char* name;
        RateStore store;
        const char* want_error;
    };
    const std::vector<Case> cases = {
        {"read fails",
         {[]() -> Rate { throw std::runtime_error("Lost connection"); },
          [](Rate) {
              return Result{true, "Ok"};
          }},
         "Error de sincronización: Lost connection"},
        {"write throws",
         {[] { return rate("36.5"); },
          [](Rate) -> Result { throw std::runtime_error("Table is read only"); }},
         "Error de sincronización: Table is read only"},
        {"write refused",
         {[] { return rate("36.5"); },
          [](Rate) {
              return Result{false, "Disk full"};
          }},
         "Error de sincronización: Disk full"},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        FixedSource source;
        // The fetched 40 differs from the stored 36.5, which gives the two write cases a new rate
        // to save.
        source.rates.bcv = rate("40");
        int posts = 0;
        // Both callbacks raise the same counter, so a single zero proves that neither was called.
        SyncPoster post{[&](const SyncOutcome&) { ++posts; },
                        [&](const std::string&, const std::string&) { ++posts; }};
        sync_tasa(c.store, source, *log.logger(), post);
        EXPECT_TRUE(log.contains(spdlog::level::err, c.want_error)) << c.name;
        EXPECT_EQ(log.count(spdlog::level::info), 0u) << c.name;
        EXPECT_EQ(posts, 0) << c.name;
    }
}

}  // namespace
}  // namespace pos
