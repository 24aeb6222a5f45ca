/*
 * Drives the user form through the users module as a person would: open it from the button or a
 * table row, type, press a button. The outcome is then read from the recorded message dialogs, the
 * database rows and a real login. Dialog answers are set before the click that needs them. A form
 * that closes is gone only after a turn of the event loop, hence the zero waits before it is
 * looked up again.
 */
#include <QScreen>

#include "core/repositories/user_repository.h"
#include "support/seed_rows.h"
#include "users_fixture.h"

namespace pos::test {
namespace {

class UserFormTest : public UsersTest {
  protected:
    void SetUp() override {
        UsersTest::SetUp();
        // An ASSERT failing in the base SetUp() returns from that function only, so without this
        // check the code would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Added before open(), so the first load of the table already contains the row that the
        // tests double-click.
        caja_ = add_user("caja1", "Caja 1", "caja1@tienda.ve", "Vendedor", "clave-vieja");
        open();
    }
    // Goes through the application's own login, so it proves that the stored password value really
    // works.
    bool can_log_in(const std::string& login, const std::string& password) {
        return db().login(login, password).has_value();
    }
    std::int64_t caja_ = 0;
};

TEST_F(UserFormTest, ANewAccountNeedsAPasswordAndStartsAsSeller) {
    click(module_.get(), "btn_nuevo_usuario");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Usuario");
    // Tall enough for every field and both buttons without scrolling.
    EXPECT_EQ(f->size(), QSize(400, 700));
    const QRect screen = f->screen()->geometry();
    // Centred on the screen: 200 and 350 are half of the form's 400 by 700.
    EXPECT_EQ(f->pos(), QPoint(screen.x() + screen.width() / 2 - 200,
                               screen.y() + screen.height() / 2 - 350));
    EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
    auto* rol = f->findChild<QComboBox*>("combo_rol");
    QStringList roles;
    for (int i = 0; i < rol->count(); ++i) roles << rol->itemText(i);
    EXPECT_EQ(roles, (QStringList{"Administrador", "Vendedor"}));
    EXPECT_EQ(rol->currentText(), "Vendedor");
    EXPECT_EQ(f->findChild<QPushButton*>("btn_eliminar"), nullptr);
    EXPECT_EQ(find<QLineEdit>(f, "entry_password")->echoMode(), QLineEdit::Password);

    retype(f, "entry_usuario", "nuevo");
    retype(f, "entry_nombre", "Nuevo");
    click(f, "btn_guardar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::error, "Error",
                                        "La contraseña es requerida para nuevos usuarios"}}));
    EXPECT_EQ(form(), f) << "the form closed";
    // The administrator and caja1; the refused save inserted nothing.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM usuario").to_int(), 2);

    // The comparison below is against the whole list of calls, so the earlier error must go first.
    dialogs_->clear_calls();
    retype(f, "entry_password", "clave-nueva");
    retype(f, "entry_email", " con blanco ");  // stored as typed
    click(f, "btn_guardar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Usuario creado con éxito"}}));
    QTest::qWait(0);
    EXPECT_EQ(form(), nullptr);
    ASSERT_GE(row_of("nuevo"), 0) << "the table was not reloaded";
    const std::int64_t id = server().scalar("SELECT MAX(usuario_id) FROM usuario").to_int();
    EXPECT_EQ(stored(id, "usuario_email"), " con blanco ");
    EXPECT_EQ(stored(id, "rol_id"), "2");
    // "$2" is how bcrypt hashes begin, so the password was not stored as typed.
    EXPECT_TRUE(stored(id, "usuario_clave").starts_with("$2"));
    EXPECT_TRUE(can_log_in("nuevo", "clave-nueva"));
}

TEST_F(UserFormTest, AnEmptyPasswordKeepsTheOldOneATypedOneReplacesIt) {
    const std::string hash = stored(caja_, "usuario_clave");
    double_click_row("caja1");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    retype(f, "entry_nombre", "Caja Uno");
    f->findChild<QComboBox*>("combo_rol")->setCurrentText("Administrador");
    click(f, "btn_guardar");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Usuario actualizado con éxito"}));
    // Bcrypt salts each hash, so even hashing the same password again would give another string.
    // Equality shows that the column was left alone.
    EXPECT_EQ(stored(caja_, "usuario_clave"), hash);
    EXPECT_EQ(stored(caja_, "usuario_nombre"), "Caja Uno");
    EXPECT_EQ(stored(caja_, "rol_id"), "1");
    EXPECT_TRUE(can_log_in("caja1", "clave-vieja"));
    // Lets the first form go away, so that form() finds the second one below.
    QTest::qWait(0);
    EXPECT_EQ(table()->model()->index(row_of("caja1"), UserTableModel::NOMBRE).data().toString(),
              "Caja Uno");

    double_click_row("caja1");
    f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QComboBox*>("combo_rol")->currentText(), "Administrador");
    retype(f, "entry_password", "clave-otra");
    click(f, "btn_guardar");
    EXPECT_NE(stored(caja_, "usuario_clave"), hash);
    EXPECT_TRUE(can_log_in("caja1", "clave-otra"));
    // The new password replaces the old one instead of working beside it.
    EXPECT_FALSE(can_log_in("caja1", "clave-vieja"));
}

