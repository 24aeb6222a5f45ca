/*
 * Drives the payment-methods tab with simulated clicks and keys, and compares the dialogs it
 * raises, the rows it lists and the rows left in the database. A case starts from four seeded
 * methods with fixed ids, reloads the tab, then acts on rows by position. Some checks read the
 * list's model and others query the table directly, so a list that was not reloaded and a write
 * that never happened show up separately. Seeding needs a built screen, because it ends by
 * reloading the tab.
 */
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include "config_fixture.h"
#include "modules/config/payment_method_dialog.h"
#include "support/seed_rows.h"

namespace pos::test {
namespace {

class PaymentMethodsTest : public ConfigScreenTest {
  protected:
    void SetUp() override {
        // The base fixture may fail with a fatal assertion, which returns from its own SetUp but
        // not from this one. Without the check below, build() would run on a half-prepared
        // fixture.
        ConfigScreenTest::SetUp();
        if (HasFatalFailure()) return;
        build();
    }

    // Looked up by object name at each call, so no pointer to a widget of an earlier screen is
    // kept.
    QTableView* table() const { return find<QTableView>("tabla_metodos"); }
    PaymentMethodsTab* tab() const { return screen->findChild<PaymentMethodsTab*>(); }

    // What the list shows, row by row.
    std::vector<std::vector<std::string>> shown() const {
        // Reads the display text from the model instead of the painted cells, so column widths and
        // scrolling do not affect the result. Flags therefore arrive as their labels, such as "SÍ"
        // or "Inactivo".
        std::vector<std::vector<std::string>> rows;
        QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < m->columnCount(); ++c)
                row.push_back(m->index(r, c).data().toString().toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> stored_names() {
        std::vector<std::string> names;
        // The order by id matches the order the seeded rows are listed in, so a position here can
        // be compared with a row of the list.
        for (const Row& r : server().query("SELECT metodo_pago_nombre FROM metodo_pago "
                                           "ORDER BY metodo_pago_id"))
            names.push_back(r[0].to_string());
        return names;
    }
    QPoint row_point(int row) const {
        // Centre of the name cell, in viewport coordinates. That is why the mouse events below go
        // to table()->viewport() and not to the table itself.
        return table()->visualRect(table()->model()->index(row, 1)).center();
    }
    void click_row(int row, Qt::KeyboardModifiers mods = {}) const {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, mods, row_point(row));
        // Lets pending events run before the caller looks at the selection or the buttons.
        QTest::qWait(0);
    }
    // As a person double-clicks: a click, then QTest's double-click event
    // (its press) and the release.
    void double_click_row(int row, Qt::KeyboardModifiers mods = {}) const {
        QWidget* viewport = table()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, mods, row_point(row));
        QTest::mouseDClick(viewport, Qt::LeftButton, mods, row_point(row));
        // Ends the press that the double-click event stands for, so the view is not left with the
        // button held down.
        QTest::mouseRelease(viewport, Qt::LeftButton, mods, row_point(row));
        QTest::qWait(0);
    }
    PaymentMethodDialog* open_dialog() const {
        PaymentMethodDialog* d = nullptr;
        // A closed dialog can still be a child of the screen, so visibility decides and not mere
        // existence. The result is null when no dialog is showing, and callers assert on that
        // before using it.
        for (auto* candidate : screen->findChildren<PaymentMethodDialog*>())
            if (candidate->isVisible()) d = candidate;
        return d;
    }
    // The seeded methods again, whatever a case did to them.
    void reseed() {
        // Old rows go first because the inserts reuse ids 1 to 4. With those ids, list row r holds
        // id r + 1: row 2 is "Transferencia", id 3.
        server().exec("DELETE FROM metodo_pago");
        struct Seeded {
            int id;
            const char* nombre;
            bool referencia, activo;
            const char* moneda;
            bool efectivo;
        };
        for (const Seeded& m : {Seeded{1, "Efectivo", false, true, "USD", true},
                                Seeded{2, "Pago Móvil", true, true, "Bs", false},
                                Seeded{3, "Transferencia", true, true, "Bs", false},
                                Seeded{4, "Punto de Venta", true, false, "Bs", false}})
            seed_row(server(), "metodo_pago",
                     {{"metodo_pago_id", m.id},
                      {"metodo_pago_nombre", m.nombre},
                      {"metodo_pago_referencia", m.referencia},
                      {"metodo_pago_activo", m.activo},
                      {"metodo_pago_moneda", m.moneda},
                      {"metodo_pago_efectivo", m.efectivo}});
        // The table was changed behind the screen's back, so the tab must read it again. The
        // reload also leaves nothing selected, which the deletion test checks at the start of each
        // case.
        tab()->load_metodos();
    }
};

TEST_F(PaymentMethodsTest, ListsEveryMethodActiveOrNotWithItsCurrencyCashAndReferenceRule) {
    reseed();
    // Columns are id, name, currency, cash, reference rule and state. Row 4 shows that an inactive
    // method stays listed: its activo flag is false and it reads "Inactivo".
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Efectivo", "USD", "SÍ", "OPCIONAL", "Activo"},
        {"2", "Pago Móvil", "Bs", "NO", "OBLIGATORIO", "Activo"},
        {"3", "Transferencia", "Bs", "NO", "OBLIGATORIO", "Activo"},
        {"4", "Punto de Venta", "Bs", "NO", "OBLIGATORIO", "Inactivo"},
    };
    EXPECT_EQ(shown(), expected);
    // The name takes the spare room; every heading fits its column.
    const int widths[] = {60, 200, 90, 100, 150, 120};
    // These are lower bounds, so a column may be wider than its figure but not narrower.
    for (int c = 0; c < 6; ++c) EXPECT_GE(table()->columnWidth(c), widths[c]) << c;
    // The size hint is the room a heading asks for; a column narrower than that would cut the
    // heading off.
    for (int c = 0; c < 6; ++c)
        EXPECT_LE(table()->horizontalHeader()->sectionSizeHint(c), table()->columnWidth(c)) << c;
    // The shift-clicks in the other tests rely on this mode to select a range.
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(PaymentMethodsTest, DeletingTheSelectionListsEachRefusalAndReloads) {
    struct Case {
        const char* what;
        bool yes;
        const char* deleted_meanwhile;  // by another till, after the selection
        DialogCall box;                 // after the question; kind info with no title: none
        std::vector<std::string> left;
    };
    // The seed is the same for the three cases, and rows 1 to 3 are selected in each. "Efectivo",
    // row 0, lies outside the selection and so survives them all.
    const std::vector<Case> cases = {
        {"answered no",
         false,
         nullptr,
         {},
         {"Efectivo", "Pago Móvil", "Transferencia", "Punto de Venta"}},
        {"all deleted",
         true,
         nullptr,
         {DialogKind::info, "Éxito", "Métodos eliminados correctamente"},
         {"Efectivo"}},
        {"one refused",
         true,
         "Transferencia",
         {DialogKind::error, "Errores al eliminar", "Transferencia: Método de pago no encontrado"},
         {"Efectivo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reseed();
        auto* eliminar = find<QPushButton>("btn_eliminar_seleccionados");
        EXPECT_FALSE(eliminar->isEnabled()) << "nothing selected yet";
        // A click on row 1 sets the anchor and the shift-click on row 3 extends to it: rows 1, 2
        // and 3, hence the "3" in the question.
        click_row(1);
        click_row(3, Qt::ShiftModifier);
        EXPECT_TRUE(eliminar->isEnabled());
        // Removed after the selection was made and without a reload, so the list still offers
        // "Transferencia". The question still counts 3, the other two are deleted, and the missing
        // one is reported by name.
        if (c.deleted_meanwhile)
            server().exec("DELETE FROM metodo_pago WHERE metodo_pago_nombre = ?",
                          {Value(c.deleted_meanwhile)});
        // Calls are cleared so that calls[0] is the question of this case and not a box from an
        // earlier one.
        dialogs_->clear_calls();
        dialogs_->answer_yes_no(c.yes);
        click(screen, "btn_eliminar_seleccionados");

        const auto& calls = dialogs_->calls();
        // A fatal check, because the next line indexes the first call.
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0], (DialogCall{DialogKind::question, "Confirmar",
                                        "¿Eliminar 3 método(s) de pago seleccionado(s)?"}));
        if (c.box.title.isEmpty()) {
            EXPECT_EQ(calls.size(), 1u);
        } else {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1], c.box);
        }
        EXPECT_EQ(stored_names(), c.left);
        EXPECT_EQ(static_cast<std::size_t>(table()->model()->rowCount()), c.left.size());
        // After "no" the three rows are still selected, so the button stays enabled; after "yes"
        // the list was reloaded.
        EXPECT_EQ(eliminar->isEnabled(), !c.yes) << "a reloaded list has no selection";
    }
}

