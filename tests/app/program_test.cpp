// Runs the program as a child process, the way the run command does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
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

class ProgramTest : public test::ProgramFixture {
  protected:
    // Joins the log files in whatever order the directory gives them, so search the result for
    // lines, not for an order between files. A missing folder makes directory_iterator throw, so
    // the program must have got as far as creating it.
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
    // No database server is expected on port 1, so the connection fails.
    write_settings({{"host", "127.0.0.1"}, {"port", 1}, {"user", "nadie"}, {"password", "x"}});
    // The limit is a guard: the child should end by itself, and if it stays up it gets SIGTERM
    // after 60 seconds instead of holding up the test run.
    const Outcome o = run("", GUI_ENV, /*seconds=*/60);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar la base de datos:\n"),
              std::string::npos)
        << o.output;
    EXPECT_EQ(o.output.find("screen: login"), std::string::npos)
        << "a window came up after the fatal error";
    // The folders are there although the database could not be reached, so making them does not
    // depend on it.
    for (const char* folder : {"DB", "Config", "Logs", "Tickets"}) {
        EXPECT_TRUE(fs::is_directory(home_ / "VelmoraPOS" / folder)) << folder;
    }
    const std::string log = log_text();
    // With multiline, ^ and $ match at line ends, so the pattern has to fit one whole log line,
    // with a comma before the milliseconds.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] POS_App: Iniciando )"
                        R"(aplicación Sistema POS Modular$)",
                        std::regex::multiline)))
        << log;
    EXPECT_NE(log.find("[CRITICAL] POS_App: Error fatal al iniciar bases de datos: "),
              std::string::npos)
        << log;
    // A successful start logs this line, as the last test expects, so finding it here would mean
    // that start-up went on past the failure.
    EXPECT_EQ(log.find("Núcleos de base de datos"), std::string::npos) << log;
}

TEST_F(ProgramTest, AnUnmakeableDataFolderShowsTheFatalBox) {
    // A plain file stands where a parent folder is needed, so creating "datos" below it fails
    // whatever rights the user has.
    std::ofstream(home_ / "a-file") << "x";
    nlohmann::json settings = {{"mysql", {{"port", 1}}},
                               {"data_dir", (home_ / "a-file" / "datos").string()}};
    std::ofstream(home_ / "settings.json") << settings.dump();
    const Outcome o = run("", GUI_ENV, /*seconds=*/60);
    EXPECT_EQ(o.status, 1);
    // The text speaks of the program, not the database. Port 1 would have produced the database
    // box, so the folder failure has to come first.
    EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar el programa:\n"),
              std::string::npos)
        << o.output;
}

TEST_F(ProgramTest, ABrokenSettingsFileIsNamedInTheLogAndLeftAsItIs) {
    // Three ways to be unusable: nothing at all, text that does not parse, and valid JSON that is
    // a list and not an object.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "está vacío"},
        {"{mysql: nope", "no es JSON válido"},
        {"[1, 2]", "no contiene un objeto JSON"},
    };
    for (const auto& [content, problem] : cases) {
        SCOPED_TRACE(content);
        // Removes the logs of the case before, so a warning found below belongs to this one.
        fs::remove_all(home_ / "VelmoraPOS");
        std::ofstream(home_ / "settings.json", std::ios::trunc) << content;
        // The outcome is not looked at; this test is about the log line and the file.
        run("", GUI_ENV, /*seconds=*/60);
        const std::string log = log_text();
        EXPECT_NE(log.find("[WARNING] POS_App: El archivo de configuración " +
                           (home_ / "settings.json").string() + " " + problem),
                  std::string::npos)
            << log;
        std::stringstream now;
        now << std::ifstream(home_ / "settings.json").rdbuf();
        // The content must match exactly, so the program may neither repair the file nor replace
        // it with defaults.
        EXPECT_EQ(now.str(), content);
    }
}

