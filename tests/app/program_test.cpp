// Runs the program as a child process, the way the run command does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/connection_pool.h"
#include "core/repositories/user_repository.h"
#include "support/test_database.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("velmora-app-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()
                                                 ->current_test_info()
                                                 ->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
    }
    void TearDown() override { fs::remove_all(home_); }

    // settings.json naming the server; the legacy in-file password keeps the
    // child away from the desktop's credential store.
    void write_settings(const nlohmann::json& mysql) {
        std::ofstream(home_ / "settings.json") << nlohmann::json{{"mysql", mysql}}.dump(4);
    }

    Outcome run(const std::string& args, const std::string& env = "") {
        const fs::path out = home_ / "out.txt";
        const std::string cmd = "env -u VELMORA_ADMIN_USER -u VELMORA_ADMIN_PASSWORD " + env +
                                " VELMORA_SETTINGS_FILE='" + (home_ / "settings.json").string() +
                                "' LOCALAPPDATA='" + home_.string() + "' '" VELMORA_POS_BIN "' " +
                                args + " </dev/null >'" + out.string() + "' 2>&1";
        const int raw = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    std::string log_text() {
        std::stringstream text;
        for (const auto& entry : fs::directory_iterator(home_ / "VelmoraPOS" / "Logs")) {
            text << std::ifstream(entry.path()).rdbuf();
        }
        return text.str();
    }

    fs::path home_;
};

TEST_F(ProgramTest, ServerDownEndsWithStatusOneAndACriticalLine) {
    write_settings({{"host", "127.0.0.1"}, {"port", 1}, {"user", "nadie"}, {"password", "x"}});
    const Outcome o = run("");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("No se pudo iniciar la base de datos:\n"), std::string::npos)
        << o.output;
    for (const char* folder : {"DB", "Config", "Logs", "Tickets"}) {
        EXPECT_TRUE(fs::is_directory(home_ / "VelmoraPOS" / folder)) << folder;
    }
    const std::string log = log_text();
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] POS_App: Iniciando )"
                        R"(aplicación Sistema POS Modular$)",
                        std::regex::multiline)))
        << log;
    EXPECT_NE(log.find("[CRITICAL] POS_App: Error fatal al iniciar bases de datos: "),
              std::string::npos)
        << log;
}

TEST_F(ProgramTest, InitDbCreatesTheSchemaOnceWithAGeneratedAdministrator) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());

    const Outcome first = run("init-db");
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
    const auto login = users.login("admin", password);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->usuario_id, 1);
    EXPECT_EQ(login->rol_nombre, "Administrador");

    // A database with tables is left alone, and no new password is printed.
    const Outcome again = run("init-db");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("Contraseña generada"), std::string::npos) << again.output;
    EXPECT_TRUE(users.login("admin", password).has_value());
}

TEST_F(ProgramTest, InitDbTakesTheAdministratorFromTheEnvironment) {
    test::TestDatabase db(/*with_schema=*/false);
    write_settings(db.mysql_json());
    const Outcome o =
        run("init-db", "VELMORA_ADMIN_USER=duena VELMORA_ADMIN_PASSWORD='clave segura 1'");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output.find("clave segura 1"), std::string::npos) << "the password was echoed";

    ConnectionPool pool(db.settings());
    UserRepository users(pool, test::test_logger());
    EXPECT_TRUE(users.login("duena", "clave segura 1").has_value());
    EXPECT_FALSE(users.login("admin", "clave segura 1").has_value());
}

TEST_F(ProgramTest, StartUpReportsTheOpenDatabase) {
    test::TestDatabase db;
    write_settings(db.mysql_json());
    const Outcome o = run("");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("Base de datos abierta: 127.0.0.1/" + db.name()), std::string::npos)
        << o.output;
    EXPECT_NE(log_text().find("[INFO] POS_App: Núcleos de base de datos y autenticación cargados"),
              std::string::npos);
}

}  // namespace
}  // namespace pos
