/*
 * Tests the maintenance tab of the settings screen on its own, without the full program around it.
 * The screen reaches the program through a set of callbacks, and the fixture's versions record
 * what was asked: quits, endings, update prompts and window closes. Settings are written to the
 * file before the screen is built, and building it again stands for leaving and coming back.
 * Dialog answers are queued before the click that needs them. The second fixture adds a filled
 * shop for the factory reset, which is checked both by row counts and by the order of the recorded
 * calls.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "config_fixture.h"
#include "core/demo_shop.h"
#include "core/local_http_server.h"

namespace pos::test {
namespace {

class MaintenanceTabTest : public ConfigScreenTest {
  protected:
    // Not called from a SetUp here, because several tests must first write settings, swap a
    // callback or set the update address; a built screen would miss those.
    void open() {
        build();
        open_tab(RED);
    }
};

TEST_F(MaintenanceTabTest, ShowsTheServerInUseAndTheVersion) {
    open();
    // Compared with what the database manager reports, so the test does not depend on the server
    // it runs against.
    EXPECT_EQ(find<QLabel>("lbl_ruta_datos")->text().toStdString(), db().db_path());
    EXPECT_EQ(find<QLabel>("lbl_version")->text(), "Versión Actual: v1.0.1");
    EXPECT_EQ(find<QPushButton>("btn_buscar_actualizacion")->text(), " BUSCAR ACTUALIZACIÓN");
}

// Without a folder chosen the backups go to the data folder's "Backups",
// and the card says so.
TEST_F(MaintenanceTabTest, TheBackupCardSaysWhereBackupsGoWithoutAChosenFolder) {
    open();
    const QString fallback = QString::fromStdString(db().default_backup_dir().string());
    EXPECT_TRUE(fallback.endsWith("/Backups")) << fallback.toStdString();
    // The field itself stays empty, so "nothing chosen" remains distinct from "the default was
    // chosen". The default path appears in the tooltip and the label below it.
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "");
    EXPECT_EQ(find<QLineEdit>("entry_backup_dir")->placeholderText(),
              "Sin elegir: Backups en la carpeta de datos");
    EXPECT_EQ(find<QLineEdit>("entry_backup_dir")->toolTip(), fallback);
    EXPECT_EQ(text_of(screen, "lbl_respaldo_destino"),
              "Al salir del programa se guarda un respaldo en esta carpeta; sin carpeta elegida, "
              "en " +
                  fallback);
}

TEST_F(MaintenanceTabTest, AChosenBackupFolderIsWrittenAtOnceAndATypedOneIsNot) {
    write_settings({{"backup_dir", "/respaldos/viejos"}, {"mysql", {{"host", "10.0.0.5"}}}});
    open();
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "/respaldos/viejos");

    // Typed by hand: not saved, also not when the screen is left.
    retype(screen, "entry_backup_dir", "/escrito/a/mano");
    // A new screen reads the file again, so the typed path would show up here if it had been
    // saved.
    build();
    open_tab(RED);
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "/respaldos/viejos");

    // Cancelled: nothing changes. The chooser opens at the folder saved, not
    // at the one typed.
    const QString title = QStringLiteral("Seleccionar carpeta de Google Drive o Local");
    // No value means the person closes the chooser without picking anything.
    dialogs_->answer_folder(std::nullopt);
    click(screen, "btn_seleccionar_carpeta");
    EXPECT_EQ(settings()["backup_dir"], "/respaldos/viejos");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::folder, title, "/respaldos/viejos"}));

    dialogs_->answer_folder(QStringLiteral("/nube/Google Drive/Respaldos"));
    click(screen, "btn_seleccionar_carpeta");
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "/nube/Google Drive/Respaldos");
    EXPECT_EQ(settings()["backup_dir"], "/nube/Google Drive/Respaldos");
    EXPECT_EQ(settings()["mysql"]["host"], "10.0.0.5") << "the rest of the file stays";
    // Cancelled on purpose: this second round is only there to see at which folder the chooser
    // starts after the change.
    dialogs_->answer_folder(std::nullopt);
    click(screen, "btn_seleccionar_carpeta");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::folder, title, "/nube/Google Drive/Respaldos"}));

    // Leaving the screen keeps it.
    build();
    open_tab(RED);
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "/nube/Google Drive/Respaldos");
}

TEST_F(MaintenanceTabTest, WithoutABackupFolderTheChooserOpensWhereBackupsGoByDefault) {
    // The file exists but has no backup_dir, so the start folder must come from the default, the
    // Backups folder inside the data folder.
    write_settings({{"mysql", {{"host", "10.0.0.5"}}}});
    open();
    EXPECT_EQ(text_of(screen, "entry_backup_dir"), "");
    dialogs_->answer_folder(std::nullopt);
    click(screen, "btn_seleccionar_carpeta");
    EXPECT_EQ(dialogs_->last().text, QString::fromStdString((home_ / "data" / "Backups").string()));
}

TEST_F(MaintenanceTabTest, ChangingTheDataFolderSavesItThenShutsDownUnlessItCouldNotBeSaved) {
    // One way the change can go. An empty data_dir means the key must be absent afterwards, and
    // boxes lists the dialogs that follow the chooser, in order.
    struct Case {
        const char* what;
        std::optional<QString> folder;
        bool file_writable;
        std::optional<std::string> data_dir;  // in settings.json afterwards
        int quits;
        std::vector<DialogKind> boxes;  // after the chooser
    };
    // A cancel shows the chooser alone. A saved choice adds the notice and one quit. A failed save
    // shows the notice, then the error, and does not quit, so the person is not thrown out with
    // the change lost.
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, true, std::nullopt, 0, {}},
        {"chosen",
         QStringLiteral("/red/compartida/VelmoraPOS"),
         true,
         "/red/compartida/VelmoraPOS",
         1,
         {DialogKind::info}},
        {"file not writable",
         QStringLiteral("/red/otra"),
         false,
         std::nullopt,
         0,
         {DialogKind::info, DialogKind::error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round; otherwise the data_dir saved by the "chosen" round would
        // still be there when "file not writable" expects none.
        write_settings({{"backup_dir", "/respaldos"}});
        calls_ = {};
        // Starts from the recording callbacks and replaces just the save, so quits are still
        // counted in the failing case.
        ConfigShell shell = recording_shell();
        if (!c.file_writable)
            shell.save_settings = [](const nlohmann::json&) {
                throw std::runtime_error("Permiso denegado");
            };
        build(std::move(shell));
        open_tab(RED);
        dialogs_->clear_calls();
        dialogs_->answer_folder(c.folder);
        click(screen, "btn_cambiar_ruta");

        const auto& calls = dialogs_->calls();
        // Guards the indexing below. The expected sizes are 1 for cancelled, 2 for chosen and 3
        // for the file that cannot be written.
        ASSERT_EQ(calls.size(), 1 + c.boxes.size());
        EXPECT_EQ(calls[0],
                  (DialogCall{DialogKind::folder, "Seleccionar nueva carpeta de datos POS",
                              QString::fromStdString((home_ / "data").string())}))
            << "the chooser opens at the data folder in use";
        for (std::size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(calls[1 + i].kind, c.boxes[i]);
        if (!c.boxes.empty())
            EXPECT_EQ(calls[1], (DialogCall{DialogKind::info, "Importante",
                                            "Para aplicar el cambio de ruta, la aplicación se "
                                            "cerrará. \n\nAsegúrese de mover sus archivos "
                                            "actuales a la nueva ubicación."}));
        const nlohmann::json s = settings();
        if (c.data_dir)
            EXPECT_EQ(s.value("data_dir", ""), *c.data_dir);
        else
            EXPECT_FALSE(s.contains("data_dir"));
        // The change must add to the settings, not replace them: the backup folder written at the
        // start of the round is still there.
        EXPECT_EQ(s["backup_dir"], "/respaldos");
        EXPECT_EQ(calls_.quits, c.quits);
    }
}

TEST_F(MaintenanceTabTest, TheUpdateCheckRunsOffTheGuiThreadAndAnswersAsTheDocumentSays) {
    LocalHttpServer server;
    // Set before open(), so that the screen is built with the local server's address.
    update_url_ = server.base_url() + "/version.json";
    // The same box is expected for an equal version, a missing document and one that is not JSON:
    // a failed check is not reported as an error.
    const DialogCall al_dia{DialogKind::info, "Sistema al Día",
                            "Usted ya cuenta con la última versión instalada."};
    struct Case {
        const char* what;
        Reply reply;
        bool prompt;
    };
    // The version in use is 1.0.1, so only 1.0.2 leads to the prompt, which must carry the version
    // and both changelog lines.
    const std::vector<Case> cases = {
        {"not found", {404, "no"}, false},
        {"same version", {200, R"({"version": "1.0.1"})"}, false},
        {"not json", {200, "<html>"}, false},
        {"newer",
         {200, R"({"version": "1.0.2", "changelog": ["Cierre más rápido", "RIF"]})"},
         true},
    };
    open();
    auto* button = find<QPushButton>("btn_buscar_actualizacion");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts and dialogs are both cleared, because each round also checks that the other kind
        // of answer did not appear.
        calls_.prompts.clear();
        dialogs_->clear_calls();
        server.always(c.reply);
        click(screen, "btn_buscar_actualizacion");
        ASSERT_TRUE(wait_idle("btn_buscar_actualizacion"));
        EXPECT_EQ(button->text(), " BUSCAR ACTUALIZACIÓN");
        if (c.prompt) {
            ASSERT_EQ(calls_.prompts.size(), 1u);
            EXPECT_EQ(calls_.prompts[0].version, "1.0.2");
            EXPECT_EQ(calls_.prompts[0].changelog,
                      (std::vector<std::string>{"Cierre más rápido", "RIF"}));
            EXPECT_TRUE(dialogs_->calls().empty());
        } else {
            EXPECT_TRUE(calls_.prompts.empty());
            EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{al_dia});
        }
    }

    // A slow server: the button waits disabled while the window keeps working.
    server.always({200, R"({"version": "1.0.1"})", /*hang=*/true});
    // The reply is now held back until release(), so the states in between can be looked at
    // without racing the answer.
    dialogs_->clear_calls();
    click(screen, "btn_buscar_actualizacion");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), " BUSCANDO...");
    // The timer can fire only if the event loop runs. The button is checked again afterwards to
    // show that the 50 ms passed during the request and not after it.
    bool timer_ran = false;
    QTimer::singleShot(50, [&timer_ran] { timer_ran = true; });
    EXPECT_TRUE(wait_until([&] { return timer_ran; }, 2000)) << "the event loop was blocked";
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(dialogs_->calls().empty());
    server.release();
    ASSERT_TRUE(wait_idle("btn_buscar_actualizacion"));
    EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{al_dia});
}

