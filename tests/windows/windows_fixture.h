#pragma once

// The program on a laptop screen: the test runs on a 1366 x 768 offscreen
// screen (ctest names screen_1366x768.json), the demo shop in a fresh
// database with every module switched on, the administrator logged in and
// the main window maximised and active, as a shop starts its day.

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "core/demo_shop.h"
#include "qt_support/fit_checks.h"
#include "qt_support/screen_driver.h"
#include "shell/shell_fixture.h"
#include "ui/background_wait.h"
#include "ui/theme.h"

namespace pos::test {

class LaptopShellTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768))
            << "run on the laptop screen: QT_QPA_PLATFORM="
               "offscreen:configfile=tests/windows/screen_1366x768.json (ctest sets it)";
        Theme::register_fonts();
        start();
        const Result filled = fill_demo_shop(app_->db());
        ASSERT_TRUE(filled.ok) << filled.message;
        for (const char* key : {"mod_restaurante", "mod_panaderia", "mod_licoreria"})
            ASSERT_TRUE(app_->db().update_config(key, 1).ok) << key;
        app_->set_tasa_val(app_->db().get_tasa_dolar());
        login_admin();
        app_->showMaximized();
        app_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != app_.get() && w->isWindow()) w->close();
        QTest::qWait(0);
        wait_for_running_work();
        ShellTest::TearDown();
    }

    // The widget with the keyboard focus once it is `name` (within 2 s);
    // a failure naming the one that has it otherwise.
    QWidget* focus_lands_on(const QString& name) {
        const bool landed = QTest::qWaitFor(
            [&] {
                QWidget* f = QApplication::focusWidget();
                return f != nullptr && f->objectName() == name;
            },
            2000);
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(landed) << "the keys go to "
                            << (f ? f->metaObject()->className() + std::string(" ") +
                                        f->objectName().toStdString()
                                  : std::string("nothing"))
                            << ", not to " << name.toStdString();
        return landed ? f : nullptr;
    }
};

}  // namespace pos::test
