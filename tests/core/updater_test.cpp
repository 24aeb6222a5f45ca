/*
 * Runs the updater's version check against a local HTTP server that gives a fixed reply. A test
 * sets the reply, builds an Updater on an address and a time limit, and calls check_for_updates,
 * which returns whether the published version is newer and hands its details to an optional
 * prompt. Unusable replies and failed connections come back as plain false without a prompt. The
 * last test reads the command line used for a restart but does not restart.
 */
#include "core/net/updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "local_http_server.h"

namespace pos {
namespace {

using test::LocalHttpServer;
using test::Reply;

constexpr const char* CURRENT = "1.0.1";

TEST(UpdaterCheck, AnswersTrueOnlyForANewerPublishedVersion) {
    struct Case {
        const char* name;
        Reply reply;
        bool newer;
        VersionInfo want{};  // when newer: what the prompt receives
    };
    // Both error replies carry 9.9.9, so only their status can make the answer false. 1.0.10 beats
    // 1.0.1 because its last part is 10 against 1, and 1.1 wins at the second part although it has
    // no third.
    const std::vector<Case> cases = {
        {"newer with changes",
         {200, R"({"version": "1.0.2", "changelog": ["Reportes", "Caja"], "url": "x"})"},
         true,
         {"1.0.2", {"Reportes", "Caja"}}},
        {"newer by a two-digit part", {200, R"({"version": "1.0.10"})"}, true, {"1.0.10", {}}},
        {"newer minor", {200, R"({"version": "1.1", "changelog": []})"}, true, {"1.1", {}}},
        {"equal", {200, R"({"version": "1.0.1", "changelog": ["x"]})"}, false},
        {"older", {200, R"({"version": "1.0.0"})"}, false},
        {"no version key", {200, R"({"changelog": ["x"]})"}, false},
        {"version not text", {200, R"({"version": 2})"}, false},
        {"not found", {404, R"({"version": "9.9.9"})"}, false},
        {"server error", {500, R"({"version": "9.9.9"})"}, false},
        {"broken JSON", {200, R"({"version": "9.9.9")"}, false},
        {"not an object", {200, R"(["9.9.9"])"}, false},
        {"empty body", {200, ""}, false},
    };
    LocalHttpServer server;
    const Updater updater(server.base_url() + "/updates/version.json", 2000);
    for (const auto& c : cases) {
        server.always(c.reply);
        std::vector<VersionInfo> prompted;
        const bool got = updater.check_for_updates(
            CURRENT, [&](const VersionInfo& i) { prompted.push_back(i); });
        EXPECT_EQ(got, c.newer) << c.name;
        // Stops the test on a mismatch, because the lines below read prompted[0].
        ASSERT_EQ(prompted.size(), c.newer ? 1u : 0u) << c.name;
        if (c.newer) {
            EXPECT_EQ(prompted[0].version, c.want.version) << c.name;
            EXPECT_EQ(prompted[0].changelog, c.want.changelog) << c.name;
        }
        // Without a prompt the answer is the same.
        EXPECT_EQ(updater.check_for_updates(CURRENT), c.newer) << c.name;
    }
    ASSERT_FALSE(server.seen().empty());
    EXPECT_EQ(server.seen().front().path, "/updates/version.json");
}

// As text 1.0.9 would sort after 1.0.10, since '9' is greater than '1'; as numbers 9 is below 10,
// so nothing newer is published. The call with 1.0.8 shows that the same reply can still give
// true.
TEST(UpdaterCheck, ThePartByPartComparisonDecidesNotTheText) {
    LocalHttpServer server;
    server.always({200, R"({"version": "1.0.9"})"});
    const Updater updater(server.base_url(), 2000);
    EXPECT_FALSE(updater.check_for_updates("1.0.10"));
    EXPECT_TRUE(updater.check_for_updates("1.0.8"));
}

TEST(UpdaterCheck, NoNetworkAndHangsAreFalseSilently) {
    int prompts = 0;
    const auto count = [&](const VersionInfo&) { ++prompts; };

    const Updater closed("http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v.json",
                         2000);
    EXPECT_FALSE(closed.check_for_updates(CURRENT, count));

    const Updater bad_address("not a url at all", 2000);
    EXPECT_FALSE(bad_address.check_for_updates(CURRENT, count));

    LocalHttpServer server;
    // This version would be newer, so true could only mean that the check waited for the reply.
    // The bound of 3 seconds leaves a slow machine room above the limit of 300.
    server.always({200, R"({"version": "9.0"})", /*hang=*/true});
    const Updater slow(server.base_url(), 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(slow.check_for_updates(CURRENT, count));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    EXPECT_EQ(prompts, 0);
}

// The exception has to stay inside check_for_updates, and the answer rests on the versions alone.
TEST(UpdaterCheck, APromptThatThrowsStillCountsAsNewer) {
    LocalHttpServer server;
    server.always({200, R"({"version": "2.0"})"});
    const Updater updater(server.base_url(), 2000);
    EXPECT_TRUE(updater.check_for_updates(
        CURRENT, [](const VersionInfo&) { throw std::runtime_error("no GUI"); }));
}

TEST(UpdaterRestart, CommandLineIsTheRunningTestsOwn) {
    // restart_application execs this command line; the check itself never
    // restarts (the test process would be replaced and the run end here).
    const auto args = Updater::current_command_line();
    ASSERT_FALSE(args.empty());
    // Ties the test to an executable whose name contains core_tests; renaming that program breaks
    // this line.
    EXPECT_NE(args[0].find("core_tests"), std::string::npos) << args[0];
    // The arguments exactly as this run was started, flags included.
    EXPECT_EQ(args, ::testing::internal::GetArgvs());
}

}  // namespace
}  // namespace pos
