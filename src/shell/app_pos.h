#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>

#include <QFrame>
#include <QLabel>

#include "core/base/table_order_handover.h"
#include "shell/login_screen.h"
#include "shell/module_window.h"
#include "shell/screens.h"
#include "shell/sidebar.h"
#include "ui/session_timer.h"

class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace spdlog {
class logger;
}

class QUrl;

namespace pos {

class AuthSystem;
class OfflineJournal;
class OfflineSyncer;
class Clock;
class CredentialStore;
class DatabaseManager;
class IconRenderer;
class LoginScreen;
class ModuleWindow;
class RateSource;
class SessionTimer;
class Sidebar;
struct VersionInfo;
struct ServiceEndpoints;

// What differs between the real program and a test of it.
struct AppOptions {
    std::filesystem::path settings_file;     // empty: settings_file_path()
    CredentialStore* credentials = nullptr;  // not owned; empty: the platform's store
    const Clock* clock = nullptr;            // not owned; empty: the system clock
    int login_delay_ms = 100;                // the login screen after start; < 0: not scheduled
    int background_delay_ms = 1000;          // update check + rate sync; < 0: not started
    int status_clear_ms = 5000;
    // Whether the desktop has a system tray (default: QSystemTrayIcon's answer).
    std::function<bool()> tray_available;
    // Ends the process (default: leaves the event loop with that status).
    std::function<void(int status)> exit_process;
    // Replaces the running program (default: Updater::restart_application).
    std::function<void()> restart;
    // The rate publishers (default: RateScraper on the settings' addresses).
    std::function<std::unique_ptr<RateSource>()> rate_source;
    // Opens an address in the browser; false when none could be opened
    // (default: QDesktopServices::openUrl).
    std::function<bool(const QUrl&)> open_url;
};

// The database could not be opened at start; the box was shown and the
// CRITICAL line logged. The program ends with status 1.
class StartupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LoginConfig {
    bool remember = false;
    std::string username;
    std::string password;
};

// The main window and the owner of everything else for the life of the
// process: settings, log, database manager, login and session, sidebar,
// content frame, module windows, tray and the live rates.
class AppPOS final : public QMainWindow {
    Q_OBJECT
  public:
    // Start-up steps 2 to 18. Throws StartupError when the database cannot be
    // opened (after the "Error Fatal" box); other failures propagate.
    explicit AppPOS(AppOptions options = {});
    ~AppPOS() override;

    // The shell a widget belongs to: the first AppPOS up its parent chain.
    static AppPOS* find_from(const QWidget* widget);

    // --- settings and shutdown ---
    nlohmann::json _load_settings() const;
    void _save_settings(const nlohmann::json& settings);
    // Merges host/port/user/password/database into `mysql` and saves.
    bool save_mysql_config(const nlohmann::json& fields);
    // The full shutdown: backup, log line, tray icon away, status 0. Without
    // a word, as a signal from outside asks for it.
    void quit_app();
    // The same, asked for by a person: a box first says where the backup
    // went, or why there is none.
    void quit_app_telling();
    // Ends the process at once with `status`, without the backup of quit_app.
    void end_process(int status) { options_.exit_process(status); }
    void withdraw_to_tray();
    void show_from_tray();
    void center_window(int width, int height);
    void clear_frames();

    // --- login and session ---
    void show_login();
    void process_login();
    void show_main_shell();
    void show_welcome();
    void set_status(const QString& text, const QString& kind = QStringLiteral("info"));
    LoginConfig _load_login_config() const;
    void _save_login_config(bool remember, const std::string& username,
                            const std::string& password);

    // --- navigation ---
    void switch_module(ScreenKind kind);
    void show_dashboard();
    void show_pos();
    // The restaurant's hand-over: opens the terminal and, 300 ms later, sends
    // its screen the order by table_order_sent (nothing when the screen went
    // meanwhile).
    void show_pos_with_order(const TableOrderHandover& order);
    void show_caja();
    void show_inventory();
    void show_cxc();
    void show_reports();
    void show_bakery();
    void show_restaurant();
    void show_clients();
    void show_categories();
    void show_liquor_store();
    void show_users();
    void show_config();
    void on_pos_window_close();
    void on_inv_window_close();
    void on_cxc_window_close();
    void on_bakery_window_close();
    // Runs the handler of a screen kind.
    void show_screen(ScreenKind kind);

    // The screens available to this shell (built_screens(), plus what a test
    // installed); a kind without one is shown disabled in the menu.
    bool has_screen(ScreenKind kind) const;
    void set_screen_factory(ScreenKind kind, ScreenFactory factory);

    // --- rates and updates ---
    // Starts the synchronisation off the GUI thread; the rates and their box
    // come back to this window (the box 500 ms after the rates).
    void _auto_sync_tasa();
    void update_tasa_ui();  // the manual rate dialog (modal, returns at once)
    void change_tasa_preference(const QString& value);
    void show_update_prompt(const VersionInfo& info);
    // Steps 18's two background tasks (update check, rate sync), started now.
    void start_background_tasks();

