/*
 * Turns the program's arguments into one action and returns its exit status: with none it starts
 * the graphical shell and runs the event loop, otherwise it runs one sub-command and ends. The
 * sub-commands begin by reading the settings, from which the data folder follows; those that work
 * on the tables then open the log, the credential store and the database manager, in that order.
 * Results go to standard output and failures to the error output, so a calling script can read one
 * and test the other. The signal pipe is the only state shared at file level.
 */
#include "app/commands.h"

#include <termios.h>
#include <unistd.h>
#include <csignal>

#include <spdlog/spdlog.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QSocketNotifier>

#include "core/auth.h"
#include "core/base/config_keys.h"
#include "core/base/credentials.h"
#include "core/base/disk_errors.h"
#include "core/base/logger.h"
#include "core/base/paths.h"
#include "core/base/settings.h"
#include "core/database_manager.h"
#include "core/db/schema.h"
#include "core/demo_shop.h"
#include "core/documents/printer.h"
#include "platform/keychain_credential_store.h"
#include "shell/app_pos.h"
#include "shell/console_dialogs.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace pos::app {
namespace {

// The data folder is derived from these same settings, so the two are read together and passed on
// as a pair.
struct Startup {
    nlohmann::json settings;
    std::filesystem::path data_dir;
};

Startup read_startup() {
    Startup s;
    s.settings = load_settings(settings_file_path());
    s.data_dir = data_dir_from(s.settings);
    return s;
}

std::shared_ptr<spdlog::logger> open_log(const Startup& s) {
    // The folders must exist before the logger opens its file in Logs under the data folder.
    ensure_data_folders(s.data_dir);
    return AppLogger::setup_logger(s.data_dir / "Logs");
}

// The manager is handed a reference to the credential store. Callers declare the store before the
// manager, so it is destroyed after it.
DatabaseManager open_manager(const Startup& s, std::shared_ptr<spdlog::logger> logger,
                             CredentialStore& credentials) {
    return DatabaseManager(startup_mysql_settings(s.settings, credentials), std::move(logger),
                           s.data_dir, credentials);
}

// "--key value" pairs after the sub-command.
std::map<std::string, std::string> options(const std::vector<std::string>& args) {
    std::map<std::string, std::string> out;
    // Index 0 is the sub-command, so pairs start at 1. A last key without a value is dropped:
    // "--port 3307 --user" yields only port=3307. A pair whose first word lacks the dashes is
    // skipped whole, and a repeated key keeps its last value.
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i].rfind("--", 0) == 0) out[args[i].substr(2)] = args[i + 1];
    }
    return out;
}

std::string read_hidden(const std::string& prompt) {
    std::cout << prompt << std::flush;
    termios old{};
    // tcgetattr fails when the input is a pipe or a file; the line is then read with no terminal
    // settings touched.
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    // Without this the user's terminal would stay silent after the program ends. The line break
    // that follows stands in for the Enter that was not echoed.
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::cout << "\n";
    return line;
}

// Installs SIGTERM/SIGINT handlers that hand the signal to the event loop
// through a pipe; the shell then shuts down as from the tray.
int signal_pipe[2] = {-1, -1};
// A signal can interrupt any code, even an allocation, so the handler only calls write, which is
// async-signal-safe. Qt and the logger are left to the event loop.
void on_signal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signal_pipe[1], &c, 1);
}

