/*
 * Runs the application shell from construction to shutdown and checks what it leaves on screen, in
 * the log, in its files and in the database. Settings, options and seeded rows have to be in place
 * before start() builds the application; after that, show_login() and login() carry a test through
 * the login screen into the shell. The start-up cases build AppPOS themselves, since they expect
 * its constructor to throw. Dialogs, the credential store, the clock, the tray and the exit come
 * from the shared fixture, so tests can set answers beforehand and read back calls, passwords,
 * times and exit codes.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTest>

#include "core/auth.h"
#include "core/base/credentials.h"
#include "qt_support/colour_checks.h"
#include "shell/module_window.h"
#include "shell_fixture.h"
#include "support/exact_numbers.h"
#include "support/seed_rows.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

// Tells whether something accepts TCP connections on this port of the local machine. A socket that
// cannot be created gives -1, the connect then fails, and the answer is false.
bool port_open(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return open;
}

std::string read_file(const fs::path& p) {
    std::stringstream s;
    // A file that cannot be opened adds no characters, so callers get an empty string and no
    // error.
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// --- start-up ---------------------------------------------------------------

struct StartupCase {
    // Becomes the suffix of the test's name, so it has to keep to letters, digits and underscores.
    const char* name;
    std::string settings_text;      // "" = no file
    std::string data_dir;           // relative to the home folder
    // Null means that no warning is expected ahead of the fatal error.
    const char* problem = nullptr;  // the file's, told in a box first
};

class StartupTest : public ShellTest, public ::testing::WithParamInterface<StartupCase> {};

// Without a usable mysql section the defaults (root@127.0.0.1:3306) apply;
// with no server there, that is the fatal error, box and CRITICAL line.
TEST_P(StartupTest, CreatesTheDataFolderLogsAndAppliesTheMysqlDefaults) {
    const StartupCase& c = GetParam();
    // Clears any settings file already there, so that the case with empty text really starts
    // without one.
    fs::remove(settings_file());
    if (!c.settings_text.empty()) {
        std::string text = c.settings_text;
        // The home folder is not known when the case table is built, so the text carries a marker
        // that is filled in here; 6 is the marker's length.
        const auto at = text.find("@HOME@");
        if (at != std::string::npos) text.replace(at, 6, home_.string());
        std::ofstream(settings_file()) << text;
    }
    const fs::path expected_dir = home_ / c.data_dir;
    // Stays null when the constructor throws, which is why the branch below tests app before
    // reading its configuration.
    std::unique_ptr<AppPOS> app;
    bool fatal = false;
    try {
        app = std::make_unique<AppPOS>(options());
    } catch (const StartupError&) {
        fatal = true;
    }
    // The folders must exist even when start-up failed on the database, since the fatal error is
    // logged inside one of them.
    for (const char* sub : {"DB", "Config", "Logs", "Tickets"})
        EXPECT_TRUE(fs::is_directory(expected_dir / sub)) << sub;
    const fs::path log_file = expected_dir / "Logs" / "app_20250303.log";
    // Loggers may still hold lines in memory; without the flush the file read next could lack the
    // latest ones.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    const std::string log = read_file(log_file);
    const std::string first = log.substr(0, log.find('\n'));
    // regex_match has to cover the entire first line, so extra text before the timestamp or after
    // the message fails the check.
    EXPECT_TRUE(
        std::regex_match(first, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] )"
                                           R"(POS_App: Iniciando aplicación Sistema POS Modular)")))
        << first;
    // The outcome depends on the machine. With a listener on 3306 the defaults may connect or be
    // refused, so either result is accepted and the dialog checks are skipped; without one,
    // start-up has to fail.
    if (port_open(3306)) {
        // Some server answers on the default port: the defaults were used.
        if (app) {
            EXPECT_EQ(app->db().db_config().user, "root");
            EXPECT_EQ(app->db().db_config().database, "ventas_pomarela");
        } else {
            EXPECT_NE(log.find("[CRITICAL] POS_App: Error fatal al iniciar bases de datos: "),
                      std::string::npos);
        }
        return;
    }
    ASSERT_TRUE(fatal) << "a start-up without a server must fail";
    EXPECT_NE(log.find("[CRITICAL] POS_App: Error fatal al iniciar bases de datos: "),
              std::string::npos)
        << log;
    // One box for the fatal error, or two when the settings file is at fault: the warning is then
    // the first and the error the last.
    ASSERT_EQ(dialogs_->calls().size(), c.problem ? 2u : 1u);
    if (c.problem) {
        const DialogCall& told = dialogs_->calls().front();
        EXPECT_EQ(told.kind, DialogKind::warning);
        EXPECT_EQ(told.title, "Atención");
        EXPECT_TRUE(told.text.startsWith(QString::fromStdString(
            "El archivo de configuración " + settings_file().string() + " " + c.problem + ".")))
            << told.text.toStdString();
    }
    EXPECT_EQ(dialogs_->last().kind, DialogKind::error);
    EXPECT_EQ(dialogs_->last().title, "Error Fatal");
    EXPECT_TRUE(dialogs_->last().text.startsWith("No se pudo iniciar la base de datos:\n"))
        << dialogs_->last().text.toStdString();
    // The host shows up in the error text, which proves that the attempt went to the default
    // address.
    EXPECT_NE(dialogs_->last().text.indexOf("127.0.0.1"), -1) << "the default host was not tried";
}

// The last case is a valid object without a mysql section: the data folder is taken from it and
// the mysql defaults apply, yet no warning is expected. The broken and list cases fall back to the
// default folder and do warn.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartupTest,
    ::testing::Values(StartupCase{"missing", "", "VelmoraPOS"},
                      StartupCase{"broken", "{\"mysql\": {\"host\": ", "VelmoraPOS",
                                  "no es válido: no está escrito en JSON"},
                      StartupCase{"not_an_object", "[1, 2]", "VelmoraPOS",
                                  "no es válido: contiene una lista en lugar de un objeto JSON"},
                      StartupCase{"only_data_dir", R"({"data_dir": "@HOME@/tienda/datos"})",
                                  "tienda/datos"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, StartsOnTheConfiguredServerAndDataFolderWithTheStoredRate) {
    write_settings({{"mysql", db_->mysql_json()}, {"data_dir", (home_ / "otra").string()}});
    // Seeded before start(), because the rate is expected to be loaded by the time start()
    // returns.
    seed_row(*db_, "tasa_dia", {{"tasa", Value::decimal("36.504")}});
    AppPOS& app = start();
    EXPECT_EQ(app.data_dir(), home_ / "otra");
    EXPECT_TRUE(fs::is_directory(home_ / "otra" / "Tickets"));
    EXPECT_EQ(app.db().db_config().database, db_->name());
    // The row is seeded with 36.504 and the application must hold 36.5, so the third decimal is
    // gone by the time the rate is read. The two rates without a row stay at the default value.
    EXPECT_EQ(app.tasa_val(), test::rate("36.5"));
    EXPECT_EQ(app.usdt_val(), Rate{});
    EXPECT_EQ(app.euro_val(), Rate{});
    EXPECT_FALSE(app.login_time().has_value());
    EXPECT_EQ(app.windowTitle(), "Velmora POS Professional Edition v1.0.1");
    EXPECT_EQ(app.minimumSize(), QSize(1000, 700));
    EXPECT_NE(log_text().find("[INFO] POS_App: Núcleos de base de datos y autenticación cargados"),
              std::string::npos);
    EXPECT_TRUE(dialogs_->calls().empty());
}

TEST_F(ShellTest, TheLoginScreenComesAfterTheDelay) {
    AppOptions o = options();
    o.login_delay_ms = 100;
    AppPOS& app = start(std::move(o));
    // Null right after start(): the screen is left to a timer, which fires once the wait below
    // runs the event loop.
    EXPECT_EQ(app.login_screen(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.login_screen() != nullptr; }, 2000));
    ASSERT_NE(app.tray_icon(), nullptr);
    EXPECT_EQ(app.tray_icon()->objectName(), "POS_APP");
    EXPECT_EQ(app.tray_icon()->toolTip(), "Sistema POS Modular");
    QStringList entries;
    for (QAction* a : app.tray_icon()->contextMenu()->actions()) entries << a->text();
    // Compares texts and order together, so an added, missing or moved entry fails.
    EXPECT_EQ(entries, (QStringList{"Mostrar App", "Salir Totalmente"}));
}

// --- login ------------------------------------------------------------------

struct LoginCase {
    const char* name;
    QString user;
    QString password;
    bool ok;
    // Left empty in the cases that must fail, where no header is built.
    QString header;  // for ok
};

class LoginTest : public ShellTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, LogsInByLoginNameOrEmailOnly) {
    const LoginCase& c = GetParam();
    start();
    add_seller();
    app_->show_login();
    login(c.user, c.password);
    const std::string log = log_text();
    if (c.ok) {
        ASSERT_NE(app_->user_label(), nullptr);
        EXPECT_EQ(app_->user_label()->text(), c.header);
        EXPECT_EQ(app_->login_screen(), nullptr);
        // The log names the user as typed, so the e-mail case expects the address here and not the
        // login name.
        EXPECT_NE(log.find("[INFO] POS_App: Login exitoso: Usuario " + c.user.toStdString()),
                  std::string::npos);
        EXPECT_TRUE(dialogs_->calls().empty());
        ASSERT_TRUE(app_->login_time().has_value());
        // Exact equality works because the login time comes from the fixture's clock, which moves
        // when a test advances it.
        EXPECT_EQ(*app_->login_time(), clock_.now());
    } else {
        EXPECT_EQ(app_->header_bar(), nullptr);
        ASSERT_NE(app_->login_screen(), nullptr);
        // After a refusal both fields keep what was typed, so the user can correct it without
        // starting over.
        EXPECT_EQ(app_->login_screen()->username(), c.user);
        EXPECT_EQ(app_->login_screen()->password(), c.password);
        EXPECT_TRUE(dialogs_->saw(DialogKind::error, "Error de Acceso",
                                  "Usuario o contraseña incorrectos"));
        EXPECT_NE(log.find("[WARNING] POS_App: Intento de login fallido: " + c.user.toStdString()),
                  std::string::npos)
            << log;
        EXPECT_FALSE(fs::exists(app_->data_dir() / "login_config.json"))
            << "a failed login saved something";
        EXPECT_FALSE(app_->login_time().has_value());
    }
}

// The name with a leading blank has to be refused, which shows that the input is not trimmed
// before the lookup. Empty fields get the same message as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginTest,
    ::testing::Values(LoginCase{"login_name", "caja1", "clave-caja-1", true, "👤 Caja 1 | VENDEDOR"},
                      LoginCase{"email", "caja1@tienda.ve", "clave-caja-1", true,
                                "👤 Caja 1 | VENDEDOR"},
                      LoginCase{"wrong_password", "caja1", "clave-caja-2", false, {}},
                      LoginCase{"unknown_user", "nadie", "clave-caja-1", false, {}},
                      LoginCase{"blank_padded_name", " caja1", "clave-caja-1", false, {}},
                      LoginCase{"empty", "", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, RememberedLoginKeepsOnlyTheNameInTheFileAndThePasswordInTheStore) {
    start();
    add_seller();
    app_->show_login();
    login("caja1", "clave-caja-1", /*remember=*/true);
    ASSERT_NE(app_->header_bar(), nullptr);
    const auto file = nlohmann::json::parse(read_file(app_->data_dir() / "login_config.json"));
    // Compares the whole object, so a password or any other additional field in the file would
    // fail here.
    EXPECT_EQ(file, (nlohmann::json{{"remember", true}, {"username", "caja1"}}));
    EXPECT_EQ(read_file(app_->data_dir() / "login_config.json").find('\n'), std::string::npos)
        << "not one line";
    // The entry's key is built from the login name, so the password is found again from the name
    // in the file.
    EXPECT_EQ(credentials_.read(credential_entries::remembered_login("caja1")), "clave-caja-1");

    // Logging out shows the remembered values.
    app_->show_login();
    ASSERT_NE(app_->login_screen(), nullptr);
    EXPECT_EQ(app_->login_screen()->username(), "caja1");
    EXPECT_EQ(app_->login_screen()->password(), "clave-caja-1");
    EXPECT_TRUE(app_->login_screen()->remember());
    EXPECT_TRUE(app_->login_screen()->password_masked());

    // Unticked: the name and the stored password go.
    login("caja1", "clave-caja-1", /*remember=*/false);
    ASSERT_NE(app_->header_bar(), nullptr);
    // The file is still written, with an empty name, rather than deleted.
    EXPECT_EQ(nlohmann::json::parse(read_file(app_->data_dir() / "login_config.json")),
              (nlohmann::json{{"remember", false}, {"username", ""}}));
    EXPECT_FALSE(credentials_.read(credential_entries::remembered_login("caja1")).has_value());
    app_->show_login();
    EXPECT_EQ(app_->login_screen()->username(), "");
    EXPECT_EQ(app_->login_screen()->password(), "");
    EXPECT_FALSE(app_->login_screen()->remember());
}

