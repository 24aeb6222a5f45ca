// The two screens as the shell shows them: the inventory in its own window,
// the categories in the content frame.

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "modules/categories/category_module.h"
#include "modules/categories/category_table_model.h"
#include "modules/inventory/inventory_category_dialog.h"
#include "modules/inventory/inventory_module.h"
#include "shell/module_window.h"
#include "shell/shell_fixture.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

TEST_F(ShellTest, InventoryOpensInItsOwnWindowAndCategoriesInTheFrame) {
    start();
    login_admin();
    app_->show_inventory();
    ModuleWindow* window = app_->inv_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Gestión de Inventario");
    auto* inventory = qobject_cast<InventoryModule*>(window->content());
    ASSERT_NE(inventory, nullptr);
    for (int i = 0; i < 2000 && inventory->loading(); ++i) QTest::qWait(5);
    ASSERT_FALSE(inventory->loading());
    inventory->findChild<QLineEdit*>("entry_buscar")->setText("kept");

    // A second opening brings the same window, in the state it was left.
    app_->show_inventory();
    EXPECT_EQ(app_->inv_window(), window);
    EXPECT_EQ(window->content(), inventory);
    EXPECT_EQ(inventory->findChild<QLineEdit*>("entry_buscar")->text(), "kept");

    // A toast raised in the inventory window shows on the main window.
    InventoryCategoryDialog* form = inventory->open_category_window(std::nullopt);
    form->findChild<QLineEdit*>("entry_nombre_categoria")->setText("Bebidas");
    QTest::mouseClick(form->findChild<QPushButton*>("btn_guardar"), Qt::LeftButton);
    QTest::qWait(0);
    const auto toasts = app_->findChildren<ToastNotification*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.front()->accessibleName(), "Cambios guardados con éxito");

    window->close();
    QTest::qWait(0);
    EXPECT_EQ(app_->inv_window(), nullptr);
    app_->show_inventory();
    ASSERT_NE(app_->inv_window(), nullptr);
    auto* reopened = qobject_cast<InventoryModule*>(app_->inv_window()->content());
    ASSERT_NE(reopened, nullptr);
    // Its read still uses the manager, which the fixture removes at the end.
    ASSERT_TRUE(QTest::qWaitFor([reopened] { return !reopened->loading(); }, 10000));
    EXPECT_EQ(app_->inv_window()->content()->findChild<QLineEdit*>("entry_buscar")->text(), "")
        << "a closed window is built afresh";

    app_->show_categories();
    auto* categories = qobject_cast<CategoryModule*>(app_->current_module());
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->model()->rowCount(), 1);
}

}  // namespace
}  // namespace pos::test
