#include "core/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pos {
namespace {

namespace fs = std::filesystem;

// Sets or unsets environment variables for one test and puts the old values
// back afterwards, so other tests in the process see the real environment.
class EnvGuard {
  public:
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

using Env = std::map<std::string, std::optional<std::string>>;

TEST(AppdataPath, FollowsTheVariablesInOrder) {
    struct Case {
        const char* what;
        Env env;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"LOCALAPPDATA first",
         {{"LOCALAPPDATA", "/l"}, {"APPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
         "/l/VelmoraPOS"},
        {"APPDATA when LOCALAPPDATA is unset",
         {{"LOCALAPPDATA", std::nullopt}, {"APPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}},
         "/a/VelmoraPOS"},
        {"an empty LOCALAPPDATA counts as unset",
         {{"LOCALAPPDATA", ""}, {"APPDATA", "/a"}},
         "/a/VelmoraPOS"},
        {"XDG_DATA_HOME without the Windows variables",
         {{"LOCALAPPDATA", std::nullopt}, {"APPDATA", std::nullopt}, {"XDG_DATA_HOME", "/x"}},
         "/x/VelmoraPOS"},
        {"~/.local/share last",
         {{"LOCALAPPDATA", std::nullopt},
          {"APPDATA", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"HOME", "/home/cajero"}},
         "/home/cajero/.local/share/VelmoraPOS"},
    };
    for (const auto& c : cases) {
        EnvGuard guard;
        for (const auto& [name, value] : c.env) guard.set(name, value);
        EXPECT_EQ(appdata_path(), c.expected) << c.what;
    }
}

TEST(DesktopPath, UserprofileThenXdgThenHome) {
    struct Case {
        const char* what;
        Env env;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"USERPROFILE",
         {{"USERPROFILE", "/u"}, {"XDG_DESKTOP_DIR", "/d"}, {"HOME", "/h"}},
         "/u/Desktop"},
        {"XDG_DESKTOP_DIR",
         {{"USERPROFILE", std::nullopt}, {"XDG_DESKTOP_DIR", "/d"}, {"HOME", "/h"}},
         "/d"},
        {"HOME",
         {{"USERPROFILE", std::nullopt}, {"XDG_DESKTOP_DIR", std::nullopt}, {"HOME", "/h"}},
         "/h/Desktop"},
    };
    for (const auto& c : cases) {
        EnvGuard guard;
        for (const auto& [name, value] : c.env) guard.set(name, value);
        EXPECT_EQ(desktop_path(), c.expected) << c.what;
    }
}

TEST(ProgramDir, IsTheFolderOfTheRunningTestProgram) {
    const fs::path dir = program_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(
        fs::equivalent(dir / fs::read_symlink("/proc/self/exe").filename(), "/proc/self/exe"));
}

TEST(SettingsFilePath, OverrideThenBesideTheProgram) {
    EnvGuard guard;
    guard.set("VELMORA_SETTINGS_FILE", "/tmp/velmora-x/settings.json");
    EXPECT_EQ(settings_file_path(), fs::path("/tmp/velmora-x/settings.json"));

    // The test program's build folder is writable.
    guard.set("VELMORA_SETTINGS_FILE", std::nullopt);
    EXPECT_EQ(settings_file_path(), program_dir() / "settings.json");
}

TEST(EnsureDataFolders, CreatesTheFolderWithParentsAndAllFour) {
    std::random_device rd;
    const fs::path root =
        fs::temp_directory_path() /
        ("velmora-paths-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    const fs::path data = root / "deep" / "VelmoraPOS";
    ensure_data_folders(data);
    for (const char* sub : {"DB", "Config", "Logs", "Tickets"})
        EXPECT_TRUE(fs::is_directory(data / sub)) << sub;

    // Running again on existing folders keeps what they hold.
    const fs::path keep = data / "Logs" / "app_20250131.log";
    { std::ofstream(keep) << "line\n"; }
    ASSERT_NO_THROW(ensure_data_folders(data));
    EXPECT_TRUE(fs::exists(keep));

    // One missing sub-folder is recreated at the next start.
    fs::remove_all(data / "Tickets");
    ensure_data_folders(data);
    EXPECT_TRUE(fs::is_directory(data / "Tickets"));

    // A file where a folder must go is an error the caller sees.
    { std::ofstream(root / "plain_file") << "x"; }
    EXPECT_THROW(ensure_data_folders(root / "plain_file" / "VelmoraPOS"), fs::filesystem_error);
    fs::remove_all(root);
}

}  // namespace
}  // namespace pos