TEST_F(ShellTest, RememberingAnotherUserDropsTheFormerPassword) {
    start();
    add_seller();
    app_->show_login();
    login("caja1", "clave-caja-1", true);
    app_->show_login();
    login(QString::fromStdString(TestDatabase::admin_login()),
          QString::fromStdString(TestDatabase::admin_password()), true);
    // The file holds one name, so the entry of the user remembered before would no longer be
    // reachable from the login screen; it must be removed when the name changes.
    EXPECT_FALSE(credentials_.read(credential_entries::remembered_login("caja1")).has_value());
    EXPECT_EQ(credentials_.read(credential_entries::remembered_login(TestDatabase::admin_login())),
              TestDatabase::admin_password());
}

struct LoginFileCase {
    const char* name;
    std::string content;
    // False makes the credential store act as unavailable although it holds an entry.
    bool store_available;
    QString user, password;
    bool remember;
};

class LoginFileTest : public ShellTest, public ::testing::WithParamInterface<LoginFileCase> {};

TEST_P(LoginFileTest, FillsTheScreenFromWhatItFinds) {
    const LoginFileCase& c = GetParam();
    start();
    // The store holds a password in all cases, so an empty field on the screen means that it was
    // not used, not that there was none.
    credentials_.entries[credential_entries::remembered_login("caja1")] = "desde-el-almacen";
    credentials_.available = c.store_available;
    std::ofstream(app_->data_dir() / "login_config.json") << c.content;
    app_->show_login();
    ASSERT_NE(app_->login_screen(), nullptr);
    EXPECT_EQ(app_->login_screen()->username(), c.user);
    EXPECT_EQ(app_->login_screen()->password(), c.password);
    EXPECT_EQ(app_->login_screen()->remember(), c.remember);
}

