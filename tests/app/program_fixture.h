#pragma once

// Runs the program as a child process, the way the run command does, in a
// home folder of the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace pos::test {

struct Outcome {
    int status = -1;
    std::string output;
};

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home_ = std::filesystem::temp_directory_path() /
                ("velmora-" + std::string(info->test_suite_name()) + "-" +
                 std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // settings.json naming the server; the legacy in-file password keeps the
    // child away from the desktop's credential store.
    void write_settings(const nlohmann::json& mysql) {
        std::ofstream(home_ / "settings.json") << nlohmann::json{{"mysql", mysql}}.dump(4);
    }

    // `env` adds variables for the child; the first administrator's are
    // never inherited. With `seconds`, the program gets SIGTERM after that
    // long (the GUI runs until it is told to stop); its own exit status is kept.
    // `wrapper`: words the program's command is handed to, which exec it.
    Outcome run(const std::string& args, const std::string& env = "", int seconds = 0,
                const std::string& wrapper = "") {
        const std::filesystem::path out = home_ / "out.txt";
        const std::string limit =
            seconds > 0 ? "timeout --preserve-status -s TERM " + std::to_string(seconds) + " " : "";
        const std::string cmd = limit + wrapper +
                                "env -u VELMORA_ADMIN_USER -u VELMORA_ADMIN_PASSWORD " + env +
                                " VELMORA_SETTINGS_FILE='" + (home_ / "settings.json").string() +
                                "' LOCALAPPDATA='" + home_.string() + "' '" VELMORA_POS_BIN "' " +
                                args + " </dev/null >'" + out.string() + "' 2>&1";
        const int raw = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    std::filesystem::path home_;
};

}  // namespace pos::test