TEST_F(ProgramTest, APortOutsideOneTo65535IsRefusedInTheFatalBox) {
    // A word, a number below the range, one above it, and a list around a usable port, which must
    // not be unwrapped.
    for (const nlohmann::json& port : {nlohmann::json("abc"), nlohmann::json(0),
                                       nlohmann::json(70000), nlohmann::json::array({3306})}) {
        SCOPED_TRACE(port.dump());
        write_settings(
            {{"host", "127.0.0.1"}, {"port", port}, {"user", "nadie"}, {"password", "x"}});
        const Outcome o = run("", GUI_ENV, /*seconds=*/60);
        EXPECT_EQ(o.status, 1);
        // The box names the port as the cause, which sets this apart from the failed connection in
        // the server-down test.
        EXPECT_NE(o.output.find("[box error] Error Fatal\nNo se pudo iniciar la base de datos:\n"
                                "Puerto de MySQL no válido en la configuración"),
                  std::string::npos)
            << o.output;
    }
}

TEST_F(ProgramTest, InitDbCreatesTheSchemaOnceWithAGeneratedAdministrator) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());

    const Outcome first = run("init-db");
    // Fatal, since the password is read from this output and everything after depends on it.
    ASSERT_EQ(first.status, 0) << first.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        first.output, m, std::regex(R"(Contraseña generada \(se muestra solo esta vez\): (\S+))")))
        << first.output;
    const std::string password = m[1];
    EXPECT_GE(password.size(), 16u);
    EXPECT_EQ(db.query("SELECT usuario_id FROM usuario").size(), 1u);

    ConnectionPool pool(db.settings());
    UserRepository users(pool, test::test_logger());
    // Logging in through the repository proves that the printed password matches what was stored,
    // which a look at the row could not show.
    const auto login = users.login("admin", password);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->usuario_id, 1);
    EXPECT_EQ(login->rol_nombre, "Administrador");

    // A database with tables is left alone, and no new password is printed.
    const Outcome again = run("init-db");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("Contraseña generada"), std::string::npos) << again.output;
    // The first password still works, so the second run did not quietly reset it.
    EXPECT_TRUE(users.login("admin", password).has_value());
}

TEST_F(ProgramTest, InitDbTakesTheAdministratorFromTheEnvironment) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());
    // run() pastes this text into a shell command, so the password with spaces needs its single
    // quotes. Both variables are first removed from the inherited environment and then set from
    // here.
    const Outcome o =
        run("init-db", "VELMORA_ADMIN_USER=duena VELMORA_ADMIN_PASSWORD='clave segura 1'");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output.find("clave segura 1"), std::string::npos) << "the password was echoed";

    ConnectionPool pool(db.settings());
    UserRepository users(pool, test::test_logger());
    EXPECT_TRUE(users.login("duena", "clave segura 1").has_value());
    // The given name replaces the default one; no "admin" with this password is created beside it.
    EXPECT_FALSE(users.login("admin", "clave segura 1").has_value());
}

TEST_F(ProgramTest, StartUpShowsTheLoginScreenAndQuitsCleanlyOnASignal) {
    test::TestDatabase db;
    // Outside addresses point nowhere, so the background checks end at once.
    std::ofstream(home_ / "settings.json") << nlohmann::json{
        {"mysql", db.mysql_json()},
        {"services",
         {{"update_url", "http://127.0.0.1:1/version.json"},
          {"monitor_url", "http://127.0.0.1:1"},
          {"dolar_api_url",
           "http://127.0.0.1:1"}}}}.dump(4);
    // Start-up has six seconds to reach the login screen before SIGTERM arrives. The program's own
    // status is kept, so 0 means that it handled the signal and ended by itself.
    const Outcome o = run("", GUI_ENV, /*seconds=*/6);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("screen: login"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("[box "), std::string::npos) << "an unexpected box: " << o.output;
    const std::string log = log_text();
    EXPECT_NE(log.find("[INFO] POS_App: Núcleos de base de datos y autenticación cargados"),
              std::string::npos)
        << log;
    // Written on the way out, so the signal led through the normal shutdown.
    EXPECT_NE(log.find("[INFO] POS_App: Cerrando aplicación totalmente..."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[CRITICAL]"), std::string::npos) << log;
}

}  // namespace
}  // namespace pos