TEST_F(UserFormTest, User1CanBeEditedButOffersNoDelete) {
    double_click_row(QString::fromStdString(TestDatabase::admin_login()));
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QPushButton*>("btn_eliminar"), nullptr);
    EXPECT_EQ(f->findChild<QComboBox*>("combo_rol")->currentText(), "Administrador");
    f->findChild<QComboBox*>("combo_rol")->setCurrentText("Vendedor");
    click(f, "btn_guardar");
    // The role of user 1 may change, here from administrator to seller; only deletion is not
    // offered.
    EXPECT_EQ(stored(1, "rol_id"), "2");
    EXPECT_TRUE(can_log_in(TestDatabase::admin_login(), TestDatabase::admin_password()));
}

// Three attempts on one form: the question answered with no, a deletion the database refuses, and
// one that succeeds. The form must survive the first two.
TEST_F(UserFormTest, DeletingFromTheFormAsksAndReportsARefusal) {
    double_click_row("caja1");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    dialogs_->answer_yes_no(false);
    click(f, "btn_eliminar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::question, "Confirmar", "¿Eliminar usuario?"}}));
    EXPECT_TRUE(exists(caja_));
    EXPECT_EQ(form(), f);

    // The trigger makes every DELETE on the table fail with a known text, which must reach the
    // error dialog.
    server().exec(
        "CREATE TRIGGER usuario_fijo BEFORE DELETE ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuario con ventas registradas'");
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    click(f, "btn_eliminar");
    // The question comes first, then the error.
    ASSERT_EQ(dialogs_->calls().size(), 2u);
    EXPECT_EQ(dialogs_->calls()[1].kind, DialogKind::error);
    EXPECT_TRUE(dialogs_->calls()[1].text.contains("Usuario con ventas registradas"));
    EXPECT_EQ(form(), f) << "closed although nothing was deleted";
    EXPECT_TRUE(exists(caja_));

    server().exec("DROP TRIGGER usuario_fijo");
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    click(f, "btn_eliminar");
    // Success is silent: no message follows the question.
    EXPECT_EQ(dialogs_->calls().size(), 1u);  // the question only
    QTest::qWait(0);
    EXPECT_EQ(form(), nullptr);
    EXPECT_FALSE(exists(caja_));
    EXPECT_EQ(row_of("caja1"), -1) << "the table was not reloaded";
}

TEST_F(UserFormTest, ARefusedSaveKeepsTheFormAndItsText) {
    // Blocks each UPDATE, so the save fails in the database after the form has accepted the input.
    server().exec(
        "CREATE TRIGGER usuario_bloqueado BEFORE UPDATE ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'actualizacion bloqueada'");
    double_click_row("caja1");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    retype(f, "entry_nombre", "Otro Nombre");
    click(f, "btn_guardar");
    ASSERT_EQ(dialogs_->calls().size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, DialogKind::error);
    EXPECT_EQ(dialogs_->last().title, "Error");
    EXPECT_TRUE(dialogs_->last().text.contains("actualizacion bloqueada"));
    EXPECT_EQ(form(), f);
    // What was typed stays in the field for another try, while the row keeps its old name.
    EXPECT_EQ(text_of(f, "entry_nombre"), "Otro Nombre");
    EXPECT_EQ(stored(caja_, "usuario_nombre"), "Caja 1");
}

TEST_F(UserFormTest, SavingAnAccountAnotherTillDeletedIsAnError) {
    double_click_row("caja1");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    // Deleted directly on the server while the form is open, so the form still holds an account
    // that no longer exists.
    server().exec("DELETE FROM usuario WHERE usuario_usuario = 'caja1'");
    click(f, "btn_guardar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::error, "Error", "El usuario ya no existe"}}));
    EXPECT_EQ(form(), f);
    // Saving must not bring the deleted account back.
    EXPECT_FALSE(exists(caja_));
}

TEST_F(UserFormTest, ARoleOutsideTheOfferedTwoIsKept) {
    seed_row(server(), "rol", {{"rol_id", 3}, {"rol_nombre", "Super Admin"}});
    const std::int64_t jefa = add_user("jefa", "Jefa", "jefa@tienda.ve", "Super Admin");
    // The table was loaded in SetUp(), before this account existed, so it needs a reload to have a
    // row for it.
    module_->load_users();
    double_click_row("jefa");
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QComboBox*>("combo_rol")->currentText(), "Super Admin");
    click(f, "btn_guardar");
    // The role was not touched in the form, so saving must keep 3 and not fall back to one of the
    // two offered roles.
    EXPECT_EQ(stored(jefa, "rol_id"), "3");
}

}  // namespace
}  // namespace pos::test
