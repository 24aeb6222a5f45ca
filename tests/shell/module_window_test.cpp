#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "shell/module_window.h"
#include "shell_fixture.h"
#include "ui/session_timer.h"

namespace pos::test {

// Stands in for the sales terminal: records the restaurant hand-over.
class FakeTerminal final : public QWidget {
    Q_OBJECT
  public:
    // Passing this as the context object ties the connection to the widget's life: Qt drops it
    // when the terminal is destroyed, so an order sent later cannot reach a dead vector.
    FakeTerminal(QWidget* parent, AppPOS& app) : QWidget(parent) {
        connect(&app, &AppPOS::table_order_sent, this,
                [this](const TableOrderHandover& order) { orders.push_back(order); });
    }
    std::vector<TableOrderHandover> orders;
};

namespace {

// One row of expectations for a window. open and member are pointers to member functions, so the
// same test body can be run against any of the windows.
struct WindowCase {
    const char* name;
    ScreenKind kind;
    void (AppPOS::*open)();
    ModuleWindow* (AppPOS::*member)() const;
    QString title;
    QSize size;
    QString suffix;
    QString active;  // the menu entry marked after opening ("" = unchanged)
};

const std::vector<WindowCase> WINDOWS = {
    {"pos",
     ScreenKind::Pos,
     &AppPOS::show_pos,
     &AppPOS::pos_window,
     "Terminal de Ventas - Velmora POS",
     {1200, 800},
     "TERMINAL DE VENTAS",
     "Ventas (POS)"},
    {"inventory",
     ScreenKind::Inventory,
     &AppPOS::show_inventory,
     &AppPOS::inv_window,
     "Gestión de Inventario",
     {1100, 700},
     "INVENTARIO",
     "Inventario"},
    {"cxc",
     ScreenKind::Cxc,
     &AppPOS::show_cxc,
     &AppPOS::cxc_window,
     "Cuentas por Cobrar",
     {1100, 700},
     "CUENTAS POR COBRAR",
     "CxC"},
    {"bakery",
     ScreenKind::Bakery,
     &AppPOS::show_bakery,
     &AppPOS::bakery_window,
     "Módulo de Panadería - Escandallos y Producción",
     {1100, 750},
     "PRODUCCIÓN Y COSTEO",
     ""},
};

class ModuleWindowTest : public ShellTest {
  protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
    // before app_ is touched.
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        start();
        for (const WindowCase& w : WINDOWS) {
            const ScreenKind kind = w.kind;
            // kind is captured by value because the factory runs long after this loop round has
            // ended.
            app_->set_screen_factory(kind, [this, kind](QWidget* parent, const ScreenContext& ctx) {
                ++built_[kind];
                EXPECT_EQ(&ctx.app, app_.get());
                // The cast gives both branches one type, as FakeTerminal* and QLabel* do not
                // convert to each other.
                QWidget* screen = kind == ScreenKind::Pos
                                      ? static_cast<QWidget*>(new FakeTerminal(parent, ctx.app))
                                      : new QLabel("contenido", parent);
                screen->setObjectName("test_screen");
                return screen;
            });
        }
        login_admin();
    }
    // The windows are top-level yet still children of the main window, which is why findChildren
    // can count them.
    int count_windows() const { return app_->findChildren<ModuleWindow*>().size(); }
    std::map<ScreenKind, int> built_;
};

TEST_F(ModuleWindowTest, OnePerKindRaisedOnTheSecondRequestAndFreshAfterClosing) {
    const std::string admin_name =
        db_->scalar("SELECT usuario_nombre FROM usuario WHERE usuario_id = 1").to_string();
    for (const WindowCase& w : WINDOWS) {
        SCOPED_TRACE(w.name);
        // Puts the mark back on another entry, so a match after opening shows that the opening
        // moved it.
        app_->sidebar()->refresh_menu("Inicio");
        (app_.get()->*w.open)();
        ModuleWindow* first = (app_.get()->*w.member)();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), w.title);
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(first->isWindow());
        EXPECT_EQ(first->parentWidget(), app_.get()) << "owned by the main window";
        EXPECT_EQ(first->header_label()->text(),
                  QString::fromStdString("👤 " + admin_name + " | ") + w.suffix);
        EXPECT_EQ(first->header()->minimumHeight(), 45);
        EXPECT_EQ(first->content()->objectName(), "test_screen");
        // An empty active, as in the bakery row, skips this check.
        if (!w.active.isEmpty()) {
            EXPECT_EQ(app_->sidebar()->active_entry(), w.active);
        }

