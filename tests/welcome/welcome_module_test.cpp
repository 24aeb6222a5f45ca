/*
 * Walks the wizard through its three pages, company data, modules and finish, and checks the
 * warnings, the buttons, the closing box and what ends up in the database. Nothing may be stored
 * before the last click, and that click stores everything or nothing. Tests that need earlier
 * values or a trigger set them up before open(), and those that compare the password hash read it
 * before the finish.
 */
#include <QLabel>

#include "welcome_fixture.h"

namespace pos::test {
namespace {

// The finish box after "dueno@sol.com" and a new password.
const QString SOL_LOGIN =
    "¡Configuración completada!\n\nDesde ahora el administrador inicia sesión con el usuario "
    "\"dueno@sol.com\" y la Contraseña Maestra de Acceso que acaba de elegir.";

// The page with the password says, before anything is stored, what the
// administrator logs in with from then on.
TEST_F(WelcomeTest, ThePasswordPageSaysTheLoginBecomesTheCompanyEmail) {
    open();
    ASSERT_EQ(shown_tab(), 0);
    auto* rule = module_->findChild<QLabel*>("lbl_aviso_acceso");
    ASSERT_NE(rule, nullptr);
    // Asked relative to the first page, so the label must be shown on that page itself and not
    // just exist somewhere in the wizard.
    EXPECT_TRUE(rule->isVisibleTo(module_->tabview()->widget(0)));
    EXPECT_EQ(rule->text(),
              "Importante: al terminar este asistente, el administrador inicia sesión con el "
              "Correo Electrónico de la empresa como usuario y con esta Contraseña Maestra de "
              "Acceso. El usuario y la contraseña que usó hasta ahora dejan de servir.");
    EXPECT_EQ(entry("admin_password")->placeholderText(), "Al menos 8 caracteres");
}

TEST_F(WelcomeTest, StartsOnTheCompanyTabWithTheStoredValuesAndEverySwitchOff) {
    // Stored before open(), so the wizard is built on them. The text fields must show these
    // values, while the three modules are stored as on and their switches must still start off.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, Value>>{{"empresa_nombre", Value("Bodega Vieja")},
                                                    {"empresa_rif", Value("J-123")},
                                                    {"empresa_email", Value("vieja@x.com")},
                                                    {"mod_licoreria", Value(1)},
                                                    {"mod_panaderia", Value(1)},
                                                    {"mod_restaurante", Value(1)}})
        ASSERT_TRUE(db().update_config(key, value).ok);
    open();
    QTabWidget* tabs = module_->tabview();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "1. Datos de Empresa");
    EXPECT_EQ(tabs->tabText(1), "2. Activar Módulos");
    EXPECT_EQ(tabs->tabText(2), "3. Finalizar");
    EXPECT_EQ(shown_tab(), 0);
    EXPECT_FALSE(button("btn_anterior")->isEnabled());
    EXPECT_EQ(button("btn_anterior")->text(), "Anterior");
    EXPECT_EQ(button("btn_siguiente")->text(), "Siguiente Paso");
    // The colour is sampled from the drawn button, so this checks what the user sees and not a
    // property.
    EXPECT_TRUE(colour_is(fill_of(button("btn_siguiente")), Theme::PRIMARY));

    EXPECT_EQ(entry("empresa_nombre")->text(), "Bodega Vieja");
    EXPECT_EQ(entry("empresa_rif")->text(), "J-123");
    EXPECT_EQ(entry("empresa_email")->text(), "vieja@x.com");
    // The telephone was not among the values stored above, so its field is empty.
    EXPECT_EQ(entry("empresa_telefono")->text(), "");
    // The password starts empty, and leaving it so has a meaning: the finish then keeps the old
    // one.
    EXPECT_EQ(entry("admin_password")->text(), "");
    EXPECT_EQ(entry("admin_password")->echoMode(), QLineEdit::Password);
    for (const char* key : {"mod_licoreria", "mod_panaderia", "mod_restaurante"}) {
        ASSERT_NE(toggle(key), nullptr) << key;
        EXPECT_FALSE(toggle(key)->isChecked()) << key << " starts on";
        EXPECT_EQ(toggle(key)->text(), "ACTIVAR");
    }
}

