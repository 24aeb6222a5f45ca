/*
 * Drives the settings screen inside a whole running program: each test starts the app, logs in,
 * opens the settings and then clicks as a person would. What a click causes is read from other
 * places than the screen itself, such as the sidebar, an open terminal, the database,
 * settings.json, the credential store and the recorded exit codes. Dialogs are answered from a
 * queue filled before the click, because the click runs through the dialog before it returns.
 * Where the effect belongs to the next launch, the test either starts the app a second time or
 * checks what that launch will read.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <QPushButton>

#include "config_fixture.h"
#include "core/demo_shop.h"
#include "modules/pos/pos_module.h"
#include "shell/module_window.h"
#include "shell/sidebar.h"
#include "support/exact_numbers.h"
#include "support/test_files.h"

namespace pos::test {
namespace {

class ConfigShellFlowTest : public ConfigInShellTest {
  protected:
    void SetUp() override {
        ConfigInShellTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the flag has to be
        // checked here, and again after the login, before the app is used further.
        if (HasFatalFailure()) return;
        start();
        login_and_settle();
        if (HasFatalFailure()) return;
        ASSERT_NE(open_config(), nullptr);
    }
    std::vector<QString> menu() const {
        std::vector<QString> texts;
        // Takes the label from the full_text property, so the text the button paints has no
        // influence. A button without that property gives an empty string, not an error.
        for (QPushButton* b : app_->sidebar()->menu_buttons())
            texts.push_back(b->property("full_text").toString());
        return texts;
    }
    bool in_menu(const QString& text) const {
        // The list is kept in a local because menu() builds a new vector per call; begin and end
        // of two calls would belong to different vectors.
        const auto m = menu();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    // The table name is pasted into the SQL as it is, so pass literals only.
    long long count(const char* table) {
        return db_->scalar(std::string("SELECT COUNT(*) FROM ") + table).to_int();
    }
};

TEST_F(ConfigShellFlowTest, AModuleSwitchChangesTheSidebarAtOnce) {
    open_tab(MODULOS);
    // The module must be off at the start: the switch toggles, so the first click turns it on and
    // the second one, further down, turns it off.
    ASSERT_FALSE(in_menu("Licorería"));
    click(screen, "switch_mod_licoreria");
    EXPECT_TRUE(in_menu("Licorería"));
    EXPECT_EQ(app_->sidebar()->active_entry(), "Configuración");
    // Compares pointers, so a settings screen torn down and built again would fail even if it
    // looked the same.
    EXPECT_EQ(app_->current_module(), screen) << "the settings screen stays";

    click(screen, "switch_mod_restaurante");
    const auto m = menu();
    // Gives the position of an entry, or the menu's size when it is missing. With Inventario at 2
    // the checks want Restaurante at 3 and Clientes at 4. A missing entry cannot slip through: if
    // Restaurante were absent it would count as the size, and Clientes would have to lie beyond
    // it.
    const auto at = [&m](const char* t) { return std::find(m.begin(), m.end(), t) - m.begin(); };
    EXPECT_EQ(at("Restaurante"), at("Inventario") + 1);
    EXPECT_EQ(at("Clientes"), at("Restaurante") + 1);

    click(screen, "switch_mod_licoreria");
    EXPECT_FALSE(in_menu("Licorería"));
    EXPECT_TRUE(in_menu("Restaurante"));
    // Three clicks, one info box for each, whether the module went on or off.
    EXPECT_EQ(dialogs_->calls_of(DialogKind::info).size(), 3u);
}

TEST_F(ConfigShellFlowTest, TheTerminalConvertsWithTheChosenRate) {
    // The three rates differ, so a terminal that picked the wrong one shows it in the number and
    // not just in the name.
    ASSERT_TRUE(app_->db().update_tasa_dolar(test::rate("36.5")).ok);
    app_->apply_rates(test::rate("36.5"), test::rate("41.25"), test::rate("44.1"));
    // The terminal is opened before the preference changes. The loop thus checks that a terminal
    // already open follows the choice, not merely that a new one reads it.
    app_->show_pos();
    auto* terminal = qobject_cast<POSModule*>(app_->pos_instance());
    ASSERT_NE(terminal, nullptr);
    open_config();
    open_tab(AVANZADOS);
    struct Case {
        const char* segment;
        const char* rate;
        const char* name;
    };
    for (const Case& c : {Case{"USDT", "41.25", "USDT"}, Case{"EURO", "44.1", "EURO"},
                          Case{"BCV", "36.5", "BCV"}}) {
        SCOPED_TRACE(c.segment);
        // Emptied in each round so that comparing the full list proves exactly one box per click.
        dialogs_->clear_calls();
        click(screen, (std::string("seg_tasa_") + c.segment).c_str());
        EXPECT_EQ(dialogs_->calls(),
                  (std::vector<DialogCall>{{DialogKind::info, "Configuración",
                                            QStringLiteral("El sistema ahora usará la tasa %1 como "
                                                           "referencia de venta.")
                                                .arg(c.segment)}}));
        EXPECT_EQ(app_->db().get_config().at("preferencia_tasa").to_string(), c.segment);
        const SaleRate rate = terminal->current_rate();
        EXPECT_EQ(rate.rate, test::rate(c.rate));
        EXPECT_EQ(rate.name, c.name);
    }
}

TEST_F(ConfigShellFlowTest, TheFactoryResetClosesTheTerminalAndInventoryBeforeItDeletes) {
    ASSERT_TRUE(fill_demo_shop(app_->db()).ok);
    // A backup folder is set so that the last check of this test has a definite place to look for
    // an unwanted backup.
    const fs::path backups = home_ / "respaldos";
    nlohmann::json s = app_->_load_settings();
    s["backup_dir"] = backups.string();
    app_->_save_settings(s);
    // Plain widgets stand in for these two screens, since only their windows matter here. The
    // terminal stays the real one because the test puts a product in its cart.
    for (ScreenKind k : {ScreenKind::Inventory, ScreenKind::Cxc})
        app_->set_screen_factory(k,
                                 [](QWidget* p, const ScreenContext&) { return new QWidget(p); });
    app_->show_pos();
    app_->show_inventory();
    app_->show_cxc();
    ASSERT_NE(app_->pos_window(), nullptr);
    ASSERT_NE(app_->inv_window(), nullptr);
    ASSERT_NE(app_->cxc_window(), nullptr);
    // Notes which window closed and how many products existed at that moment. With 12 products the
    // right result is pos 12, inv 12; a delete that ran between the two closes would give inv 0.
    std::vector<std::pair<std::string, long long>> closed;
    QObject::connect(app_->pos_window(), &ModuleWindow::closed,
                     [&] { closed.emplace_back("pos", count("producto")); });
    QObject::connect(app_->inv_window(), &ModuleWindow::closed,
                     [&] { closed.emplace_back("inv", count("producto")); });
    // The terminal parks its open sale: it must not survive the reset.
    const ProductRow product = app_->db().get_products().front();
    qobject_cast<POSModule*>(app_->pos_instance())->agregar_al_carrito(product);
    ASSERT_GT(count("carrito_temporal"), 0);
    const long long products = count("producto");

    open_config();
    open_tab(RED);
    // Two answers are queued because the reset asks twice.
    dialogs_->answer_yes_no(true);
    dialogs_->answer_yes_no(true);
    click(screen, "btn_borrar_datos");
    // Lets pending events run, deferred deletions among them, before the window pointers are read.
    QTest::qWait(0);

    EXPECT_EQ(closed, (std::vector<std::pair<std::string, long long>>{{"pos", products},
                                                                      {"inv", products}}));
    EXPECT_EQ(app_->pos_window(), nullptr);
    EXPECT_EQ(app_->pos_instance(), nullptr);
    EXPECT_EQ(app_->inv_window(), nullptr);
    EXPECT_NE(app_->cxc_window(), nullptr) << "other windows stay";
    EXPECT_EQ(count("producto"), 0);
    EXPECT_EQ(count("carrito_temporal"), 0);
    EXPECT_EQ(dialogs_->last().title, "Sistema Reiniciado");
    EXPECT_EQ(exits_, std::vector<int>{0});
    // Passes when the folder was never made and also when it is empty. The exists test comes first
    // because is_empty throws on a missing path.
    EXPECT_FALSE(fs::exists(backups) && !fs::is_empty(backups)) << "no backup on this ending";
}

TEST_F(ConfigShellFlowTest, ANewDataFolderIsSavedBackedUpIntoTheChosenFolderAndUsedNextStart) {
    const fs::path backups = home_ / "respaldos";
    const fs::path data = home_ / "datos en red";
    open_tab(RED);
    // The backup folder is chosen first: changing the data folder ends the program, and the backup
    // written on that way out has to find the new choice already saved.
    dialogs_->answer_folder(QString::fromStdString(backups.string()));
    click(screen, "btn_seleccionar_carpeta");
    dialogs_->answer_folder(QString::fromStdString(data.string()));
    click(screen, "btn_cambiar_ruta");

    EXPECT_EQ(exits_, std::vector<int>{0});
    // The stamp stands for 2025-03-03 14:05:09, so the name can only match while the program runs
    // on the fixture's fixed clock.
    const fs::path dump = backups / ("backup_" + db_->name() + "_20250303_140509.sql");
    ASSERT_TRUE(fs::exists(dump)) << "the shutdown's backup goes to the chosen folder";
    EXPECT_NE(read_file(dump).find("CREATE TABLE `producto`"), std::string::npos);
    EXPECT_EQ(load_settings(settings_file())["data_dir"], data.string());
    EXPECT_FALSE(fs::exists(data)) << "nothing is moved or made before the next start";

    // Plays the next launch. The old app is destroyed first; the new one takes data_dir from
    // settings.json and creates the subfolders there.
    app_.reset();
    start();
    EXPECT_EQ(app_->data_dir(), data);
    for (const char* sub : {"DB", "Config", "Logs", "Tickets"})
        EXPECT_TRUE(fs::is_directory(data / sub)) << sub;
}

TEST_F(ConfigShellFlowTest, SavingTheRemoteFormWritesSettingsJsonForTheNextStartOnly) {
    open_tab(HIBRIDA);
    retype(screen, "entry_db_host", "192.168.1.20");
    // An empty port is stored in two ways: settings.json gets the number 3306, while the config
    // row keeps the empty text as typed.
    retype(screen, "entry_db_port", "");
    retype(screen, "entry_db_user", "sucursal");
    retype(screen, "entry_db_pass", "clave remota");
    retype(screen, "entry_db_name", "tienda_central");
    click(screen, "switch_db_sync");
    click(screen, "btn_guardar_configuracion");
    EXPECT_EQ(dialogs_->last().title, "Éxito");

    const nlohmann::json mysql = load_settings(settings_file())["mysql"];
    // The whole object is compared, so an extra key fails as surely as a wrong value.
    EXPECT_EQ(mysql, (nlohmann::json{{"host", "192.168.1.20"},
                                     {"port", 3306},
                                     {"user", "sucursal"},
                                     {"database", "tienda_central"}}))
        << "the password is not kept in the file";
    EXPECT_EQ(credentials_.read(credential_entries::MYSQL_PASSWORD), "clave remota");
    const RowRecord config = app_->db().get_config();
    EXPECT_EQ(config.at("db_port").to_string(), "");
    EXPECT_EQ(config.at("db_sync_enabled").to_int(), 1);
    EXPECT_EQ(app_->db().db_path(), db_->settings().host + "/" + db_->name())
        << "the running program keeps its server";
}

}  // namespace
}  // namespace pos::test
