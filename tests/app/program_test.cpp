// Runs the program as a child process, the way the run command does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program_fixture.h"
#include "core/db/connection_pool.h"
#include "core/repositories/user_repository.h"
#include "support/test_database.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Adds to the child-process fixture a settings file fit for the whole GUI start-up and a way to
// read back what the program logged.
class ProgramTest : public test::ProgramFixture {
  protected:
    // The server of `db`; outside addresses point nowhere, so the background
    // checks end at once.
    void write_gui_settings(const test::TestDatabase& db) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before a test starts the child.
        std::ofstream(home_ / "settings.json") << nlohmann::json{
            {"mysql", db.mysql_json()},
            {"services",
             {{"update_url", "http://127.0.0.1:1/version.json"},
              {"monitor_url", "http://127.0.0.1:1"},
              {"dolar_api_url",
               "http://127.0.0.1:1"}}}}.dump(4);
    }
    // Joins the files in no particular order, so look for single lines in the result, not for an
    // order across files. The iterator throws if the folder does not exist, so call this only
    // after a run that has created it.
    std::string log_text() {
        std::stringstream text;
        for (const auto& entry : fs::directory_iterator(home_ / "VelmoraPOS" / "Logs")) {
            text << std::ifstream(entry.path()).rdbuf();
        }
        return text.str();
    }
};

// The GUI start-up in a child: boxes go to the error output
// (VELMORA_CONSOLE_TRACE=1), so nothing waits for a click.
constexpr const char* GUI_ENV = "QT_QPA_PLATFORM=offscreen VELMORA_CONSOLE_TRACE=1";

TEST_F(ProgramTest, ServerDownEndsWithStatusOneAndACriticalLine) {
    write_settings({{"host", "127.0.0.1"}, {"port", 1}, {"user", "nadie"}, {"password", "x"}});
    // The 60 seconds are only a ceiling. The program has to end by itself with status 1; had it
    // stayed up until the signal, a clean quit would give 0.
    const Outcome o = run("", GUI_ENV, /*seconds=*/60);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar la base de datos:\nNo se "
                            "pudo conectar con el servidor de base de datos 127.0.0.1:1: "),
              std::string::npos)
        << o.output;
    // The box must open with the program's own sentence. The driver's wording belongs in the log,
    // where it is looked for further down.
    EXPECT_EQ(o.output.find("[box error] Error Fatal\nNo se pudo iniciar la base de datos:\nCan't"),
              std::string::npos)
        << "the driver's text in the box";
    EXPECT_EQ(o.output.find("screen: login"), std::string::npos)
        << "a window came up after the fatal error";
    // The data folders are made before the database is tried, so they exist even after this
    // failure, and the log has somewhere to go.
    for (const char* folder : {"DB", "Config", "Logs", "Tickets"}) {
        EXPECT_TRUE(fs::is_directory(home_ / "VelmoraPOS" / folder)) << folder;
    }
    const std::string log = log_text();
    // The multiline flag lets ^ and $ match at each line of the log; without it the pattern would
    // have to span the whole text.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] POS_App: Iniciando )"
                        R"(aplicación Sistema POS Modular$)",
                        std::regex::multiline)))
        << log;
    EXPECT_NE(log.find("[CRITICAL] POS_App: Error fatal al iniciar bases de datos: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Can't connect"), std::string::npos) << "the driver's text goes to the log";
    // This line is logged once the database is up, so finding it here would mean that start-up
    // went on past the failure.
    EXPECT_EQ(log.find("Núcleos de base de datos"), std::string::npos) << log;
}

