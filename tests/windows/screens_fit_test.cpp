// Every screen of the menu on a 1366 x 768 laptop: each window lies on the
// screen, no text is cut short, and the whole menu stays in sight with the
// entry of the screen shown marked.
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "modules/config/config_module.h"
#include "modules/dashboard/dashboard_module.h"
#include "modules/inventory/inventory_module.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/welcome/welcome_module.h"
#include "windows_fixture.h"

namespace pos::test {
namespace {

class ScreensFitTest : public LaptopShellTest {
  protected:
    // Each visible window on the screen with its texts whole.
    void check_windows(const std::string& where) {
        SCOPED_TRACE(where);
        QTest::qWait(50);  // layouts settled, figures drawn
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowType() == Qt::ToolTip) continue;
            EXPECT_TRUE(lies_on_screen(w));
            const std::vector<std::string> cut = cut_texts(w);
            EXPECT_TRUE(cut.empty()) << w->objectName().toStdString() << listed(cut);
        }
    }
    // The screen's tabs one after the other, each checked.
    void check_tabs(QTabWidget* tabs, const std::string& where) {
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check_windows(where + " / " + tabs->tabText(i).toStdString());
        }
    }
    // The menu's entries that a person cannot see whole in the sidebar.
    std::vector<std::string> menu_out_of_sight() {
        return controls_out_of_sight(app_->sidebar()->findChild<QScrollArea*>("sidebar_menu"));
    }
};

TEST_F(ScreensFitTest, EveryScreenOfTheMenuFitsWithTheWholeMenuInSight) {
    std::vector<QString> entries;
    for (const QPushButton* b : app_->sidebar()->menu_buttons()) entries.push_back(b->objectName());
    ASSERT_EQ(entries.size(), 13u) << "every module on, the administrator's menu";
    QTest::qWait(0);
    EXPECT_TRUE(menu_out_of_sight().empty()) << listed(menu_out_of_sight());

    for (const QString& entry : entries) {
        const std::string where = entry.toStdString();
        SCOPED_TRACE(where);
        click(app_->sidebar(), entry);
        QTest::qWait(0);
        // The entry clicked is marked and the whole menu is still in sight.
        const auto* marked = app_->sidebar()->findChild<QPushButton*>(entry);
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(app_->sidebar()->active_entry(), marked->property("full_text").toString());
        EXPECT_TRUE(menu_out_of_sight().empty()) << listed(menu_out_of_sight());

        if (auto* dashboard = qobject_cast<DashboardModule*>(app_->current_module()))
            ASSERT_TRUE(QTest::qWaitFor([dashboard] { return !dashboard->loading(); }, 10000));
        if (ModuleWindow* w = app_->inv_window()) {
            auto* inventory = qobject_cast<InventoryModule*>(w->content());
            ASSERT_TRUE(QTest::qWaitFor([inventory] { return !inventory->loading(); }, 10000));
        }
        if (auto* config = qobject_cast<ConfigModule*>(app_->current_module())) {
            check_tabs(config->tabs(), where);
            // The company form scrolls its fields and keeps its button in sight.
            config->tabs()->setCurrentIndex(1);
            QTest::qWait(0);
            const std::vector<std::string> hidden =
                controls_out_of_sight(config->tabs()->currentWidget(), true);
            EXPECT_TRUE(hidden.empty()) << listed(hidden);
        } else if (auto* restaurant = qobject_cast<RestaurantModule*>(app_->current_module()))
            check_tabs(restaurant->tabs(), where);
        else
            check_windows(where);
        for (ModuleWindow* w :
             {app_->pos_window(), app_->inv_window(), app_->cxc_window(), app_->bakery_window()}) {
            if (!w) continue;
            // Restored from maximised it still lies on the screen.
            w->showNormal();
            QTest::qWait(0);
            EXPECT_TRUE(lies_on_screen(w)) << "restored";
            w->close();
        }
        QTest::qWait(0);
    }
}

TEST_F(ScreensFitTest, TheFirstRunWizardFitsOnEachPage) {
    ASSERT_TRUE(app_->db().update_config("setup_completado", 0).ok);
    app_->show_login();
    login_admin();
    auto* wizard = qobject_cast<WelcomeModule*>(app_->current_module());
    ASSERT_NE(wizard, nullptr);
    retype(wizard, "entry_empresa_email", "dueno@bodega.ve");
    retype(wizard, "entry_admin_password", "clave-nueva-1");
    for (const char* page : {"empresa", "modulos", "finalizar"}) {
        check_windows(page);
        const std::vector<std::string> hidden = controls_out_of_sight(app_.get());
        EXPECT_TRUE(hidden.empty()) << page << listed(hidden);
        // No page scrolls: the module cards show whole, down to the space
        // under their switches.
        for (const QScrollArea* area : wizard->findChildren<QScrollArea*>())
            if (area->isVisible())
                EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
                    << page << ": " << area->parentWidget()->objectName().toStdString();
        for (const char* tile :
             {"tile_mod_licoreria", "tile_mod_panaderia", "tile_mod_restaurante"})
            if (const QWidget* t = wizard->findChild<QWidget*>(tile); t && t->isVisible())
                EXPECT_TRUE(wholly_in_sight(t, app_.get())) << tile;
        if (std::string(page) != "finalizar") wizard->next_step();
    }
}

}  // namespace
}  // namespace pos::test
