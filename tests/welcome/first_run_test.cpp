// A fresh installation through the whole shell: the first login shows the
// wizard without the sidebar; finishing it brings back the sidebar with the
// modules switched on, the dashboard, and the administrator's new login.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "modules/welcome/welcome_module.h"
#include "qt_support/screen_driver.h"
#include "shell/shell_fixture.h"
#include "shell/sidebar.h"
#include "ui/toggle_switch.h"

namespace pos::test {
namespace {

// Starts the shell on a fresh installation with a plain label in place of the dashboard. The label
// is registered before any login, so it is what the shell builds when the wizard hands over.
class FirstRunTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Stops after a fatal failure in the base, which would otherwise not keep the lines below
        // from running.
        if (HasFatalFailure()) return;
        fresh_installation();
        start();
        // The dashboard's own screen is not what is looked at here.
        app_->set_screen_factory(ScreenKind::Dashboard, [](QWidget* p, const ScreenContext&) {
            auto* w = new QLabel("tablero", p);
            // The tests recognise the dashboard by this name. The label belongs to the parent it
            // is given.
            w->setObjectName("test_dashboard");
            return w;
        });
    }

    // Null whenever the current screen is something other than the wizard, so it also tells
    // whether the wizard is showing.
    WelcomeModule* wizard() const { return qobject_cast<WelcomeModule*>(app_->current_module()); }
    // Row and column of `w` in the main shell's grid; (-1, -1) when not in it.
    std::pair<int, int> grid_cell(QWidget* w) const {
        auto* grid = qobject_cast<QGridLayout*>(app_->centralWidget()->layout());
        // indexOf() gives -1 for a widget outside the layout, and a layout that is not a grid is
        // treated the same way.
        const int index = grid ? grid->indexOf(w) : -1;
        if (index < 0) return {-1, -1};
        int row = 0, column = 0, rows = 0, columns = 0;
        // The two spans have to be received, but the position is all that is returned.
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return {row, column};
    }
    // Reads the full_text property instead of the visible text, so the comparison does not depend
    // on how a button is drawn.
    QStringList menu_texts() const {
        QStringList out;
        for (QPushButton* b : app_->sidebar()->menu_buttons())
            out << b->property("full_text").toString();
        return out;
    }
    // Returns to the login screen first, so it can be called while someone is logged in. Success
    // is read from the header bar, which must therefore be absent as long as the login screen is
    // up.
    bool logs_in(const std::string& user, const std::string& password) {
        app_->show_login();
        dialogs_->clear_calls();
        login(QString::fromStdString(user), QString::fromStdString(password));
        return app_->header_bar() != nullptr;
    }
};

