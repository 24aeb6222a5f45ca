/*
 * Checks backup_database() from the call to the file on disk and the Spanish message it returns.
 * The first part runs the real dump program and restores its output; the later part puts scripts
 * named mysqldump on PATH to provoke stalls, failures and missing programs, and to record what the
 * program was given. The tests share a fixture with a private temp folder, a fixed clock and a
 * captured log. Whatever the outcome, no option file may remain, and after a failure no dump
 * either.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_errors.h"
#include "core/db/driver_connection.h"
#include "db/backup_support.h"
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
using test::RestoredDump;
using test::ScopedAccount;
using test::ScopedEnv;
using test::TempDir;
using test::TestDatabase;
using test::write_file;

// Bare names in no set order. A folder that does not exist makes the iterator throw, so callers
// that allow for that check first.
std::vector<std::string> entries_of(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

// The fixed clock's time, 2025-03-03 14:05:09, in the form the backup uses. Two backups in one
// test get the same name and need different folders.
constexpr const char* FILE_NAME = "backup_20250303_140509.sql";

// Each test runs with a private TMPDIR, so the option file's folder can be
// checked for leftovers, and with the fixed clock of 3 March 2025 14:05:09.
class BackupTest : public ::testing::Test {
  protected:
    // Members are set up from top to bottom, and the order counts: tmp is made in the ordinary
    // temp folder before TMPDIR is changed, and the private folder inside it exists before TMPDIR
    // names it.
    TempDir tmp{"velmora-backup-test"};
    fs::path private_tmp = tmp.path() / "tmp";
    // The value is not needed; the member is there so that the folder is created at this point of
    // the set-up.
    bool made_tmp = fs::create_directory(private_tmp);
    ScopedEnv tmpdir{"TMPDIR", private_tmp.string()};
    TestDatabase db;
    MemoryCredentialStore credentials;
    FixedClock clock;
    LogCapture log;

    // The manager is handed the fixture's log, credentials and clock, so it must not outlive the
    // test that holds it.
    std::unique_ptr<DatabaseManager> make_manager(nlohmann::json settings) {
        return std::make_unique<DatabaseManager>(settings, log.logger(), tmp.path(), credentials,
                                                 clock);
    }
    std::unique_ptr<DatabaseManager> make_manager() { return make_manager(db.mysql_json()); }

    // The text after the check is evaluated only if the check fails, and then the list has an
    // entry, so front() is never called on an empty one.
    void expect_no_option_files_left() {
        EXPECT_TRUE(entries_of(private_tmp).empty())
            << "left in the temp folder: " << entries_of(private_tmp).front();
    }
    // A failed backup leaves neither the dump nor its partial file.
    static void expect_no_dump_in(const fs::path& dir) {
        EXPECT_TRUE(!fs::exists(dir) || entries_of(dir).empty())
            << "left in the backup folder: " << entries_of(dir).front();
    }
    // A stand-in for the dump program, first on PATH while the object lives.
    struct StandIn {
        // The old PATH stays behind the new folder, so the script still finds the system's
        // programs. It is read before the variable is replaced.
        StandIn(const fs::path& bin, const std::string& script)
            : path("PATH", bin.string() + ":" + std::getenv("PATH")) {
            fs::create_directories(bin);
            write_file(bin / "mysqldump", script, fs::perms::owner_all);
        }
        ScopedEnv path;
    };
};

// Begins the message when the dump itself fails; the tests append the cause. A program that cannot
// be found is told without it.
constexpr const char* FAILED =
    "No se pudo hacer la copia de seguridad (no se guardó ningún archivo). ";

// --- the real dump program ---------------------------------------------------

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
    // CHECKSUM TABLE answers with the table's name first and the checksum second, hence column 1.
    f.checksum = MySQLCursor(conn).execute("CHECKSUM TABLE " + name).fetchone()->at(1).to_string();
    return f;
}

TEST_F(BackupTest, WritesTheDumpNamedByTheClockAndItRestores) {
    // Letters such as ñ, é and € take more than one byte in UTF-8, so a wrong character set in the
    // dump or the restore would change them.
    test::seed_row(db, "categoria", {{"categoria_nombre", "Bebidas ñandú"}});
    test::seed_row(db, "carrito_temporal",
                   {{"usuario_id", 1},
                    {"tab_id", 1},
                    {"carrito_data", R"({"nombre":"Café €","cantidad":1.5})"}});
    auto manager = make_manager();

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    ASSERT_TRUE(r.ok) << r.message;
    // The message names the absolute path, whatever form the folder was given in.
    const fs::path file = fs::absolute(out / FILE_NAME);
    EXPECT_EQ(r.message, "Backup en: " + file.string());
    ASSERT_TRUE(fs::is_regular_file(file));
    expect_no_option_files_left();

    EXPECT_EQ(entries_of(out), std::vector<std::string>{FILE_NAME}) << "a partial file is left";
    EXPECT_NE(read_file(file).find("-- Dump completed"), std::string::npos);

    // Must live to the end of the test, because the restored database is dropped together with it.
    const RestoredDump restore(file, db.settings(), tmp.path());
    ASSERT_TRUE(restore.restored());
    const std::string& restored = restore.name();
    // One connection reads both databases, the restored one and the original.
    auto admin = test::admin_connection();

    for (const char* table : {"categoria", "usuario", "rol", "empresa_config", "metodo_pago",
                              "tasa_dia", "carrito_temporal"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(fingerprint(*admin, restored, table), fingerprint(*admin, db.name(), table));
    }
    auto cart = MySQLCursor(*admin)
                    .execute("SELECT carrito_data FROM `" + restored + "`.carrito_temporal")
                    .fetchone();
    ASSERT_TRUE(cart);
    // Compares the text itself, so a difference in the accented letters is readable in the
    // failure, which a checksum would not show.
    EXPECT_EQ(cart->at(0).to_string(), R"({"nombre":"Café €","cantidad":1.5})");
}

// The option file's quoting: a password with quotes, a backslash, a comment
// sign and blanks must still log the dump in.
TEST_F(BackupTest, APasswordWithSpecialCharactersStillLogsTheDumpIn) {
    // The password ends in a backslash, which puts it right before the closing quote of the option
    // file.
    const ScopedAccount account("a\"b\\c'd #e f\\", db.name());

    nlohmann::json settings = db.mysql_json();
    settings["user"] = account.user();
    settings["password"] = account.password();
    auto manager = make_manager(settings);
    const Result r = manager->backup_database(tmp.path() / "out");
    ASSERT_TRUE(r.ok) << r.message;
    // Finding a table definition shows that the account got in and could read the structure, not
    // merely that a file was made.
    EXPECT_NE(read_file(tmp.path() / "out" / FILE_NAME).find("CREATE TABLE `carrito_temporal`"),
              std::string::npos);
    expect_no_option_files_left();
}

TEST_F(BackupTest, AnUnknownDatabaseIsToldInSpanishAndLeavesNoFile) {
    // The manager is made while the database still exists, so the failure falls into the backup
    // and not into the set-up.
    auto manager = make_manager();
    db.exec("DROP DATABASE `" + db.name() + "`");  // the dump can no longer reach it

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    // 1049 is the server's code for an unknown database. The user gets the sentence made for it,
    // while the English text of the driver is looked for in the log.
    EXPECT_EQ(r, (Result{false, FAILED + *connection_failure_text(
                                             1049, server_address(db.settings()), db.name())}))
        << r.message;
    expect_no_dump_in(out);
    expect_no_option_files_left();
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Unknown database"))
        << "the driver's own text goes to the log";
}

TEST_F(BackupTest, TablesOfAnotherEngineAreNamedInTheAnswer) {
    auto manager = make_manager();
    // The dump runs with --single-transaction, whose common snapshot covers InnoDB but not Aria.
    // The copy still succeeds, so the answer is ok with a notice behind the path.
    db.exec("CREATE TABLE notas_aria (id INT PRIMARY KEY) ENGINE=Aria");
    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "Backup en: " + fs::absolute(out / FILE_NAME).string() +
                             "\nAviso: la tabla notas_aria no es InnoDB: se copió fuera de la foto "
                             "común de las demás y puede no coincidir con ellas");
    db.exec("CREATE TABLE notas_memoria (id INT PRIMARY KEY) ENGINE=MEMORY");
    // Goes to another folder, as the fixed clock would give the same file name again. With two
    // tables the notice changes to the plural and lists both names.
    const Result both = manager->backup_database(tmp.path() / "again");
    ASSERT_TRUE(both.ok) << both.message;
    EXPECT_NE(both.message.find("\nAviso: las tablas notas_aria, notas_memoria no son InnoDB"),
              std::string::npos)
        << both.message;
}

// A lock another connection holds on a table keeps the dump waiting while the
// server answers: the answer says so, not that the server is silent.
TEST_F(BackupTest, AWaitOnATableLockIsToldAsSuchNotAsASilentServer) {
    nlohmann::json settings = db.mysql_json();
    // Two seconds keep the test short; the same number must appear in the message.
    settings["read_timeout"] = 2;
    auto manager = make_manager(settings);
    auto holder = test::admin_connection();
    // The lock belongs to this connection, so holder has to stay open until the backup has given
    // up.
    MySQLCursor(*holder).execute("LOCK TABLES " + test::quote_identifier(db.name()) +
                                 ".caja WRITE");

    const auto started = std::chrono::steady_clock::now();
    const Result r = manager->backup_database(tmp.path() / "out");
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Released before the checks, so nothing after this has to wait for the table.
    MySQLCursor(*holder).execute("UNLOCK TABLES");
    EXPECT_EQ(r, (Result{false, FAILED + std::string("El servidor de base de datos ") +
                                    server_address(db.settings()) +
                                    " responde, pero la copia esperó 2 s un bloqueo de tabla que "
                                    "tiene otra conexión (\"Waiting for table metadata lock\"): "
                                    "vuelva a intentarlo cuando termine esa operación"}))
        << r.message;
    // At least the full read time-out must pass, and the upper bound shows that the wait is given
    // up soon after it.
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 6.0);
    expect_no_dump_in(tmp.path() / "out");
    expect_no_option_files_left();
}

// A dump that writes nothing while the server answers and shows no lock wait
// is ended after twice the read time-out.
TEST_F(BackupTest, ADumpThatNeverProgressesIsEndedAndToldSo) {
    nlohmann::json settings = db.mysql_json();
    // Twice this gives the 2 s named in the message and used as the lower bound below.
    settings["read_timeout"] = 1;
    auto manager = make_manager(settings);
    // exec lets sleep take the shell's place, so ending the process ends the sleep too. Left alone
    // it would run for 60 s, far beyond the upper bound.
    const StandIn silent(tmp.path() / "bin", "#!/bin/sh\nexec sleep 60\n");

    const auto started = std::chrono::steady_clock::now();
    const Result r = manager->backup_database(tmp.path() / "out");
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r, (Result{false, FAILED + std::string("El servidor de base de datos ") +
                                    server_address(db.settings()) +
                                    " responde, pero la copia no avanzó en 2 s: vuelva a "
                                    "intentarlo más tarde"}))
        << r.message;
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 5.0);
    expect_no_dump_in(tmp.path() / "out");
}

struct DefaultFolderCase {
    const char* label;
    // No folder and an empty path are different values that must lead to the same default.
    std::optional<fs::path> folder;
};

// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const DefaultFolderCase& c, std::ostream* os) { *os << c.label; }

class BackupDefaultFolder : public BackupTest,
                            public ::testing::WithParamInterface<DefaultFolderCase> {};

TEST_P(BackupDefaultFolder, IsBackupsUnderTheWorkingFolder) {
    auto manager = make_manager();
    const fs::path work = tmp.path() / "cwd";
    fs::create_directory(work);
    const fs::path before = fs::current_path();
    // The default folder is relative, so the test moves the process into a folder of its own
    // instead of filling the real working folder.
    fs::current_path(work);
    const Result r = manager->backup_database(GetParam().folder);
    // Put back before the checks, because a failed ASSERT returns at once and would leave the
    // process in a folder that is about to be removed.
    fs::current_path(before);

    ASSERT_TRUE(r.ok) << r.message;
    // canonical() resolves links in the temp path, as the system does when it reports the working
    // folder; otherwise equal folders could compare as different texts.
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
    // A plain function pointer is enough, since the lambdas of the cases capture nothing.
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
    // Gives "bin::absent" with full paths: a folder without a usable program, an empty entry and a
    // folder that does not exist. The search has to get past all three.
    ScopedEnv path("PATH", bin.string() + "::" + (tmp.path() / "absent").string());
    const fs::path cwd_before = fs::current_path();
    fs::current_path(tmp.path());  // the empty entry means this folder: nothing there either

    const fs::path out = tmp.path() / "a" / "b" / "c";
    const Result r = manager->backup_database(out);
    fs::current_path(cwd_before);

    EXPECT_EQ(r, (Result{false, "mysqldump no encontrado"})) << r.message;
    // The target folder is made with its missing parents and stays, though empty, even if the
    // program is not found.
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_TRUE(entries_of(out).empty());
    expect_no_option_files_left();
}

// The last two cases have an entry of the right name that must be passed over: a file without the
// execute bit, and a folder, which normally has that bit, so the bit alone does not decide.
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
// text into $H5_RECORD, prints a partial dump and $H5_TRAILER, then fails
// as told ($H5_EXIT; "kill" ends it by a signal).
constexpr const char* FAKE_DUMP = R"SH(#!/bin/sh
PATH=/usr/bin:/bin
printf '%s\n' "$@" > "$H5_RECORD/args"
opt="${1#--defaults-extra-file=}"
printf '%s' "$opt" > "$H5_RECORD/optpath"
stat -c %a "$opt" > "$H5_RECORD/mode"
stat -c %a "$(dirname "$opt")" > "$H5_RECORD/dirmode"
cat "$opt" > "$H5_RECORD/optfile"
printf -- '-- partial dump\n'
printf '%s' "$H5_TRAILER"
printf '%s' "$H5_STDERR" >&2
[ "$H5_EXIT" = kill ] && kill -KILL $$
exit "$H5_EXIT"
)SH";

// The line that marks a complete dump. A backup whose output lacks it fails even if the program
// ends with 0.
constexpr const char* TRAILER = "-- Dump completed on 2025-03-03 14:05:09\n";

// One run of the scripted dump: how it ends, what it prints on each stream and what the user is
// told. With told_code other than 0 the message is built in the test, because it holds the
// server's address and the database name, which are known only at run time.
struct FakeDumpCase {
    const char* label;
    std::string exit_code;
    std::string stderr_text;
    std::string trailer;
    Result expected;         // message empty: the success message
    unsigned told_code = 0;  // the message is the sentence for this failure of the link
};

void PrintTo(const FakeDumpCase& c, std::ostream* os) { *os << c.label; }

class BackupWithFakeDump : public BackupTest, public ::testing::WithParamInterface<FakeDumpCase> {
  protected:
    fs::path bin = tmp.path() / "bin";
    fs::path record = tmp.path() / "record";

    // Only places the script and the folder for its records; PATH is changed by the test itself,
    // after the manager is made.
    void SetUp() override {
        fs::create_directory(bin);
        fs::create_directory(record);
        write_file(bin / "mysqldump", FAKE_DUMP, fs::perms::owner_all);
    }
};

// Runs the script in place of the dump program and then reads the records it left. The result is
// checked in one of three ways: success with the file's exact content, the sentence for a known
// error code, or the literal message of the case. The checks on arguments, modes and clean-up
// below apply to every case, also to the failed ones.
TEST_P(BackupWithFakeDump, PassesThePasswordOnlyThroughAPrivateOptionFile) {
    const FakeDumpCase& c = GetParam();
    nlohmann::json settings = db.mysql_json();
    // Given as text on purpose; the recorded arguments further down must hold the same number.
    settings["port"] = std::to_string(db.settings().port);  // normalised to an integer
    auto manager = make_manager(settings);

    // The missing folder comes first and must not stop the search. No system folder is left in
    // PATH, which is why the script sets its own.
    ScopedEnv path("PATH", (tmp.path() / "absent").string() + ":" + bin.string());
    // The script gets its orders through these inherited variables, since its arguments are what
    // is being tested.
    ScopedEnv rec("H5_RECORD", record.string());
    ScopedEnv err("H5_STDERR", c.stderr_text);
    ScopedEnv code("H5_EXIT", c.exit_code);
    ScopedEnv trailer("H5_TRAILER", c.trailer);

    const fs::path out = tmp.path() / "out";
    const Result r = manager->backup_database(out);
    const fs::path file = fs::absolute(out / FILE_NAME);
    if (c.expected.ok) {
        EXPECT_EQ(r, (Result{true, "Backup en: " + file.string()}));
        // The program's output goes into the file unchanged.
        EXPECT_EQ(read_file(file), "-- partial dump\n" + c.trailer);
        EXPECT_EQ(entries_of(out), std::vector<std::string>{FILE_NAME});
    } else if (c.told_code != 0) {
        EXPECT_EQ(
            r, (Result{false, FAILED + *connection_failure_text(
                                           c.told_code, server_address(db.settings()), db.name())}))
            << r.message;
        expect_no_dump_in(out);
    } else {
        EXPECT_EQ(r, c.expected);
        expect_no_dump_in(out);
    }
    if (!c.stderr_text.empty()) {
        // The first ten characters are enough to recognise the text, for example "mysqldump:" in
        // the refused case.
        EXPECT_TRUE(log.contains_fragment(spdlog::level::warn, c.stderr_text.substr(0, 10)))
            << "the program's own text goes to the log";
    }

    const ConnectionSettings& s = db.settings();
    const std::string optpath = read_file(record / "optpath");
    ASSERT_FALSE(optpath.empty()) << "the stand-in did not run";
    // The whole list is compared, so an added or moved argument fails. The option file has to stay
    // first: the MySQL and MariaDB programs accept --defaults-extra-file only in that place.
    EXPECT_EQ(test::lines_of(read_file(record / "args")),
              (std::vector<std::string>{"--defaults-extra-file=" + optpath, "--host=" + s.host,
                                        "--user=" + s.user, "--port=" + std::to_string(s.port),
                                        "--single-transaction", "--comments", s.database}));
    // An empty text is found at position 0 of any string, so the search below makes sense only
    // with a real password.
    ASSERT_FALSE(s.password.empty());
    EXPECT_EQ(read_file(record / "args").find(s.password), std::string::npos);
    // The script noted both modes while it ran, as the file is gone by now. 600 and 700 mean that
    // the owner alone can read the file and enter its folder.
    EXPECT_EQ(read_file(record / "mode"), "600\n");
    EXPECT_EQ(read_file(record / "dirmode"), "700\n");
    EXPECT_EQ(read_file(record / "optfile"), "[client]\npassword=\"" + s.password + "\"\n");
    // Two levels up is TMPDIR, so the option file lies in a folder of its own and not directly
    // among other temp files.
    EXPECT_EQ(fs::path(optpath).parent_path().parent_path(), private_tmp);

    // Holds even where the script was killed: the clean-up is the caller's task and does not
    // depend on how the program ends.
    EXPECT_FALSE(fs::exists(optpath));
    expect_no_option_files_left();
}

// The cases separate the signs of failure: exit 0 without the closing line fails, and exit 5 with
// it fails too. In the refused case the number 1045 in the program's error text selects the
// sentence. Signal 9 is the KILL the script sends to itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupWithFakeDump,
    ::testing::Values(
        FakeDumpCase{"success", "0", "a warning on stderr\n", TRAILER, {true, ""}},
        // Cut short, as once seen at quit: the program said nothing wrong.
        FakeDumpCase{"no_closing_line",
                     "0",
                     "",
                     "",
                     {false, std::string(FAILED) +
                                 "El archivo quedó incompleto: mysqldump terminó sin escribir su "
                                 "línea de cierre (\"-- Dump completed\")"}},
        FakeDumpCase{"refused_account",
                     "2",
                     "mysqldump: Got error: 1045: \"Access denied for user 'x'\" when trying to "
                     "connect\n",
                     "",
                     {false, ""},
                     1045},
        FakeDumpCase{"silent_failure",
                     "5",
                     "",
                     TRAILER,
                     {false, std::string(FAILED) + "El programa mysqldump terminó con el código 5; "
                                                   "el detalle quedó en el registro"}},
        FakeDumpCase{"killed",
                     "kill",
                     "",
                     "",
                     {false, std::string(FAILED) + "El programa mysqldump terminó por la señal 9; "
                                                   "el detalle quedó en el registro"}}),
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
    // A JSON null, not an empty text, to cover settings in which no password has been filled in.
    settings["password"] = nullptr;  // read as empty
    auto manager = make_manager(settings);
    ScopedEnv path("PATH", bin.string());
    ScopedEnv rec("H5_RECORD", record.string());
    ScopedEnv err("H5_STDERR", "");
    ScopedEnv code("H5_EXIT", "0");
    ScopedEnv trailer("H5_TRAILER", TRAILER);

    const Result r = manager->backup_database(tmp.path() / "out");
    ASSERT_TRUE(r.ok) << r.message;
    // The line is written although the password is empty. --defaults-extra-file is read besides
    // the usual option files, so without it a password set in one of those could be used.
    EXPECT_EQ(read_file(record / "optfile"), "[client]\npassword=\"\"\n");
    EXPECT_EQ(read_file(record / "mode"), "600\n");
    expect_no_option_files_left();
}

TEST_F(BackupTest, AProgramThatCannotStartLeavesNoOptionFile) {
    auto manager = make_manager();
    const fs::path bin = tmp.path() / "bin";
    fs::create_directory(bin);
    // The file exists and may be executed, so the search accepts it; the start then fails because
    // its interpreter does not exist. That is a different case from a program that is not found,
    // and the message names the path that was tried.
    write_file(bin / "mysqldump", "#!/nonexistent/interpreter\n", fs::perms::owner_all);
    ScopedEnv path("PATH", bin.string());

    const Result r = manager->backup_database(tmp.path() / "out");
    EXPECT_EQ(
        r, (Result{false, FAILED + std::string("No se pudo iniciar el programa ") +
                              (bin / "mysqldump").string() + "; el detalle quedó en el registro"}));
    expect_no_dump_in(tmp.path() / "out");
    expect_no_option_files_left();
}

TEST_F(BackupTest, ATemporaryFolderThatCannotBeUsedIsReportedNotThrown) {
    auto manager = make_manager();
    const fs::path absent = tmp.path() / "no" / "such" / "dir";
    // Replaces the fixture's TMPDIR for this test, so the folder for the option file cannot be
    // made.
    ScopedEnv bad("TMPDIR", absent.string());
    // Declared outside because EXPECT_NO_THROW puts its statement in a block of its own, and the
    // checks below need the value.
    Result r;
    EXPECT_NO_THROW(r = manager->backup_database(tmp.path() / "out"));
    EXPECT_FALSE(r.ok);
    // rfind() with position 0 tests only the beginning of the text, so 0 means that the message
    // starts this way. What follows is the reason, checked separately.
    EXPECT_EQ(r.message.rfind(FAILED + std::string("No se pudo escribir en ") + absent.string(), 0),
              0u)
        << r.message;
    EXPECT_NE(r.message.find(": la carpeta no existe"), std::string::npos) << r.message;
    expect_no_dump_in(tmp.path() / "out");
}

}  // namespace
}  // namespace pos
