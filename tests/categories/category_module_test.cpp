/*
 * Drives the category screen with simulated clicks and keys against a test database, then compares
 * three views of the result: the texts shown in the table, the message boxes recorded by dialogs_,
 * and the rows in the server. Initial categories go into the store before open() builds the
 * screen, so its first load already shows them. An answer to a yes/no question is set before the
 * click that raises it. Create and edit windows are found by their object name once they are
 * shown.
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/categories/category_dialog.h"
#include "modules/categories/category_module.h"
#include "modules/categories/category_table_model.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "qt_support/table_driver.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

using Names = std::vector<std::string>;

// Owns one screen per test; each test calls open() once, and the table helpers are usable only
// after that call.
class CategoryTest : public ScreenTest {
  protected:
    CategoryTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // The checker was built on the screen's model, so it goes first. The screen was given db()
        // and goes before the base fixture is torn down.
        checked_model_.reset();
        screen_.reset();
        ScreenTest::TearDown();
    }

    // Adds straight to the store, so a screen that is already open learns nothing of it. The id is
    // read back as the highest in the table, which is the new row as long as ids ascend and
    // nothing else inserts.
    std::int64_t category(const std::string& nombre, const std::string& ubicacion = "") {
        const Result r = db().add_category(nombre, ubicacion);
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
    }
    CategoryModule* open() {
        screen_ = std::make_unique<CategoryModule>(nullptr, db());
        screen_->resize(1100, 700);
        screen_->show();
        // Runs the pending show and layout events, so that later clicks land on a laid-out table.
        QTest::qWait(0);
        checked_model_ = std::make_unique<CheckedModel>(screen_->model());
        return screen_.get();
    }
    QTableView* table() const { return screen_->table(); }
    Names names() const { return column_texts(table(), CategoryTableModel::NOMBRE); }
    // Rows are looked up by name at the moment of each click, because a search or a deletion moves
    // them.
    int row_of(const QString& nombre) const {
        return row_showing(table(), CategoryTableModel::NOMBRE, nombre);
    }
    void type_search(const QString& text) { retype(screen_.get(), "entry_buscar_categoria", text); }
    std::int64_t count() { return server().scalar("SELECT COUNT(*) FROM categoria").to_int(); }

    // The screen has a null parent, so this pointer is its only owner. The checker is declared
    // after it and is therefore destroyed before it even without TearDown().
    std::unique_ptr<CategoryModule> screen_;
    std::unique_ptr<CheckedModel> checked_model_;
};

TEST_F(CategoryTest, SearchFindsNameOrLocationOnEveryKey) {
    category("Bebidas", "Pasillo 4");
    category("Limpieza", "Pasillo 1");
    category("Charcutería", "Nevera");
    category("Sin Lugar");
    open();
    // Rows are expected in the order they were added. Sorted by name, Charcutería would come
    // before Limpieza.
    EXPECT_EQ(names(), (Names{"Bebidas", "Limpieza", "Charcutería", "Sin Lugar"}));
    EXPECT_EQ(column_texts(table(), CategoryTableModel::UBICACION),
              (Names{"Pasillo 4", "Pasillo 1", "Nevera", ""}));

    struct Case {
        QString typed;
        Names shown;
    };
    // The cases run in sequence on the same entry, each replacing the last text. The empty text
    // after "xyz" thus checks that an emptied list fills again.
    const std::vector<Case> cases = {
        {"4", {"Bebidas"}},  // only in the location
        {"pasillo", {"Bebidas", "Limpieza"}},
        {"nev", {"Charcutería"}},
        {"LIMP", {"Limpieza"}},
        {"xyz", {}},
        {"", {"Bebidas", "Limpieza", "Charcutería", "Sin Lugar"}},
    };
    for (const Case& c : cases) {
        type_search(c.typed);
        EXPECT_EQ(names(), c.shown) << c.typed.toStdString();
    }
    // Every key asks the store again: a category added meanwhile shows up.
    category("Bebidas Frías", "Pasillo 9");
    type_search("beb");
    EXPECT_EQ(names(), (Names{"Bebidas", "Bebidas Frías"}));
}

TEST_F(CategoryTest, DeletingSeveralCountsTheConfirmedDeletions) {
    category("Uno");
    category("Dos");
    // Only this id is kept, to attach the product to a category that will be deleted.
    const auto c = category("Tres");
    category("Cuatro");
    const Result p =
        db().add_product("P", "Producto", Value("1"), Value("2"), Value("3"), "Unidad", c);
    ASSERT_TRUE(p.ok) << p.message;
    open();
    auto* eliminar = find<QPushButton>(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_EQ(eliminar->text(), " Eliminar Seleccionados");
    EXPECT_FALSE(eliminar->isEnabled());
    // The plain click starts the selection and the Ctrl clicks extend it, which leaves Cuatro as
    // the one row not selected.
    click_row(table(), row_of("Uno"));
    click_row(table(), row_of("Dos"), Qt::ControlModifier);
    click_row(table(), row_of("Tres"), Qt::ControlModifier);
    ASSERT_TRUE(eliminar->isEnabled());

    // After a no, all four rows must remain. The same selection must survive too, since the next
    // click on the button deletes without selecting again.
    dialogs_->answer_yes_no(false);
    click(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::question, "Confirmar",
                                            "¿Eliminar 3 categoría(s) seleccionada(s)?"}));
    EXPECT_EQ(count(), 4);

    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "3 categoría(s) eliminada(s) correctamente"}));
    EXPECT_EQ(names(), (Names{"Cuatro"}));
    EXPECT_EQ(count(), 1);
    // The deleted rows took the selection with them, so the button goes back to its disabled
    // state.
    EXPECT_FALSE(eliminar->isEnabled());
    // The product of a deleted category stays, without one.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM producto").to_int(), 1);
    EXPECT_EQ(db().get_products().at(0).categoria, std::nullopt);
}

TEST_F(CategoryTest, ACategoryTheServerKeepsIsNotCounted) {
    category("Uno");
    category("Fija");
    category("Tres");
    // The trigger refuses only Fija, so one batch of three has both outcomes: two rows go and one
    // stays.
    server().exec(
        "CREATE TRIGGER no_borrar_fija BEFORE DELETE ON categoria FOR EACH ROW "
        "IF OLD.categoria_nombre = 'Fija' THEN "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Categoría fija'; END IF");
    open();
    for (int row = 0; row < 3; ++row) click_row(table(), row, Qt::ControlModifier);
    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_seleccionados");

    // This run raises an information box and an error box, so they are fetched by kind rather than
    // through last().
    const auto infos = dialogs_->calls_of(DialogKind::info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, "2 categoría(s) eliminada(s) correctamente");
    const auto errors = dialogs_->calls_of(DialogKind::error);
    ASSERT_EQ(errors.size(), 1u);
    // The first line counts the failures, here 3 - 2 = 1, and the server's own message follows it.
    EXPECT_TRUE(errors[0].text.startsWith("No se pudieron eliminar 1 categoría(s).\n"));
    EXPECT_TRUE(errors[0].text.contains("Categoría fija")) << errors[0].text.toStdString();
    EXPECT_EQ(names(), (Names{"Fija"}));

    // Nothing confirmed: no success box at all.
    dialogs_->clear_calls();
    // Fija is the only row left, so it is row 0.
    click_row(table(), 0);
    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_TRUE(dialogs_->calls_of(DialogKind::info).empty());
    EXPECT_EQ(dialogs_->calls_of(DialogKind::error).size(), 1u);
    EXPECT_EQ(names(), (Names{"Fija"}));
}

TEST_F(CategoryTest, WindowCreatesAndEdits) {
    category("Bebidas", "Pasillo 4");
    open();
    click(screen_.get(), "btn_nueva_categoria");
    auto* window = shown_window<CategoryDialog>("category_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Nueva Categoría");
    EXPECT_EQ(window->size(), QSize(450, 400));
    EXPECT_EQ(window->findChild<QLabel*>("lbl_titulo_categoria")->text(), "Nueva Categoría");
    auto* nombre = window->findChild<QLineEdit*>("entry_nombre");
    auto* ubicacion = window->findChild<QLineEdit*>("entry_ubicacion");
    EXPECT_EQ(nombre->placeholderText(), "Ej: Bebidas, Limpieza...");
    EXPECT_EQ(ubicacion->placeholderText(), "Ej: Pasillo 4, Estante A...");
    // The focus may arrive a little after the window shows, hence the wait before checking it.
    QTest::qWait(150);
    EXPECT_TRUE(nombre->hasFocus()) << "the name entry takes the focus once shown";

    // Blanks alone are no name.
    QTest::keyClicks(nombre, "   ");
    click(window, "btn_guardar_categoria");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "El nombre es obligatorio"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(count(), 1);

    // The surrounding blanks must be trimmed: the table and the query below both look for plain
    // "Limpieza".
    nombre->setText("  Limpieza ");
    click(window, "btn_guardar_categoria");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Categoría creada con éxito"}));
    EXPECT_EQ(shown_window("category_window"), nullptr);
    EXPECT_EQ(names(), (Names{"Bebidas", "Limpieza"}));
    EXPECT_EQ(server()
                  .scalar("SELECT categoria_ubicacion FROM categoria WHERE "
                          "categoria_nombre = 'Limpieza'")
                  .to_string(),
              "");

    double_click_row(table(), row_of("Bebidas"));
    // Creating closed the first window, so the window and both entries are fetched again instead
    // of using the old pointers.
    window = shown_window<CategoryDialog>("category_window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Editar Categoría");
    nombre = window->findChild<QLineEdit*>("entry_nombre");
    ubicacion = window->findChild<QLineEdit*>("entry_ubicacion");
    EXPECT_EQ(nombre->text(), "Bebidas");
    EXPECT_EQ(ubicacion->text(), "Pasillo 4");
    ubicacion->setText(" Estante B ");
    click(window, "btn_guardar_categoria");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Categoría actualizada con éxito"}));
    EXPECT_EQ(column_texts(table(), CategoryTableModel::UBICACION), (Names{"Estante B", ""}));
    // Still two rows: the edit changed Bebidas in place and added nothing.
    EXPECT_EQ(count(), 2);
}

TEST_F(CategoryTest, AStoreRefusalKeepsTheWindowOpen) {
    open();
    click(screen_.get(), "btn_nueva_categoria");
    auto* window = shown_window<CategoryDialog>("category_window");
    ASSERT_NE(window, nullptr);
    // 300 characters exceed the limit of 255. The window passes them on, and the refusal comes
    // from the store.
    window->findChild<QLineEdit*>("entry_nombre")->setText(QString(300, 'x'));
    click(window, "btn_guardar_categoria");
    const DialogCall call = dialogs_->last();
    EXPECT_EQ(call.kind, DialogKind::error);
    // The field as its form labels it, never the column's name.
    EXPECT_EQ(call.text, "El campo \"Nombre de la Categoría\" admite como máximo 255 caracteres");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace pos::test