    // --- members other parts read ---
    const nlohmann::json& settings() const { return settings_; }
    const std::filesystem::path& appdata_path() const { return appdata_path_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }
    DatabaseManager& db() { return *db_; }
    AuthSystem& auth() { return *auth_; }
    IconRenderer& icon_factory() { return *icon_factory_; }
    const Clock& clock() const { return *clock_; }
    Rate tasa_val() const { return tasa_val_; }
    Rate usdt_val() const { return usdt_val_; }
    Rate euro_val() const { return euro_val_; }
    void set_tasa_val(Rate v) { tasa_val_ = v; }
    // Sets the live rates, shows them in the sidebar when it exists and
    // tells the screens that show the dollar rate (rate_changed).
    void apply_rates(Rate tasa, std::optional<Rate> usdt, std::optional<Rate> euro);
    std::optional<std::chrono::system_clock::time_point> login_time() const { return login_time_; }

    QSystemTrayIcon* tray_icon() const { return tray_icon_; }
    Sidebar* sidebar() const { return sidebar_; }
    QFrame* content_frame() const { return content_frame_; }
    QFrame* header_bar() const { return header_bar_; }
    QLabel* user_label() const { return user_label_; }
    QLabel* status_label() const { return status_label_; }
    SessionTimer* session_timer() const { return session_timer_; }
    LoginScreen* login_screen() const { return login_screen_; }
    ModuleWindow* pos_window() const { return pos_window_; }
    QWidget* pos_instance() const { return pos_instance_; }
    ModuleWindow* inv_window() const { return inv_window_; }
    ModuleWindow* cxc_window() const { return cxc_window_; }
    ModuleWindow* bakery_window() const { return bakery_window_; }
    // The screen shown in the content frame (nothing when none).
    QWidget* current_module() const { return current_module_; }

  signals:
    // An order for the terminal screen, which listens to it from its making.
    void table_order_sent(const pos::TableOrderHandover& order);
    // The dollar rate now in force, typed or synchronised.
    void rate_changed(pos::Rate tasa);
    // Sales kept offline still waiting for the server, after a pass of the sync.
    void offline_pending_changed(int pendientes);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The cashier hears when the till changes server (db_servers).
    void tell_server_changes();
    // The till's journal of offline sales and the worker that sends it.
    void open_offline_journal();
    ScreenContext context();
    void build_in_content(ScreenKind kind, std::function<void()> on_complete);
    void mark_active(const QString& text);
    // Marks the entry of the content frame's screen (after a module window
    // closed).
    void mark_content_entry();
    void create_tray_icon();
    void open_module_window(ScreenKind kind, QPointer<ModuleWindow>& member);
    void after_first_screen();
    void trace(const QString& what) const;
    void shut_down(bool tell);

    AppOptions options_;
    // Ready once the last rate synchronisation's thread is done with the
    // store; the destructor waits for it.
    bool syncing_ = false;
    std::unique_ptr<ServiceEndpoints> endpoints_;
    QMenu* tray_menu_ = nullptr;  // a top-level popup, not a child of the window
    QPointer<QWidget> content_holder_;
    std::unique_ptr<CredentialStore> own_credentials_;
    CredentialStore* credentials_ = nullptr;
    const Clock* clock_ = nullptr;
    std::filesystem::path settings_file_;
    nlohmann::json settings_;
    std::filesystem::path appdata_path_;
    std::filesystem::path data_dir_;
    std::shared_ptr<spdlog::logger> logger_;
    std::unique_ptr<DatabaseManager> db_;
    // After the manager: the sync stops, then the journal closes, before it goes.
    std::unique_ptr<OfflineJournal> journal_;
    std::unique_ptr<OfflineSyncer> syncer_;
    std::unique_ptr<AuthSystem> auth_;
    std::unique_ptr<IconRenderer> icon_factory_;
    std::map<ScreenKind, ScreenFactory> screens_;

    Rate tasa_val_;  // not known: no rate stored nor fetched
    Rate usdt_val_;
    Rate euro_val_;
    std::optional<std::chrono::system_clock::time_point> login_time_;
    bool first_screen_done_ = false;

    QSystemTrayIcon* tray_icon_ = nullptr;
    QPointer<LoginScreen> login_screen_;
    QPointer<QFrame> header_bar_;
    QPointer<QLabel> user_label_;
    QPointer<QLabel> status_label_;
    QPointer<SessionTimer> session_timer_;
    QPointer<Sidebar> sidebar_;
    QPointer<QFrame> content_frame_;
    QPointer<QWidget> current_module_;
    ScreenKind content_kind_ = ScreenKind::Dashboard;
    QGridLayout* shell_grid_ = nullptr;
    QTimer* status_clear_ = nullptr;  // one timer: a later text is never wiped early

    QPointer<ModuleWindow> pos_window_;
    QPointer<QWidget> pos_instance_;
    QPointer<ModuleWindow> inv_window_;
    QPointer<ModuleWindow> cxc_window_;
    QPointer<ModuleWindow> bakery_window_;
};

}  // namespace pos
