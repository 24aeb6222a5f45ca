/*
 * Checks how the data, desktop, program and settings locations are found and how the data folders
 * are created. The lookups driven by environment variables are tables run through expect_paths,
 * which applies one case's variables, calls the function under test and compares the path. The
 * other tests work on real files: the running test program, found through Linux's /proc, and a
 * temporary directory.
 */
#include "core/base/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

struct PathCase {
    const char* what;
    // The optional separates an empty value from an unset variable, which one case depends on. A
    // variable left out of the map is not touched by the loop, so a case has to list those that
    // are looked up before the one it expects to win.
    std::map<std::string, std::optional<std::string>> env;  // nullopt: unset
    fs::path expected;
};

// Each case's variables hold only while `find` runs.
void expect_paths(const std::vector<PathCase>& cases, fs::path (*find)()) {
    for (const auto& c : cases) {
        ScopedEnv env;
        for (const auto& [name, value] : c.env) env.set(name, value);
        EXPECT_EQ(find(), c.expected) << c.what;
    }
}

// The first variable with a non-empty value wins and "VelmoraPOS" is appended to it. An empty
// value must not win: the result would be the relative path "VelmoraPOS", which depends on the
// working directory. With only HOME left, ".local/share" goes in between.
TEST(AppdataPath, FollowsTheVariablesInOrder) {
    const std::vector<PathCase> cases = {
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
    expect_paths(cases, appdata_path);
}

// XDG_DESKTOP_DIR already names the desktop folder and is used as it stands; the other two name a
// home folder and get "Desktop" appended.
TEST(DesktopPath, UserprofileThenXdgThenHome) {
    const std::vector<PathCase> cases = {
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
    expect_paths(cases, desktop_path);
}

TEST(ProgramDir, IsTheFolderOfTheRunningTestProgram) {
    const fs::path dir = program_dir();
    ASSERT_FALSE(dir.empty());
    // The check after this one compares the files themselves, not the spelling of their paths, so
    // a symbolic link along the way does no harm.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(
        fs::equivalent(dir / fs::read_symlink("/proc/self/exe").filename(), "/proc/self/exe"));
}

TEST(SettingsFilePath, OverrideThenBesideTheProgram) {
    // The override is returned although nothing creates that file, so it need not exist
    // beforehand.
    ScopedEnv env("VELMORA_SETTINGS_FILE", "/tmp/velmora-x/settings.json");
    EXPECT_EQ(settings_file_path(), fs::path("/tmp/velmora-x/settings.json"));

    // The test program's build folder is writable.
    env.set("VELMORA_SETTINGS_FILE", std::nullopt);
    EXPECT_EQ(settings_file_path(), program_dir() / "settings.json");
}

TEST(EnsureDataFolders, CreatesTheFolderWithParentsAndAllFour) {
    const test::TempDir tmp("velmora-paths");
    const fs::path& root = tmp.path();
    const fs::path data = root / "deep" / "VelmoraPOS";
    // Neither "deep" nor the folder below it exists yet, so the parents have to be created too.
    ensure_data_folders(data);
    for (const char* sub : {"DB", "Config", "Logs", "Tickets"})
        EXPECT_TRUE(fs::is_directory(data / sub)) << sub;

    // Running again on existing folders keeps what they hold.
    const fs::path keep = data / "Logs" / "app_20250131.log";
    { std::ofstream(keep) << "line\n"; }
    // The temporary stream closed at the end of its statement, so the log file is complete on disk
    // before this second call.
    ASSERT_NO_THROW(ensure_data_folders(data));
    EXPECT_TRUE(fs::exists(keep));

    // One missing sub-folder is recreated at the next start.
    fs::remove_all(data / "Tickets");
    ensure_data_folders(data);
    EXPECT_TRUE(fs::is_directory(data / "Tickets"));

    // A file where a folder must go is an error the caller sees.
    { std::ofstream(root / "plain_file") << "x"; }
    EXPECT_THROW(ensure_data_folders(root / "plain_file" / "VelmoraPOS"), fs::filesystem_error);
}

}  // namespace
}  // namespace pos
