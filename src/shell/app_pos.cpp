/*
 * Runs the program's main window from start to shutdown. The constructor loads settings, log,
 * database and window, then a timer leads to show_login; a successful process_login calls
 * show_main_shell, which builds header, sidebar and content frame and goes on to the wizard or the
 * dashboard. Screens come from the factories in screens_: build_in_content puts one in the content
 * frame, open_module_window gives one its own window. clear_frames tears the view down before
 * login or shell is built, so methods reachable without a shell test their widget pointers. Work
 * from other threads comes back through post_to_gui or run_then.
 */
#include "shell/app_pos.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/base/clock.h"
#include "core/base/config_keys.h"
#include "core/base/constants.h"
#include "core/base/credentials.h"
#include "core/base/logger.h"
#include "core/base/paths.h"
#include "core/base/settings.h"
#include "core/database_manager.h"
#include "core/documents/receipt_printer.h"
#include "core/net/service_endpoints.h"
#include "core/net/updater.h"
#include "core/offline/offline_syncer.h"
#include "core/rates/rate_sync.h"
#include "core/rates/scraper.h"
#include "platform/gui_post.h"
#include "platform/keychain_credential_store.h"
#include "platform/offline_journal.h"
#include "shell/console_dialogs.h"
#include "shell/login_screen.h"
#include "shell/module_window.h"
#include "shell/rate_dialog.h"
#include "shell/sidebar.h"
#include "shell/update_prompt.h"
#include "ui/app_icon.h"
#include "ui/background_wait.h"
#include "ui/dialogs.h"
#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"
#include "ui/session_timer.h"
#include "ui/theme.h"
#include "ui/translations.h"
#include "ui/ui_components.h"

namespace pos {
namespace fs = std::filesystem;
namespace {

// The stats store schedules the table maintenance once it exists; until
// then there is nothing to call.
template <class Manager>
void schedule_optimization(Manager& db) {
    // The requires test depends on the template's type, so a manager without the method drops the
    // call at compile time; in a plain function the same line would not compile.
    if constexpr (requires { db.schedule_table_optimization(); }) db.schedule_table_optimization();
}

// The "Tasa Sincronizada" box comes this long after the rates it announces.
constexpr int SYNC_BOX_DELAY_MS = 500;

// What one rate synchronisation hands back: the rates to show and the box
// announcing them, each when there is one.
struct SyncAnswer {
    std::optional<SyncOutcome> rates;
    std::optional<std::pair<QString, QString>> box;  // title, text
};

// The tray's image: assets/icono.ico, else 64 x 64 of (31, 119, 180) with
// "POS" in white.
QIcon tray_image() {
    const QString assets = find_resource_folder(QStringLiteral("assets"));
    if (!assets.isEmpty()) {
        QPixmap file(QDir(assets).filePath(QStringLiteral("icono.ico")));
        if (!file.isNull()) return QIcon(file);
    }
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(31, 119, 180));
    QPainter p(&image);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 20, 54, 44), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("POS"));
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

void warn_of(const std::string& message) {
    Dialogs::instance().warning(nullptr, QStringLiteral("Atención"),
                                QString::fromStdString(message));
}

// A log file the disk no longer takes is told once: now, when the first line
// already failed, else when one does (from whichever thread, through the
// event loop).
void tell_of_log_failures() {
    if (const auto failed = AppLogger::write_failure()) {
        warn_of(*failed);
        return;
    }
    AppLogger::on_write_failure(
        [](const std::string& message) { post_to_gui([message] { warn_of(message); }); });
}

}  // namespace