TEST_F(PaymentMethodsTest, DoubleClickEditsTheFirstSelectedRow) {
    reseed();
    double_click_row(0);
    PaymentMethodDialog* single = open_dialog();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->windowTitle(), "Editar: Efectivo");
    EXPECT_FALSE(single->findChild<QCheckBox*>("chk_referencia")->isChecked());
    EXPECT_EQ(single->findChild<QComboBox*>("combo_moneda")->currentText(), "USD");
    EXPECT_TRUE(single->findChild<QCheckBox*>("chk_efectivo")->isChecked());
    // The first window has to be gone from view before the next double-click, or open_dialog()
    // could return it again.
    single->close();
    QTest::qWait(0);

    click_row(1);
    double_click_row(3, Qt::ShiftModifier);  // rows 1 to 3 selected, the pointer on row 3
    // Guards the point of the test: with fewer than three rows selected, the title below would not
    // tell the first selected row from the one under the pointer. Here they differ: row 1 is "Pago
    // Móvil", row 3 "Punto de Venta".
    ASSERT_EQ(table()->selectionModel()->selectedRows().size(), 3);
    PaymentMethodDialog* d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Editar: Pago Móvil");
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_nombre_metodo")->text(), "Pago Móvil");
    EXPECT_TRUE(d->findChild<QCheckBox*>("chk_referencia")->isChecked());
    EXPECT_EQ(d->findChild<QComboBox*>("combo_moneda")->currentText(), "Bs");
    EXPECT_FALSE(d->findChild<QCheckBox*>("chk_efectivo")->isChecked());
    EXPECT_EQ(d->findChild<QComboBox*>("combo_estado")->currentText(), "Activo");
    // The delete button exists when editing; the window for a new method has none, as the next
    // test checks.
    EXPECT_NE(d->findChild<QPushButton*>("btn_eliminar_metodo"), nullptr);
    EXPECT_EQ(d->size(), QSize(420, 600));
}

