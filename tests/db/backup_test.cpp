#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::FixedClock;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::read_file;
using test::ScopedAccount;
using test::ScopedEnv;
using test::TempDir;
using test::TestDatabase;

void write_file(const fs::path& p, const std::string& text, fs::perms perms) {
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, perms);
}

std::vector<std::string> entries_of(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

constexpr const char* FILE_NAME = "backup_20250303_140509.sql";

// Each test runs with a private TMPDIR, so the option file's folder can be
// checked for leftovers, and with the fixed clock of 3 March 2025 14:05:09.
class BackupTest : public ::testing::Test {
  protected:
    TempDir tmp{"velmora-backup-test"};
    fs::path private_tmp = tmp.path() / "tmp";
    bool made_tmp = fs::create_directory(private_tmp);
    ScopedEnv tmpdir{"TMPDIR", private_tmp.string()};
    TestDatabase db;
    MemoryCredentialStore credentials;
    FixedClock clock;
    LogCapture log;

    std::unique_ptr<DatabaseManager> make_manager(nlohmann::json settings) {
        return std::make_unique<DatabaseManager>(settings, log.logger(), tmp.path(), credentials,
                                                 clock);
    }
    std::unique_ptr<DatabaseManager> make_manager() { return make_manager(db.mysql_json()); }

    void expect_no_option_files_left() {
        EXPECT_TRUE(entries_of(private_tmp).empty())
            << "left in the temp folder: " << entries_of(private_tmp).front();
    }
};

// --- the real dump program ---------------------------------------------------

// Runs the `mariadb` client on an option file of the test's own.
int run_client(const fs::path& option_file, const std::string& args) {
    const std::string cmd =
        "mariadb --defaults-file='" + option_file.string() + "' " + args + " 2>&1";
    return std::system(cmd.c_str());
}

fs::path client_option_file(const fs::path& dir, const ConnectionSettings& s) {
    const fs::path p = dir / "client.cnf";
    write_file(p,
               "[client]\nhost=" + s.host + "\nport=" + std::to_string(s.port) +
                   "\nuser=" + s.user + "\npassword=\"" + s.password + "\"\n",
               fs::perms::owner_read | fs::perms::owner_write);
    return p;
}

struct TableFingerprint {
    std::int64_t rows = 0;
    std::string checksum;
    bool operator==(const TableFingerprint&) const = default;
};

TableFingerprint fingerprint(DriverConnection& conn, const std::string& database,
                             const std::string& table) {
    const std::string name = "`" + database + "`.`" + table + "`";
    TableFingerprint f;
    f.rows = MySQLCursor(conn).execute("SELECT COUNT(*) FROM " + name).fetchone()->at(0).to_int();
    f.checksum = MySQLCursor(conn).execute("CHECKSUM TABLE " + name).fetchone()->at(1).to_string();
    return f;
}

TEST_F(BackupTest, WritesTheDumpNamedByTheClockAndItRestores) {
    test::seed_row(db, "categoria", {{"categoria_nombre", "Bebidas ñandú"}});
    test::seed_row(db, "carrito_temporal",
                   {{"usuario_id", 1},
                    {"tab_id", 1},
                    {"carrito_data", R"({"nombre":"Café €","cantidad":1.5})"}});
    auto manager = make_manager();

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    ASSERT_TRUE(r.ok) << r.message;
    const fs::path file = fs::absolute(out / FILE_NAME);
    EXPECT_EQ(r.message, "Backup en: " + file.string());
    ASSERT_TRUE(fs::is_regular_file(file));
    expect_no_option_files_left();

    const std::string restored = "velmora_h5_restore_" + test::unique_suffix();
    test::DatabaseCleanup drop(restored);
    auto admin = test::admin_connection();
    MySQLCursor(*admin).execute("CREATE DATABASE " + test::quote_identifier(restored) +
                                " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");

    const fs::path opt = client_option_file(tmp.path(), db.settings());
    ASSERT_EQ(run_client(opt, restored + " < '" + file.string() + "'"), 0);

    for (const char* table : {"categoria", "usuario", "rol", "empresa_config", "metodo_pago",
                              "tasa_dia", "carrito_temporal"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(fingerprint(*admin, restored, table), fingerprint(*admin, db.name(), table));
    }
    auto cart = MySQLCursor(*admin)
                    .execute("SELECT carrito_data FROM `" + restored + "`.carrito_temporal")
                    .fetchone();
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->at(0).to_string(), R"({"nombre":"Café €","cantidad":1.5})");
}

// The option file's quoting: a password with quotes, a backslash, a comment
// sign and blanks must still log the dump in.
TEST_F(BackupTest, APasswordWithSpecialCharactersStillLogsTheDumpIn) {
    const ScopedAccount account("a\"b\\c'd #e f\\", db.name());

    nlohmann::json settings = db.mysql_json();
    settings["user"] = account.user();
    settings["password"] = account.password();
    auto manager = make_manager(settings);
    const Result r = manager->backup_database(tmp.path() / "out");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(read_file(tmp.path() / "out" / FILE_NAME).find("CREATE TABLE `carrito_temporal`"),
              std::string::npos);
    expect_no_option_files_left();
}

TEST_F(BackupTest, AFailingDumpReportsItsErrorAndLeavesNoOptionFile) {
    auto manager = make_manager();
    db.exec("DROP DATABASE `" + db.name() + "`");  // the dump now fails on its own

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Unknown database"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::exists(out / FILE_NAME)) << "the partly written file stays";
    expect_no_option_files_left();
}

struct DefaultFolderCase {
    const char* label;
    std::optional<fs::path> folder;
};

void PrintTo(const DefaultFolderCase& c, std::ostream* os) { *os << c.label; }

class BackupDefaultFolder : public BackupTest,
                            public ::testing::WithParamInterface<DefaultFolderCase> {};

TEST_P(BackupDefaultFolder, IsBackupsUnderTheWorkingFolder) {
    auto manager = make_manager();
    const fs::path work = tmp.path() / "cwd";
    fs::create_directory(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    const Result r = manager->backup_database(GetParam().folder);
    fs::current_path(before);

    ASSERT_TRUE(r.ok) << r.message;
    const fs::path file = fs::canonical(work) / "Backups" / FILE_NAME;
    EXPECT_EQ(r.message, "Backup en: " + file.string());
    EXPECT_TRUE(fs::is_regular_file(file));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupDefaultFolder,
                         ::testing::Values(DefaultFolderCase{"none", std::nullopt},
                                           DefaultFolderCase{"empty", fs::path()}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the program lookup ------------------------------------------------------

struct MissingProgramCase {
    const char* label;
    void (*prepare)(const fs::path& bin);  // what the only PATH folder holds
};

void PrintTo(const MissingProgramCase& c, std::ostream* os) { *os << c.label; }

class BackupWithoutProgram : public BackupTest,
                             public ::testing::WithParamInterface<MissingProgramCase> {};

TEST_P(BackupWithoutProgram, ReportsItAndKeepsTheNewFolder) {
    auto manager = make_manager();
    const fs::path bin = tmp.path() / "bin";
    fs::create_directory(bin);
    GetParam().prepare(bin);
    ScopedEnv path("PATH", bin.string() + "::" + (tmp.path() / "absent").string());
    const fs::path cwd_before = fs::current_path();
    fs::current_path(tmp.path());  // the empty entry means this folder: nothing there either

    const fs::path out = tmp.path() / "a" / "b" / "c";
    const Result r = manager->backup_database(out);
    fs::current_path(cwd_before);

    EXPECT_EQ(r, (Result{false, "mysqldump no encontrado"}));
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_TRUE(entries_of(out).empty());
    expect_no_option_files_left();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupWithoutProgram,
    ::testing::Values(MissingProgramCase{"empty_folder", [](const fs::path&) {}},
                      MissingProgramCase{"not_executable",
                                         [](const fs::path& bin) {
                                             write_file(
                                                 bin / "mysqldump", "#!/bin/sh\nexit 0\n",
                                                 fs::perms::owner_read | fs::perms::owner_write);
                                         }},
                      MissingProgramCase{
                          "a_folder_of_that_name",
                          [](const fs::path& bin) { fs::create_directory(bin / "mysqldump"); }}),
    [](const auto& info) { return std::string(info.param.label); });

// --- a stand-in dump program that records what it was given ----------------

// Writes its arguments, the option file's mode, its folder's mode and its
// text into $H5_RECORD, prints a partial dump, then fails as told.
constexpr const char* FAKE_DUMP = R"SH(#!/bin/sh
PATH=/usr/bin:/bin
printf '%s\n' "$@" > "$H5_RECORD/args"
opt="${1#--defaults-extra-file=}"
printf '%s' "$opt" > "$H5_RECORD/optpath"
stat -c %a "$opt" > "$H5_RECORD/mode"
stat -c %a "$(dirname "$opt")" > "$H5_RECORD/dirmode"
cat "$opt" > "$H5_RECORD/optfile"
printf -- '-- partial dump\n'
printf '%s' "$H5_STDERR" >&2
exit "$H5_EXIT"
)SH";

struct FakeDumpCase {
    const char* label;
    int exit_code;
    std::string stderr_text;
    Result expected;  // message empty: the success message
};

void PrintTo(const FakeDumpCase& c, std::ostream* os) { *os << c.label; }

class BackupWithFakeDump : public BackupTest, public ::testing::WithParamInterface<FakeDumpCase> {
  protected:
    fs::path bin = tmp.path() / "bin";
    fs::path record = tmp.path() / "record";

    void SetUp() override {
        fs::create_directory(bin);
        fs::create_directory(record);
        write_file(bin / "mysqldump", FAKE_DUMP, fs::perms::owner_all);
    }
};

TEST_P(BackupWithFakeDump, PassesThePasswordOnlyThroughAPrivateOptionFile) {
    const FakeDumpCase& c = GetParam();
    nlohmann::json settings = db.mysql_json();
    settings["port"] = std::to_string(db.settings().port);  // normalised to an integer
    auto manager = make_manager(settings);

    ScopedEnv path("PATH", (tmp.path() / "absent").string() + ":" + bin.string());
    ScopedEnv rec("H5_RECORD", record.string());
    ScopedEnv err("H5_STDERR", c.stderr_text);
    ScopedEnv code("H5_EXIT", std::to_string(c.exit_code));

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    const fs::path file = fs::absolute(out / FILE_NAME);
    if (c.expected.ok) {
        EXPECT_EQ(r, (Result{true, "Backup en: " + file.string()}));
    } else {
        EXPECT_EQ(r, c.expected);
    }

    const ConnectionSettings& s = db.settings();
    const std::string optpath = read_file(record / "optpath");
    ASSERT_FALSE(optpath.empty()) << "the stand-in did not run";
    EXPECT_EQ(test::lines_of(read_file(record / "args")),
              (std::vector<std::string>{"--defaults-extra-file=" + optpath, "--host=" + s.host,
                                        "--user=" + s.user, "--port=" + std::to_string(s.port),
                                        s.database}));
    ASSERT_FALSE(s.password.empty());
    EXPECT_EQ(read_file(record / "args").find(s.password), std::string::npos);
    EXPECT_EQ(read_file(record / "mode"), "600\n");
    EXPECT_EQ(read_file(record / "dirmode"), "700\n");
    EXPECT_EQ(read_file(record / "optfile"), "[client]\npassword=\"" + s.password + "\"\n");
    EXPECT_EQ(fs::path(optpath).parent_path().parent_path(), private_tmp);

    EXPECT_FALSE(fs::exists(optpath));
    expect_no_option_files_left();
    // The program's output goes into the file unchanged, also when it failed.
    EXPECT_EQ(read_file(file), "-- partial dump\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupWithFakeDump,
    ::testing::Values(FakeDumpCase{"success", 0, "a warning on stderr\n", {true, ""}},
                      FakeDumpCase{"error_text",
                                   2,
                                   "mysqldump: Got error: 1045: Access denied\n",
                                   {false, "mysqldump: Got error: 1045: Access denied"}},
                      FakeDumpCase{
                          "silent_failure", 5, "", {false, "mysqldump terminó con código 5"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupTest, AnEmptyPasswordIsStillWrittenToTheOptionFile) {
    // A short-lived loopback account without a password, allowed only the
    // test database.
    const ScopedAccount account("", db.name());

    const fs::path bin = tmp.path() / "bin";
    const fs::path record = tmp.path() / "record";
    fs::create_directory(bin);
    fs::create_directory(record);
    write_file(bin / "mysqldump", FAKE_DUMP, fs::perms::owner_all);

    nlohmann::json settings = db.mysql_json();
    settings["user"] = account.user();
    settings["password"] = nullptr;  // read as empty
    auto manager = make_manager(settings);
    ScopedEnv path("PATH", bin.string());
    ScopedEnv rec("H5_RECORD", record.string());
    ScopedEnv err("H5_STDERR", "");
    ScopedEnv code("H5_EXIT", "0");

    const Result r = manager->backup_database(tmp.path() / "out");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(read_file(record / "optfile"), "[client]\npassword=\"\"\n");
    EXPECT_EQ(read_file(record / "mode"), "600\n");
    expect_no_option_files_left();
}

TEST_F(BackupTest, AProgramThatCannotStartLeavesNoOptionFile) {
    auto manager = make_manager();
    const fs::path bin = tmp.path() / "bin";
    fs::create_directory(bin);
    write_file(bin / "mysqldump", "#!/nonexistent/interpreter\n", fs::perms::owner_all);
    ScopedEnv path("PATH", bin.string());

    const Result r = manager->backup_database(tmp.path() / "out");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    expect_no_option_files_left();
}

TEST_F(BackupTest, ATemporaryFolderThatCannotBeUsedIsReportedNotThrown) {
    auto manager = make_manager();
    ScopedEnv bad("TMPDIR", (tmp.path() / "no" / "such" / "dir").string());
    Result r;
    EXPECT_NO_THROW(r = manager->backup_database(tmp.path() / "out"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
}

}  // namespace
}  // namespace pos