// The steps depend on each other: the settings name the data folder, the folder holds the log and
// the print queue, and the database needs settings, log and credentials. Moving a step up means it
// finds its input unset.
AppPOS::AppPOS(AppOptions options) : QMainWindow(nullptr), options_(std::move(options)) {
    // Step 2: the main window; the module-window members start empty.
    setObjectName("AppPOS");
    // Options left empty get the real service here, so the rest of the class can call clock, tray,
    // exit and restart without testing them.
    clock_ = options_.clock ? options_.clock : &Clock::system();
    if (options_.credentials) {
        credentials_ = options_.credentials;
    } else {
        // Owned only in this branch. credentials_ is the pointer used everywhere else, and a store
        // passed in through the options stays the caller's and must outlive this window.
        own_credentials_ = std::make_unique<KeychainCredentialStore>();
        credentials_ = own_credentials_.get();
    }
    if (!options_.tray_available)
        options_.tray_available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!options_.exit_process)
        options_.exit_process = [](int status) { QCoreApplication::exit(status); };
    if (!options_.restart) options_.restart = [] { Updater::restart_application(); };
    settings_file_ = options_.settings_file.empty() ? settings_file_path() : options_.settings_file;
    screens_ = built_screens();

    // Steps 3 to 7: data folder, settings, log.
    appdata_path_ = pos::appdata_path();
    settings_ = _load_settings();
    data_dir_ = data_dir_from(settings_);
    ensure_data_folders(data_dir_);
    logger_ = AppLogger::setup_logger(data_dir_ / "Logs", *clock_);
    logger_->info("Iniciando aplicación Sistema POS Modular");
    tell_of_log_failures();
    // Told before the database is tried, whose failure may follow from it.
    // The broken file is left as it is: the user may still mend it by hand.
    if (const auto problem = settings_file_problem(settings_file_)) {
        const std::string message = settings_problem_message(settings_file_, *problem);
        logger_->warn("{}", message);
        Dialogs::instance().warning(nullptr, QStringLiteral("Atención"),
                                    QString::fromStdString(message));
    }

    // The receipt printer's queue: jobs a last run left unprinted go first.
    try {
        ReceiptPrinter::start(data_dir_ / "PrintQueue", PrinterSettings::from_settings(settings_),
                              logger_);
    } catch (const std::exception& e) {
        logger_->error("Cola de impresión no disponible: {}", e.what());
    }

    // Step 8: the database; nothing else runs when it fails.
    try {
        db_ = std::make_unique<DatabaseManager>(startup_mysql_settings(settings_, *credentials_),
                                                logger_, data_dir_, *credentials_, *clock_);
        // A database made by an older version gets the tables added since.
        db_->add_missing_tables();
        // Which till this is, and which drawer it counts in.
        db_->set_till(till_settings_from(settings_));
        // Comes after db_ exists, since the journal is attached to it. It catches its own errors,
        // so a journal that cannot be opened does not end in the fatal branch below.
        open_offline_journal();
        tell_server_changes();
        auth_ = std::make_unique<AuthSystem>(*db_);
        logger_->info("Núcleos de base de datos y autenticación cargados");
    } catch (const std::exception& e) {
        logger_->critical("Error fatal al iniciar bases de datos: {}", error_for_log(e));
        // Flushed before the box, so the reason is written out even if the program is killed while
        // the box waits for an answer.
        logger_->flush();
        Dialogs::instance().error(
            nullptr, QStringLiteral("Error Fatal"),
            QStringLiteral("No se pudo iniciar la base de datos:\n") + qs(e.what()));
        throw StartupError(e.what());
    }
    endpoints_ = std::make_unique<ServiceEndpoints>(service_endpoints_from(settings_));

    // Steps 9 to 14: the window.
    setWindowTitle(QStringLiteral("Velmora POS Professional Edition v") + qs(VERSION));
    resize(1200, 800);
    setMinimumSize(1000, 700);
    {
        const QString assets = find_resource_folder(QStringLiteral("assets"));
        const QString ico =
            assets.isEmpty() ? QString() : QDir(assets).filePath(QStringLiteral("icono.ico"));
        // The icon file wins; the built-in one is used only when it is not null, and otherwise the
        // window keeps the platform's default.
        if (!ico.isEmpty() && QFileInfo::exists(ico))
            setWindowIcon(QIcon(ico));
        else if (const QIcon own = app_icon(); !own.isNull())
            setWindowIcon(own);
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The style goes first because the palette is read from it; the table style is laid on
        // last, over both.
        app->setStyle(QStringLiteral("Fusion"));
        app->setPalette(app->style()->standardPalette());  // always the light look
        Theme::apply_table_style(*app);
    }
    if (const QString missing = install_spanish_translations(); !missing.isEmpty())
        logger_->warn(
            "No se encontraron las traducciones de Qt al español en {}: los diálogos estándar "
            "se muestran en inglés",
            us(missing));
    Theme::set_role(this, StyleRole::page);
    icon_factory_ = std::make_unique<IconRenderer>(24, QColor(Qt::white));
    // Must exist before clear_frames first runs, which stops this timer without testing the
    // pointer.
    status_clear_ = new QTimer(this);
    status_clear_->setSingleShot(true);
    connect(status_clear_, &QTimer::timeout, this, [this] {
        if (status_label_) status_label_->setText(QString());
    });
    center_window(1200, 800);
    showMaximized();

    // Steps 15 to 18.
    create_tray_icon();
    // A negative delay leaves the step out; zero runs it at the next turn of the event loop. With
    // -1 for both delays the window comes up and starts neither the login nor the background tasks
    // by itself.
    if (options_.login_delay_ms >= 0)
        QTimer::singleShot(options_.login_delay_ms, this, &AppPOS::show_login);
    // The stored rate in force, or none: no rate is made up.
    try {
        tasa_val_ = db_->get_tasa_vigente().tasa;
    } catch (const std::exception&) {
        tasa_val_ = Rate{};
    }
    usdt_val_ = Rate{};
    euro_val_ = Rate{};
    login_time_.reset();
    if (options_.background_delay_ms >= 0)
        QTimer::singleShot(options_.background_delay_ms, this, &AppPOS::start_background_tasks);
}

AppPOS::~AppPOS() {
    // Screens go before the manager they were built with.
    for (QPointer<ModuleWindow>* w : {&pos_window_, &inv_window_, &cxc_window_, &bakery_window_}) {
        // QPointer gives null for a window already gone, and deleting null does nothing. These
        // children are deleted by hand because members such as db_ are destroyed before the
        // QMainWindow base would delete its children.
        delete w->data();
    }
    delete takeCentralWidget();
    // The tray icon does not own its context menu and the menu was made without a parent, so it is
    // freed here.
    delete tray_menu_;
    // Work a screen handed to a thread may still be reading the store.
    wait_for_running_work();
    // Unprinted jobs stay on disk for the next start.
    ReceiptPrinter::stop();
}

// Climbs from the widget itself through its parents to the first AppPOS. A null widget, or one
// with no AppPOS above it, gives null, so callers must test the answer.
AppPOS* AppPOS::find_from(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* app = qobject_cast<AppPOS*>(const_cast<QWidget*>(w))) return app;
    }
    return nullptr;
}

