/*
 * Switches the liquor module on in the configuration, logs in as administrator and clicks the
 * sidebar entry, then checks that the module becomes the shell's current one, embedded rather than
 * as a window of its own, and that its entry is marked active.
 */
#include <QPushButton>
#include <QTest>

#include "modules/liquor_store/liquor_store_module.h"
#include "shell/shell_fixture.h"
#include "shell/sidebar.h"

namespace pos::test {
namespace {

class LiquorShellTest : public ShellTest {};

TEST_F(LiquorShellTest, TheMenuEntryShowsTheScreenInTheContentFrame) {
    start();
    ASSERT_TRUE(app_->db().update_config("mod_licoreria", 1).ok);
    login_admin();
    auto* entry = app_->sidebar()->findChild<QPushButton*>("menu_licoreria");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::qWait(0);
    auto* screen = qobject_cast<LiquorStoreModule*>(app_->current_module());
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isWindow());
    EXPECT_EQ(app_->sidebar()->active_entry(), "Licorería");
}

}  // namespace
}  // namespace pos::test
