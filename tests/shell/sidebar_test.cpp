/*
 * Drives a whole shell on a test database and checks what its sidebar and window show: menu
 * entries per role and module switch, exchange-rate labels, the marked entry, and the messages
 * about rates and servers. Tests on the ShellTest fixture prepare the database, settings or screen
 * factories, call start(), log in, then act through buttons or shell calls and read the widgets
 * back by object name. Settings written to the file and AppOptions must be ready before start().
 * Results that arrive through the event loop are awaited with qWait or qWaitFor before they are
 * checked.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/rates/rate_sync.h"
#include "shell/sidebar.h"
#include "shell_fixture.h"
#include "support/exact_numbers.h"
#include "support/link_proxy.h"
#include "support/seed_rows.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos::test {
namespace {

// Reads the "full_text" property, not the button's text, because a collapsed sidebar empties the
// text while the property stays. The order is that of menu_buttons(), so comparing the list also
// checks the order of the entries.
QStringList menu_texts(const Sidebar& sidebar) {
    QStringList out;
    for (QPushButton* b : sidebar.menu_buttons()) out << b->property("full_text").toString();
    return out;
}

// The name must belong to a label that exists in the sidebar, since the found pointer is used at
// once.
QString label(const Sidebar& s, const char* name) { return s.findChild<QLabel*>(name)->text(); }

// The switches are ints because they go to update_config() as they are, 0 for off and 1 for on;
// expected holds the full menu in order.
struct MenuCase {
    bool admin;
    int restaurante, panaderia, licoreria;
    QStringList expected;
};

// These lists must stay above MENU_CASES: objects in one source file are initialised from top to
// bottom, and menu() reads them while that table is being built.
const QStringList BASE_HEAD = {"Inicio", "Ventas (POS)", "Caja Virtual", "Inventario"};
const QStringList BASE_TAIL = {"Clientes", "CxC", "Reportes"};
const QStringList ADMIN_TAIL = {"Categorías", "Usuarios", "Configuración"};

// Builds the expected menu in display order: restaurant and bakery come between head and tail, the
// liquor store after the tail, the administrator entries last. For example, menu(true, false,
// true, true) gives 4 + 1 + 3 + 1 + 3 = 12 entries. It applies no role rule to the liquor store,
// so seller rows pass false for lic even when the switch is 1.
QStringList menu(bool rest, bool pan, bool lic, bool admin) {
    QStringList m = BASE_HEAD;
    if (rest) m << "Restaurante";
    if (pan) m << "Panadería";
    m << BASE_TAIL;
    if (lic) m << "Licorería";
    if (admin) m << ADMIN_TAIL;
    return m;
}

// Every user x switch combination, with the list each must show.
const std::vector<MenuCase> MENU_CASES = {
    {false, 0, 0, 0, menu(false, false, false, false)},
    {false, 1, 0, 0, menu(true, false, false, false)},
    {false, 0, 1, 0, menu(false, true, false, false)},
    {false, 0, 0, 1, menu(false, false, false, false)},  // liquor store is for administrators
    {false, 1, 1, 0, menu(true, true, false, false)},
    {false, 1, 0, 1, menu(true, false, false, false)},
    {false, 0, 1, 1, menu(false, true, false, false)},
    {false, 1, 1, 1, menu(true, true, false, false)},
    {true, 0, 0, 0, menu(false, false, false, true)},
    {true, 1, 0, 0, menu(true, false, false, true)},
    {true, 0, 1, 0, menu(false, true, false, true)},
    {true, 0, 0, 1, menu(false, false, true, true)},
    {true, 1, 1, 0, menu(true, true, false, true)},
    {true, 1, 0, 1, menu(true, false, true, true)},
    {true, 0, 1, 1, menu(false, true, true, true)},
    {true, 1, 1, 1, menu(true, true, true, true)},
};

// One shell serves both roles in turn, so the second pass also shows that the administrator's menu
// does not inherit the seller's.
TEST_F(ShellTest, TheMenuFollowsTheRoleAndTheModuleSwitches) {
    start();
    add_seller();
    for (const bool admin : {false, true}) {
        // login() needs a login screen to type into, so each pass has to ask for one first.
        app_->show_login();
        if (admin)
            login(QString::fromStdString(TestDatabase::admin_login()),
                  QString::fromStdString(TestDatabase::admin_password()));
        else
            login("caja1", "clave-caja-1");
        ASSERT_NE(app_->sidebar(), nullptr);
        ASSERT_EQ(app_->auth().is_admin(), admin);
        for (const MenuCase& c : MENU_CASES) {
            if (c.admin != admin) continue;
            // All three switches are written for each row, so no row depends on what the one
            // before it left in the database.
            ASSERT_TRUE(app_->db().update_config("mod_restaurante", c.restaurante).ok);
            ASSERT_TRUE(app_->db().update_config("mod_panaderia", c.panaderia).ok);
            ASSERT_TRUE(app_->db().update_config("mod_licoreria", c.licoreria).ok);
            // The same sidebar is refreshed after the writes, which shows that a switch takes
            // effect without a new login.
            app_->sidebar()->refresh_menu();
            EXPECT_EQ(menu_texts(*app_->sidebar()), c.expected)
                << (admin ? "admin" : "seller") << " rest=" << c.restaurante
                << " pan=" << c.panaderia << " lic=" << c.licoreria;
        }
    }
}

// Covers numbers, text and null, because a flag may come in any of these forms. Text is judged by
// its content: "0" and "no" count as off although they are not empty.
TEST(ConfigFlag, CountsOnlyTrueLikeValuesAsSet) {
    const std::vector<std::pair<Value, bool>> cases = {
        {Value(1), true},   {Value(0), false}, {Value("1"), true},    {Value("0"), false},
        {Value(""), false}, {Value(), false},  {Value("true"), true}, {Value("no"), false},
    };
    for (const auto& [value, set] : cases) {
        RowRecord config({{"mod_panaderia", value}});
        EXPECT_EQ(config_flag(config, "mod_panaderia"), set) << value.to_string();
    }
    // A row without the column reads as off, the same as a null value.
    EXPECT_FALSE(config_flag(RowRecord{}, "mod_panaderia"));
}

TEST_F(ShellTest, EntriesWithoutAScreenAreDisabledAndKeepTheirText) {
    start();
    // An empty factory takes a screen away. All built screens are cleared first, so the Reports
    // factory set below is the only one left and only its entry may be enabled.
    for (const auto& entry : built_screens()) app_->set_screen_factory(entry.first, {});
    int built = 0;
    // The counter tells a rebuilt screen from a reused one: it must be 1 after the first click and
    // 2 after the second.
    app_->set_screen_factory(ScreenKind::Reports, [&built](QWidget* p, const ScreenContext&) {
        ++built;
        auto* w = new QLabel("reportes de prueba", p);
        w->setObjectName("test_reports");
        return w;
    });
    app_->set_screen_factory(ScreenKind::Dashboard, {});
    login_admin();
    for (QPushButton* b : app_->sidebar()->menu_buttons()) {
        const QString text = b->property("full_text").toString();
        EXPECT_EQ(b->text(), text);
        EXPECT_EQ(b->accessibleName(), text);
        EXPECT_EQ(b->isEnabled(), text == "Reportes") << text.toStdString();
    }
    auto* reports = app_->sidebar()->findChild<QPushButton*>("menu_reportes");
    ASSERT_NE(reports, nullptr);
    reports->click();
    QTest::qWait(0);
    EXPECT_EQ(built, 1);
    ASSERT_NE(app_->current_module(), nullptr);
    EXPECT_EQ(app_->current_module()->objectName(), "test_reports");
    EXPECT_EQ(app_->current_module()->parentWidget(), app_->content_frame())
        << "Reportes must not open a window";
    EXPECT_EQ(app_->sidebar()->active_entry(), "Reportes");
    // Switching replaces the previous screen.
    auto* again = app_->sidebar()->findChild<QPushButton*>("menu_reportes");
    ASSERT_NE(again, nullptr);
    again->click();
    QTest::qWait(0);
    EXPECT_EQ(built, 2);
    // Only direct children of the content frame are counted. Finding one after two builds proves
    // that the first screen was removed and not just covered; the qWait(0) above lets its deferred
    // deletion run.
    EXPECT_EQ(app_->content_frame()
                  ->findChildren<QLabel*>("test_reports", Qt::FindDirectChildrenOnly)
                  .size(),
              1);
}

// Calls show_users() and show_config() directly, since a seller has no menu entries for them. The
// refusal must therefore come from the shell itself, with one warning per call and before any
// factory runs.
TEST_F(ShellTest, UsersAndConfigAreRefusedToSellers) {
    start();
    add_seller();
    int built = 0;
    for (ScreenKind k : {ScreenKind::Users, ScreenKind::Config})
        app_->set_screen_factory(k, [&built](QWidget* p, const ScreenContext&) {
            ++built;
            return new QWidget(p);
        });
    app_->show_login();
    login("caja1", "clave-caja-1");
    app_->show_users();
    app_->show_config();
    EXPECT_EQ(built, 0);
    EXPECT_EQ(dialogs_->calls_of(DialogKind::warning).size(), 2u);
    EXPECT_TRUE(dialogs_->saw(DialogKind::warning, "Acceso Denegado",
                              "Solo administradores pueden acceder."));
}

TEST_F(ShellTest, CollapsingKeepsARateUpdateThatArrivesMeanwhile) {
    start();
    login_admin();
    Sidebar& s = *app_->sidebar();
    EXPECT_EQ(label(s, "lbl_tasa_bcv"), "Tasa no disponible") << "no rate stored, none made up";
    EXPECT_EQ(label(s, "lbl_tasa_euro"), "EURO: ---");
    EXPECT_EQ(label(s, "lbl_tasa_usdt"), "USDT: ---");

    s.toggle_sidebar();
    EXPECT_FALSE(s.sidebar_is_open());
    EXPECT_EQ(s.width(), 60);
    // isVisibleTo(&s) asks whether the widget would show if the sidebar did, so the answer does
    // not depend on the window being on screen.
    EXPECT_FALSE(s.findChild<QWidget*>("rate_block")->isVisibleTo(&s));
    EXPECT_FALSE(s.findChild<QWidget*>("lbl_menu_title")->isVisibleTo(&s));
    for (QPushButton* b : s.menu_buttons()) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->width(), 45);
        EXPECT_FALSE(b->property("full_text").toString().isEmpty());
    }
    EXPECT_TRUE(s.findChild<QPushButton*>("btn_actualizar_tasa")->text().isEmpty());
    EXPECT_FALSE(s.findChild<QPushButton*>("btn_actualizar_tasa")->icon().isNull());

    // The arguments are the dollar, USDT and euro rates in that order; the euro is left out here,
    // so its label still reads "---" after expanding.
    app_->apply_rates(test::rate("40"), test::rate("41.5"), std::nullopt);
    EXPECT_EQ(label(s, "lbl_tasa_bcv"), "Tasa no disponible")
        << "labels change only while expanded";
    // Expanding must write the labels from the rates received while collapsed, not restore the
    // texts they had before.
    s.toggle_sidebar();
    EXPECT_EQ(s.width(), 220);
    EXPECT_EQ(label(s, "lbl_tasa_bcv"), "BCV: 40.00 Bs/$");
    EXPECT_EQ(label(s, "lbl_tasa_usdt"), "USDT: 41.50 Bs/$");
    EXPECT_EQ(label(s, "lbl_tasa_euro"), "EURO: ---");
    EXPECT_EQ(s.findChild<QPushButton*>("btn_actualizar_tasa")->text(), "Actualizar Tasa");
    EXPECT_EQ(s.findChild<QPushButton*>("btn_cerrar_sesion")->text(), "Cerrar Sesión");
    for (QPushButton* b : s.menu_buttons())
        EXPECT_EQ(b->text(), b->property("full_text").toString());

    // A missing value keeps the previous one; 0 means not available.
    s.update_tasa(test::rate("39.999"), std::nullopt, test::rate("43.216"));
    // Rates are rounded to two decimals, not cut: 39.999 shows as 40.00 and 43.216 as 43.22, where
    // cutting would give 39.99 and 43.21.
    EXPECT_EQ(label(s, "lbl_tasa_bcv"), "BCV: 40.00 Bs/$");
    EXPECT_EQ(label(s, "lbl_tasa_usdt"), "USDT: 41.50 Bs/$");
    EXPECT_EQ(label(s, "lbl_tasa_euro"), "EURO: 43.22 Bs/€");
    // Rate{} is a value that was passed, unlike std::nullopt, so it replaces the 41.50 shown until
    // now.
    s.update_tasa(test::rate("40"), Rate{});
    EXPECT_EQ(label(s, "lbl_tasa_usdt"), "USDT: ---");
}

// Answers each request with the collection it was given, so a synchronisation runs without any
// network.
class FixedRates final : public RateSource {
  public:
    explicit FixedRates(RateCollection r) : r_(r) {}
    RateCollection get_rates() override { return r_; }

  private:
    RateCollection r_;
};

TEST_F(ShellTest, TheSynchronisationReachesTheShellAndTheSidebar) {
    // Stored before start(), this is the rate the sidebar shows after login and the one the box
    // later names as the previous rate.
    seed_row(*db_, "tasa_dia", {{"tasa", Value::decimal("36.50")}});
    AppOptions o = options();
    o.rate_source = [] {
        // The collection lists dollar, euro, USDT, whereas apply_rates() takes USDT before the
        // euro. The different values 43 and 41.25 would expose a swap on the way.
        return std::make_unique<FixedRates>(
            RateCollection{test::rate("40"), test::rate("43"), test::rate("41.25"), std::nullopt});
    };
    start(std::move(o));
    login_admin();
    EXPECT_EQ(label(*app_->sidebar(), "lbl_tasa_bcv"), "BCV: 36.50 Bs/$");
    app_->_auto_sync_tasa();
    // Off the GUI thread: the rates come back through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->tasa_val() == test::rate("40"); }, 5000));
    EXPECT_EQ(app_->usdt_val(), test::rate("41.25"));
    EXPECT_EQ(app_->euro_val(), test::rate("43"));
    EXPECT_EQ(label(*app_->sidebar(), "lbl_tasa_bcv"), "BCV: 40.00 Bs/$");
    EXPECT_EQ(label(*app_->sidebar(), "lbl_tasa_usdt"), "USDT: 41.25 Bs/$");
    // The labels are already new at this point while the box is still pending, so the two waits
    // check the order: rates first, box afterwards.
    EXPECT_TRUE(dialogs_->calls().empty()) << "the box must wait 500 ms";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_->calls().empty(); }, 2000));
    EXPECT_EQ(dialogs_->last().title, "Tasa Sincronizada");
    EXPECT_NE(dialogs_->last().text.indexOf("BCV anterior: 36.50 Bs/$"), -1)
        << dialogs_->last().text.toStdString();
    // The new rate must also be in the database, not only in the shell's memory and labels.
    EXPECT_EQ(app_->db().get_tasa_dolar(), test::rate("40"));
}

// The entries drawn as the marked one, joined.
std::string marked(const Sidebar& sidebar) {
    // Joining all marked entries makes a double mark visible: two of them give "A | B", which
    // equals no single entry's text, and none gives an empty string.
    QStringList out;
    for (QPushButton* b : sidebar.menu_buttons())
        if (b->property("role").toString() == "current_nav_button")
            out << b->property("full_text").toString();
    return out.join(QStringLiteral(" | ")).toStdString();
}

// A module window marks its entry while it is open; once it is closed the
// mark goes back to the screen the main window shows, whether that screen's
// handler marks itself ("Clientes") or the click did ("Reportes").
TEST_F(ShellTest, AfterAModuleWindowClosesTheMenuMarksTheScreenShown) {
    start();
    login_admin();
    struct Case {
        const char* screen;
        const char* window;
        // Pointer to the AppPOS getter for the window that this entry opens; it is called on app_
        // after the click.
        ModuleWindow* (AppPOS::*member)() const;
    };
    for (const Case c : {Case{"menu_clientes", "menu_pos", &AppPOS::pos_window},
                         Case{"menu_reportes", "menu_inventario", &AppPOS::inv_window},
                         Case{"menu_inicio", "menu_cxc", &AppPOS::cxc_window}}) {
        SCOPED_TRACE(c.window);
        click(app_->sidebar(), c.screen);
        const std::string shown = app_->sidebar()
                                      ->findChild<QPushButton*>(c.screen)
                                      ->property("full_text")
                                      .toString()
                                      .toStdString();
        click(app_->sidebar(), c.window);
        ModuleWindow* window = (app_.get()->*c.member)();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(marked(*app_->sidebar()), shown) << "the window's entry is marked";
        window->close();
        QTest::qWait(0);
        // active_entry() is what the sidebar remembers and marked() is what it draws; both are
        // checked because one could change without the other.
        EXPECT_EQ(app_->sidebar()->active_entry().toStdString(), shown);
        EXPECT_EQ(marked(*app_->sidebar()), shown);
    }
}

// The server in use is lost: the window says, where connection troubles
// show, that the till moves to the stand-by and then that it is on it. Both
// servers are the test server through a proxy each, as cluster nodes hold
// the same rows.
TEST_F(ShellTest, ATillMovingToItsStandByServerIsToldInTheWindow) {
    test::LinkProxy first(db_->settings().port);
    test::LinkProxy standby(db_->settings().port);
    const QString first_address = QStringLiteral("127.0.0.1:%1").arg(first.port());
    const QString standby_address = QStringLiteral("127.0.0.1:%1").arg(standby.port());
    nlohmann::json settings = db_->mysql_json();
    settings["db_servers"] = {first_address.toStdString(), standby_address.toStdString()};
    // Replaces the settings file written by SetUp(), so it has to come before start(). The first
    // address in the list is the server the shell starts on.
    write_settings({{"mysql", settings}});
    start();
    login_admin();

    // Listening stops before the open connections are cut; in the other order a quick reconnect
    // could reach the first server again and no switch would happen.
    first.stop_listening();
    first.cut_all();
    static_cast<void>(app_->db().get_products());  // the next read finds it gone
    const QString switching = QStringLiteral("Se perdió el servidor ") + first_address +
                              QStringLiteral("; cambiando a ") + standby_address +
                              QStringLiteral("…");
    const QString connected = QStringLiteral("Conectado a ") + standby_address;
    // The label holds one message at a time and ends on the connected one, so the earlier
    // switching message is looked for among the toasts below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->status_label()->text() == connected; }, 5000));
    EXPECT_EQ(app_->status_label()->property("role").toString(),
              Theme::role_name(StyleRole::success_label));
    QStringList toasts;
    for (auto* t : app_->findChildren<ToastNotification*>())
        for (auto* l : t->findChildren<QLabel*>()) toasts << l->text();
    EXPECT_TRUE(toasts.contains(switching)) << toasts.join(" | ").toStdString();
    EXPECT_TRUE(toasts.contains(connected)) << toasts.join(" | ").toStdString();
    EXPECT_TRUE(dialogs_->calls().empty()) << "a box for what a toast says";
}

// No publisher answers: nothing is made up, and the window says so in Spanish.
TEST_F(ShellTest, AFetchThatFindsNoRateIsToldInTheWindow) {
    AppOptions o = options();
    // An empty collection stands for a fetch that brought no rate at all.
    o.rate_source = [] { return std::make_unique<FixedRates>(RateCollection{}); };
    start(std::move(o));
    login_admin();
    EXPECT_EQ(label(*app_->sidebar(), "lbl_tasa_bcv"), "Tasa no disponible");
    EXPECT_EQ(app_->sidebar()->findChild<QLabel*>("lbl_tasa_bcv")->property("role").toString(),
              Theme::role_name(StyleRole::warning_label));
    app_->_auto_sync_tasa();
    const QString told = QStringLiteral(
        "No se pudo actualizar la tasa de cambio automáticamente. Ingrésela con "
        "«Actualizar Tasa».");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->status_label()->text() == told; }, 5000));
    bool toast = false;
    for (auto* t : app_->findChildren<ToastNotification*>())
        for (auto* l : t->findChildren<QLabel*>()) toast = toast || l->text() == told;
    EXPECT_TRUE(toast);
    // The failed fetch must leave the label and the shell's rate as they were, still unknown
    // rather than zero or a default.
    EXPECT_EQ(label(*app_->sidebar(), "lbl_tasa_bcv"), "Tasa no disponible");
    EXPECT_FALSE(app_->tasa_val().known()) << "a rate was made up";
    EXPECT_TRUE(dialogs_->calls().empty()) << "a box for what a toast says";
}

TEST_F(ShellTest, LogoutReturnsToTheLoginScreen) {
    start();
    login_admin();
    auto* logout = app_->sidebar()->findChild<QPushButton*>("btn_cerrar_sesion");
    ASSERT_NE(logout, nullptr);
    logout->click();
    // Lets the event loop finish the change of screens; the sidebar is gone afterwards, so the
    // logout pointer must not be used again.
    QTest::qWait(0);
    EXPECT_NE(app_->login_screen(), nullptr);
    EXPECT_EQ(app_->sidebar(), nullptr);
    EXPECT_EQ(app_->header_bar(), nullptr);
}

}  // namespace
}  // namespace pos::test
