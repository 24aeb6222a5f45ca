#pragma once

// The settings screen on a fresh database with a shell of hooks that record
// what the screen asked of them (settings.json is a real file in the test's
// folder), and the same screen inside a whole shell.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <mysql.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/base/settings.h"
#include "core/db/driver_connection.h"
#include "core/net/updater.h"
#include "modules/config/config_module.h"
#include "modules/config/payment_method_model.h"
#include "modules/config/payment_methods_tab.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "shell/shell_fixture.h"
#include "ui/theme.h"

namespace pos::test {

enum ConfigTab { METODOS, EMPRESA, MODULOS, AVANZADOS, RED, HIBRIDA };

// Waits, keeping the event loop running, until `done` holds; false after
// `timeout_ms`.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 15000) {
    return QTest::qWaitFor(done, timeout_ms);
}

// A statement the prepared protocol does not take (CREATE TRIGGER), on the
// test database's own connection.
inline void run_text(TestDatabase& db, const std::string& sql) {
    MYSQL* m = db.connection().handle();
    ASSERT_EQ(mysql_real_query(m, sql.data(), sql.size()), 0) << mysql_error(m);
}

// The server refuses every change of `column` of the company configuration
// with `message`, as a server with a rule of its own would.
inline void refuse_config_change(TestDatabase& db, const std::string& column,
                                 const std::string& message) {
    run_text(db, "CREATE TRIGGER refuse_" + column +
                     " BEFORE UPDATE ON empresa_config FOR EACH ROW BEGIN IF NOT (NEW." + column +
                     " <=> OLD." + column + ") THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" +
                     message + "'; END IF; END");
}

// Helpers over a settings screen, wherever it sits.
class ConfigDriver {
  public:
    ConfigModule* screen = nullptr;

    template <class T>
    T* find(const char* name) const {
        T* w = screen ? screen->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Brings a tab to the front with a click on its tab.
    void open_tab(ConfigTab tab) const {
        QTabBar* bar = screen->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QTest::qWait(0);
        ASSERT_EQ(screen->tabs()->currentIndex(), tab);
    }
    // Waits until a button that runs in the background is enabled again.
    bool wait_idle(const char* button, int timeout_ms = 15000) const {
        auto* b = find<QPushButton>(button);
        return b && wait_until([b] { return b->isEnabled(); }, timeout_ms);
    }
};

// What the screen asked of its shell.
struct ShellCalls {
    int menu_reloads = 0;
    std::vector<QString> preferences;
    int quits = 0;
    // The product count at each closing of the module windows.
    std::vector<long long> closes_with_products;
    std::vector<int> ends;
    std::vector<VersionInfo> prompts;
};

class ConfigScreenTest : public ScreenTest, protected ConfigDriver {
  protected:
    ConfigScreenTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        close_dialogs();
        checked_.reset();
        owned_.reset();
        screen = nullptr;
        ScreenTest::TearDown();
    }

    std::filesystem::path settings_file() const { return home_ / "settings.json"; }
    nlohmann::json settings() const { return load_settings(settings_file()); }
    void write_settings(const nlohmann::json& s) {
        save_settings(settings_file(), s, credentials_);
    }

    // Hooks that record their calls and keep settings.json in the test's folder.
    ConfigShell recording_shell() {
        ConfigShell shell;
        shell.change_tasa_preference = [this](const QString& v) {
            calls_.preferences.push_back(v);
        };
        shell.load_settings = [this] { return settings(); };
        shell.save_settings = [this](const nlohmann::json& s) { write_settings(s); };
        shell.save_mysql_config = [this](const nlohmann::json& fields) {
            nlohmann::json s = settings();
            for (const auto& [k, v] : fields.items()) s["mysql"][k] = v;
            write_settings(s);
            return true;
        };
        shell.quit_app = [this] { ++calls_.quits; };
        shell.close_module_windows = [this] {
            calls_.closes_with_products.push_back(
                server().scalar("SELECT COUNT(*) FROM producto").to_int());
        };
        shell.end_process = [this](int status) { calls_.ends.push_back(status); };
        shell.show_update_prompt = [this](const VersionInfo& info) {
            calls_.prompts.push_back(info);
        };
        shell.update_url = update_url_;
        shell.data_dir = home_ / "data";
        return shell;
    }

    // Builds and shows the screen (a screen already built goes first).
    ConfigModule* build(ConfigShell shell) {
        close_dialogs();
        checked_.reset();
        owned_.reset();
        owned_ = std::make_unique<ConfigModule>(nullptr, db(), std::move(shell));
        screen = owned_.get();
        QObject::connect(screen, &ConfigModule::modules_saved, [this] { ++calls_.menu_reloads; });
        checked_ = std::make_unique<CheckedModel>(screen->findChild<PaymentMethodsTab*>()->model());
        screen->resize(1366, 768);
        screen->show();
        QTest::qWait(0);
        return screen;
    }
    ConfigModule* build() { return build(recording_shell()); }

    static void close_dialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QDialog") && w->isVisible()) w->close();
        QTest::qWait(0);
    }

    ShellCalls calls_;
    std::string update_url_ = "http://127.0.0.1:9/version.json";
    std::unique_ptr<ConfigModule> owned_;
    std::unique_ptr<CheckedModel> checked_;
};

// The settings screen as the shell shows it, the administrator logged in.
class ConfigInShellTest : public ShellTest, protected ConfigDriver {
  protected:
    // Logs the administrator in and waits for the table optimisation that the
    // first screen starts, so the test's own writes never meet it.
    void login_and_settle() {
        login_admin();
        QTest::qWait(20);
        app_->db().wait_for_table_optimization();
    }
    ConfigModule* open_config() {
        app_->show_config();
        QTest::qWait(0);
        screen = qobject_cast<ConfigModule*>(app_->current_module());
        EXPECT_NE(screen, nullptr) << "show_config built no settings screen";
        return screen;
    }
    void TearDown() override {
        screen = nullptr;
        ShellTest::TearDown();
    }
};

}  // namespace pos::test
