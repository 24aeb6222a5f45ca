/*
 * Drives the user list with mouse and keyboard over three accounts added through the store plus
 * the administrator, then compares the table, the recorded dialog boxes and the rows in the
 * database. SetUp() adds the accounts before a test calls open(), and rows are then picked by
 * login. The deletion cases queue the answer to the confirmation first and click the button
 * second. A trigger in the database stands for a deletion that the server refuses.
 */
#include <QHeaderView>

#include "users_fixture.h"

namespace pos::test {
namespace {

class UserListTest : public UsersTest {
  protected:
    void SetUp() override {
        UsersTest::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so without this
        // check the accounts would be added to a half-prepared fixture.
        if (HasFatalFailure()) return;
        ana_ = add_user("ana", "Ana", "ana@tienda.ve");
        bruno_ = add_user("bruno", "Bruno", "bruno@tienda.ve", "Administrador");
        carla_ = add_user("carla", "Carla", "carla@otra.com");
        admin_login_ = QString::fromStdString(TestDatabase::admin_login());
    }
    // Ids handed out by the database, filled in SetUp(). add_user() reads back MAX(usuario_id), so
    // each id is right because the accounts are added one after another.
    std::int64_t ana_ = 0, bruno_ = 0, carla_ = 0;
    QString admin_login_;
};

TEST_F(UserListTest, ShowsTheSixValuesCentredUnderTheirHeadings) {
    open();
    const QAbstractItemModel* m = table()->model();
    const QStringList titles = {"ID", "Usuario", "Nombre", "Apellido", "Email", "Rol"};
    // Fatal on a mismatch, because the loops below index the columns by the number of titles.
    ASSERT_EQ(m->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(m->index(0, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    const int row = row_of("bruno");
    ASSERT_GE(row, 0);
    QStringList shown;
    for (int c = 0; c < m->columnCount(); ++c) shown << m->index(row, c).data().toString();
    // "Apellido Bruno" is put together by add_user() from the name. The role is the one SetUp()
    // passes for bruno; ana and carla take the default "Vendedor".
    EXPECT_EQ(shown, (QStringList{QString::number(bruno_), "bruno", "Bruno", "Apellido Bruno",
                                  "bruno@tienda.ve", "Administrador"}));
    EXPECT_EQ(logins(),
              (std::vector<std::string>{TestDatabase::admin_login(), "ana", "bruno", "carla"}));
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(UserListTest, SearchNarrowsAtEveryKeyStroke) {
    open();
    const std::vector<std::string> all = {TestDatabase::admin_login(), "ana", "bruno", "carla"};
    struct Case {
        QString search;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"b", {"bruno"}},              // a single key already narrows
        {"tienda", {"ana", "bruno"}},  // the e-mail
        {"CARLA", {"carla"}},          // the name, case ignored
        {"zz", {}},
        {"", all},  // cleared: every account again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        type_search(c.search);
        EXPECT_EQ(logins(), c.shown);
    }
}

TEST_F(UserListTest, TheDeleteButtonFollowsTheSelection) {
    open();
    EXPECT_FALSE(delete_button()->isEnabled());
    click_row("ana");
    EXPECT_TRUE(delete_button()->isEnabled());
    // Ctrl+click on the only selected row takes it out again.
    click_row("ana", Qt::ControlModifier);
    EXPECT_FALSE(delete_button()->isEnabled());
    // The login "carla" itself contains the "c" typed next, so the button goes off because the
    // selection is lost, not because the row is filtered out.
    click_row("carla");
    type_search("c");  // the reload drops the selection
    EXPECT_FALSE(delete_button()->isEnabled());
}

// One selection and everything that must follow from it. The boxes are compared in the order they
// appear, and answers stays empty when no question is expected.
struct DeletionCase {
    const char* name;
    std::vector<QString> selected;  // "@admin" = user 1
    std::vector<bool> answers;      // to the question, when it comes
    std::vector<DialogCall> boxes;
    std::vector<std::string> left;  // logins still stored afterwards, besides user 1
};

// SetUp() runs for each case, so every case starts with ana, bruno and carla stored again.
class DeletionTest : public UserListTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(DeletionTest, SkipsUser1AndCountsWhatWasDeleted) {
    const DeletionCase& c = GetParam();
    open();
    std::vector<QString> selected;
    // Rows are looked up by login, so the "@admin" mark is swapped for the administrator's real
    // login before selecting.
    for (const QString& s : c.selected) selected.push_back(s == "@admin" ? admin_login_ : s);
    select(selected);
    // Queued before the click, because the question comes up while the click is being handled.
    for (bool yes : c.answers) dialogs_->answer_yes_no(yes);
    click(module_.get(), "btn_eliminar_seleccionados");

    EXPECT_EQ(dialogs_->calls(), c.boxes);
    EXPECT_TRUE(exists(1)) << "user 1 was deleted";
    std::vector<std::string> left;
    // Sorted by id, which is the order of creation, so the expected logins of a case must be
    // listed as ana, bruno, carla.
    for (const auto& r : server().query("SELECT usuario_usuario FROM usuario WHERE usuario_id <> 1"
                                        " ORDER BY usuario_id"))
        left.push_back(r[0].to_string());
    EXPECT_EQ(left, c.left);
    // The table shows what is stored.
    std::vector<std::string> shown = logins();
    // Relies on the administrator being the first row, as the test of the full list expects.
    shown.erase(shown.begin());  // user 1
    EXPECT_EQ(shown, c.left);
}

// Ends the question when user 1 is selected together with others. The number in the question
// leaves user 1 out: ana, "@admin" and carla are three rows but give "2 usuario(s)".
const QString NOTE = "\n\n(El administrador principal se omitirá de esta acción)";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionTest,
    ::testing::Values(
        DeletionCase{"user_1_alone",
                     {"@admin"},
                     {},
                     {{DialogKind::warning, "Aviso",
                       "No se puede eliminar la cuenta de Administrador principal."}},
                     {"ana", "bruno", "carla"}},
        DeletionCase{
            "user_1_and_two_others",
            {"ana", "@admin", "carla"},
            {true},
            {{DialogKind::question, "Confirmar", "¿Eliminar 2 usuario(s) seleccionado(s)?" + NOTE},
             {DialogKind::info, "Éxito", "2 usuario(s) eliminado(s) correctamente"}},
            {"bruno"}},
        DeletionCase{
            "others_only",
            {"bruno", "carla"},
            {true},
            {{DialogKind::question, "Confirmar", "¿Eliminar 2 usuario(s) seleccionado(s)?"},
             {DialogKind::info, "Éxito", "2 usuario(s) eliminado(s) correctamente"}},
            {"ana"}},
        DeletionCase{
            "answered_no",
            {"@admin", "bruno"},
            {false},
            {{DialogKind::question, "Confirmar", "¿Eliminar 1 usuario(s) seleccionado(s)?" + NOTE}},
            {"ana", "bruno", "carla"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The trigger refuses bruno alone, so of three selected accounts two go and one stays: the success
// box counts 2 and the error box counts 1.
TEST_F(UserListTest, ARefusedDeletionIsReportedAndNotCounted) {
    server().exec(
        "CREATE TRIGGER usuario_con_ventas BEFORE DELETE ON usuario FOR EACH ROW "
        "IF OLD.usuario_usuario = 'bruno' THEN "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuario con ventas registradas'; END IF");
    open();
    select({"ana", "bruno", "carla"});
    dialogs_->answer_yes_no(true);
    click(module_.get(), "btn_eliminar_seleccionados");

    // The calls are the question, the success box and the error box, in that order; the checks
    // below index them, hence the fatal assertion.
    ASSERT_EQ(dialogs_->calls().size(), 3u);
    EXPECT_EQ(dialogs_->calls()[1],
              (DialogCall{DialogKind::info, "Éxito", "2 usuario(s) eliminado(s) correctamente"}));
    const DialogCall error = dialogs_->calls()[2];
    EXPECT_EQ(error.kind, DialogKind::error);
    EXPECT_EQ(error.title, "Error");
    // The error names the login and, after the colon, carries the message raised by the trigger,
    // so the user can tell which account failed and why.
    EXPECT_TRUE(error.text.startsWith("No se pudieron eliminar 1 usuario(s):\nbruno: "))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.contains("Usuario con ventas registradas")) << error.text.toStdString();
    EXPECT_FALSE(exists(ana_));
    EXPECT_TRUE(exists(bruno_));
    EXPECT_FALSE(exists(carla_));
    EXPECT_GE(row_of("bruno"), 0);
    EXPECT_EQ(row_of("ana"), -1);

    // Nothing deleted at all: no success box.
    dialogs_->clear_calls();
    // bruno is still listed and the trigger still stands, so this run deletes nothing.
    select({"bruno"});
    dialogs_->answer_yes_no(true);
    click(module_.get(), "btn_eliminar_seleccionados");
    EXPECT_TRUE(dialogs_->calls_of(DialogKind::info).empty());
    EXPECT_EQ(dialogs_->calls_of(DialogKind::error).size(), 1u);
    EXPECT_TRUE(exists(bruno_));
}

TEST_F(UserListTest, DoubleClickOpensTheFormOfThatRow) {
    open();
    double_click_row("carla");
    // The form is found among the visible dialogs owned by the screen, so null here means that the
    // double click opened nothing.
    UserFormDialog* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Editar: carla");
    EXPECT_EQ(text_of(f, "entry_usuario"), "carla");
    EXPECT_EQ(text_of(f, "entry_nombre"), "Carla");
    EXPECT_EQ(text_of(f, "entry_apellido"), "Apellido Carla");
    EXPECT_EQ(text_of(f, "entry_email"), "carla@otra.com");
    // The password field starts blank although the account has a password.
    EXPECT_EQ(text_of(f, "entry_password"), "");
    EXPECT_EQ(f->findChild<QComboBox*>("combo_rol")->currentText(), "Vendedor");
    EXPECT_TRUE(dialogs_->calls().empty());
}

}  // namespace
}  // namespace pos::test
