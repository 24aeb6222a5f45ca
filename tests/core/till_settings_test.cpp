#include "core/base/till_settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pos {
namespace {

using nlohmann::json;

// The till's name is the settings' when it says something, else the host's;
// its own drawer only when asked for in so many words.
TEST(TillSettings, NameAndDrawerComeFromTheSettingsOrTheMachine) {
    const std::string host = host_name();
    ASSERT_FALSE(host.empty());
    struct Case {
        const char* what;
        json settings;
        TillSettings expected;
    };
    const Case cases[] = {
        {"nothing set", json::object(), {host, false}},
        {"not an object", json::array({1, 2}), {host, false}},
        {"named, shared drawer", {{"terminal", "Caja 2"}}, {"Caja 2", false}},
        {"own drawer", {{"terminal", "Caja 3"}, {"caja_propia", true}}, {"Caja 3", true}},
        {"blank name", {{"terminal", "  "}, {"caja_propia", false}}, {host, false}},
        {"a name that is no text", {{"terminal", 7}, {"caja_propia", "si"}}, {host, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(till_settings_from(c.settings), c.expected) << c.what;
}

}  // namespace
}  // namespace pos
