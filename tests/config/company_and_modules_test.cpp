/*
 * Tests the company, modules and advanced tabs of the settings screen from the user's side. Each
 * test puts its starting values in the database, builds the screen, opens a tab and works the
 * widgets by object name. It then compares the dialogs recorded, the configuration read back from
 * the database and, where it matters, logins or the calls made to the shell's hooks. Values are
 * stored before build(), so that the screen starts out from them.
 */
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>

#include "config_fixture.h"
#include "ui/toggle_switch.h"

namespace pos::test {
namespace {

// Seeds four of the company fields and leaves the email alone, so the tests can also see an empty
// field.
class CompanyTabTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        ConfigScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function; without this check
        // the seeding would go on with a half-made fixture.
        if (HasFatalFailure()) return;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"empresa_nombre", "Bodega Ñandú"},
                 {"empresa_rif", "J-12345678-9"},
                 {"empresa_direccion", "Av. Bolívar, Local 3"},
                 {"empresa_telefono", "0412-5551234"}}) {
            ASSERT_TRUE(db().update_config(key, Value(value)).ok);
        }
        build();
        open_tab(EMPRESA);
    }

    // Asks the database directly, not the screen, so it proves which credentials are really
    // stored.
    bool logs_in(const std::string& login, const std::string& password) {
        return db().login(login, password).has_value();
    }
    std::string stored(const std::string& key) { return db().get_config().at(key).to_string(); }
    void save() {
        // Clears earlier boxes, so calls() afterwards holds just what this save showed.
        dialogs_->clear_calls();
        click(screen, "btn_actualizar_perfil");
    }
    static DialogCall saved() {
        return {DialogKind::info, "Éxito", "Perfil de empresa actualizado correctamente"};
    }
};

TEST_F(CompanyTabTest, FieldsShowTheStoredValuesAndThePasswordStartsEmptyAndMasked) {
    EXPECT_EQ(text_of(screen, "entry_empresa_nombre"), "Bodega Ñandú");
    EXPECT_EQ(text_of(screen, "entry_empresa_rif"), "J-12345678-9");
    EXPECT_EQ(text_of(screen, "entry_empresa_email"), "");
    EXPECT_EQ(text_of(screen, "entry_empresa_direccion"), "Av. Bolívar, Local 3");
    EXPECT_EQ(text_of(screen, "entry_empresa_telefono"), "0412-5551234");
    EXPECT_EQ(text_of(screen, "entry_admin_password"), "");
    EXPECT_EQ(find<QLineEdit>("entry_admin_password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>("entry_empresa_nombre")->width(), 550);
}

TEST_F(CompanyTabTest, TheNewAdministratorPasswordIsTheOnlyOneThatLogsInAfterwards) {
    const std::string& login = TestDatabase::admin_login();
    const std::string& old_password = TestDatabase::admin_password();
    // Without this check, the later failure of the old password would prove nothing.
    ASSERT_TRUE(logs_in(login, old_password));

    // The outer spaces are part of the password: the login with them must work and the trimmed one
    // must fail.
    retype(screen, "entry_admin_password", " Clave Nueva 2025 ");
    save();
    EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{saved()});
    EXPECT_FALSE(logs_in(login, old_password));
    EXPECT_TRUE(logs_in(login, " Clave Nueva 2025 ")) << "the password is taken as typed";
    EXPECT_FALSE(logs_in(login, "Clave Nueva 2025"));
    EXPECT_EQ(text_of(screen, "entry_admin_password"), "") << "not applied again by a later save";

    // A save with the field empty keeps the password.
    retype(screen, "entry_empresa_telefono", "0212-0000000");
    save();
    EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{saved()});
    // Had the empty field been applied as a password, this login would fail.
    EXPECT_TRUE(logs_in(login, " Clave Nueva 2025 "));
    EXPECT_EQ(stored("empresa_telefono"), "0212-0000000");
}

