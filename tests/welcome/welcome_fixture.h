/*
 * Opens the wizard on the test database and gives the tests ways to fill it in, click through it
 * and read back what was stored. Widgets are found by object name inside module_, so open() has to
 * come before those helpers. config() and user1() query the server directly, so they see stored
 * values and not what the screen holds.
 */
#pragma once

// The first-run wizard on a fresh database, driven with the mouse and the
// keyboard; the completion action only counts its runs.

#include <memory>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "modules/welcome/welcome_module.h"
#include "qt_support/colour_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

namespace pos::test {

class WelcomeTest : public ScreenTest {
  protected:
    WelcomeTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // The wizard was built on db(), so it is destroyed before the base takes the fixture down.
        module_.reset();
        ScreenTest::TearDown();
    }

    WelcomeModule* open() {
        module_ = std::make_unique<WelcomeModule>(nullptr, db());
        // The counter tells a finish that went through (1) from one that was refused (0).
        QObject::connect(module_.get(), &WelcomeModule::completed, [this] { ++completed_; });
        module_->resize(1200, 800);
        module_->show();
        QTest::qWait(0);
        return module_.get();
    }

    QLineEdit* entry(const std::string& key) const {
        return module_->findChild<QLineEdit*>(QString::fromStdString("entry_" + key));
    }
    // Fills the three fields that the company page checks; tax id, telephone and address keep what
    // they had.
    void fill_company(const QString& name, const QString& email, const QString& password) {
        retype(module_.get(), "entry_empresa_nombre", name);
        retype(module_.get(), "entry_empresa_email", email);
        retype(module_.get(), "entry_admin_password", password);
    }
    ToggleSwitch* toggle(const std::string& key) const {
        return module_->findChild<ToggleSwitch*>(QString::fromStdString("switch_" + key));
    }
    QPushButton* button(const char* name) const { return module_->findChild<QPushButton*>(name); }
    int shown_tab() const { return module_->tabview()->currentIndex(); }
    void click_tab_header(int index) {
        QTabBar* bar = module_->tabview()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QTest::qWait(0);
    }

    // The fill of a button away from its text, with the pointer elsewhere.
    static QColor fill_of(QPushButton* b) {
        QCursor::setPos(3000, 3000);
        // The move of the pointer has to be processed first, or the button could still be drawn as
        // hovered. On a button 40 pixels high the sample is taken at (6, 20).
        QCoreApplication::processEvents();
        return b->grab().toImage().pixelColor(6, b->height() / 2);
    }

    std::string config(const char* column) {
        // A column name cannot be a bound parameter, so it is joined into the text. NULL comes
        // back as "<null>", which keeps it apart from an empty string.
        const Value v = server().scalar(std::string("SELECT `") + column +
                                        "` FROM empresa_config WHERE empresa_config_id = 1");
        return v.is_null() ? std::string("<null>") : v.to_string();
    }
    std::string user1(const char* column) {
        return server()
            .scalar(std::string("SELECT ") + column + " FROM usuario WHERE usuario_id = 1")
            .to_string();
    }

    std::unique_ptr<WelcomeModule> module_;
    int completed_ = 0;
};

}  // namespace pos::test