TEST_F(WelcomeTest, TheCompanyTabIsCheckedInOrderBeforeMovingOn) {
    open();
    struct Case {
        QString name, email, password;
        QString warning;  // empty: the wizard moves on to tab 2
    };
    // Name, e-mail and password are checked in that order and the first failure gives the one
    // warning. Length is counted in characters, not bytes: "ñañáñañ" is 7 characters but 12 bytes
    // in UTF-8 and is refused, while "ñañáñañá" has 8 and passes. A name of spaces counts as
    // empty.
    const std::vector<Case> cases = {
        {"", "a@b.com", "12345678", "Ingrese nombre de empresa."},
        {"   ", "a@b.com", "12345678", "Ingrese nombre de empresa."},
        {"", "sin-arroba", "12", "Ingrese nombre de empresa."},  // the first failure only
        {"Bodega", "sin-arroba", "12345678", "Ingrese email válido."},
        {"Bodega", "", "12345678", "Ingrese email válido."},
        // The run command's rule: eight characters at least.
        {"Bodega", "a@", "1234567", "La contraseña debe tener al menos 8 caracteres."},
        {"Bodega", "a@", "ñañáñañ", "La contraseña debe tener al menos 8 caracteres."},
        {"Bodega", "a@", "12345678", ""},  // a letter and the at sign is enough
        {"ab", "@", "ñañáñañá", ""},       // a 2-character name passes here; 8 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.email + "|" + c.password).toStdString());
        // Boxes of the previous case would otherwise be counted in this one.
        dialogs_->clear_calls();
        fill_company(c.name, c.email, c.password);
        click(module_.get(), "btn_siguiente");
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(dialogs_->calls().empty());
            EXPECT_EQ(shown_tab(), 1);
            // Returns to the first page, because the next case fills in its fields and clicks from
            // there.
            click(module_.get(), "btn_anterior");
        } else {
            EXPECT_EQ(dialogs_->calls(),
                      (std::vector<DialogCall>{{DialogKind::warning, "Atención", c.warning}}));
            EXPECT_EQ(shown_tab(), 0);
        }
    }
    // Two of the cases got as far as the second page, yet the database still holds the name of a
    // fresh installation.
    EXPECT_EQ(config("empresa_nombre"), "POS") << "something was stored before the finish";
}

// Goes through the pages as 0, 1, 2, 1, 0. Text and colour of the next button change on page 2
// alone, and the back button is disabled on page 0 alone.
TEST_F(WelcomeTest, TheNextButtonTurnsGreenOnTheLastTabAndBackAgain) {
    open();
    fill_company("Bodega", "a@b", "12345678");
    click(module_.get(), "btn_siguiente");
    EXPECT_TRUE(button("btn_anterior")->isEnabled());
    EXPECT_EQ(button("btn_siguiente")->text(), "Siguiente Paso");
    click(module_.get(), "btn_siguiente");
    EXPECT_EQ(shown_tab(), 2);
    EXPECT_EQ(button("btn_siguiente")->text(), "Finalizar Setup");
    EXPECT_TRUE(colour_is(fill_of(button("btn_siguiente")), Theme::SUCCESS));
    click(module_.get(), "btn_anterior");
    EXPECT_EQ(shown_tab(), 1);
    EXPECT_EQ(button("btn_siguiente")->text(), "Siguiente Paso");
    EXPECT_TRUE(colour_is(fill_of(button("btn_siguiente")), Theme::PRIMARY));
    EXPECT_TRUE(button("btn_anterior")->isEnabled());
    click(module_.get(), "btn_anterior");
    EXPECT_EQ(shown_tab(), 0);
    EXPECT_FALSE(button("btn_anterior")->isEnabled());
    // Moving between the pages, the last one included, must not count as finishing.
    EXPECT_EQ(completed_, 0);
}