// The administrator's password keeps the rule the wizard and the first start
// ask for; a refused one saves no field at all.
TEST_F(CompanyTabTest, APasswordShorterThanTheRuleIsRefusedAndNothingIsSaved) {
    const std::string& login = TestDatabase::admin_login();
    struct Case {
        const char* typed;
        bool accepted;
    };
    // The rule counts characters, not bytes: "ñandú12" has 7 characters but 9 bytes in UTF-8, so a
    // byte count would let it through. The accepted case comes last because it replaces the
    // password that the refused cases check is still valid.
    const Case cases[] = {{"1234567", false}, {"ñandú12", false}, {"ñandú123", true}};
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string phone = stored("empresa_telefono");
        // Each try types a different phone (0212-0000001, then 0212-0000002), so a field saved
        // despite the refusal would differ from the value read just before.
        retype(screen, "entry_empresa_telefono", QStringLiteral("0212-000000%1").arg(++tried));
        retype(screen, "entry_admin_password", QString::fromUtf8(c.typed));
        save();
        if (c.accepted) {
            EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{saved()});
            EXPECT_TRUE(logs_in(login, c.typed));
            continue;
        }
        EXPECT_EQ(dialogs_->calls(),
                  (std::vector<DialogCall>{
                      {DialogKind::warning, "Atención",
                       "El campo \"Nueva Contraseña de Administrador\": La contraseña debe tener "
                       "al menos 8 caracteres."}}));
        EXPECT_EQ(stored("empresa_telefono"), phone) << "a field was saved";
        EXPECT_FALSE(logs_in(login, c.typed));
        // A refusal must also leave the current password working, not merely reject the new one.
        EXPECT_TRUE(logs_in(login, TestDatabase::admin_password()));
    }
}

TEST_F(CompanyTabTest, SavesEveryFieldAndTheEmailBecomesTheAdministratorsLogin) {
    // The outer spaces here and in the email are dropped on saving, unlike those of a password.
    retype(screen, "entry_empresa_nombre", "  Panadería La Espiga  ");
    retype(screen, "entry_empresa_rif", "J-98765432-1");
    retype(screen, "entry_empresa_email", " ventas@laespiga.com.ve ");
    retype(screen, "entry_empresa_direccion", "Calle 5, Mérida");
    retype(screen, "entry_empresa_telefono", "0274-2223344");
    save();
    EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{saved()});
    EXPECT_EQ(stored("empresa_nombre"), "Panadería La Espiga");
    EXPECT_EQ(stored("empresa_rif"), "J-98765432-1");
    EXPECT_EQ(stored("empresa_email"), "ventas@laespiga.com.ve");
    EXPECT_EQ(stored("empresa_direccion"), "Calle 5, Mérida");
    EXPECT_EQ(stored("empresa_telefono"), "0274-2223344");
    // The password field was left empty, so the existing password has to carry over to the new
    // login name.
    EXPECT_TRUE(logs_in("ventas@laespiga.com.ve", TestDatabase::admin_password()));
    EXPECT_FALSE(logs_in(TestDatabase::admin_login(), TestDatabase::admin_password()))
        << "the old login name is gone";
}

TEST_F(CompanyTabTest, AFieldTheServerRefusesIsNamedInsteadOfASuccessBox) {
    // 300 characters overflow the column, so the database itself turns this field down while the
    // others remain valid.
    retype(screen, "entry_empresa_nombre", QString(300, QLatin1Char('N')));  // the column holds 255
    retype(screen, "entry_empresa_rif", "J-11111111-1");
    // Ten characters satisfy the length rule, so the save gets past that check and reaches the
    // database.
    retype(screen, "entry_admin_password", "otra-clave");
    save();
    // Exactly one box: the error must replace the success message, not come along with it. Being
    // fatal, it also guards last() below.
    ASSERT_EQ(dialogs_->calls().size(), 1u);
    const DialogCall box = dialogs_->last();
    EXPECT_EQ(box.kind, DialogKind::error);
    EXPECT_EQ(box.title, "Error");
    // Named as the form labels it, not as its column ("empresa_nombre").
    EXPECT_EQ(box.text,
              "No se pudieron guardar estos datos:\nEl campo \"Nombre Comercial del Negocio\" "
              "admite como máximo 255 caracteres")
        << "only the refused field is listed";
    EXPECT_EQ(stored("empresa_nombre"), "Bodega Ñandú");
    EXPECT_EQ(stored("empresa_rif"), "J-11111111-1") << "the other fields are written";
    EXPECT_EQ(text_of(screen, "entry_admin_password"), "otra-clave") << "kept for another try";
}

