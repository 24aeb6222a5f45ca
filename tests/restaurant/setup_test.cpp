// The table set-up: the list, the table window (add, change, delete) and the
// deletion of a selection, with the store's answers shown.

#include <string>
#include <vector>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include "restaurant_fixture.h"

namespace pos::test {
namespace {

// Compared as a whole with the dialog's text, so line breaks and symbols have to match too.
const QString DELETE_ONE =
    "¿Está seguro de eliminar esta mesa?\n\n⚠️ ¡ADVERTENCIA!\nAl borrar esta mesa, se "
    "PERDERÁN "
    "TODOS LOS REGISTROS, pedidos e historial asociados a ella de forma permanente.\n\n¿Desea "
    "continuar?";

// The count goes into the first line of the question: delete_many(2) starts with "¿Eliminar 2
// mesa(s) seleccionada(s)?".
QString delete_many(int count) {
    return QStringLiteral(
               "¿Eliminar %1 mesa(s) seleccionada(s)?\n\n⚠️ ¡ADVERTENCIA CRÍTICA!\nSe "
               "borrarán "
               "permanentemente todos los registros asociados:\n• Historial de pedidos\n"
               "• Estadísticas de consumo\n• Datos de facturación de estas mesas\n\nEsta acción "
               "no se puede deshacer. ¿Desea continuar?")
        .arg(count);
}

// Helpers for the set-up tab and its table window. Tests change tables through the widgets and
// compare both the list on the screen and tables(), which reads the store.
class SetupTest : public RestaurantTest {
  protected:
    TableSetupView* open_setup() {
        // Built on the first call only, so tables added before open_setup() are in the list when
        // the screen starts.
        if (!screen_) build();
        show_tab("Gestión de Mesas");
        return screen().setup();
    }
    QTableView* table() { return screen().setup()->table(); }
    // Replaces the selection with the given rows, numbered from 0 as listed. Whole rows are
    // selected, and each call to select() adds to the ones before, hence the clearing first.
    void select_rows(const std::vector<int>& rows) {
        table()->clearSelection();
        for (int r : rows)
            table()->selectionModel()->select(
                table()->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TableDialog* dialog() {
        QTest::qWait(0);
        auto* d = find<TableDialog>(QStringLiteral("table_dialog"));
        // A window that was closed but not yet deleted is still found by name, so visibility
        // decides.
        return d && d->isVisible() ? d : nullptr;
    }
    // Types the fields of the open window (the state is picked or typed).
    void fill(const QString& numero, const QString& ubicacion, const QString& reserva,
              const QString& estado = QString()) {
        TableDialog* d = dialog();
        // Ends fill() only, not the test that called it. The failure is recorded all the same.
        ASSERT_NE(d, nullptr);
        for (const auto& [name, text] :
             {std::pair{"entry_numero", numero}, std::pair{"entry_ubicacion", ubicacion},
              std::pair{"entry_reserva", reserva}}) {
            auto* entry = d->findChild<QLineEdit*>(QLatin1String(name));
            // The window may hold text from the stored row or from an earlier attempt, and typed
            // keys would be added to it.
            entry->clear();
            QTest::keyClicks(entry, text);
        }
        // An empty state leaves the drop-down as the window set it.
        if (!estado.isEmpty()) d->findChild<QComboBox*>("combo_estado")->setCurrentText(estado);
    }
    void save() { click(dialog(), "btn_guardar_mesa"); }
    std::vector<MesaRow> tables() { return db().get_mesas(); }
};

// One table comes straight from mesa(), the other with a state and a reservation, so both an empty
// and a filled reservation column are compared.
TEST_F(SetupTest, TheListShowsEveryTableAndDeletingWaitsForASelection) {
    const auto a = mesa("1", "Salón");
    const auto b = mesa("2", "Terraza");
    ASSERT_TRUE(db().update_mesa(b, "2", "Terraza", "reservada", std::string("Luis")).ok);
    open_setup();
    const QAbstractItemModel* model = table()->model();
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings,
              (QStringList{"ID", "Mesa #", "Ubicación", "Estado Actual", "Nombre Reserva"}));
    ASSERT_EQ(model->rowCount(), 2);
    // Joins the display text of all columns, so a value in the wrong column fails the comparison.
    const auto row = [&](int r) {
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c) out << model->index(r, c).data().toString();
        return out;
    };
    // A table without a reservation shows an empty cell.
    EXPECT_EQ(row(0), (QStringList{QString::number(a), "1", "Salón", "disponible", ""}));
    EXPECT_EQ(row(1), (QStringList{QString::number(b), "2", "Terraza", "reservada", "Luis"}));
    EXPECT_EQ(model->index(1, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    QPushButton* eliminar = button("btn_eliminar_seleccionados");
    // The delete button follows the selection: off at first, on with one row, off again when the
    // selection is cleared.
    EXPECT_FALSE(eliminar->isEnabled());
    select_rows({1});
    EXPECT_TRUE(eliminar->isEnabled());
    table()->clearSelection();
    EXPECT_FALSE(eliminar->isEnabled());
}

// Bad input comes first and leaves the window open, so all cases and the final good one are typed
// into the same window.
TEST_F(SetupTest, ANewTableIsCheckedStoredAvailableAndListed) {
    // This table has to exist for the duplicate number among the bad cases.
    mesa("1", "Salón");
    open_setup();
    click(screen_.get(), "btn_agregar_mesa");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Nueva Mesa");
    EXPECT_EQ(dialog()->findChild<QComboBox*>("combo_estado")->currentText(), "disponible");
    EXPECT_EQ(dialog()->findChild<QLineEdit*>("entry_reserva")->placeholderText(),
              "Ej: Juan Pérez");
    // There is nothing to delete yet, so the window for a new table has no such button at all.
    EXPECT_EQ(dialog()->findChild<QPushButton*>("btn_eliminar_mesa"), nullptr);

    struct Bad {
        QString numero, ubicacion;
        DialogCall told;
    };
    // A field of spaces counts as empty. " 1 " is trimmed before it is compared, so it collides
    // with the existing table 1, and the message names it without the spaces.
    const std::vector<Bad> bad = {
        {"", "Patio", {DialogKind::error, "Error", "Campos obligatorios"}},
        {"   ", "Patio", {DialogKind::error, "Error", "Campos obligatorios"}},
        {"7", "  ", {DialogKind::error, "Error", "Campos obligatorios"}},
        {" 1 ", "Patio", {DialogKind::error, "Error", "Ya existe una mesa con el número 1"}},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.numero.toStdString() + "/" + c.ubicacion.toStdString());
        dialogs_->clear_calls();
        fill(c.numero, c.ubicacion, "");
        save();
        EXPECT_EQ(dialogs_->calls(), std::vector<DialogCall>{c.told});
        EXPECT_NE(dialog(), nullptr) << "the window closed";
        // Still the one table from the start: a refused save has stored nothing.
        EXPECT_EQ(tables().size(), 1u);
    }

    // The drop-down's state is not stored: a new table starts available.
    dialogs_->clear_calls();
    // The spaces around the values have to be gone in the stored row, so " 12 " becomes "12".
    fill(" 12 ", " Patio ", " Ana ", "reservada");
    save();
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Mesa creada con éxito"}}));
    EXPECT_EQ(dialog(), nullptr);
    const auto rows = tables();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].mesa_numero, "12");
    EXPECT_EQ(rows[1].mesa_ubicacion, "Patio");
    EXPECT_EQ(rows[1].mesa_estado, "disponible");
    EXPECT_EQ(rows[1].mesa_reserva_nombre, "Ana");
    EXPECT_EQ(table()->model()->rowCount(), 2) << "the list was not reloaded";
}

TEST_F(SetupTest, EditingShowsTheRowAndStoresAnyStateByHand) {
    const auto m = mesa("5", "Barra");
    // The fixture's mesa() sets no reservation, so state and name are added here to give the
    // window something to show.
    ASSERT_TRUE(db().update_mesa(m, "5", "Barra", "reservada", std::string("Pedro")).ok);
    open_setup();
    // The centre of the first row's number cell, in the viewport's coordinates, where the mouse
    // events below are sent.
    const QPoint at = table()->visualRect(table()->model()->index(0, 1)).center();
    // The view takes a double click on the row it was pressed on.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
    TableDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Editar Mesa");
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_numero")->text(), "5");
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_ubicacion")->text(), "Barra");
    EXPECT_EQ(d->findChild<QLineEdit*>("entry_reserva")->text(), "Pedro");
    EXPECT_EQ(d->findChild<QComboBox*>("combo_estado")->currentText(), "reservada");

    // Changes the number and the state and empties the reservation in one save.
    fill("5B", "Barra", "", "ocupada");
    save();
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Mesa actualizada con éxito"}));
    // The emptied reservation is stored as no value, not as an empty text. Comparing the whole row
    // also shows that the id and the location were kept.
    EXPECT_EQ(tables(), (std::vector<MesaRow>{{m, "5B", "Barra", "ocupada", std::nullopt}}));
    EXPECT_EQ(table()->model()->index(0, 3).data().toString(), "ocupada");
}

// Takes the two ways a deletion is refused, by the state listed and by the store, and then the one
// that succeeds.
TEST_F(SetupTest, DeletingOneTable) {
    const auto libre = mesa("1");
    const auto ocupada = mesa("2");
    ASSERT_TRUE(db().crear_orden_mesa(ocupada, user_id()).ok);
    open_setup();

    // Listed as occupied: refused before anything is asked.
    screen().setup()->open_table_window(tables()[1]);
    click(dialog(), "btn_eliminar_mesa");
    // The list holds exactly one warning, so no confirmation was asked first.
    EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{{DialogKind::warning, "Atención",
                                                           "No se puede eliminar una mesa con "
                                                           "pedido activo."}}));
    dialog()->close();

    // Listed as available, but another till seats guests meanwhile: the
    // store refuses and says why.
    const MesaRow listed = tables()[0];
    // The row was read before the order below is created, so the window goes on believing that the
    // table is available and asks its question.
    screen().setup()->open_table_window(listed);
    const auto r = db().crear_orden_mesa(libre, user_id());
    ASSERT_TRUE(r.ok);
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    click(dialog(), "btn_eliminar_mesa");
    // The confirmation comes first and the store's refusal second, since only the store knows of
    // the new order.
    EXPECT_EQ(
        dialogs_->calls(),
        (std::vector<DialogCall>{{DialogKind::question, "Confirmar Eliminación Total", DELETE_ONE},
                                 {DialogKind::error, "Error",
                                  "La Mesa 1 tiene un pedido activo y no se puede eliminar."}}));
    EXPECT_EQ(tables().size(), 2u);

    // Charged: now it goes, with its orders.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?",
                  {r.orden_id});
    // The refusal left the window open, so the next click is made in the same one.
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    click(dialog(), "btn_eliminar_mesa");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::info, "Éxito", "Mesa y registros asociados eliminados."}));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(tables().size(), 1u);
    // The paid order is deleted together with its table.
    EXPECT_EQ(orders_of(libre), 0);
    EXPECT_EQ(table()->model()->rowCount(), 1);
}