// The company page accepts any name that is not blank, but the finish wants a longer one. Two
// characters are refused here, and the three of "POS" are accepted in the next test. The first two
// clicks move on, and the third is the finish.
TEST_F(WelcomeTest, ATwoCharacterNameIsRefusedAtTheFinish) {
    open();
    fill_company("ab", "a@", "12345678");
    click(module_.get(), "btn_siguiente");
    click(module_.get(), "btn_siguiente");
    click(module_.get(), "btn_siguiente");
    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{{DialogKind::warning, "Atención",
                                                           "Verifique el nombre de la empresa."}}));
    // The wizard stays on the last page, and the stored values are still those of a fresh
    // database.
    EXPECT_EQ(shown_tab(), 2);
    EXPECT_EQ(completed_, 0);
    EXPECT_EQ(config("empresa_nombre"), "POS");
    EXPECT_EQ(config("empresa_email"), "");
    EXPECT_EQ(config("setup_completado"), "0");
}

TEST_F(WelcomeTest, ClickingTheThirdTabDirectlyLeavesTheButtonsAndOnlyTheNameIsChecked) {
    // Read before the finish, so that the stored hash can be compared with it at the end.
    const std::string hash = user1("usuario_clave");
    open();
    retype(module_.get(), "entry_empresa_email", "dueno");  // no at sign: not checked on this way
    click_tab_header(2);
    EXPECT_EQ(shown_tab(), 2);
    // Jumping by the tab header changes the page but not the buttons, which still look as they do
    // on the first page.
    EXPECT_EQ(button("btn_siguiente")->text(), "Siguiente Paso");
    EXPECT_FALSE(button("btn_anterior")->isEnabled());
    EXPECT_TRUE(dialogs_->calls().empty());

    // The button finishes in spite of its "Siguiente Paso" label, since it acts on the page shown.
    // The checks of the company page are not run on this way, so the e-mail without an at sign and
    // the empty password go through.
    click(module_.get(), "btn_siguiente");
    // With no new password typed, the box speaks of the usual password instead of the one just
    // chosen.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::info, "Éxito",
                   "¡Configuración completada!\n\nDesde ahora el administrador inicia sesión con "
                   "el usuario \"dueno\" y su contraseña de siempre."}}));
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(config("setup_completado"), "1");
    EXPECT_EQ(config("empresa_nombre"), "POS");  // the stored name, three characters
    EXPECT_EQ(config("empresa_email"), "dueno");
    // The e-mail becomes the administrator's login exactly as typed, even without an at sign.
    EXPECT_EQ(user1("usuario_usuario"), "dueno");
    EXPECT_EQ(user1("usuario_clave"), hash) << "an empty password changed the old one";
}

