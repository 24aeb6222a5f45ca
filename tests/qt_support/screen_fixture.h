#pragma once

// A screen on a fresh test database: one DatabaseManager as the program holds
// it, the administrator logged in, scripted boxes, and temporary folders for
// the data folder and the desktop (tickets land there). A fixture asks for
// more of the program's start through ScreenOptions.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "core/auth.h"
#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/documents/printer.h"
#include "qt_support/scripted_dialogs.h"
#include "support/test_database.h"
#include "ui/background_wait.h"
#include "ui/theme.h"

namespace pos::test {

struct ScreenOptions {
    // The program's fonts and its base and table style sheets, as it sets
    // them at start: screens drawn and measured as a shop sees them.
    bool shop_look = false;
    // The printing service logs into log_ (a ticket's outcome line).
    bool print_log = false;
};

class ScreenTest : public ::testing::Test {
  protected:
    explicit ScreenTest(ScreenOptions options = {}) : options_(options) {}

    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() /
                ("velmora-screen-" + unique_suffix() + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / "Desktop");
        ::setenv("LOCALAPPDATA", home_.c_str(), 1);
        ::setenv("USERPROFILE", home_.c_str(), 1);
        ASSERT_NO_THROW(db_ = std::make_unique<TestDatabase>());
        manager_ = std::make_unique<DatabaseManager>(db_->mysql_json(), log_.logger(),
                                                     home_ / "data", credentials_, clock_);
        auth_ = std::make_unique<AuthSystem>(*manager_);
        const Result r =
            auth_->authenticate(TestDatabase::admin_login(), TestDatabase::admin_password());
        ASSERT_TRUE(r.ok) << r.message;
        if (options_.shop_look) {
            Theme::register_fonts();
            Theme::apply_table_style(*qApp);
        }
        if (options_.print_log) PrintService::set_logger(log_.logger());
    }

    void TearDown() override {
        QTest::qWait(0);  // deferred deletions of closed windows
        PrintService::wait_idle();
        wait_for_running_work();
        if (options_.print_log) PrintService::set_logger(nullptr);
        manager_.reset();
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    DatabaseManager& db() { return *manager_; }
    AuthSystem& auth() { return *auth_; }
    TestDatabase& server() { return *db_; }
    std::int64_t user_id() const { return auth_->current_user()->id; }

    // A product in category `categoria_id` (0: none); its id.
    std::int64_t add_product(const std::string& codigo, const std::string& nombre, double precio,
                             double stock, const std::string& unidad = "Unidad",
                             std::int64_t categoria_id = 0) {
        const Result r = manager_->add_product(codigo, nombre, Value(precio / 2), Value(precio),
                                               Value(stock), unidad, categoria_id);
        EXPECT_TRUE(r.ok) << r.message;
        return db_->scalar("SELECT MAX(producto_id) FROM producto").to_int();
    }

    // Rows the server has read so far from one table of this test's database
    // (its table statistics, switched on by the first call): the test's own
    // count, whatever other tests run on the server meanwhile.
    std::int64_t rows_read(const std::string& table) {
        db_->exec("SET GLOBAL userstat = 1");
        const Value v = db_->scalar(
            "SELECT ROWS_READ FROM information_schema.TABLE_STATISTICS "
            "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?",
            {db_->name(), table});
        return v.is_null() ? 0 : v.to_int();
    }

    // Locks the product table from a connection of its own: the screen's
    // reads of products then wait inside the server until the connection
    // runs UNLOCK TABLES or closes.
    std::unique_ptr<DriverConnection> hold_products() {
        auto locker = admin_connection();
        const std::string lock = "LOCK TABLES " + quote_identifier(db_->name()) + ".producto WRITE";
        EXPECT_EQ(mysql_query(locker->handle(), lock.c_str()), 0) << mysql_error(locker->handle());
        return locker;
    }

    // Stamps every product as changed an hour ago: saved long before the
    // screen read them, so the screen's first look for changes finds none.
    void age_product_stamps() {
        db_->exec("UPDATE producto SET producto_modificado = NOW(6) - INTERVAL 1 HOUR");
    }

    void open_register(double amount = 0.0) {
        const Result r = manager_->abrir_caja(user_id(), Value(amount));
        ASSERT_TRUE(r.ok) << r.message;
    }
    void close_register(double amount = 0.0) {
        const Result r = manager_->cerrar_caja(1, Value(amount));
        ASSERT_TRUE(r.ok) << r.message;
    }

    ScreenOptions options_;
    std::filesystem::path home_;
    std::unique_ptr<TestDatabase> db_;
    LogCapture log_;
    MemoryCredentialStore credentials_;
    FixedClock clock_;
    std::unique_ptr<DatabaseManager> manager_;
    std::unique_ptr<AuthSystem> auth_;
    ScopedDialogs dialogs_;
};

}  // namespace pos::test