// --- settings and shutdown ------------------------------------------------

nlohmann::json AppPOS::_load_settings() const { return load_settings(settings_file_); }

void AppPOS::_save_settings(const nlohmann::json& settings) {
    // Saving comes first: when it throws, settings_ keeps the values the program is running with.
    save_settings(settings_file_, settings, *credentials_);
    settings_ = settings;
}

bool AppPOS::save_mysql_config(const nlohmann::json& fields) {
    // Works on a copy, so a failed save changes nothing in memory. A missing or malformed MySQL
    // section is replaced by an empty object first, and only the five listed keys are taken from
    // fields: passing just the host changes the host and keeps the other four.
    nlohmann::json updated = settings_;
    if (!updated.contains(settings_key::MYSQL) || !updated[settings_key::MYSQL].is_object())
        updated[settings_key::MYSQL] = nlohmann::json::object();
    for (const char* key : {settings_key::HOST, settings_key::PORT, settings_key::USER,
                            settings_key::PASSWORD, settings_key::DATABASE}) {
        if (fields.contains(key)) updated[settings_key::MYSQL][key] = fields[key];
    }
    try {
        _save_settings(updated);
        return true;
    } catch (const std::exception& e) {
        logger_->error("No se pudo guardar settings.json: {}", e.what());
        return false;
    }
}

void AppPOS::quit_app() { shut_down(false); }

void AppPOS::quit_app_telling() { shut_down(true); }

// Backup first, then the window and the exit. A backup that reports failure is shown as a warning
// only when tell is set; one that throws goes straight to the catch. In each case the log is
// flushed and exit_process is called, so a failed copy does not keep the program open.
void AppPOS::shut_down(bool tell) {
    try {
        std::optional<fs::path> folder;
        if (settings_.contains(settings_key::BACKUP_DIR) &&
            settings_[settings_key::BACKUP_DIR].is_string() &&
            !settings_[settings_key::BACKUP_DIR].get<std::string>().empty())
            folder = fs::path(settings_[settings_key::BACKUP_DIR].get<std::string>());
        const Result backup = db_->backup_database(folder);
        if (tell) {
            const QString title = QStringLiteral("Copia de Seguridad");
            if (backup.ok)
                Dialogs::instance().info(this, title, qs(backup.message));
            else
                Dialogs::instance().warning(this, title, qs(backup.message));
        }
        logger_->info("Cerrando aplicación totalmente...");
        if (tray_icon_) tray_icon_->hide();
    } catch (...) {
        // The shutdown goes on whatever failed.
    }
    logger_->flush();
    hide();
    options_.exit_process(0);
}

void AppPOS::withdraw_to_tray() {
    hide();
    logger_->info("Aplicación minimizada a la bandeja del sistema");
}

void AppPOS::show_from_tray() {
    show();
    raise();
    activateWindow();
    logger_->info("Aplicación restaurada desde la bandeja");
}

void AppPOS::center_window(int width, int height) { Theme::center_window(this, width, height); }

// Brings the window back to bare: no module windows, no dialogs, no central widget and no pointers
// to them. Both show_login and show_main_shell start with it, so neither has to know what was on
// show before.
void AppPOS::clear_frames() {
    for (QPointer<ModuleWindow>* w : {&pos_window_, &inv_window_, &cxc_window_, &bakery_window_}) {
        if (ModuleWindow* win = w->data()) {
            // Blocked so that closing does not emit closed: its handlers would mark menu entries
            // in a shell that is being taken down.
            win->blockSignals(true);
            win->close();
            win->deleteLater();
        }
        w->clear();
    }
    pos_instance_.clear();
    // Other windows of ours (the rate dialog).
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            child->close();
            child->deleteLater();
        }
    }
    // Taken out at once (nothing finds it any more), destroyed once the
    // running click handler has returned.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    // deleteLater leaves these widgets alive for the moment, so guarded pointers would not turn
    // null by themselves yet. Clearing them now lets set_status, keyPressEvent and process_login
    // see that their widget is gone.
    login_screen_.clear();
    header_bar_.clear();
    user_label_.clear();
    status_label_.clear();
    session_timer_.clear();
    sidebar_.clear();
    content_frame_.clear();
    content_holder_.clear();
    current_module_.clear();
    shell_grid_ = nullptr;
    status_clear_->stop();
}

void AppPOS::closeEvent(QCloseEvent* event) {
    // The event is ignored on each path, so Qt does not close the window itself: it is hidden to
    // the tray, or the program ends through shut_down, or the user answers no and it stays open.
    event->ignore();
    if (options_.tray_available()) {
        withdraw_to_tray();
        return;
    }
    // Without a tray a hidden window could never come back.
    const bool quit = Dialogs::instance().ask_yes_no(
        this, QStringLiteral("Cerrar Velmora POS"),
        QStringLiteral("No hay bandeja del sistema donde dejar el programa abierto.\n"
                       "¿Desea cerrar el sistema por completo? Se hará una copia de seguridad."));
    if (quit) quit_app_telling();
}