// A selection is checked twice: against the list before the question, where one occupied table
// stops everything, and by the store table by table, where the others still go.
TEST_F(SetupTest, DeletingASelection) {
    const auto a = mesa("1");
    const auto b = mesa("2");
    const auto c = mesa("3");
    ASSERT_TRUE(db().crear_orden_mesa(b, user_id()).ok);
    open_setup();

    // The second of three is occupied: none goes, nothing is asked.
    select_rows({0, 1, 2});
    click(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_EQ(
        dialogs_->calls(),
        (std::vector<DialogCall>{{DialogKind::warning, "Acción Denegada",
                                  "La Mesa 2 tiene un pedido activo y no se puede eliminar."}}));
    EXPECT_EQ(tables().size(), 3u);

    // Two available ones, of which another till has just taken one: the
    // other goes, the refusal is reported.
    dialogs_->clear_calls();
    select_rows({0, 2});
    // Created after the rows were selected and without reloading the list, so the table still
    // looks available and the question is asked.
    ASSERT_TRUE(db().crear_orden_mesa(c, user_id()).ok);
    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_seleccionados");
    // The question counts the two selected tables, not those that can really go. The error then
    // names the one that stayed.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::question, "Confirmar Eliminación Masiva", delete_many(2)},
                  {DialogKind::error, "Error al eliminar",
                   "Algunas mesas no pudieron eliminarse:\nLa Mesa 3 tiene un pedido activo y no "
                   "se puede eliminar."}}));
    // Of three tables only the first was deleted, so two remain in the store and in the list.
    EXPECT_EQ(tables().size(), 2u);
    EXPECT_EQ(table()->model()->rowCount(), 2);
    // The selection does not survive the deletion, so the button is off again.
    EXPECT_FALSE(button("btn_eliminar_seleccionados")->isEnabled());

    // Answering no deletes nothing; yes deletes and says how many.
    server().exec("UPDATE restaurante_orden SET orden_estado = 'pagada'");
    server().exec("UPDATE restaurante_mesa SET mesa_estado = 'disponible'");
    // Orders and tables were changed directly in the database. The list has to be loaded again, or
    // it would still show the tables as occupied.
    screen().load_tables();
    dialogs_->clear_calls();
    select_rows({0, 1});
    dialogs_->answer_yes_no(false);
    click(screen_.get(), "btn_eliminar_seleccionados");
    EXPECT_EQ(tables().size(), 2u);
    // Answering no keeps the selection, so the second click needs no new one.
    dialogs_->answer_yes_no(true);
    click(screen_.get(), "btn_eliminar_seleccionados");
    // Both remaining tables are deleted, and the message gives their number.
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito",
                                            "2 mesa(s) y sus registros eliminados correctamente"}));
    EXPECT_TRUE(tables().empty());
    (void)a;
}

}  // namespace
}  // namespace pos::test