TEST_F(PaymentMethodsTest, TheWindowCreatesChangesAndRefusesAsTheStoreAnswers) {
    reseed();
    // New: an empty name is refused before the store is asked.
    click(screen, "btn_nuevo_metodo");
    // QPointer turns null when the dialog is destroyed, so it can still be asked about the window
    // after a save has closed it. A raw pointer could dangle there.
    QPointer<PaymentMethodDialog> d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Configurar Pago");
    EXPECT_EQ(d->findChild<QPushButton*>("btn_eliminar_metodo"), nullptr);
    EXPECT_EQ(d->findChild<QComboBox*>("combo_estado")->currentText(), "Activo");
    EXPECT_EQ(d->findChild<QComboBox*>("combo_moneda")->currentText(), "USD");
    EXPECT_FALSE(d->findChild<QCheckBox*>("chk_efectivo")->isChecked());
    auto* nombre = d->findChild<QLineEdit*>("entry_nombre_metodo");
    // Three spaces count as an empty name, so the check works on the trimmed text.
    QTest::keyClicks(nombre, "   ");
    QTest::mouseClick(d->findChild<QPushButton*>("btn_guardar_metodo"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::error, "Error", "El nombre es requerido"}));
    EXPECT_EQ(stored_names().size(), 4u);
    // Fatal, since the same window and its name field are used again below.
    ASSERT_TRUE(d && d->isVisible());

    // A name longer than its column is refused under the form's label.
    nombre->clear();
    // 256 characters, one more than the 255 the message allows.
    QTest::keyClicks(nombre, QString(256, QLatin1Char('Z')));
    QTest::mouseClick(d->findChild<QPushButton*>("btn_guardar_metodo"), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          "El campo \"Nombre del Método\" admite como máximo 255 caracteres"}));
    EXPECT_EQ(stored_names().size(), 4u);
    ASSERT_TRUE(d && d->isVisible());

    // New: saved with its currency, cash flag, reference rule and state; the
    // window closes.
    nombre->clear();
    // The spaces around the name are expected to be trimmed: the query and stored_names() further
    // down look for "Efectivo Euros" without them.
    QTest::keyClicks(nombre, " Efectivo Euros ");
    // A typed letter makes the combo box jump to the entry that starts with it, here from "USD" to
    // "Bs".
    QTest::keyClicks(d->findChild<QComboBox*>("combo_moneda"), "B");
    QTest::mouseClick(d->findChild<QCheckBox*>("chk_efectivo"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QCheckBox*>("chk_referencia"), Qt::LeftButton);
    d->findChild<QComboBox*>("combo_estado")->setCurrentText("Inactivo");
    QTest::mouseClick(d->findChild<QPushButton*>("btn_guardar_metodo"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Método de pago agregado"}));
    EXPECT_TRUE(d.isNull() || !d->isVisible());
    // Asks the table itself, so the saved values are proved apart from what the list shows.
    // Expected are reference 1, active 0, currency "Bs" and cash 1.
    const auto rows = server().query(
        "SELECT metodo_pago_referencia, metodo_pago_activo, metodo_pago_moneda, "
        "metodo_pago_efectivo FROM metodo_pago WHERE metodo_pago_nombre = 'Efectivo Euros'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].to_int(), 1);
    EXPECT_EQ(rows[0][1].to_int(), 0);
    EXPECT_EQ(rows[0][2].to_string(), "Bs");
    EXPECT_EQ(rows[0][3].to_int(), 1);
    ASSERT_EQ(shown().size(), 5u);
    // The new id is handed out on insertion and is not predicted here, so that cell is compared
    // with itself and the other five carry the check.
    EXPECT_EQ(shown().back(), (std::vector<std::string>{shown().back()[0], "Efectivo Euros", "Bs",
                                                        "SÍ", "OBLIGATORIO", "Inactivo"}));

    // Edit: the currency and the cash flag change with the rest.
    double_click_row(1);
    d = open_dialog();
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->findChild<QComboBox*>("combo_moneda"), "U");
    QTest::mouseClick(d->findChild<QCheckBox*>("chk_efectivo"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("btn_guardar_metodo"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(shown()[1],
              (std::vector<std::string>{"2", "Pago Móvil", "USD", "SÍ", "OBLIGATORIO", "Activo"}));

    // Edit: a method another till deleted meanwhile is refused; the window stays.
    double_click_row(2);
    d = open_dialog();
    ASSERT_NE(d, nullptr);
    // Id 3 is the method open in the window (row 2). Its row disappears between opening and
    // saving, so the save finds nothing to update.
    server().exec("DELETE FROM metodo_pago WHERE metodo_pago_id = 3");
    QTest::mouseClick(d->findChild<QPushButton*>("btn_guardar_metodo"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "Método de pago no encontrado"}));
    EXPECT_TRUE(d && d->isVisible());
    d->close();
    QTest::qWait(0);
    // The refused save left the deleted method in the list; reloading brings it back in line with
    // the table before the next step.
    tab()->load_metodos();

    // Delete from the window: "no" keeps it, "yes" removes it without a box.
    double_click_row(0);
    d = open_dialog();
    ASSERT_NE(d, nullptr);
    dialogs_->clear_calls();
    // Two answers are queued ahead, one for each press of the delete button: the first press gets
    // "no", the second "yes".
    dialogs_->answer_yes_no(false);
    dialogs_->answer_yes_no(true);
    QTest::mouseClick(d->findChild<QPushButton*>("btn_eliminar_metodo"), Qt::LeftButton);
    // "Efectivo" has id 1, the lowest, so it comes first as long as it exists.
    EXPECT_EQ(stored_names().front(), "Efectivo");
    QTest::mouseClick(d->findChild<QPushButton*>("btn_eliminar_metodo"), Qt::LeftButton);
    QTest::qWait(0);
    // Exactly two questions and nothing else, which also proves that a successful deletion shows
    // no further box.
    EXPECT_EQ(
        dialogs_->calls(),
        (std::vector<DialogCall>{
            {DialogKind::question, "⚠️ Seguridad", "¿Eliminar definitivamente 'Efectivo'?"},
            {DialogKind::question, "⚠️ Seguridad", "¿Eliminar definitivamente 'Efectivo'?"}}));
    EXPECT_EQ(stored_names(),
              (std::vector<std::string>{"Pago Móvil", "Punto de Venta", "Efectivo Euros"}));
    EXPECT_EQ(shown().size(), 3u);
}

}  // namespace
}  // namespace pos::test