void AppPOS::create_tray_icon() {
    tray_icon_ = new QSystemTrayIcon(tray_image(), this);
    tray_icon_->setObjectName("POS_APP");
    tray_icon_->setToolTip(QStringLiteral("Sistema POS Modular"));
    // Made without a parent, so clear_frames, which closes child windows, leaves it alone; the
    // destructor frees it.
    tray_menu_ = new QMenu();
    tray_menu_->setObjectName("tray_menu");
    QAction* show_action = tray_menu_->addAction(QStringLiteral("Mostrar App"));
    QAction* quit_action = tray_menu_->addAction(QStringLiteral("Salir Totalmente"));
    // Carried out from the event queue, never inside the tray's own call.
    connect(show_action, &QAction::triggered, this, &AppPOS::show_from_tray, Qt::QueuedConnection);
    connect(quit_action, &QAction::triggered, this, &AppPOS::quit_app_telling,
            Qt::QueuedConnection);
    tray_icon_->setContextMenu(tray_menu_);
    if (options_.tray_available()) tray_icon_->show();
}

// --- login and session ----------------------------------------------------

void AppPOS::show_login() {
    clear_frames();
    const LoginConfig cfg = _load_login_config();
    auto* root = new QWidget();
    root->setObjectName("login_root");
    Theme::set_role(root, StyleRole::page);
    auto* layout = new QVBoxLayout(root);
    login_screen_ = new LoginScreen(root, *icon_factory_, *endpoints_, qs(cfg.username),
                                    qs(cfg.password), cfg.remember, options_.open_url);
    layout->addWidget(login_screen_);
    setCentralWidget(root);
    connect(login_screen_, &LoginScreen::login_requested, this, &AppPOS::process_login);
    login_screen_->user_entry()->setFocus();
    trace(QStringLiteral("login"));
    after_first_screen();
}