// Without the store, the name and the tick survive and just the password is empty. A password
// still in the file wins over the stored one: "viejo" is expected although the store has
// "desde-el-almacen". Broken JSON counts as nothing remembered.
INSTANTIATE_TEST_SUITE_P(
    Files, LoginFileTest,
    ::testing::Values(LoginFileCase{"remembered", R"({"remember":true,"username":"caja1"})", true,
                                    "caja1", "desde-el-almacen", true},
                      LoginFileCase{"store_unavailable", R"({"remember":true,"username":"caja1"})",
                                    false, "caja1", "", true},
                      LoginFileCase{"legacy_password",
                                    R"({"remember":true,"username":"caja1","password":"viejo"})",
                                    true, "caja1", "viejo", true},
                      LoginFileCase{"broken", R"({"remember":tru)", true, "", "", false},
                      LoginFileCase{"not_remembered", R"({"remember":false,"username":""})", true,
                                    "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed at once when the login screen shows: the keys land in the first field
// still to fill in.
TEST_F(ShellTest, TheLoginStartsInTheFieldToFillIn) {
    struct Case {
        const char* file;
        const char* focused;
    };
    // With no name remembered the cursor belongs in the user field; with "caja1" filled in it
    // moves on to the password.
    for (const Case c : {Case{R"({"remember":false,"username":""})", "entry_usuario"},
                         Case{R"({"remember":true,"username":"caja1"})", "entry_password"}}) {
        SCOPED_TRACE(c.file);
        start();
        std::ofstream(app_->data_dir() / "login_config.json") << c.file;
        app_->show_login();
        app_->show();
        app_->activateWindow();
        // Qt reports a focus widget just for an active window, so the focus check has to wait for
        // this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
        auto* expected = app_->login_screen()->findChild<QLineEdit*>(c.focused);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; }, 2000))
            << "focus on "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "nothing");
        // Emptied so that the comparison sees the typed keys alone, whatever the screen had filled
        // in.
        expected->clear();
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        EXPECT_EQ(expected->text(), "abc");
        // Ends this application before the next round starts another one on the same fixture.
        app_.reset();
    }
}

