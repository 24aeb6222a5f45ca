/*
 * Checks the client manager's list with three sample clients beside the one that exists from the
 * start. It covers searching, column layout, the buttons of the management and select modes,
 * deletion and the way into the edit form. Tests act through the widgets and compare the table,
 * the dialogs and the stored rows. To see whether the list was reloaded, the deletion tests add a
 * client directly to the store once the screen is open: it appears in the table only after a
 * reload.
 */
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>

#include "clients_fixture.h"
#include "qt_support/colour_checks.h"

namespace pos::test {
namespace {

// Adds the sample clients before each test and keeps their ids, so that a test can look up a
// stored row without going through the table.
class ClientListTest : public ClientsTest {
  protected:
    void SetUp() override {
        ClientsTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function. Without this check
        // the samples would be added to a store that may not be ready.
        if (HasFatalFailure()) return;
        const SampleClients added = add_sample_clients();
        ana_ = added.ana;
        bruno_ = added.bruno;
        carla_ = added.carla;
    }
    std::int64_t ana_ = 0, bruno_ = 0, carla_ = 0;
};

TEST_F(ClientListTest, SearchMatchesNameOrDocumentAsTyped) {
    ClientManager* m = open_management();
    struct Case {
        QString search;
        std::vector<std::string> shown;
    };
    // The cases run in sequence on one screen, so the last one checks that the list comes back
    // after "zzz" emptied it. "4012" is found in the middle of Bruno's J-40123456-7.
    const std::vector<Case> cases = {
        {"", {"Publico", "Ana Pérez", "Bruno Díaz", "Carla Ruiz"}},
        {"ana", {"Ana Pérez"}},            // name, case ignored
        {"ruiz", {"Carla Ruiz"}},          // inside the name
        {"4012", {"Bruno Díaz"}},          // part of a document
        {"V-", {"Publico", "Ana Pérez"}},  // document prefix
        {"1112233", {}},                   // the telephone is not searched
        {"zzz", {}},
        {"", {"Publico", "Ana Pérez", "Bruno Díaz", "Carla Ruiz"}},  // cleared again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        type_search(m, c.search);
        EXPECT_EQ(names(m), c.shown);
    }
}

TEST_F(ClientListTest, ShowsTheColumnsWithMoneyAndAlignment) {
    ClientManager* m = open_management();
    QTableView* t = table(m);
    ASSERT_NE(t, nullptr);
    // The width is a lower bound while the screen has room to spare, and the exact width once the
    // list is too narrow.
    struct Column {
        QString title;
        int width;
        Qt::Alignment horizontal;
        QString bruno;  // the shown text of Bruno's row
    };
    const std::vector<Column> columns = {
        {"ID", 50, Qt::AlignHCenter, QString::number(bruno_)},
        {"Nombre del Cliente", 200, Qt::AlignLeft, "Bruno Díaz"},
        {"Documento", 110, Qt::AlignLeft, "J-40123456-7"},
        {"Teléfono", 110, Qt::AlignLeft, "0414-9998877"},
        {"Límite", 100, Qt::AlignRight, "$ 1,234.50"},
        {"Saldo", 100, Qt::AlignRight, "$ 0.00"},
        {"Estado", 90, Qt::AlignHCenter, "Activo"},
    };
    ASSERT_EQ(t->model()->columnCount(), static_cast<int>(columns.size()));
    const int row = row_of(m, "Bruno Díaz");
    ASSERT_GE(row, 0);
    // The screen is wider than the columns: they share the room and fill
    // the list, each at least its own width, so headings and texts fit.
    const QFontMetrics heading(Theme::font(Theme::FONT_SIZE_SMALL, true));
    const QFontMetrics cell(Theme::font(Theme::FONT_SIZE_SMALL));
    int sum = 0;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        SCOPED_TRACE(columns[c].title.toStdString());
        EXPECT_EQ(t->model()->headerData(c, Qt::Horizontal).toString(), columns[c].title);
        EXPECT_GE(t->columnWidth(c), columns[c].width);
        sum += t->columnWidth(c);
        // Allows 10 pixels of space on each side of the heading.
        EXPECT_LE(heading.horizontalAdvance(columns[c].title) + 2 * 10, t->columnWidth(c))
            << "the heading is clipped";
        const QModelIndex index = t->model()->index(row, c);
        EXPECT_EQ(index.data().toString(), columns[c].bruno);
        EXPECT_LT(cell.horizontalAdvance(columns[c].bruno), t->columnWidth(c) - 8)
            << "the text is elided";
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // The mask drops the vertical part of the alignment, so only left, centre or right is
        // compared.
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, columns[c].horizontal);
    }
    // An exact match: the columns leave no gap at the right edge and do not run past it.
    EXPECT_EQ(sum, t->viewport()->width());
    // Shares in proportion: the name column stays four times the ID's.
    EXPECT_NEAR(t->columnWidth(1), 4 * t->columnWidth(0), 4);