void AppPOS::keyPressEvent(QKeyEvent* event) {
    // Enter logs in while the login screen is up, and only then.
    if (login_screen_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        process_login();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void AppPOS::process_login() {
    if (!login_screen_) return;
    // The three inputs are copied out before anything else, because show_main_shell removes the
    // login screen they come from.
    const std::string user = login_screen_->username().toStdString();
    const std::string password = login_screen_->password().toStdString();
    const bool remember = login_screen_->remember();
    Result r;
    try {
        r = auth_->authenticate(user, password);
    } catch (const std::exception& e) {
        // An exception is turned into a refused login: its text goes to the log and the user sees
        // the same box as for a wrong password.
        logger_->error("Error al autenticar: {}", e.what());
        r = {false, "Usuario o contraseña incorrectos"};
    }
    if (r.ok) {
        logger_->info("Login exitoso: Usuario {}", user);
        _save_login_config(remember, user, password);
        show_main_shell();
    } else {
        logger_->warn("Intento de login fallido: {}", user);
        Dialogs::instance().error(this, QStringLiteral("Error de Acceso"),
                                  QStringLiteral("Usuario o contraseña incorrectos"));
    }
}

// A missing file, broken JSON or a value that is not an object gives the default LoginConfig, and
// a key of the wrong type is passed over on its own. With remember true and a number as username,
// remember is kept and username stays at its default.
LoginConfig AppPOS::_load_login_config() const {
    LoginConfig cfg;
    try {
        std::ifstream in(data_dir_ / "login_config.json");
        if (!in) return cfg;
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        if (!j.is_object()) return cfg;
        if (j.contains("remember") && j["remember"].is_boolean())
            cfg.remember = j["remember"].get<bool>();
        if (j.contains("username") && j["username"].is_string())
            cfg.username = j["username"].get<std::string>();
        if (j.contains("password") && j["password"].is_string()) {
            // An earlier installation kept it in the file.
            cfg.password = j["password"].get<std::string>();
        } else if (cfg.remember && !cfg.username.empty()) {
            // The store is asked only when there is a user name to build the entry name from; an
            // entry not found leaves the password empty.
            cfg.password =
                credentials_->read(credential_entries::remembered_login(cfg.username)).value_or("");
        }
    } catch (const std::exception&) {
        return LoginConfig{};
    }
    return cfg;
}

void AppPOS::_save_login_config(bool remember, const std::string& username,
                                const std::string& password) {
    // Read before the file is truncated below: the previous user name is needed to remove that
    // user's entry from the store.
    const LoginConfig previous = _load_login_config();
    // The file gets these two keys only, so a password an earlier file held is gone once it is
    // rewritten. The secret itself goes to the credential store further down.
    const nlohmann::json j = {{"remember", remember},
                              {"username", remember ? username : std::string()}};
    try {
        std::ofstream out(data_dir_ / "login_config.json", std::ios::trunc);
        out << j.dump();
    } catch (const std::exception& e) {
        logger_->warn("No se pudo guardar login_config.json: {}", e.what());
    }
    if (remember) {
        if (!credentials_->write(credential_entries::remembered_login(username), password))
            logger_->warn(
                "No se pudo guardar la contraseña recordada en el almacén de credenciales");
        // One remembered user at a time: if caja1 was remembered and caja2 now logs in with the
        // box ticked, caja2's password is written and caja1's entry removed. The same user again
        // just overwrites the entry.
        if (!previous.username.empty() && previous.username != username)
            credentials_->remove(credential_entries::remembered_login(previous.username));
    } else {
        // With remember off, both the user logging in and a different one remembered earlier have
        // their stored password removed.
        credentials_->remove(credential_entries::remembered_login(username));
        if (!previous.username.empty() && previous.username != username)
            credentials_->remove(credential_entries::remembered_login(previous.username));
    }
}

void AppPOS::show_main_shell() {
    // The start of the session, handed to the header's timer and to each module window opened
    // later, so they count from the same moment.
    login_time_ = clock_->now();
    clear_frames();

    auto* root = new QWidget();
    root->setObjectName("main_shell");
    Theme::set_role(root, StyleRole::page);
    // Two rows by two columns: the header spans row 0, the sidebar takes cell (1, 0) and the
    // content cell (1, 1). With stretch 1 on the second row and column, extra space goes to the
    // content.
    shell_grid_ = new QGridLayout(root);
    shell_grid_->setContentsMargins(0, 0, 0, 0);
    shell_grid_->setSpacing(0);
    shell_grid_->setColumnStretch(0, 0);
    shell_grid_->setColumnStretch(1, 1);
    shell_grid_->setRowStretch(0, 0);
    shell_grid_->setRowStretch(1, 1);

    // Header bar.
    header_bar_ = new QFrame(root);
    header_bar_->setObjectName("header_bar");
    header_bar_->setFixedHeight(50);
    Theme::set_role(header_bar_, StyleRole::bar);
    auto* hl = new QHBoxLayout(header_bar_);
    hl->setContentsMargins(20, 0, 20, 0);
    hl->setSpacing(15);
    hl->addWidget(make_label(header_bar_, QStringLiteral("VELMORA POS"), StyleRole::primary_label,
                             14, true, "lbl_programa"));
    auto* sep = new QFrame(header_bar_);
    sep->setObjectName("header_separator");
    sep->setFixedSize(1, 25);
    Theme::set_role(sep, StyleRole::strong_separator);
    hl->addWidget(sep);
    QString nombre, rol;
    if (const auto& u = auth_->current_user()) {
        nombre = qs(u->nombre);
        rol = qs(u->rol);
    }
    user_label_ = make_label(header_bar_,
                             QStringLiteral("👤 ") + nombre + QStringLiteral(" | ") + rol.toUpper(),
                             StyleRole::secondary_label, 12, true, "user_label");
    user_label_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);  // never cut short
    hl->addWidget(user_label_);
    status_label_ = new QLabel(QString(), header_bar_);
    status_label_->setObjectName("status_label");
    status_label_->setFont(Theme::font(11, false, true));
    Theme::set_role(status_label_, StyleRole::primary_label);
    // An ignored width keeps a long message from widening the header and with it the window; the
    // label gets what is left through its stretch of 1.
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hl->addWidget(status_label_, 1);
    session_timer_ = new SessionTimer(header_bar_, login_time_, *clock_);
    hl->addWidget(session_timer_);
    shell_grid_->addWidget(header_bar_, 0, 0, 1, 2);

    // Sidebar and content frame.
    sidebar_ = new Sidebar(root, *this, *auth_, *db_, *icon_factory_);
    shell_grid_->addWidget(sidebar_, 1, 0);
    content_holder_ = new QWidget(root);
    content_holder_->setObjectName("content_holder");
    auto* holder_layout = new QVBoxLayout(content_holder_);
    holder_layout->setContentsMargins(15, 15, 15, 15);
    content_frame_ = new QFrame(content_holder_);
    content_frame_->setObjectName("content_frame");
    Theme::set_role(content_frame_, StyleRole::content_area);
    auto* content_layout = new QVBoxLayout(content_frame_);
    content_layout->setContentsMargins(20, 20, 20, 20);
    holder_layout->addWidget(content_frame_);
    shell_grid_->addWidget(content_holder_, 1, 1);
    setCentralWidget(root);
    // The sidebar is new, but rates may have been set before login, so it is given the current
    // ones instead of waiting for the next change.
    sidebar_->update_tasa(tasa_val_, usdt_val_, euro_val_);
    trace(QStringLiteral("main_shell"));

    RowRecord config;
    try {
        config = db_->get_config();
    } catch (const std::exception& e) {
        logger_->error("No se pudo leer la configuración: {}", e.what());
    }
    // The wizard only once it is built; until then the shell goes on to the
    // dashboard rather than to an empty frame without a menu.
    if (!config_flag(config, config_key::SETUP_COMPLETADO) && has_screen(ScreenKind::Welcome))
        show_welcome();
    else
        show_dashboard();
}

void AppPOS::show_welcome() {
    if (!shell_grid_ || !sidebar_ || !content_holder_) return;
    // The sidebar leaves the grid and the content takes both columns of row 1, which keeps the
    // menu out of reach during the set-up. The widgets stay alive, and done puts them back.
    shell_grid_->removeWidget(sidebar_);
    sidebar_->hide();
    shell_grid_->removeWidget(content_holder_);
    shell_grid_->addWidget(content_holder_, 1, 0, 1, 2);
    content_holder_->layout()->setContentsMargins(40, 40, 40, 40);
    // The wizard is not a switched module: it fills the frame without the
    // modules' 20 px, and brings its own margin.
    content_frame_->layout()->setContentsMargins(0, 0, 0, 0);
    QPointer<AppPOS> self(this);
    // Undoes the layout above step by step, with the same margins as show_main_shell, then
    // replaces the wizard by the dashboard. It tests the pointers again because the shell may have
    // been torn down between the wizard's start and its finish.
    auto done = [self] {
        if (!self || !self->shell_grid_ || !self->sidebar_ || !self->content_holder_) return;
        self->shell_grid_->removeWidget(self->content_holder_);
        self->content_holder_->layout()->setContentsMargins(15, 15, 15, 15);
        self->content_frame_->layout()->setContentsMargins(20, 20, 20, 20);
        self->shell_grid_->addWidget(self->sidebar_, 1, 0);
        self->shell_grid_->addWidget(self->content_holder_, 1, 1);
        // hide() above was explicit, so putting the sidebar back in the grid does not show it
        // again by itself.
        self->sidebar_->show();
        self->sidebar_->refresh_menu(QStringLiteral("Inicio"));
        self->show_dashboard();
    };
    build_in_content(ScreenKind::Welcome, done);
}

void AppPOS::open_offline_journal() {
    // How often the worker looks for a server while sales wait for one.
    constexpr auto SYNC_INTERVAL = std::chrono::seconds(15);
    try {
        TillSettings till = till_settings_from(settings_);
        // The name becomes part of each provisional sale code, so an unset one is replaced by what
        // host_name gives: with tienda, the first code in a new journal is OFF-tienda-1.
        if (till.terminal.empty()) till.terminal = host_name();
        journal_ = std::make_unique<OfflineJournal>(data_dir_ / "ventas_offline.db", till.terminal);
    } catch (const std::exception& e) {
        // Without it a sale that reaches no server fails, as before.
        logger_->error("Diario de ventas sin conexión no disponible: {}", e.what());
        return;
    }
    // The manager gets a bare pointer; ownership stays with journal_, which therefore has to
    // outlive the manager's use of it.
    db_->set_offline_journal(journal_.get());
    QPointer<AppPOS> alive(this);
    // The count may arrive off the GUI thread, so the signal is emitted from a posted task.
    // Whether the window still lives is tested inside that task, on the thread the window belongs
    // to.
    syncer_ = std::make_unique<OfflineSyncer>(*db_, SYNC_INTERVAL, [alive](int pendientes) {
        post_to_gui([alive, pendientes] {
            if (alive) emit alive->offline_pending_changed(pendientes);
        });
    });
}

void AppPOS::tell_server_changes() {
    // Told where connection troubles show: a toast and the status line, from
    // whichever thread the pool found out on.
    QPointer<AppPOS> self(this);
    db_->on_server_change([self](const ServerNotice& notice) {
        // Text and kind are worked out here and copied into the task, since the notice is only a
        // reference that may be gone when the task runs.
        const QString text = qs(notice.message);
        const QString kind = notice.kind == ServerNotice::Kind::connected
                                 ? QStringLiteral("success")
                                 : QStringLiteral("warning");
        post_to_gui([self, text, kind] {
            if (!self) return;
            show_toast(self, text, kind);
            self->set_status(text, kind);
        });
    });
}

void AppPOS::set_status(const QString& text, const QString& kind) {
    if (!status_label_) return;
    // Anything other than info and success gets the danger colour, so a warning shows in it as
    // well.
    const StyleRole role = kind == QLatin1String("info")      ? StyleRole::primary_label
                           : kind == QLatin1String("success") ? StyleRole::success_label
                                                              : StyleRole::danger_label;
    status_label_->setText(text);
    Theme::set_role(status_label_, role);
    // One timer restarted by each text: the clearing belongs to the latest one.
    if (!text.isEmpty()) status_clear_->start(options_.status_clear_ms);
}

// --- navigation -----------------------------------------------------------

ScreenContext AppPOS::context() { return ScreenContext{*db_, *auth_, *this, {}}; }

// An entry whose factory is an empty function counts as no screen, so callers may call
// screens_.at(kind) once this says true.
bool AppPOS::has_screen(ScreenKind kind) const {
    auto it = screens_.find(kind);
    return it != screens_.end() && it->second;
}

void AppPOS::set_screen_factory(ScreenKind kind, ScreenFactory factory) {
    if (factory)
        screens_[kind] = std::move(factory);
    else
        screens_.erase(kind);
}

void AppPOS::build_in_content(ScreenKind kind, std::function<void()> on_complete) {
    if (!content_frame_) return;
    // The previous screen goes also when the next one is not built (the
    // wizard's hand-over must not leave the wizard on show).
    for (QWidget* child : content_frame_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Out of the layout and hidden at once, but destroyed later: the call may come from a
        // button inside the very screen being replaced.
        content_frame_->layout()->removeWidget(child);
        child->hide();
        child->deleteLater();
    }
    // Reset before the new screen is tried: if it is not built, mark_content_entry finds null and
    // marks nothing.
    current_module_ = nullptr;
    content_kind_ = kind;
    if (!has_screen(kind)) return;
    ScreenContext ctx = context();
    ctx.on_complete = std::move(on_complete);
    QWidget* screen = screens_.at(kind)(content_frame_, ctx);
    // A factory may return null; the frame then stays empty and current_module_ null. The parent
    // is set again in case the factory ignored the one it was given.
    if (screen) {
        screen->setParent(content_frame_);
        content_frame_->layout()->addWidget(screen);
        screen->show();
    }
    current_module_ = screen;
    after_first_screen();
}

void AppPOS::switch_module(ScreenKind kind) { build_in_content(kind, {}); }

void AppPOS::mark_active(const QString& text) {
    if (sidebar_) sidebar_->refresh_menu(text);
}

void AppPOS::show_dashboard() {
    switch_module(ScreenKind::Dashboard);
    mark_active(QStringLiteral("Inicio"));
}
void AppPOS::show_pos() {
    open_module_window(ScreenKind::Pos, pos_window_);
    mark_active(QStringLiteral("Ventas (POS)"));
}
void AppPOS::show_caja() {
    switch_module(ScreenKind::Caja);
    mark_active(QStringLiteral("Caja Virtual"));
}
void AppPOS::show_inventory() {
    open_module_window(ScreenKind::Inventory, inv_window_);
    mark_active(QStringLiteral("Inventario"));
}
void AppPOS::show_cxc() {
    open_module_window(ScreenKind::Cxc, cxc_window_);
    mark_active(QStringLiteral("CxC"));
}
void AppPOS::show_reports() { switch_module(ScreenKind::Reports); }
void AppPOS::show_bakery() { open_module_window(ScreenKind::Bakery, bakery_window_); }
void AppPOS::show_restaurant() {
    switch_module(ScreenKind::Restaurant);
    mark_active(QStringLiteral("Restaurante"));
}
void AppPOS::show_clients() {
    switch_module(ScreenKind::Clients);
    mark_active(QStringLiteral("Clientes"));
}
void AppPOS::show_categories() {
    switch_module(ScreenKind::Categories);
    mark_active(QStringLiteral("Categorías"));
}
void AppPOS::show_liquor_store() {
    switch_module(ScreenKind::LiquorStore);
    mark_active(QStringLiteral("Licorería"));
}
void AppPOS::show_users() {
    // Tested before switching, so a refused user stays on the screen already shown. show_screen
    // comes through here too, so that way in has the same test.
    if (!auth_->is_admin()) {
        Dialogs::instance().warning(this, QStringLiteral("Acceso Denegado"),
                                    QStringLiteral("Solo administradores pueden acceder."));
        return;
    }
    switch_module(ScreenKind::Users);
}
void AppPOS::show_config() {
    if (!auth_->is_admin()) {
        Dialogs::instance().warning(this, QStringLiteral("Acceso Denegado"),
                                    QStringLiteral("Solo administradores pueden acceder."));
        return;
    }
    switch_module(ScreenKind::Config);
}

// Goes through the show methods and not straight to switch_module, so the administrator tests, the
// menu marks and the module windows apply here too.
void AppPOS::show_screen(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::Dashboard:
            show_dashboard();
            break;
        case ScreenKind::Pos:
            show_pos();
            break;
        case ScreenKind::Caja:
            show_caja();
            break;
        case ScreenKind::Inventory:
            show_inventory();
            break;
        case ScreenKind::Restaurant:
            show_restaurant();
            break;
        case ScreenKind::Bakery:
            show_bakery();
            break;
        case ScreenKind::Clients:
            show_clients();
            break;
        case ScreenKind::Cxc:
            show_cxc();
            break;
        case ScreenKind::Reports:
            show_reports();
            break;
        case ScreenKind::LiquorStore:
            show_liquor_store();
            break;
        case ScreenKind::Categories:
            show_categories();
            break;
        case ScreenKind::Users:
            show_users();
            break;
        case ScreenKind::Config:
            show_config();
            break;
        case ScreenKind::Welcome:
            show_welcome();
            break;
    }
}