        (app_.get()->*w.open)();  // second request
        EXPECT_EQ((app_.get()->*w.member)(), first);
        EXPECT_EQ(built_[w.kind], 1) << "the second request rebuilt the screen";

        first->close();
        QTest::qWait(0);
        EXPECT_EQ((app_.get()->*w.member)(), nullptr);
        (app_.get()->*w.open)();
        ASSERT_NE((app_.get()->*w.member)(), nullptr);
        EXPECT_EQ(built_[w.kind], 2) << "no fresh screen after closing";
    }
    // Every round ends with its window reopened and left open, so the four cases leave four
    // windows.
    EXPECT_EQ(count_windows(), 4);
    // All the headers have a minimum of 45; a maximum of 45 as well fixes the terminal's height.
    EXPECT_EQ(app_->pos_window()->header()->maximumHeight(), 45)
        << "the terminal's strip is exactly 45";
}

TEST_F(ModuleWindowTest, TheTerminalScreenIsKeptAndForgottenWithItsWindow) {
    app_->show_pos();
    ASSERT_NE(app_->pos_instance(), nullptr);
    EXPECT_EQ(app_->pos_instance(), app_->pos_window()->content());
    app_->pos_window()->close();
    QTest::qWait(0);
    EXPECT_EQ(app_->pos_instance(), nullptr);
}

TEST_F(ModuleWindowTest, LogoutClosesEveryModuleWindow) {
    for (const WindowCase& w : WINDOWS) (app_.get()->*w.open)();
    ASSERT_EQ(count_windows(), 4);
    app_->show_login();
    QTest::qWait(0);
    EXPECT_EQ(count_windows(), 0);
    for (const WindowCase& w : WINDOWS) EXPECT_EQ((app_.get()->*w.member)(), nullptr) << w.name;
    EXPECT_EQ(app_->pos_instance(), nullptr);
}

TEST_F(ModuleWindowTest, AWindowOpenedLaterCountsFromTheLogin) {
    clock_.advance(std::chrono::hours(1));
    app_->show_inventory();
    ASSERT_NE(app_->inv_window(), nullptr);
    // The window has just opened, yet shows 3600 seconds: its timer starts from the login time,
    // not from its own creation.
    EXPECT_EQ(app_->inv_window()->session_timer()->time_text(), "01:00:00");
    EXPECT_EQ(app_->session_timer()->start(), *app_->login_time());
    clock_.advance(std::chrono::seconds(7));
    // tick() is called by hand, so the text follows the test clock without a real wait: 3607
    // seconds read as 01:00:07.
    app_->inv_window()->session_timer()->tick();
    EXPECT_EQ(app_->inv_window()->session_timer()->time_text(), "01:00:07");
}

TEST_F(ModuleWindowTest, TheRestaurantHandOverReachesTheTerminal) {
    app_->show_pos_with_order({.orden_id = 12, .mesa_id = 3});
    auto* terminal = qobject_cast<FakeTerminal*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    // Delivery goes through the event loop, so nothing may have arrived while the call itself
    // returns.
    EXPECT_TRUE(terminal->orders.empty()) << "the order must arrive 300 ms later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !terminal->orders.empty(); }, 2000));
    EXPECT_EQ(terminal->orders[0], (TableOrderHandover{.orden_id = 12, .mesa_id = 3}));

    // An open terminal receives the next order in its existing state.
    app_->show_pos_with_order({.orden_id = 7, .mesa_id = 2});
    // The first order is still in the list, so a size of 2 means that the same widget took both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal->orders.size() == 2; }, 2000));
    EXPECT_EQ(terminal->orders[1], (TableOrderHandover{.orden_id = 7, .mesa_id = 2}));
    EXPECT_EQ(qobject_cast<FakeTerminal*>(app_->pos_instance()), terminal);
    EXPECT_EQ(built_[ScreenKind::Pos], 1);
}

TEST_F(ModuleWindowTest, AScreenFindsItsShellUpTheWindowChain) {
    app_->show_cxc();
    EXPECT_EQ(AppPOS::find_from(app_->cxc_window()->content()), app_.get());
    EXPECT_EQ(AppPOS::find_from(nullptr), nullptr);
}

}  // namespace
}  // namespace pos::test

#include "module_window_test.moc"
