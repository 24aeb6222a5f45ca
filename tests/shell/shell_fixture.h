#pragma once

// A shell on a fresh test database: its own data folder and settings.json,
// an in-memory credential store, a fixed clock, scripted boxes, no tray and
// no background threads unless a test asks for them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/auth.h"
#include "core/database_manager.h"
#include "qt_support/screen_driver.h"
#include "qt_support/scripted_dialogs.h"
#include "shell/app_pos.h"
#include "shell/login_screen.h"
#include "support/test_database.h"

namespace pos::test {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("velmora-shell-" + unique_suffix() + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        ::setenv("LOCALAPPDATA", home_.c_str(), 1);
        ASSERT_NO_THROW(db_ = std::make_unique<TestDatabase>());
        // A shop that went through the first-run wizard: logins reach the
        // dashboard. Tests of the wizard call fresh_installation().
        db_->exec("UPDATE empresa_config SET setup_completado = 1 WHERE empresa_config_id = 1");
        write_settings({{"mysql", db_->mysql_json()}});
    }
    // The set-up not completed, as the initialiser leaves a new database.
    // Before start(): the shell caches the configuration.
    void fresh_installation() {
        db_->exec("UPDATE empresa_config SET setup_completado = 0 WHERE empresa_config_id = 1");
    }
    void TearDown() override {
        app_.reset();
        QTest::qWait(0);  // deferred deletions
        db_.reset();
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    void write_settings(const nlohmann::json& settings) {
        std::ofstream(settings_file()) << settings.dump(4);
    }
    fs::path settings_file() const { return home_ / "settings.json"; }
    fs::path data_dir() const { return home_ / "VelmoraPOS"; }

    AppOptions options() {
        AppOptions o;
        o.settings_file = settings_file();
        o.credentials = &credentials_;
        o.clock = &clock_;
        o.login_delay_ms = -1;
        o.background_delay_ms = -1;
        o.tray_available = [this] { return tray_; };
        o.exit_process = [this](int status) { exits_.push_back(status); };
        o.restart = [this] { ++restarts_; };
        return o;
    }

    AppPOS& start(AppOptions o) {
        app_ = std::make_unique<AppPOS>(std::move(o));
        return *app_;
    }
    AppPOS& start() { return start(options()); }

    // Types into the login screen and presses the button.
    void login(const QString& user, const QString& password, bool remember = false) {
        LoginScreen* screen = app_->login_screen();
        ASSERT_NE(screen, nullptr);
        screen->findChild<QLineEdit*>("entry_usuario")->setText(user);
        screen->findChild<QLineEdit*>("entry_password")->setText(password);
        if (find<QAbstractButton>(screen, "chk_recordar")->isChecked() != remember)
            click(screen, "chk_recordar");
        click(screen, "btn_ingresar");
    }
    void login_admin() {
        app_->show_login();
        login(QString::fromStdString(TestDatabase::admin_login()),
              QString::fromStdString(TestDatabase::admin_password()));
        ASSERT_NE(app_->header_bar(), nullptr) << "the administrator could not log in";
    }
    // A seller "Caja 1" (login caja1, e-mail caja1@tienda.ve).
    void add_seller() {
        const Result r = app_->db().add_user("caja1", "clave-caja-1", "Caja 1", "Perez",
                                             "caja1@tienda.ve", "Vendedor");
        ASSERT_TRUE(r.ok) << r.message;
    }

    std::string log_text() {
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
        std::stringstream text;
        const fs::path logs = (app_ ? app_->data_dir() : data_dir()) / "Logs";
        if (!fs::exists(logs)) return {};
        for (const auto& entry : fs::directory_iterator(logs))
            text << std::ifstream(entry.path()).rdbuf();
        return text.str();
    }
    static std::size_t occurrences(const std::string& text, const std::string& piece) {
        std::size_t n = 0;
        for (auto pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1))
            ++n;
        return n;
    }

    fs::path home_;
    std::unique_ptr<TestDatabase> db_;
    MemoryCredentialStore credentials_;
    FixedClock clock_;
    bool tray_ = false;
    std::vector<int> exits_;
    int restarts_ = 0;
    ScopedDialogs dialogs_;
    std::unique_ptr<AppPOS> app_;
};

}  // namespace pos::test