void AppPOS::open_module_window(ScreenKind kind, QPointer<ModuleWindow>& member) {
    // One window per kind: member is the caller's own QPointer, and while it is set a second
    // request only brings that window forward.
    if (member) {
        member->bring_to_front();
        return;
    }
    if (!has_screen(kind)) return;
    const ModuleWindow::Kind* k = nullptr;
    void (AppPOS::*on_close)() = nullptr;
    switch (kind) {
        case ScreenKind::Pos:
            k = &ModuleWindow::pos_kind();
            on_close = &AppPOS::on_pos_window_close;
            break;
        case ScreenKind::Inventory:
            k = &ModuleWindow::inventory_kind();
            on_close = &AppPOS::on_inv_window_close;
            break;
        case ScreenKind::Cxc:
            k = &ModuleWindow::cxc_kind();
            on_close = &AppPOS::on_cxc_window_close;
            break;
        case ScreenKind::Bakery:
            k = &ModuleWindow::bakery_kind();
            on_close = &AppPOS::on_bakery_window_close;
            break;
        default:
            return;
    }
    QString nombre;
    if (const auto& u = auth_->current_user()) nombre = qs(u->nombre);
    auto* window = new ModuleWindow(this, *k, nombre, login_time_, *clock_);
    // Set before the factory runs, so a request for the same kind during the building finds this
    // window and does not make a second.
    member = window;
    connect(window, &ModuleWindow::closed, this, on_close);
    QWidget* screen = screens_.at(kind)(window->body(), context());
    window->set_content(screen);
    if (kind == ScreenKind::Pos) pos_instance_ = screen;
    window->bring_to_front();
}