TEST_F(ShellTest, ALegacyPasswordLeavesTheFileAtTheNextSave) {
    start();
    add_seller();
    // Written after start(), when the data folder exists, and before show_login(), which reads it.
    std::ofstream(app_->data_dir() / "login_config.json")
        << R"({"remember":true,"username":"caja1","password":"clave-caja-1"})";
    app_->show_login();
    login("caja1", "clave-caja-1", true);
    ASSERT_NE(app_->header_bar(), nullptr);
    EXPECT_EQ(read_file(app_->data_dir() / "login_config.json").find("password"),
              std::string::npos);
    // Taking the password out of the file must not lose it: saving puts it in the store.
    EXPECT_EQ(credentials_.read(credential_entries::remembered_login("caja1")), "clave-caja-1");
}

TEST_F(ShellTest, EnterLogsInOnTheLoginScreenOnly) {
    start();
    app_->show_login();
    app_->login_screen()
        ->findChild<QLineEdit*>("entry_usuario")
        ->setText(QString::fromStdString(TestDatabase::admin_login()));
    auto* password = app_->login_screen()->findChild<QLineEdit*>("entry_password");
    password->setText(QString::fromStdString(TestDatabase::admin_password()));
    // Sent to the password field, so the login is triggered by the key with no click on the
    // button.
    QTest::keyClick(password, Qt::Key_Return);
    QTest::qWait(0);
    ASSERT_NE(app_->header_bar(), nullptr) << "Enter did not log in";
    EXPECT_EQ(occurrences(log_text(), "Login exitoso"), 1u);
    const auto first_login = app_->login_time();

    // The clock stands still by itself, so a second login would get the same time as the first;
    // moving it by 30 seconds makes a repeated login visible in login_time().
    clock_.advance(std::chrono::seconds(30));
    // Tries the main window and the sidebar, and both the Return key and the keypad's Enter, as a
    // shortcut left over from the login screen could react to any of them.
    QTest::keyClick(app_.get(), Qt::Key_Return);
    QTest::keyClick(app_->sidebar(), Qt::Key_Enter);
    QTest::qWait(0);
    EXPECT_EQ(occurrences(log_text(), "Login exitoso"), 1u)
        << "Enter logged in again from the shell";
    EXPECT_EQ(app_->login_time(), first_login);
}