// Starts with only the bakery module on, so the pattern off, on, off tells the three switches
// apart.
class ModulesTabTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        ConfigScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().update_config("mod_panaderia", 1).ok);
        build();
        open_tab(MODULOS);
    }
    // Same order as shown() (licoreria, panaderia, restaurante), so stored and displayed states
    // can be compared by position.
    std::vector<long long> stored() {
        const RowRecord c = db().get_config();
        return {c.at("mod_licoreria").to_int(), c.at("mod_panaderia").to_int(),
                c.at("mod_restaurante").to_int()};
    }
    std::vector<bool> shown() const {
        return {find<ToggleSwitch>("switch_mod_licoreria")->isChecked(),
                find<ToggleSwitch>("switch_mod_panaderia")->isChecked(),
                find<ToggleSwitch>("switch_mod_restaurante")->isChecked()};
    }
    static DialogCall saved() {
        return {DialogKind::info, "Módulos Actualizados",
                "La configuración de módulos ha sido guardada. Reinicie o refresque el menú para "
                "ver los cambios."};
    }
};

TEST_F(ModulesTabTest, EachFlipStoresAllThreeAndRebuildsTheMenu) {
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(find<ToggleSwitch>("switch_mod_licoreria")->accessibleName(),
              "Módulo de Licorería / Depósito");

    // The stored state goes from 0,1,0 to 1,1,0, then 1,0,0 and finally 1,0,1. Checking all three
    // each time shows that a flip leaves the other two as they were.
    click(screen, "switch_mod_licoreria");
    EXPECT_EQ(stored(), (std::vector<long long>{1, 1, 0}));
    EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{saved()});
    // The fixture counts the screen's modules_saved signals here, so the running total checks that
    // each flip sends exactly one.
    EXPECT_EQ(calls_.menu_reloads, 1);

    click(screen, "switch_mod_panaderia");
    EXPECT_EQ(stored(), (std::vector<long long>{1, 0, 0}));
    EXPECT_EQ(calls_.menu_reloads, 2);

    // The keyboard flips it too.
    auto* restaurante = find<ToggleSwitch>("switch_mod_restaurante");
    restaurante->setFocus();
    QTest::keyClick(restaurante, Qt::Key_Space);
    EXPECT_EQ(stored(), (std::vector<long long>{1, 0, 1}));
    EXPECT_EQ(calls_.menu_reloads, 3);
}

TEST_F(ModulesTabTest, ARefusedSwitchIsNamedAndShownAsStored) {
    // The trigger refuses an update only when mod_restaurante changes, so the error can name this
    // module alone.
    refuse_config_change(server(), "mod_restaurante", "Módulo no contratado");
    click(screen, "switch_mod_restaurante");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::error, "Error",
                                        "No se pudieron guardar estos módulos:\n"
                                        "Módulo de Restaurante / Mesas: Módulo no contratado"}}));
    EXPECT_EQ(stored(), (std::vector<long long>{0, 1, 0}));
    // The switch had already flipped on the click, so it has to be set back to match the database.
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false})) << "the switch went back";
    EXPECT_EQ(calls_.menu_reloads, 1) << "the menu follows the store";
}

// Has no SetUp of its own, because its test builds the screen again for each stored preference.
class AdvancedTabTest : public ConfigScreenTest {};

TEST_F(AdvancedTabTest, TheSegmentShowsTheStoredPreferenceAndHandsAChoiceOn) {
    struct Case {
        // nullopt means nothing is written, which checks the choice shown when no preference was
        // set by the test.
        std::optional<const char*> stored;
        const char* checked;
    };
    // The order matters: the unset case must run before any preference is written, and USDT comes
    // last because the click after the loop relies on it being the stored one.
    for (const Case& c : {Case{std::nullopt, "seg_tasa_BCV"}, Case{"EURO", "seg_tasa_EURO"},
                          Case{"USDT", "seg_tasa_USDT"}}) {
        SCOPED_TRACE(c.checked);
        if (c.stored) ASSERT_TRUE(db().update_config("preferencia_tasa", Value(*c.stored)).ok);
        build();
        open_tab(AVANZADOS);
        // Looks at all three buttons, so a second one left checked would also fail.
        for (const char* name : {"seg_tasa_BCV", "seg_tasa_USDT", "seg_tasa_EURO"})
            EXPECT_EQ(find<QPushButton>(name)->isChecked(), std::string(name) == c.checked) << name;
    }

    // The shell stores the choice; these hooks do not, so the stored one stays shown.
    click(screen, "seg_tasa_EURO");
    // The recorded calls are not cleared between builds, so a single entry also shows that
    // displaying a stored preference never calls the hook.
    EXPECT_EQ(calls_.preferences, std::vector<QString>{"EURO"});
    EXPECT_TRUE(find<QPushButton>("seg_tasa_USDT")->isChecked());
    EXPECT_FALSE(find<QPushButton>("seg_tasa_EURO")->isChecked());
}

}  // namespace
}  // namespace pos::test
