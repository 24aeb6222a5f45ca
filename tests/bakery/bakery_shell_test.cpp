#include <QPushButton>
#include <QTest>

#include "modules/bakery/bakery_module.h"
#include "shell/module_window.h"
#include "shell/shell_fixture.h"
#include "shell/sidebar.h"

namespace pos::test {
namespace {

class BakeryShellTest : public ShellTest {};

// "Panadería" opens the screen in its own window, one at a time, and a
// closed window makes room for a fresh screen.
TEST_F(BakeryShellTest, TheMenuEntryOpensTheScreenInItsWindow) {
    start();
    ASSERT_TRUE(app_->db().update_config("mod_panaderia", 1).ok);
    login_admin();
    auto* entry = app_->sidebar()->findChild<QPushButton*>("menu_panaderia");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::qWait(0);
    ModuleWindow* window = app_->bakery_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Módulo de Panadería - Escandallos y Producción");
    auto* screen = qobject_cast<BakeryModule*>(window->content());
    ASSERT_NE(screen, nullptr);

    // A product chosen there is kept while the window lives.
    ASSERT_TRUE(app_->db().add_product("P1", "Pan", Value(0), Value(1), Value(0), "Unidad").ok);
    const ProductRow pan = app_->db().get_products("Pan").at(0);
    screen->set_producto(pan);
    QTest::mouseClick(app_->sidebar()->findChild<QPushButton*>("menu_panaderia"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(app_->bakery_window(), window);
    ASSERT_TRUE(screen->producto().has_value());
    EXPECT_EQ(screen->producto()->id, pan.id);

    window->close();
    QTest::qWait(0);
    EXPECT_EQ(app_->bakery_window(), nullptr);
    app_->show_bakery();
    ASSERT_NE(app_->bakery_window(), nullptr);
    auto* fresh = qobject_cast<BakeryModule*>(app_->bakery_window()->content());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->producto().has_value());
}

}  // namespace
}  // namespace pos::test