TEST_F(ProgramTest, AnUnmakeableDataFolderShowsTheFatalBox) {
    // A plain file in the middle of the path makes creating the folder below it impossible
    // whatever the user's rights, so the test also holds when run as root.
    std::ofstream(home_ / "a-file") << "x";
    // Port 1 would fail as well, but the box expected below speaks of starting the program, not
    // the database: the folder problem has to come first.
    nlohmann::json settings = {{"mysql", {{"port", 1}}},
                               {"data_dir", (home_ / "a-file" / "datos").string()}};
    std::ofstream(home_ / "settings.json") << settings.dump();
    const Outcome o = run("", GUI_ENV, /*seconds=*/60);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar el programa:\nNo se pudo "
                            "escribir en " +
                            (home_ / "a-file" / "datos").string() +
                            ": una parte de la ruta no es una carpeta"),
              std::string::npos)
        << o.output;
}

// Empty, not JSON, a list, a text, a folder: the start-up names the file and
// its problem in a box, before any failure to reach the server the defaults
// may bring, and leaves the file as it is.
TEST_F(ProgramTest, ABrokenSettingsFileIsNamedInABoxBeforeAnyConnectionError) {
    const fs::path file = home_ / "settings.json";
    // Each case pairs the file's content with the words expected about it; no content stands for a
    // folder in the file's place.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"", "está vacío"},
        {"{mysql: nope", "no es válido: no está escrito en JSON"},
        {"[1, 2]", "no es válido: contiene una lista en lugar de un objeto JSON"},
        {"\"127.0.0.1\"", "no es válido: contiene un texto en lugar de un objeto JSON"},
        {std::nullopt, "es una carpeta, no un archivo"},
    };
    for (const auto& [content, problem] : cases) {
        SCOPED_TRACE(problem);
        // Clears the log of the previous case, so that the warning found below was written by this
        // run.
        fs::remove_all(home_ / "VelmoraPOS");
        fs::remove_all(file);
        if (content) {
            std::ofstream(file, std::ios::trunc) << *content;
        } else {
            fs::create_directory(file);
        }
        const Outcome o = run("", GUI_ENV, /*seconds=*/60);
        const std::string told = "El archivo de configuración " + file.string() + " " + problem +
                                 ". El programa lo ignoró y usa los valores predeterminados";
        const auto box = o.output.find("[box warning] Atención\n" + told);
        EXPECT_NE(box, std::string::npos) << o.output;
        // A fatal box is allowed but not required: the default settings may or may not reach a
        // server on the machine running the test. For the same reason the exit status is left
        // unchecked.
        const auto fatal = o.output.find("[box error]");
        if (fatal != std::string::npos) EXPECT_LT(box, fatal) << o.output;
        EXPECT_NE(log_text().find("[WARNING] POS_App: " + told), std::string::npos) << log_text();
        // The file must come back byte for byte, so a start-up that rewrote it with default values
        // would fail here.
        if (content) {
            std::stringstream now;
            now << std::ifstream(file).rdbuf();
            EXPECT_EQ(now.str(), *content);
        } else {
            EXPECT_TRUE(fs::is_directory(file));
        }
    }
}

// The log's folder on a disk with no room left: the program starts all the
// same, and says so once, in Spanish.
TEST_F(ProgramTest, AFullDiskUnderTheLogIsToldOnceAndTheProgramStarts) {
    test::TestDatabase db;
    write_gui_settings(db);
    const fs::path logs = home_ / "VelmoraPOS" / "Logs";
    // The folder has to exist beforehand, as it is the mount point for the small disk.
    fs::create_directories(logs);
    // A tmpfs of its own in a mount namespace of the child's, filled up.
    const std::string full_logs = "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs \"" +
                                  logs.string() + "\" && head -c 1000000 /dev/zero > \"" +
                                  logs.string() + "/relleno\"; exec \"$0\" \"$@\"' ";
    const Outcome o = run("", GUI_ENV, /*seconds=*/6, full_logs);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("screen: login"), std::string::npos) << o.output;
    // Stops at "app_" because the rest of the log file's name is not fixed here. The output is
    // checked instead of the log, since the full disk is visible only inside the child's
    // namespace.
    const std::string box =
        "[box warning] Atención\nNo se puede escribir el registro del programa en " +
        logs.string() + "/app_";
    const auto first = o.output.find(box);
    EXPECT_NE(first, std::string::npos) << o.output;
    EXPECT_NE(o.output.find(": el disco está lleno. El programa sigue funcionando"),
              std::string::npos)
        << o.output;
    EXPECT_EQ(o.output.find(box, first + 1), std::string::npos) << "told more than once";
}