TEST_F(ShellTest, ThePasswordEyeTogglesTheMask) {
    start();
    app_->show_login();
    auto* entry = app_->login_screen()->findChild<QLineEdit*>("entry_password");
    auto* eye = app_->login_screen()->findChild<QAbstractButton*>("btn_toggle_password");
    ASSERT_NE(eye, nullptr);
    // Asks for a name that assistive technology can read out for the button.
    EXPECT_FALSE(eye->accessibleName().isEmpty());
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    eye->click();
    EXPECT_EQ(entry->echoMode(), QLineEdit::Normal);
    eye->click();
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
}

TEST_F(ShellTest, TheLoginCardKeepsItsSizesAndFonts) {
    start();
    app_->show_login();
    LoginScreen* screen = app_->login_screen();
    ASSERT_NE(screen, nullptr);
    // Lets pending layout work run, so that the widths and heights read below are the final ones.
    QTest::qWait(0);
    struct Control {
        const char* name;
        // A default QSize is -1 x -1 and some rows give 0 for one side; the tests for more than 0
        // skip both. The user field with {300, 0} has just its width checked.
        QSize size;  // an empty dimension is not checked
        // With 0 neither the size nor the bold flag is checked.
        int font_size;
        bool bold;
    };
    const Control controls[] = {
        {"login_card", {400, 580}, 0, false},
        {"login_icon", {60, 60}, 0, false},
        {"lbl_login_title", {}, 28, true},
        {"lbl_login_subtitle", {}, 12, false},
        {"entry_usuario", {300, 0}, 0, false},
        {"entry_password", {300, 0}, 0, false},
        {"btn_toggle_password", {30, 30}, 0, false},
        {"chk_recordar", {}, 12, false},
        {"btn_ingresar", {300, 50}, 14, true},
        {"link_manual", {}, 11, false},
        {"link_catalogo", {}, 11, false},
        {"link_soporte", {}, 11, false},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = screen->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        if (c.size.width() > 0) {
            EXPECT_EQ(w->width(), c.size.width());
        }
        if (c.size.height() > 0) {
            EXPECT_EQ(w->height(), c.size.height());
        }
        if (c.font_size > 0) {
            EXPECT_EQ(w->font().pointSize(), c.font_size);
            EXPECT_EQ(w->font().bold(), c.bold);
        }
    }
    // The box is 18 x 18 with its frame.
    auto* box = screen->findChild<QWidget*>("chk_recordar");
    // The widget is passed along so that the style can apply the rules meant for this check box,
    // not its general default.
    EXPECT_EQ(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box), 18);
    EXPECT_EQ(box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box), 18);
    EXPECT_TRUE(screen->findChild<QWidget*>("link_manual")->font().underline());
}

