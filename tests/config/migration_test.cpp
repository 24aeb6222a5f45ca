/*
 * Copies a filled shop from the local server to a second, real one through the migration button,
 * and checks what arrives and what the next start will use. The form is typed in, the question is
 * answered from the queue, and the copy runs in the background while the test waits. Table
 * checksums from both servers decide whether the rows are the same. A finished copy must change
 * settings.json and the credential store, also when the screen has gone meanwhile, while a refused
 * or declined one must leave the settings alone. The running program stays on its own server
 * throughout.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QPushButton>

#include "config_fixture.h"
#include "core/demo_shop.h"
#include "core/local_http_server.h"
#include "remote_server.h"

namespace pos::test {
namespace {

// Every base table of a database with its CHECKSUM TABLE.
std::map<std::string, std::string> checksums(MySQLConnection& conn) {
    // Reads the database selected on the connection, so one must be selected. Views are left out,
    // since they hold no rows of their own.
    std::map<std::string, std::string> out;
    const auto tables = conn.execute(
                                "SELECT table_name FROM information_schema.tables WHERE "
                                "table_schema = DATABASE() AND table_type = 'BASE TABLE'")
                            .fetchall();
    for (const Row& t : tables) {
        const std::string name = t.at(0).to_string();
        // Each answer is one row with the table name first and its checksum second. The name is
        // quoted because an identifier cannot be sent as a parameter.
        auto row = conn.execute("CHECKSUM TABLE " + quote_identifier(name)).fetchone();
        out[name] = row ? row->at(1).to_string() : "?";
    }
    return out;
}

class MigrationTest : public ConfigInShellTest {
  protected:
    void SetUp() override {
        ConfigInShellTest::SetUp();
        if (HasFatalFailure()) return;
        // An exception from the second server becomes a fatal failure with its message, so the
        // test body is not run with remote_ still null.
        try {
            remote_ = &RemoteServer::instance();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        start();
        login_and_settle();
        if (HasFatalFailure()) return;
        const Result filled = fill_demo_shop(app_->db());
        ASSERT_TRUE(filled.ok) << filled.message;
        // A name with accents, looked up on the target later to show that the text came through
        // the copy intact.
        ASSERT_TRUE(app_->db().add_client("José Ñáñez", "V-98765432", "0414-0000000").ok);
        ASSERT_NE(open_config(), nullptr);
        open_tab(HIBRIDA);
    }
    // Only types into the form and saves nothing, so whatever the settings hold afterwards was put
    // there by the migration.
    void fill(const std::string& password, int port) {
        retype(screen, "entry_db_host", "127.0.0.1");
        retype(screen, "entry_db_port", QString::number(port));
        retype(screen, "entry_db_user", RemoteServer::USER);
        retype(screen, "entry_db_pass", QString::fromStdString(password));
        retype(screen, "entry_db_name", QString::fromStdString(target_.name()));
    }
    // Confirms and waits for the migration's answer.
    void migrate() {
        dialogs_->clear_calls();
        dialogs_->answer_yes_no(true);
        auto* button = find<QPushButton>("btn_migrar");
        QTest::mouseClick(button, Qt::LeftButton);
        // The click returns at once with the copy under way, so the button must already be locked
        // against a second start.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), "MIGRANDO...");
        // Up to 60 seconds, as a whole database is copied between two servers.
        ASSERT_TRUE(wait_idle("btn_migrar", 60000));
        EXPECT_EQ(button->text(), "MIGRAR A REMOTO");
    }
    std::map<std::string, std::string> local_checksums() {
        // Opens a connection of its own to the local database, apart from the one the program is
        // using.
        MySQLConnection local(nullptr, open_connection(db_->settings()));
        return checksums(local);
    }

    // Points to a shared server that this fixture does not own.
    RemoteServer* remote_ = nullptr;
    // Supplies the target's name. No database of that name exists until a test or the migration
    // creates it.
    RemoteDatabase target_;
};

TEST_F(MigrationTest, TheTargetGetsEveryTableWithTheSameRowsAndBecomesTheStartUpServer) {
    // A stale table of the same name on the target is replaced.
    {
        // Connects without a database because the target has yet to be created. The block closes
        // this connection before the migration begins.
        auto conn = remote_->connect("");
        // The old producto has one column and two rows that match nothing in the shop, so a copy
        // that kept or appended to it would fail the checksum.
        for (const std::string sql :
             {"CREATE DATABASE " + quote_identifier(target_.name()),
              "CREATE TABLE " + quote_identifier(target_.name()) + ".producto (basura INT)",
              "INSERT INTO " + quote_identifier(target_.name()) + ".producto VALUES (1), (2)"})
            ASSERT_EQ(mysql_real_query(conn->handle(), sql.data(), sql.size()), 0);
    }
    fill(remote_->password(), remote_->port());
    migrate();

    // One question and one result; any warning in between would make it three.
    ASSERT_EQ(dialogs_->calls().size(), 2u);
    EXPECT_EQ(dialogs_->calls()[0].title, "Confirmar Migración");
    EXPECT_EQ(dialogs_->calls()[0].text,
              "ADVERTENCIA: Esta operación copiará TODOS los datos actuales al servidor remoto.\n"
              "Se borrarán/reemplazarán las tablas en el destino si ya existen.\n\n"
              "¿Está completamente seguro de persistir sus datos locales a la nube?");
    const DialogCall box = dialogs_->last();
    EXPECT_EQ(box.kind, DialogKind::info) << box.text.toStdString();
    EXPECT_EQ(box.title, "Éxito");
    EXPECT_TRUE(box.text.endsWith(
        "\n\nSe ha configurado el servidor remoto como predeterminado en settings.json.\n"
        "Por favor, reinicie la aplicación para reflejar los cambios."));

    const auto local = local_checksums();
    MySQLConnection remote(nullptr, remote_->connect(target_.name()));
    const auto copied = checksums(remote);
    // Without a lower limit an empty list would let the loop below pass without comparing
    // anything.
    ASSERT_GT(local.size(), 15u);
    for (const auto& [table, sum] : local) {
        // Checked first because at() throws for a missing table, which would hide the table's
        // name.
        ASSERT_TRUE(copied.count(table)) << table << " is missing on the target";
        EXPECT_EQ(copied.at(table), sum) << table;
    }
    EXPECT_EQ(
        remote
            .execute("SELECT COUNT(*) FROM cliente WHERE cliente_nombre = ?", {Value("José Ñáñez")})
            .fetchone()
            ->at(0)
            .to_int(),
        1);

    // settings.json names the target; its password sits in the credential store.
    const nlohmann::json settings = load_settings(settings_file());
    EXPECT_EQ(settings["mysql"], (nlohmann::json{{"host", "127.0.0.1"},
                                                 {"port", remote_->port()},
                                                 {"user", RemoteServer::USER},
                                                 {"database", target_.name()}}));
    EXPECT_EQ(credentials_.read(credential_entries::MYSQL_PASSWORD), remote_->password());
    // The next start works on the target.
    DatabaseManager next(startup_mysql_settings(settings, credentials_), LogCapture().logger(),
                         home_ / "next", credentials_, clock_);
    EXPECT_EQ(next.db_path(), "127.0.0.1/" + target_.name());
    // Equal product counts show that the new manager can read the copied tables, not just reach
    // the server.
    EXPECT_EQ(next.get_products().size(), app_->db().get_products().size());
    EXPECT_EQ(app_->db().db_path(), db_->settings().host + "/" + db_->name())
        << "this run keeps its server";
}

// The person leaves the settings while the copy runs: once it is done the
// next start must still use the target.
TEST_F(MigrationTest, AMigrationThatEndsAfterTheScreenClosedStillNamesTheTargetForTheNextStart) {
    fill(remote_->password(), remote_->port());
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    // Clicks directly and not through migrate(), which waits for a button that is about to
    // disappear with its screen.
    click(screen, "btn_migrar");
    // Becomes null by itself when the screen is destroyed; a plain pointer could not show that.
    QPointer<ConfigModule> closed(screen);
    app_->show_dashboard();
    // Runs the deferred deletion of the screen, after which the fixture's own pointer to it must
    // be cleared.
    QTest::qWait(0);
    screen = nullptr;
    ASSERT_TRUE(closed.isNull()) << "the settings screen is still there";
    // One call means just the question so far. Were the result already there, the copy would have
    // ended too early to test anything.
    ASSERT_EQ(dialogs_->calls().size(), 1u) << "the copy ended before the screen closed";

    // Waits on the dialogs, as there is no button left to watch.
    ASSERT_TRUE(wait_until([this] { return dialogs_->calls().size() == 2; }, 60000));
    EXPECT_EQ(dialogs_->last().title, "Éxito") << dialogs_->last().text.toStdString();
    const nlohmann::json settings = load_settings(settings_file());
    EXPECT_EQ(settings["mysql"]["database"], target_.name());
    EXPECT_EQ(settings["mysql"]["port"], remote_->port());
}

TEST_F(MigrationTest, ARefusedMigrationShowsTheServersErrorAndChangesNoSetting) {
    const nlohmann::json before = load_settings(settings_file());
    struct Case {
        const char* what;
        std::string password;
        int port;
        const char* text_part;
    };
    // The wrong password gets as far as the server and is turned down there, while the closed port
    // never reaches one. The two must give different messages.
    for (const Case& c :
         {Case{"wrong password", "otra", remote_->port(), "rechazó el usuario o la contraseña"},
          Case{"closed port", remote_->password(), closed_port(),
               "No se pudo conectar con el servidor de base de datos"}}) {
        SCOPED_TRACE(c.what);
        fill(c.password, c.port);
        migrate();
        const DialogCall box = dialogs_->last();
        EXPECT_EQ(box.kind, DialogKind::error);
        EXPECT_EQ(box.title, "Error");
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.text_part))) << box.text.toStdString();
        // Compared in full after each refusal, so a target saved before the copy had succeeded
        // would be noticed.
        EXPECT_EQ(load_settings(settings_file()), before);
    }
    // "No" copies nothing.
    fill(remote_->password(), remote_->port());
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(false);
    click(screen, "btn_migrar");
    // Gives a copy started by mistake a moment to show itself through the button or a second box.
    QTest::qWait(50);
    EXPECT_EQ(dialogs_->calls().size(), 1u);
    EXPECT_TRUE(find<QPushButton>("btn_migrar")->isEnabled());
    // Asks the second server directly: the target database must not exist, neither from the
    // refused attempts nor from the declined one.
    auto conn = remote_->connect("");
    const auto found = MySQLConnection(nullptr, std::move(conn))
                           .execute(
                               "SELECT COUNT(*) FROM information_schema.schemata WHERE "
                               "schema_name = ?",
                               {Value(target_.name())})
                           .fetchone();
    // COUNT returns a row even when nothing matches, so there is a row to read.
    EXPECT_EQ(found->at(0).to_int(), 0);
}

}  // namespace
}  // namespace pos::test