// The program without arguments: fonts, then the shell (steps 2 to 18),
// then the event loop. The fatal database error ends with status 1.
int start_up() {
    // Installed before the shell is built, so that the fatal box below already goes through it.
    if (pos::console_trace_enabled()) Dialogs::install(std::make_unique<ConsoleDialogs>());
    Theme::register_fonts();
    std::unique_ptr<AppPOS> shell;
    try {
        shell = std::make_unique<AppPOS>();
    } catch (const StartupError&) {
        // No box is shown from here, unlike in the next handler.
        spdlog::shutdown();
        return 1;
    } catch (const std::exception& e) {
        // Before the log exists (data folder, full disk): the box is all the
        // user sees, so it is shown as well as written to the error output.
        std::cerr << "Error Fatal\n" << e.what() << "\n";
        Dialogs::instance().error(nullptr, QStringLiteral("Error Fatal"),
                                  QStringLiteral("No se pudo iniciar el programa:\n") +
                                      QString::fromStdString(file_failure_text(e)));
        return 1;
    }
    std::unique_ptr<QSocketNotifier> notifier;
    // The handlers are set last, once the pipe and its reader exist, so on_signal never writes to
    // an unopened descriptor. If the pipe cannot be made, both signals keep their previous
    // handling.
    if (::pipe(signal_pipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(signal_pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, shell.get(), [&shell] {
            char c;
            // The byte has to be taken out: the notifier fires for as long as the pipe has
            // something to read.
            [[maybe_unused]] auto n = ::read(signal_pipe[0], &c, 1);
            shell->quit_app();
        });
        std::signal(SIGTERM, on_signal);
        std::signal(SIGINT, on_signal);
    }
    const int status = QApplication::exec();
    // A ticket being written is finished first; the other background threads
    // may still hold the manager: end here, without running destructors
    // under them.
    PrintService::wait_idle(std::chrono::seconds(10));
    // _Exit flushes nothing by itself, so the log and the C streams are flushed by hand first.
    spdlog::shutdown();
    std::fflush(nullptr);
    std::_Exit(status);
}

int check_db() {
    auto s = read_startup();
    KeychainCredentialStore credentials;
    const Result answer =
        DatabaseManager::test_server(startup_mysql_settings(s.settings, credentials));
    if (!answer.ok) std::cerr << "check-db: " << answer.message << "\n";
    return answer.ok ? 0 : 1;
}

std::filesystem::path private_server_dir(const Startup& s) { return s.data_dir / "mariadb"; }

// True when settings.json names no server, or names the private one.
int uses_private_server() {
    // The answer is an exit status, so 0 means yes and 1 means no.
    auto s = read_startup();
    const auto& mysql = s.settings.contains(settings_key::MYSQL) ? s.settings[settings_key::MYSQL]
                                                                 : nlohmann::json();
    if (!mysql.is_object() || !mysql.contains(settings_key::HOST)) return 0;
    ConnectionSettings cfg;
    try {
        cfg = ConnectionSettings::normalize(mysql);
    } catch (const std::invalid_argument&) {
        return 1;  // a refused port names no server of ours
    }
    std::ifstream port_file(private_server_dir(s) / "port");
    int port = 0;
    // A missing or unreadable port file means there is no private server to match, so the answer
    // is no.
    if (!(port_file >> port)) return 1;
    const bool loopback = cfg.host == "127.0.0.1" || cfg.host == "localhost";
    // With 3307 in the port file, localhost:3307 gives 0, while localhost:3306 or another host on
    // 3307 gives 1.
    return loopback && cfg.port == port ? 0 : 1;
}

// Writes the private server's connection into settings.json; the password
// comes on standard input and goes only into the credential store.
int configure_local_server(const std::vector<std::string>& args) {
    auto opt = options(args);
    // Reads up to the end of the input, not just one line, so a trailing newline becomes part of
    // the password.
    std::string password((std::istreambuf_iterator<char>(std::cin)), {});
    auto s = read_startup();
    KeychainCredentialStore credentials;
    // Stored before the settings are touched: if this fails, settings.json stays as it was.
    if (!credentials.write(credential_entries::MYSQL_PASSWORD, password)) {
        std::cerr << "configure-local-server: no se pudo guardar la contraseña en el almacén de "
                     "credenciales\n";
        return 1;
    }
    auto& mysql = s.settings[settings_key::MYSQL];
    if (!mysql.is_object()) mysql = nlohmann::json::object();
    mysql[settings_key::HOST] = opt.count("host") ? opt["host"] : "127.0.0.1";
    mysql[settings_key::PORT] = std::stoi(opt.count("port") ? opt["port"] : "3306");
    mysql[settings_key::USER] = opt.count("user") ? opt["user"] : "velmora";
    // Written only when given, so a database name already in the settings survives; host, port and
    // user fall back to defaults instead.
    if (opt.count("database")) mysql[settings_key::DATABASE] = opt["database"];
    // Removes a password left in the settings before they are saved.
    mysql.erase(settings_key::PASSWORD);
    save_settings(settings_file_path(), s.settings, credentials);
    std::cout << "Conexión guardada en " << settings_file_path().string() << "\n";
    return 0;
}

FirstAdmin ask_first_admin() {
    // Questions are asked only at a terminal and with no password in the environment; otherwise
    // the choice is made from the environment, so an unattended run does not wait for an answer.
    if (std::getenv("VELMORA_ADMIN_PASSWORD") == nullptr && isatty(STDIN_FILENO)) {
        FirstAdmin admin;
        std::cout << "Primer administrador. Usuario [admin]: " << std::flush;
        std::getline(std::cin, admin.login);
        if (admin.login.empty()) admin.login = "admin";
        for (;;) {
            admin.password = read_hidden("Contraseña: ");
            // The length is tested first, so a password that is too short is refused without
            // asking for it again.
            if (admin.password.size() >= 8 &&
                admin.password == read_hidden("Repita la contraseña: ")) {
                return admin;
            }
            std::cout << "Las contraseñas no coinciden o tienen menos de 8 caracteres.\n";
        }
    }
    return SchemaInitializer::choose_first_admin(std::getenv);
}

// Creates the tables, seed rows and the first administrator in an empty
// database; leaves a database with tables alone.
int init_db() {
    auto s = read_startup();
    auto logger = open_log(s);
    KeychainCredentialStore credentials;
    try {
        DatabaseManager db = open_manager(s, logger, credentials);
        // A database with tables still gets the ones it lacks, but no administrator is asked for
        // or created. Status 0 lets the command be run again without counting as a failure.
        if (!db.is_schema_empty()) {
            db.add_missing_tables();
            std::cout << "init-db: la base de datos " << db.db_path() << " ya tiene tablas\n";
            return 0;
        }
        const FirstAdmin admin = ask_first_admin();
        db.create_schema(admin, "Administrador");
        logger->info("Esquema creado en {}", db.db_path());
        std::cout << "init-db: esquema creado en " << db.db_path() << "\n"
                  << "Primer administrador: " << admin.login << "\n";
        // Only a generated password is printed, since nobody has seen it yet; the log line above
        // does not carry it.
        if (admin.generated) {
            std::cout << "Contraseña generada (se muestra solo esta vez): " << admin.password
                      << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "init-db: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int run(const std::vector<std::string>& args) {
    if (args.empty()) return start_up();
    const std::string& cmd = args.front();
    if (cmd == "check-db") return check_db();
    if (cmd == "uses-private-server") return uses_private_server();
    if (cmd == "database-name") {
        // The database the private account may use (the run command grants it).
        auto s = read_startup();
        nlohmann::json mysql = s.settings.is_object() && s.settings.contains(settings_key::MYSQL)
                                   ? s.settings[settings_key::MYSQL]
                                   : nlohmann::json::object();
        // normalize throws on a port it refuses. Only the name is wanted here, so the port is
        // taken out and cannot get in the way.
        if (mysql.is_object()) mysql.erase(settings_key::PORT);
        std::cout << ConnectionSettings::normalize(mysql).database << "\n";
        return 0;
    }
    if (cmd == "data-dir") {
        std::cout << read_startup().data_dir.string() << "\n";
        return 0;
    }
    if (cmd == "configure-local-server") return configure_local_server(args);
    if (cmd == "init-db") return init_db();
    if (cmd == "demo-shop") {
        // Fills the database named by settings.json with the demo shop.
        auto s = read_startup();
        auto logger = open_log(s);
        KeychainCredentialStore credentials;
        try {
            DatabaseManager db = open_manager(s, logger, credentials);
            // The message goes to standard output or the error output depending on the result, and
            // the status follows it.
            const Result r = fill_demo_shop(db);
            (r.ok ? std::cout : std::cerr) << "demo-shop: " << r.message << "\n";
            return r.ok ? 0 : 1;
        } catch (const std::exception& e) {
            std::cerr << "demo-shop: " << e.what() << "\n";
            return 1;
        }
    }
    // An unknown sub-command ends with 2, which tells it apart from a command that ran and failed
    // with 1.
    std::cerr << "Uso: velmora_pos [check-db | uses-private-server | data-dir | "
                 "configure-local-server --host H --port P --user U [--database D] | init-db | "
                 "demo-shop]\n";
    return 2;
}

}  // namespace pos::app
