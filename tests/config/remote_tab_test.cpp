/*
 * Tests the remote-server tab: what the form shows, which ports it accepts, and how a connection
 * test reports its outcome. The screen runs on the fixture's own database while a second MariaDB
 * server, shared by the whole test program, plays the remote side. Saving has two destinations,
 * the settings file and the stored configuration, so the checks look at both. A connection test
 * works in the background, which is why its button is watched before and after the wait.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>

#include "config_fixture.h"
#include "core/local_http_server.h"
#include "remote_server.h"
#include "ui/toggle_switch.h"

namespace pos::test {
namespace {

// A port that takes connections and never says a word: a server that hangs.
class SilentServer {
  public:
    // The port is left at zero in the address, so the system picks a free one and getsockname
    // tells which. Nothing ever calls accept: the system itself completes connections from the
    // listen queue, so a client gets through and then waits for a greeting that does not come.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // The address holds the port in network byte order.
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class RemoteTabTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        ConfigScreenTest::SetUp();
        if (HasFatalFailure()) return;
        try {
            // The first use starts the server, which can throw. Catching it here turns that into a
            // failure carrying the script's output. The pointer does not own the server.
            remote_ = &RemoteServer::instance();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    // Building the screen anew makes the form read the stored values again, so a test can change
    // them and call this a second time.
    void open() {
        build();
        open_tab(HIBRIDA);
    }
    // The form filled for `port` on 127.0.0.1 with the remote account.
    void fill(const QString& port, const std::string& password, const std::string& database) {
        // Each field is retyped, so nothing from an earlier case is left in the form.
        retype(screen, "entry_db_host", "127.0.0.1");
        retype(screen, "entry_db_port", port);
        retype(screen, "entry_db_user", RemoteServer::USER);
        retype(screen, "entry_db_pass", QString::fromStdString(password));
        retype(screen, "entry_db_name", QString::fromStdString(database));
    }
    // Reads through the program's own configuration call and not from the table, since the
    // password is not kept in the table's column.
    std::string stored(const std::string& key) { return db().get_config().at(key).to_string(); }
    // Presses a button that works in the background and waits for its answer.
    void press_and_wait(const char* button, int timeout_ms = 30000) {
        dialogs_->clear_calls();
        click(screen, button);
        ASSERT_TRUE(wait_idle(button, timeout_ms)) << button << " did not come back";
    }

    RemoteServer* remote_ = nullptr;
};

TEST_F(RemoteTabTest, TheFormShowsTheStoredValuesOrItsDefaults) {
    open();
    EXPECT_EQ(text_of(screen, "entry_db_host"), "127.0.0.1");
    EXPECT_EQ(text_of(screen, "entry_db_port"), "3306");
    EXPECT_EQ(text_of(screen, "entry_db_user"), "root");
    EXPECT_EQ(text_of(screen, "entry_db_pass"), "");
    EXPECT_EQ(text_of(screen, "entry_db_name"), "pos_hybrid");
    EXPECT_FALSE(find<ToggleSwitch>("switch_db_sync")->isChecked());
    EXPECT_EQ(find<QLineEdit>("entry_db_pass")->echoMode(), QLineEdit::Password);

    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"db_host", "db.tienda.ve"},
                                                          {"db_port", "3310"},
                                                          {"db_user", "caja"},
                                                          {"db_pass", "s3creta"},
                                                          {"db_name", "tienda"}})
        ASSERT_TRUE(db().update_config(key, Value(value)).ok);
    ASSERT_TRUE(db().update_config("db_sync_enabled", 1).ok);
    // The second screen must show what was stored after the first was built.
    open();
    EXPECT_EQ(text_of(screen, "entry_db_host"), "db.tienda.ve");
    EXPECT_EQ(text_of(screen, "entry_db_port"), "3310");
    EXPECT_EQ(text_of(screen, "entry_db_user"), "caja");
    EXPECT_EQ(text_of(screen, "entry_db_pass"), "s3creta");
    EXPECT_EQ(text_of(screen, "entry_db_name"), "tienda");
    EXPECT_TRUE(find<ToggleSwitch>("switch_db_sync")->isChecked());
    EXPECT_EQ(server().scalar("SELECT db_pass FROM empresa_config").to_string(), "")
        << "the password lives in the credential store";
}

TEST_F(RemoteTabTest, SavingTakesAWholePortOrTheDefaultAndRefusesAnyOther) {
    struct Case {
        const char* typed;
        std::optional<int> port;  // nothing: refused
    };
    // Both limits are tried from each side: 1 and 65535 pass, 0 and 65536 do not. " 3308 " passes
    // because outer spaces are trimmed, while "+3306" is refused although many number parsers
    // would take it.
    const std::vector<Case> cases = {
        {"", 3306},
        {"3307", 3307},
        {" 3308 ", 3308},
        {"65535", 65535},
        {"1", 1},
        {"abc", std::nullopt},
        {"33.5", std::nullopt},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"3306x", std::nullopt},
        {"+3306", std::nullopt},
        {"99999999999", std::nullopt},
    };
    const DialogCall refused{DialogKind::warning, "Atención",
                             "El puerto debe ser un número entero entre 1 y 65535."};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both destinations get known old values before each case. A refusal must leave them as
        // they are, and a save must replace them, whatever the case before did.
        write_settings({{"mysql", {{"host", "antes"}, {"port", 1234}}}});
        ASSERT_TRUE(db().update_config("db_host", Value("antes")).ok);
        fill(QString::fromUtf8(c.typed), "clave", "pos_hybrid");
        // Differs from the "antes" just stored, so a changed host shows that something was
        // written.
        retype(screen, "entry_db_host", "10.1.2.3");
        dialogs_->clear_calls();
        click(screen, "btn_guardar_configuracion");
        // The file is read after the click, so this is what the save left behind.
        const nlohmann::json mysql = settings()["mysql"];
        if (!c.port) {
            EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{refused});
            EXPECT_EQ(mysql, (nlohmann::json{{"host", "antes"}, {"port", 1234}}))
                << "nothing written";
            EXPECT_EQ(stored("db_host"), "antes");
            continue;
        }
        EXPECT_EQ(dialogs_->calls(),
                  (std::vector<DialogCall>{{DialogKind::info, "Éxito",
                                            "Configuración híbrida guardada en settings.json.\n"
                                            "Reinicie la aplicación para conectar al nuevo "
                                            "servidor."}}));
        EXPECT_EQ(mysql["port"], *c.port);
        EXPECT_EQ(mysql["host"], "10.1.2.3");
        EXPECT_EQ(mysql["user"], RemoteServer::USER);
        EXPECT_EQ(mysql["database"], "pos_hybrid");
        EXPECT_EQ(stored("db_host"), "10.1.2.3");
        // The stored configuration keeps the trimmed text as typed, while settings.json gets a
        // number: " 3308 " becomes "3308" here and 3308 there.
        EXPECT_EQ(stored("db_port"), QString::fromUtf8(c.typed).trimmed().toStdString());
        EXPECT_EQ(stored("db_pass"), "clave");
    }

    // The other actions stop at a bad port too, before anything is written.
    const std::string host_before = stored("db_host");
    retype(screen, "entry_db_host", "nuevo.host");
    retype(screen, "entry_db_port", "puerto");
    for (const char* button : {"btn_probar_conexion", "btn_migrar"}) {
        SCOPED_TRACE(button);
        dialogs_->clear_calls();
        click(screen, button);
        EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{refused}) << "no question either";
        // Still enabled, so the refusal came before any background work began.
        EXPECT_TRUE(find<QPushButton>(button)->isEnabled());
        EXPECT_EQ(stored("db_host"), host_before);
    }
}

TEST_F(RemoteTabTest, TheConnectionTestReportsTheEnteredServersOwnAnswer) {
    // Holds just a fresh name and drops that database at the end of the test; creating it is up to
    // the block below.
    RemoteDatabase target;
    // The database must exist for the test to pass.
    {
        auto conn = remote_->connect("");
        const std::string sql = "CREATE DATABASE " + quote_identifier(target.name());
        ASSERT_EQ(mysql_real_query(conn->handle(), sql.data(), sql.size()), 0);
    }
    // Lives until the test ends, so its port stays open while the last case waits on it.
    SilentServer silent;
    struct Case {
        const char* what;
        int port;
        std::string password;
        DialogKind kind;
        const char* title;
        const char* text_part;
    };
    const std::vector<Case> cases = {
        {"right", remote_->port(), remote_->password(), DialogKind::info, "Prueba de Conexión",
         "Conexión exitosa"},
        {"wrong password", remote_->port(), "no-es-esta", DialogKind::error, "Error",
         "rechazó el usuario o la contraseña"},
        {"closed port", closed_port(), remote_->password(), DialogKind::error, "Error",
         "No se pudo conectar con el servidor de base de datos"},
        {"silent server", silent.port(), remote_->password(), DialogKind::error, "Error", ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(QString::number(c.port), c.password, target.name());
        dialogs_->clear_calls();
        auto* button = find<QPushButton>("btn_probar_conexion");
        const auto started = std::chrono::steady_clock::now();
        // Clicked directly so that the busy state can be seen before the wait: the button is
        // disabled and its text changed while the work runs.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), "CONECTANDO...");
        // The limit of 20 seconds is wider than the 7 allowed below, so an answer that is merely
        // too slow is reported with its duration.
        ASSERT_TRUE(wait_idle("btn_probar_conexion", 20000));
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Matters most for the silent server, where a reply never comes and the program has to
        // give up by itself.
        EXPECT_LT(seconds, 7.0) << "the answer took " << seconds << " s";
        EXPECT_EQ(button->text(), "PROBAR CONEXIÓN");
        ASSERT_EQ(dialogs_->calls().size(), 1u);
        const DialogCall box = dialogs_->last();
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.title, c.title);
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.text_part))) << box.text.toStdString();
        EXPECT_FALSE(box.text.isEmpty());
        // Testing a connection also stores the form, even when the connection fails.
        EXPECT_EQ(stored("db_port"), std::to_string(c.port)) << "the form is kept";
    }
    // The program itself stays on its own server.
    EXPECT_EQ(db().db_config().port, server().settings().port);
    EXPECT_NO_THROW(db().get_config());
}

}  // namespace
}  // namespace pos::test