    // A list narrower than the columns keeps their own widths (it scrolls).
    module_->resize(600, 700);
    QTest::qWait(0);
    // 760 is the sum of the basic widths: 50 + 200 + 110 + 110 + 100 + 100 + 90. Below it there is
    // no spare room to share out.
    ASSERT_LT(t->viewport()->width(), 760);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        EXPECT_EQ(t->columnWidth(c), columns[c].width) << columns[c].title.toStdString();
    // Back to the full size, and laid out again, before rows are clicked.
    module_->resize(1100, 700);
    QTest::qWait(0);
    EXPECT_EQ(t->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);

    // One row at a time: a second click moves the selection.
    click_row(m, row_of(m, "Ana Pérez"));
    click_row(m, row);
    const QModelIndexList selected = t->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), row);
}

TEST_F(ClientListTest, TheModeDecidesTheButtons) {
    ClientManager* m = open_management();
    EXPECT_EQ(m->mode(), ClientManager::Mode::management);
    ASSERT_NE(button(m, "btn_eliminar"), nullptr);
    EXPECT_EQ(button(m, "btn_eliminar")->text(), "Eliminar");
    EXPECT_EQ(button(m, "btn_confirmar"), nullptr);
    const QImage screen = module_->grab().toImage();
    EXPECT_TRUE(colour_is(screen.pixelColor(3, screen.height() - 3), Theme::BG_PRIMARY));

    // The credit sale dialog contains a manager in select mode, so both modes can be compared side
    // by side.
    CreditSaleDialog* p = open_picker();
    ClientManager* s = p->manager();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode(), ClientManager::Mode::select);
    // The button of the other mode must not exist at all; one that was merely hidden would still
    // be found.
    EXPECT_EQ(button(s, "btn_eliminar"), nullptr);
    ASSERT_NE(button(s, "btn_confirmar"), nullptr);
    EXPECT_EQ(button(s, "btn_confirmar")->text(), "CONFIRMAR SELECCIÓN");

    struct Sized {
        QWidget* owner;
        const char* name;
        QString text;
        QSize size;
        int point_size;  // 0: any
        bool bold;
    };
    // btn_nuevo_cliente is listed twice, once per owner, because both modes must show it with the
    // same text and size.
    const std::vector<Sized> buttons = {
        {m, "btn_nuevo_cliente", "Nuevo Cliente", {140, 40}, 0, false},
        {s, "btn_nuevo_cliente", "Nuevo Cliente", {140, 40}, 0, false},
        {m, "btn_eliminar", "Eliminar", {100, 40}, 0, false},
        {s, "btn_confirmar", "CONFIRMAR SELECCIÓN", {280, 50}, 14, true},
    };
    for (const Sized& b : buttons) {
        SCOPED_TRACE(b.name);
        QPushButton* w = button(b.owner, b.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->text(), b.text);
        EXPECT_EQ(w->size(), b.size);
        if (b.point_size) {
            EXPECT_EQ(w->font().pointSize(), b.point_size);
        }
        EXPECT_EQ(w->font().bold(), b.bold);
        // Icon, text and the inner space must fit: nothing is clipped.
        const int needed =
            w->fontMetrics().horizontalAdvance(w->text()) + w->iconSize().width() + 8;
        EXPECT_LE(needed, w->width());
    }
    auto* search = m->findChild<QLineEdit*>("entry_buscar_cliente");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), "Buscar cliente por nombre o documento...");
    EXPECT_FALSE(search->accessibleName().isEmpty());
}