TEST_F(ShellTest, AnAdministratorRoleShowsInCapitals) {
    start();
    // The role is stored as "Administrador" and shown in capitals, while the name keeps its own
    // case and accents.
    ASSERT_TRUE(
        app_->db()
            .add_user("jefa", "clave-jefa-1", "María José", "", "jefa@tienda.ve", "Administrador")
            .ok);
    app_->show_login();
    login("jefa", "clave-jefa-1");
    ASSERT_NE(app_->user_label(), nullptr);
    EXPECT_EQ(app_->user_label()->text(), "👤 María José | ADMINISTRADOR");
}

// --- status line --------------------------------------------------------------

// Some pixel of the label's text in `colour`.
bool drawn_in(QLabel* label, const char* colour) {
    // Looks at the rendered pixels, so the label needs some text on it at that moment; an empty
    // label would not show the colour.
    return image_has_colour(label->grab().toImage(), hex(colour), 24);
}

TEST_F(ShellTest, ALaterStatusIsNotWipedByTheEarlierClearing) {
    AppOptions o = options();
    // Sets up the overlap. The first text is shown at 0 ms and the second at 250 ms; at 500 ms the
    // first one's clearing (400) is past and the second one's (650) is still to come, so "Segundo"
    // must still be there.
    o.status_clear_ms = 400;
    start(std::move(o));
    app_->set_status("antes del inicio");  // no shell yet: nothing happens
    login_admin();
    QLabel* status = app_->status_label();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "");

    app_->set_status("Primero");
    QTest::qWait(250);
    app_->set_status("Segundo", "success");
    EXPECT_TRUE(drawn_in(status, Theme::SUCCESS));
    QTest::qWait(250);  // the first text's 400 ms have passed
    EXPECT_EQ(status->text(), "Segundo");
    // The second text has to go by itself as well: protecting it from the earlier clearing must
    // not leave it up for good.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().isEmpty(); }, 1000));

    app_->set_status("Falló", "danger");
    EXPECT_TRUE(drawn_in(status, Theme::DANGER));
    EXPECT_FALSE(drawn_in(status, Theme::SUCCESS)) << "the earlier colour is gone";
    app_->set_status("Info");
    // Without a level the text takes the primary colour, not the one of the message before.
    EXPECT_TRUE(drawn_in(status, Theme::PRIMARY));
    EXPECT_FALSE(drawn_in(status, Theme::DANGER));
}

// --- closing the window ---------------------------------------------------------