// Adds a filled demo shop and opens the tab in SetUp, as the reset needs rows to delete and no
// special settings.
class FactoryResetTest : public MaintenanceTabTest {
  protected:
    void SetUp() override {
        MaintenanceTabTest::SetUp();
        if (HasFatalFailure()) return;
        const Result filled = fill_demo_shop(db());
        ASSERT_TRUE(filled.ok) << filled.message;
        open();
    }
    long long count(const char* table) {
        return server().scalar(std::string("SELECT COUNT(*) FROM ") + table).to_int();
    }
};

TEST_F(FactoryResetTest, TwoNoAnswersEachLeaveEverything) {
    const long long products = count("producto");
    // A first "no" ends it after one question; "yes" then "no" ends it after two. The number of
    // answers is therefore also the number of boxes expected.
    for (const std::vector<bool>& answers :
         {std::vector<bool>{false}, std::vector<bool>{true, false}}) {
        // Queued before the calls are cleared, so clear_calls() has to leave the waiting answers
        // alone.
        for (bool a : answers) dialogs_->answer_yes_no(a);
        dialogs_->clear_calls();
        click(screen, "btn_borrar_datos");
        ASSERT_EQ(dialogs_->calls().size(), answers.size());
        EXPECT_EQ(dialogs_->calls()[0].title, "⚠️ ADVERTENCIA CRÍTICA");
        EXPECT_EQ(dialogs_->calls()[0].text,
                  "¿ESTÁ COMPLETAMENTE SEGURO?\n\nSe eliminarán TODOS los datos de:\n"
                  "- Inventario y Productos\n- Clientes y Cuentas por Cobrar\n"
                  "- Historial de Ventas y Caja\n- Recetas y Mesas\n\n"
                  "Esta acción NO SE PUEDE DESHACER.");
        if (answers.size() == 2)
            EXPECT_EQ(dialogs_->calls()[1],
                      (DialogCall{DialogKind::question, "Última Confirmación",
                                  "¿Realmente desea borrar TODO el sistema?"}));
    }
    EXPECT_EQ(count("producto"), products);
    // The windows must not even have been closed: closing them belongs to the confirmed reset, not
    // to the questions.
    EXPECT_TRUE(calls_.closes_with_products.empty());
    EXPECT_TRUE(calls_.ends.empty());
}