TEST_F(WelcomeTest, FinishingStoresEveryFieldAndSwitchAndHandsOver) {
    // Turned on beforehand so that the "0" expected at the end proves that the finish also writes
    // the switches left off.
    ASSERT_TRUE(db().update_config("mod_licoreria", 1).ok);
    open();
    fill_company("Bodega Sol", "dueno@sol.com", "Nueva-Clave-1");
    retype(module_.get(), "entry_empresa_rif", "J-40123456-7");
    retype(module_.get(), "entry_empresa_telefono", "0212-5550000");
    // The spaces around the address are there on purpose: they must reach the database untrimmed.
    retype(module_.get(), "entry_empresa_direccion", " Av. Principal ");
    click(module_.get(), "btn_siguiente");
    // One switch is turned on with the mouse and the other with the space bar, so both ways of
    // using it are covered.
    QTest::mouseClick(toggle("mod_panaderia"), Qt::LeftButton);
    toggle("mod_restaurante")->setFocus();
    QTest::keyClick(toggle("mod_restaurante"), Qt::Key_Space);
    EXPECT_TRUE(toggle("mod_panaderia")->isChecked());
    EXPECT_TRUE(toggle("mod_restaurante")->isChecked());
    click(module_.get(), "btn_siguiente");
    click(module_.get(), "btn_siguiente");

    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{{DialogKind::info, "Éxito", SOL_LOGIN}}));
    EXPECT_EQ(completed_, 1);
    const std::vector<std::pair<const char*, std::string>> stored = {
        {"empresa_nombre", "Bodega Sol"},
        {"empresa_rif", "J-40123456-7"},
        {"empresa_telefono", "0212-5550000"},
        {"empresa_email", "dueno@sol.com"},
        {"empresa_direccion", " Av. Principal "},  // as typed
        {"mod_licoreria", "0"},                    // on before, off in the wizard
        {"mod_panaderia", "1"},
        {"mod_restaurante", "1"},
        {"setup_completado", "1"},
    };
    for (const auto& [column, value] : stored) EXPECT_EQ(config(column), value) << column;
    EXPECT_EQ(user1("usuario_usuario"), "dueno@sol.com");
    // The new login works with the new password only. Mixing either one with its old counterpart
    // must fail, so both were really replaced.
    EXPECT_TRUE(db().login("dueno@sol.com", "Nueva-Clave-1").has_value());
    EXPECT_FALSE(db().login("dueno@sol.com", TestDatabase::admin_password()).has_value());
    EXPECT_FALSE(db().login(TestDatabase::admin_login(), "Nueva-Clave-1").has_value());
}

TEST_F(WelcomeTest, ARefusedWriteIsReportedAndTheSetUpStaysUncompleted) {
    // The trigger blocks updates of the account table but not of the company table. If the company
    // data were still unchanged afterwards, the finish must have undone or withheld them along
    // with the account.
    server().exec(
        "CREATE TRIGGER usuario_bloqueado BEFORE UPDATE ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'usuario bloqueado'");
    const std::string hash = user1("usuario_clave");
    open();
    fill_company("Bodega Sol", "dueno@sol.com", "Nueva-Clave-1");
    click(module_.get(), "btn_siguiente");
    QTest::mouseClick(toggle("mod_panaderia"), Qt::LeftButton);
    click(module_.get(), "btn_siguiente");
    click(module_.get(), "btn_siguiente");

    ASSERT_EQ(dialogs_->calls().size(), 1u);
    const DialogCall error = dialogs_->last();
    EXPECT_EQ(error.kind, DialogKind::error);
    EXPECT_EQ(error.title, "Error");
    // The box says that no data was saved and also carries the server's own message.
    EXPECT_TRUE(error.text.contains("no se guardó ningún dato")) << error.text.toStdString();
    EXPECT_TRUE(error.text.contains("usuario bloqueado")) << error.text.toStdString();
    EXPECT_EQ(completed_, 0);
    // Staying on the last page lets the user try again with the same button.
    EXPECT_EQ(shown_tab(), 2);
    // The name was typed and the bakery switch turned on in the wizard, yet all three columns must
    // keep the values they had before the finish.
    for (const auto& [column, value] : std::vector<std::pair<const char*, std::string>>{
             {"setup_completado", "0"}, {"empresa_nombre", "POS"}, {"mod_panaderia", "0"}})
        EXPECT_EQ(config(column), value) << column;
    EXPECT_EQ(user1("usuario_clave"), hash);

    // Once the server accepts, the same finish stores everything.
    server().exec("DROP TRIGGER usuario_bloqueado");
    dialogs_->clear_calls();
    // Nothing is typed again: the wizard kept the fields and the switch after the failure, so one
    // more click is enough.
    click(module_.get(), "btn_siguiente");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", SOL_LOGIN}));
    // One, not two: the refused attempt did not count as a completion.
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(config("setup_completado"), "1");
    EXPECT_EQ(config("mod_panaderia"), "1");
}

}  // namespace
}  // namespace pos::test