TEST_F(ShellTest, WithoutATrayClosingAsksBeforeShuttingDown) {
    // Set before start(), so that the application already finds no tray while it is being built.
    tray_ = false;
    start();
    login_admin();
    dialogs_->answer_yes_no(false);
    app_->close();
    ASSERT_EQ(dialogs_->calls_of(DialogKind::question).size(), 1u);
    EXPECT_TRUE(app_->isVisible()) << "the window vanished with no tray to bring it back";
    // exits_ collects the exit codes the application asks for, so the test process survives a
    // shutdown and can check that a "no" caused none.
    EXPECT_TRUE(exits_.empty());

    dialogs_->answer_yes_no(true);
    app_->close();
    // Exactly one exit with code 0: closing must not ask for the shutdown twice.
    ASSERT_EQ(exits_, std::vector<int>{0});
    EXPECT_NE(log_text().find("[INFO] POS_App: Cerrando aplicación totalmente..."),
              std::string::npos);
}

TEST_F(ShellTest, WithATrayClosingHidesTheMainWindowAndLeavesModuleWindowsOpen) {
    tray_ = true;
    start();
    // The terminal's content is a bare QWidget here, as the test is about its window staying open
    // and not about selling.
    app_->set_screen_factory(ScreenKind::Pos,
                             [](QWidget* p, const ScreenContext&) { return new QWidget(p); });
    login_admin();
    app_->show_pos();
    ASSERT_NE(app_->pos_window(), nullptr);
    app_->close();
    // With a tray there is a way back to the window, so closing asks nothing and requests no exit.
    EXPECT_TRUE(dialogs_->calls().empty());
    EXPECT_FALSE(app_->isVisible());
    EXPECT_TRUE(app_->pos_window()->isVisible());
    EXPECT_TRUE(exits_.empty());
    EXPECT_NE(log_text().find("[INFO] POS_App: Aplicación minimizada a la bandeja del sistema"),
              std::string::npos);
    app_->show_from_tray();
    EXPECT_TRUE(app_->isVisible());
    EXPECT_NE(log_text().find("[INFO] POS_App: Aplicación restaurada desde la bandeja"),
              std::string::npos);
}

TEST_F(ShellTest, QuitEndsWithStatusZeroEvenWhenTheBackupFails) {
    // No folder can be created under /proc, so the backup has nowhere to go; quitting must still
    // hide the window and report status 0.
    write_settings({{"mysql", db_->mysql_json()}, {"backup_dir", "/proc/no-such/folder"}});
    start();
    app_->quit_app();
    EXPECT_EQ(exits_, std::vector<int>{0});
    EXPECT_FALSE(app_->isVisible());
}

TEST_F(ShellTest, SaveMysqlConfigMergesFieldsAndKeepsThePasswordOutOfTheFile) {
    start();
    // Two fields are given and they part ways: the host is merged into the settings file, the
    // password goes to the credential store.
    EXPECT_TRUE(app_->save_mysql_config({{"host", "10.0.0.5"}, {"password", "secreta"}}));
    const auto file = nlohmann::json::parse(read_file(settings_file()));
    EXPECT_EQ(file["mysql"]["host"], "10.0.0.5");
    EXPECT_EQ(file["mysql"]["database"], db_->name()) << "a field not given lost its value";
    EXPECT_FALSE(file["mysql"].contains("password"));
    EXPECT_EQ(credentials_.read(credential_entries::MYSQL_PASSWORD), "secreta");
    // Reads the value back through the application's own loader, to show that it accepts the file
    // just written.
    EXPECT_EQ(app_->_load_settings()["mysql"]["host"], "10.0.0.5");
}

TEST_F(ShellTest, TheRatePreferenceIsStoredAndAnnounced) {
    start();
    app_->change_tasa_preference("USDT");
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Configuración",
                              "El sistema ahora usará la tasa USDT como referencia de venta."));
    // Checks the stored row too, since the message alone would not prove that the choice outlasts
    // the session.
    EXPECT_EQ(db_->scalar("SELECT preferencia_tasa FROM empresa_config").to_string(), "USDT");
}

}  // namespace
}  // namespace pos::test