TEST_F(FactoryResetTest, ClosesTheWindowsFirstThenEmptiesTheShopAndEndsWithoutABackup) {
    // Counted before the reset: products for the moment the windows close, users and payment
    // methods because they must come through unchanged.
    const long long products = count("producto");
    const long long users = count("usuario");
    const long long methods = count("metodo_pago");
    // With an empty shop the zero counts after the reset would prove nothing.
    ASSERT_GT(products, 0);
    ASSERT_GT(count("venta"), 0);
    dialogs_->answer_yes_no(true);
    dialogs_->answer_yes_no(true);
    click(screen, "btn_borrar_datos");

    // Holds the number of products at each close, so one entry with the full count shows both a
    // single close and the right order.
    EXPECT_EQ(calls_.closes_with_products, std::vector<long long>{products})
        << "the windows close before anything is deleted";
    EXPECT_EQ(count("producto"), 0);
    EXPECT_EQ(count("venta"), 0);
    EXPECT_EQ(count("cuenta_por_cobrar"), 0);
    EXPECT_EQ(count("restaurante_mesa"), 0);
    EXPECT_EQ(count("receta"), 0);
    EXPECT_EQ(count("cliente"), 1) << "the walk-in client stays";
    EXPECT_EQ(count("usuario"), users);
    EXPECT_EQ(count("metodo_pago"), methods);
    const DialogCall box = dialogs_->last();
    EXPECT_EQ(box.kind, DialogKind::info);
    EXPECT_EQ(box.title, "Sistema Reiniciado");
    // Only the ending is fixed here; what stands before it comes from the reset itself.
    EXPECT_TRUE(
        box.text.endsWith("\nLa aplicación se cerrará ahora para prevenir corrupción de memoria."));
    // The ending checked above is 68 characters long with its line break, so a size over 70 means
    // that other text precedes it.
    EXPECT_GT(box.text.size(), 70) << "the store's message comes first";
    // Ending and quitting are separate callbacks. The reset must use the first, once and with code
    // 0.
    EXPECT_EQ(calls_.ends, std::vector<int>{0});
    EXPECT_EQ(calls_.quits, 0) << "this ending runs no backup";
}

TEST_F(FactoryResetTest, ARefusedResetChangesNothingAndTheProgramGoesOn) {
    // The trigger makes MySQL refuse the first product row the reset tries to delete. SQLSTATE
    // 45000 is the general state for errors raised by SQL code, and its message must reach the box
    // word for word.
    run_text(server(),
             "CREATE TRIGGER keep_products BEFORE DELETE ON producto FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Productos protegidos'");
    const long long products = count("producto");
    const long long sales = count("venta");
    dialogs_->answer_yes_no(true);
    dialogs_->answer_yes_no(true);
    click(screen, "btn_borrar_datos");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error", "Productos protegidos"}));
    // Sales are compared as well as products: a reset that deleted table by table without one
    // transaction could lose the sales before the products stopped it.
    EXPECT_EQ(count("producto"), products);
    EXPECT_EQ(count("venta"), sales) << "rolled back as one";
    EXPECT_TRUE(calls_.ends.empty());
}

}  // namespace
}  // namespace pos::test
