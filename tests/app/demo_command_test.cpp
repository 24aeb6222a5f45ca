// The demo-shop command, run as a child process like the run script does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/test_database.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

class DemoCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("velmora-demo-cmd-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
    }
    void TearDown() override { fs::remove_all(home_); }

    // The legacy in-file password keeps the child away from the desktop's
    // credential store.
    void write_settings(const nlohmann::json& mysql) {
        std::ofstream(home_ / "settings.json") << nlohmann::json{{"mysql", mysql}}.dump(4);
    }

    std::pair<int, std::string> run(const std::string& args) {
        const fs::path out = home_ / "out.txt";
        const std::string cmd = "env VELMORA_SETTINGS_FILE='" + (home_ / "settings.json").string() +
                                "' LOCALAPPDATA='" + home_.string() + "' '" VELMORA_POS_BIN "' " +
                                args + " </dev/null >'" + out.string() + "' 2>&1";
        const int raw = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    fs::path home_;
};

TEST_F(DemoCommandTest, FillsOnceThenRefuses) {
    test::TestDatabase db;
    write_settings(db.mysql_json());

    const auto [status, output] = run("demo-shop");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("demo-shop: Tienda de demostración creada"), std::string::npos) << output;
    const auto products = db.scalar("SELECT COUNT(*) FROM producto").to_int();
    EXPECT_GE(products, 200);

    const auto [again, again_output] = run("demo-shop");
    EXPECT_EQ(again, 1) << again_output;
    EXPECT_NE(again_output.find("ya tiene productos o ventas"), std::string::npos) << again_output;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM producto").to_int(), products);
}

TEST_F(DemoCommandTest, ADatabaseWithoutTablesFails) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());
    const auto [status, output] = run("demo-shop");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("demo-shop: "), std::string::npos) << output;
}

}  // namespace
}  // namespace pos