void AppPOS::on_pos_window_close() {
    // Cleared by hand because the window may still exist while it reports its closing; a show_pos
    // right after must open a new one.
    pos_window_.clear();
    pos_instance_.clear();
    mark_content_entry();
}
void AppPOS::on_inv_window_close() {
    inv_window_.clear();
    mark_content_entry();
}
void AppPOS::on_cxc_window_close() {
    cxc_window_.clear();
    mark_content_entry();
}
void AppPOS::on_bakery_window_close() {
    bakery_window_.clear();
    mark_content_entry();
}

void AppPOS::mark_content_entry() {
    // The window marked its own entry when it opened; with it gone, the
    // menu marks the screen the main window shows.
    if (current_module_) mark_active(menu_text(content_kind_));
}

void AppPOS::show_pos_with_order(const TableOrderHandover& order) {
    show_pos();
    if (!pos_instance_) return;
    // Timed on the terminal screen: a screen closed meanwhile gets nothing.
    QTimer::singleShot(300, pos_instance_.data(), [this, order] { emit table_order_sent(order); });
}

// --- rates and updates ----------------------------------------------------

void AppPOS::apply_rates(Rate tasa, std::optional<Rate> usdt, std::optional<Rate> euro) {
    tasa_val_ = tasa;
    // An absent value keeps the last known one: with euro at 45, a result without euro leaves 45
    // on show. The main rate is replaced on each call.
    if (usdt) usdt_val_ = *usdt;
    if (euro) euro_val_ = *euro;
    if (sidebar_) sidebar_->update_tasa(tasa_val_, usdt_val_, euro_val_);
    // Emitted after the members and the sidebar are updated, so a receiver that asks back sees the
    // new rates.
    emit rate_changed(tasa_val_);
}