TEST_F(FirstRunTest, TheWizardComesAfterEveryLoginUntilItIsFinished) {
    login_admin();
    ASSERT_NE(wizard(), nullptr) << "the first login did not show the wizard";
    EXPECT_TRUE(app_->sidebar()->isHidden());
    // Hidden is not enough: the sidebar must also be out of the grid, and the content gets margins
    // of 40, against 15 once the wizard is finished.
    EXPECT_EQ(grid_cell(app_->sidebar()), std::make_pair(-1, -1));
    QWidget* holder = app_->findChild<QWidget*>("content_holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->layout()->contentsMargins(), QMargins(40, 40, 40, 40));

    // Left unfinished: the next login shows it again.
    retype(wizard(), "entry_empresa_nombre", "Bodega a medias");
    app_->show_login();
    login_admin();
    ASSERT_NE(wizard(), nullptr);
    // "POS" is the stored name. The half-typed one was never saved, so the new wizard does not
    // show it.
    EXPECT_EQ(wizard()->findChild<QLineEdit*>("entry_empresa_nombre")->text(), "POS");
}

TEST_F(FirstRunTest, FinishingHandsOverToTheDashboardWithTheChosenModules) {
    login_admin();
    ASSERT_NE(wizard(), nullptr);
    retype(wizard(), "entry_empresa_nombre", "Bodega Sol");
    retype(wizard(), "entry_empresa_email", "dueno@sol.com");
    retype(wizard(), "entry_admin_password", "Nueva-Clave-1");
    // The first click leaves the company page, the second leaves the modules page after two
    // switches are turned on, and the third finishes.
    click(wizard(), "btn_siguiente");
    click(wizard(), "switch_mod_restaurante");
    click(wizard(), "switch_mod_panaderia");
    click(wizard(), "btn_siguiente");
    click(wizard(), "btn_siguiente");

    // The box repeats the login the administrator has from now on.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::info, "Éxito",
                   "¡Configuración completada!\n\nDesde ahora el administrador inicia sesión con "
                   "el usuario \"dueno@sol.com\" y la Contraseña Maestra de Acceso que acaba de "
                   "elegir."}}));
    // Lets pending events run before the new screen is looked at and the wizard is expected to be
    // gone.
    QTest::qWait(0);
    ASSERT_NE(app_->current_module(), nullptr);
    EXPECT_EQ(app_->current_module()->objectName(), "test_dashboard");
    // Searches the whole window, so a wizard left behind but no longer current would be found too.
    EXPECT_TRUE(app_->findChildren<WelcomeModule*>().isEmpty()) << "the wizard stayed";
    EXPECT_FALSE(app_->sidebar()->isHidden());
    // Row 1 of the grid holds the sidebar in column 0 and the content beside it in column 1.
    EXPECT_EQ(grid_cell(app_->sidebar()), std::make_pair(1, 0));
    EXPECT_EQ(grid_cell(app_->findChild<QWidget*>("content_holder")), std::make_pair(1, 1));
    EXPECT_EQ(app_->findChild<QWidget*>("content_holder")->layout()->contentsMargins(),
              QMargins(15, 15, 15, 15));
    EXPECT_EQ(app_->sidebar()->active_entry(), "Inicio");
    const QStringList menu = menu_texts();
    EXPECT_TRUE(menu.contains("Restaurante"));
    EXPECT_TRUE(menu.contains("Panadería"));
    // Its switch was not touched in the wizard, so the module stays out of the menu.
    EXPECT_FALSE(menu.contains("Licorería"));
    EXPECT_TRUE(menu.contains("Usuarios"));

    // The administrator's login is now the company e-mail with the new password.
    EXPECT_FALSE(logs_in(TestDatabase::admin_login(), TestDatabase::admin_password()));
    // Old login with old password, old login with new, and new login with old must each fail,
    // which shows that both halves were replaced and not just one.
    EXPECT_FALSE(logs_in(TestDatabase::admin_login(), "Nueva-Clave-1"));
    EXPECT_FALSE(logs_in("dueno@sol.com", TestDatabase::admin_password()));
    ASSERT_TRUE(logs_in("dueno@sol.com", "Nueva-Clave-1"));
    EXPECT_EQ(app_->current_module()->objectName(), "test_dashboard")
        << "the wizard came back after it was finished";
    EXPECT_FALSE(app_->sidebar()->isHidden());
}

TEST_F(FirstRunTest, UsersScreenIsOpenedFromTheMenuForAdministratorsOnly) {
    // Marks the set-up as done before anyone logs in; otherwise the login would lead to the
    // wizard, which has no sidebar to click.
    ASSERT_TRUE(app_->db().update_config("setup_completado", 1).ok);
    add_seller();
    login_admin();
    auto* entry = app_->sidebar()->findChild<QPushButton*>("menu_usuarios");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::qWait(0);
    ASSERT_NE(app_->current_module(), nullptr);
    EXPECT_EQ(app_->current_module()->objectName(), "users_module");

    app_->show_login();
    login("caja1", "clave-caja-1");
    dialogs_->clear_calls();
    // Called directly and not through the menu, so the refusal has to come from the shell itself,
    // whatever the menu offers a seller.
    app_->show_users();
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::warning, "Acceso Denegado",
                                        "Solo administradores pueden acceder."}}));
    EXPECT_NE(app_->current_module()->objectName(), "users_module");
}

}  // namespace
}  // namespace pos::test