TEST_F(ClientListTest, DeleteWithoutSelectionWarns) {
    ClientManager* m = open_management();
    button(m, "btn_eliminar")->click();
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::warning, "Atención", "Seleccione un cliente para eliminar."}}));
    // The three samples and the client that was there before them.
    EXPECT_EQ(client_count(), 4u);
}

TEST_F(ClientListTest, DeleteAsksOnceAndReloadsOnlyAfterSuccess) {
    ClientManager* m = open_management();
    const QString question = "¿Eliminar al cliente 'Carla Ruiz'?\nEsta acción es permanente.";
    // A client added behind the screen's back shows only when the list reloads.
    add_client("Diego Sosa", "V-999");

    // First round: the answer is no, so there is one question, no other box, and the list stays as
    // it was.
    click_row(m, row_of(m, "Carla Ruiz"));
    dialogs_->answer_yes_no(false);
    button(m, "btn_eliminar")->click();
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::question, "Confirmar", question}}));
    EXPECT_FALSE(stored(carla_).empty()) << "deleted although the answer was no";
    EXPECT_EQ(row_of(m, "Diego Sosa"), -1) << "reloaded although nothing was deleted";

    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    button(m, "btn_eliminar")->click();
    // One question and then one success box, in that order and with nothing else.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::question, "Confirmar", question},
                                       {DialogKind::info, "Éxito", "Cliente eliminado"}}));
    EXPECT_TRUE(stored(carla_).empty());
    EXPECT_EQ(row_of(m, "Carla Ruiz"), -1);
    // Carla's absence alone could come from removing a single row. Diego's appearance proves that
    // the list was read again.
    EXPECT_GE(row_of(m, "Diego Sosa"), 0) << "the list was not reloaded";
}

TEST_F(ClientListTest, AFailedDeleteShowsTheStoreMessageAndKeepsTheList) {
    // Refuses every deletion on the table, so the failure comes from the server after the user has
    // already confirmed.
    server().exec(
        "CREATE TRIGGER cliente_protegido BEFORE DELETE ON cliente FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Cliente con ventas registradas'");
    ClientManager* m = open_management();
    add_client("Diego Sosa", "V-999");
    click_row(m, row_of(m, "Ana Pérez"));
    dialogs_->answer_yes_no(true);
    button(m, "btn_eliminar")->click();
    const auto errors = dialogs_->calls_of(DialogKind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    // Checks only that the server's message is part of the text, which leaves room for wording
    // around it.
    EXPECT_TRUE(errors[0].text.contains("Cliente con ventas registradas"))
        << errors[0].text.toStdString();
    EXPECT_TRUE(dialogs_->calls_of(DialogKind::info).empty());
    EXPECT_FALSE(stored(ana_).empty());
    EXPECT_GE(row_of(m, "Ana Pérez"), 0);
    EXPECT_EQ(row_of(m, "Diego Sosa"), -1) << "reloaded after a failure";
}

TEST_F(ClientListTest, DoubleClickInManagementOpensTheEditForm) {
    ClientManager* m = open_management();
    // Nothing is selected yet, so there is no client to edit: the call returns null and creates no
    // form.
    EXPECT_EQ(m->_open_client_form(true), nullptr) << "an edit form without a selected row";
    EXPECT_TRUE(m->findChildren<ClientFormDialog*>().isEmpty());

    double_click_row(m, row_of(m, "Bruno Díaz"));
    const auto forms = m->findChildren<ClientFormDialog*>();
    // One double click must open exactly one form, even though it also consists of single clicks.
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->windowTitle(), "Editar Cliente");
    EXPECT_EQ(forms[0]->cliente_id(), bruno_);
    EXPECT_EQ(entry(forms[0], "entry_nombre")->text(), "Bruno Díaz");
    EXPECT_TRUE(dialogs_->calls().empty());
}

TEST_F(ClientListTest, AStoreFailureWhileListingLeavesTheListEmptyAndLogs) {
    ClientManager* m = open_management();
    // Renaming the table makes the next read fail while keeping its rows.
    server().exec("RENAME TABLE cliente TO cliente_aparte");
    m->refresh_clients();
    // The rows of the earlier load must not stay on screen after a failed one.
    EXPECT_TRUE(names(m).empty());
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "Error cargando clientes"));
    // Restores the name, so that whatever uses the table after this test finds it.
    server().exec("RENAME TABLE cliente_aparte TO cliente");
}

}  // namespace
}  // namespace pos::test