void AppPOS::_auto_sync_tasa() {
    // One synchronisation at a time.
    if (syncing_) return;
    // Shared, because the work function holds its own copy of the pointer and may outlast this
    // call.
    std::shared_ptr<RateSource> source =
        options_.rate_source ? options_.rate_source() : std::make_unique<RateScraper>(*endpoints_);
    if (!source) return;
    // The store and the logger are copied into the work function, which holds no pointer to the
    // window.
    const RateStore store = rate_store_of(*db_);
    const std::shared_ptr<spdlog::logger> log = logger_;
    // Raised before the work starts and lowered first thing in the completion, for failure as for
    // success; otherwise one failed attempt would block later ones.
    syncing_ = true;
    run_then<SyncAnswer>(
        this,
        [source, store, log] {
            SyncAnswer answer;
            SyncPoster poster;
            // The callbacks only write to answer: sync_tasa runs inside this same function, so the
            // reference stays valid, and widgets are touched later, in the completion.
            poster.apply_rates = [&answer](const SyncOutcome& o) { answer.rates = o; };
            poster.announce = [&answer](const std::string& title, const std::string& text) {
                answer.box = {qs(title), qs(text)};
            };
            sync_tasa(store, *source, *log, poster);
            return answer;
        },
        [this](const Outcome<SyncAnswer>& outcome) {
            syncing_ = false;
            // sync_tasa logs the reason; the cashier is told in the window.
            if (!outcome.value || !outcome.value->rates) {
                const QString text = QStringLiteral(
                    "No se pudo actualizar la tasa de cambio automáticamente. Ingrésela con "
                    "«Actualizar Tasa».");
                show_toast(this, text, QStringLiteral("warning"));
                set_status(text, QStringLiteral("warning"));
                return;
            }
            const SyncOutcome& r = *outcome.value->rates;
            apply_rates(r.tasa, r.usdt, r.euro);
            if (const auto& box = outcome.value->box) {
                QTimer::singleShot(SYNC_BOX_DELAY_MS, this, [this, box = *box] {
                    Dialogs::instance().info(this, box.first, box.second);
                });
            }
        });
}

void AppPOS::start_background_tasks() {
    const std::string url = endpoints_->update_url;
    run_then<std::optional<VersionInfo>>(
        this,
        [url] {
            std::optional<VersionInfo> found;
            Updater(url).check_for_updates(std::string(VERSION),
                                           [&found](const VersionInfo& info) { found = info; });
            return found;
        },
        [this](const Outcome<std::optional<VersionInfo>>& outcome) {
            // Two layers: the outer value is absent when the work failed, the inner one when the
            // check reported no version. Both pass without a message.
            if (outcome.value && *outcome.value) show_update_prompt(**outcome.value);
        });
    _auto_sync_tasa();
}

void AppPOS::update_tasa_ui() {
    // open() returns at once, so the dialog cannot live on this stack frame.
    auto* dialog = new RateDialog(*this);
    dialog->open();
}

void AppPOS::change_tasa_preference(const QString& value) {
    Result r;
    try {
        r = db_->update_config(config_key::PREFERENCIA_TASA, Value(value.toStdString()));
    } catch (const std::exception& e) {
        r = {false, e.what()};
    }
    if (r.ok)
        Dialogs::instance().info(
            this, QStringLiteral("Configuración"),
            QStringLiteral("El sistema ahora usará la tasa %1 como referencia de venta.")
                .arg(value));
    else
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
}

void AppPOS::show_update_prompt(const VersionInfo& info) {
    // The pos:: prefix picks the free function; the bare name would find this method.
    pos::show_update_prompt(this, info, options_.restart);
}

void AppPOS::after_first_screen() {
    if (first_screen_done_) return;
    // Set before the timer is armed and never lowered, so a later login or screen change does not
    // schedule the maintenance again. The zero delay lets the code that built the first screen
    // return first.
    first_screen_done_ = true;
    QPointer<AppPOS> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) schedule_optimization(*self->db_);
    });
}

void AppPOS::trace(const QString& what) const {
    if (console_trace_enabled()) std::cerr << "screen: " << what.toStdString() << std::endl;
}

}  // namespace pos