TEST_F(ProgramTest, APortOutsideOneTo65535IsRefusedInTheFatalBox) {
    // One value of each kind: a text, zero, a number above the range and a list. Cut down to 16
    // bits, 70000 would become the valid port 4464, so the range must be checked on the full
    // number.
    for (const nlohmann::json& port : {nlohmann::json("abc"), nlohmann::json(0),
                                       nlohmann::json(70000), nlohmann::json::array({3306})}) {
        SCOPED_TRACE(port.dump());
        write_settings(
            {{"host", "127.0.0.1"}, {"port", port}, {"user", "nadie"}, {"password", "x"}});
        const Outcome o = run("", GUI_ENV, /*seconds=*/60);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar la base de datos:\n"
                                "Puerto de MySQL no válido en la configuración"),
                  std::string::npos)
            << o.output;
    }
}

TEST_F(ProgramTest, InitDbCreatesTheSchemaOnceWithAGeneratedAdministrator) {
    // Starts without tables, because init-db only acts on a database that has none.
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());

    const Outcome first = run("init-db");
    ASSERT_EQ(first.status, 0) << first.output;
    std::smatch m;
    // The match keeps iterators into first.output, so that string must stay alive and unchanged
    // until the password has been copied out of it.
    ASSERT_TRUE(std::regex_search(
        first.output, m, std::regex(R"(Contraseña generada \(se muestra solo esta vez\): (\S+))")))
        << first.output;
    const std::string password = m[1];
    EXPECT_GE(password.size(), 16u);
    EXPECT_EQ(db.query("SELECT usuario_id FROM usuario").size(), 1u);

    ConnectionPool pool(db.settings());
    UserRepository users(pool, test::test_logger());
    // Logging in through the repository proves that the printed password is the one stored, which
    // the row count alone cannot show.
    const auto login = users.login("admin", password);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->usuario_id, 1);
    EXPECT_EQ(login->rol_nombre, "Administrador");

    // A database with tables is left alone, and no new password is printed.
    const Outcome again = run("init-db");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("Contraseña generada"), std::string::npos) << again.output;
    // The second run must not replace the administrator's password either: the one from the first
    // run still opens the account.
    EXPECT_TRUE(users.login("admin", password).has_value());
}

TEST_F(ProgramTest, InitDbTakesTheAdministratorFromTheEnvironment) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());
    // These words are pasted into a shell command, so a value with spaces needs its own quotes.
    const Outcome o =
        run("init-db", "VELMORA_ADMIN_USER=duena VELMORA_ADMIN_PASSWORD='clave segura 1'");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output.find("clave segura 1"), std::string::npos) << "the password was echoed";

    ConnectionPool pool(db.settings());
    UserRepository users(pool, test::test_logger());
    EXPECT_TRUE(users.login("duena", "clave segura 1").has_value());
    // The given name takes the place of the default one: the password must not open an "admin"
    // account too.
    EXPECT_FALSE(users.login("admin", "clave segura 1").has_value());
}

TEST_F(ProgramTest, StartUpShowsTheLoginScreenAndQuitsCleanlyOnASignal) {
    test::TestDatabase db;
    write_gui_settings(db);
    // The program would run on by itself, so the signal after 6 seconds is what ends it. Status 0
    // shows that it handled the signal and quit in order; being killed by it would give a non-zero
    // status.
    const Outcome o = run("", GUI_ENV, /*seconds=*/6);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("screen: login"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("[box "), std::string::npos) << "an unexpected box: " << o.output;
    const std::string log = log_text();
    EXPECT_NE(log.find("[INFO] POS_App: Núcleos de base de datos y autenticación cargados"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[INFO] POS_App: Cerrando aplicación totalmente..."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[CRITICAL]"), std::string::npos) << log;
}

}  // namespace
}  // namespace pos
