/*
 * Exercises the client form through the manager that opens it, for new clients and for edits. A
 * typical test fills the entries, presses btn_guardar, and then checks the recorded dialogs, the
 * stored columns and sometimes the manager's list. A successful save closes the form and reloads
 * the list, while a refused one leaves the form open with one message. Because a closing form may
 * be destroyed, tests that look at it after saving do so through a QPointer taken before the
 * click.
 */
#include <QImage>
#include <QLabel>

#include "clients_fixture.h"
#include "core/base/constants.h"
#include "qt_support/colour_checks.h"

namespace pos::test {
namespace {

// Adds the two ways into the form and a check that it is still there. Both openers return null
// when no form could be reached, so callers assert on the result before using it.
class ClientFormTest : public ClientsTest {
  protected:
    ClientFormDialog* open_new(ClientManager* m) {
        button(m, "btn_nuevo_cliente")->click();
        QTest::qWait(0);
        const auto forms = m->findChildren<ClientFormDialog*>();
        // Exactly one form is accepted. None, or a second one left open under the same manager,
        // gives null.
        return forms.size() == 1 ? forms.front() : nullptr;
    }
    // Selects the row first, because the manager takes the client to edit from its selection. A
    // name that is not listed returns null before any click.
    ClientFormDialog* open_edit(ClientManager* m, const QString& name) {
        const int row = row_of(m, name);
        if (row < 0) return nullptr;
        click_row(m, row);
        return qobject_cast<ClientFormDialog*>(m->_open_client_form(true));
    }
    // The wait lets a pending close or deletion take effect. A QPointer becomes null when its
    // object is destroyed, so a deleted form and a merely hidden one both count as closed.
    static bool is_open(const QPointer<ClientFormDialog>& form) {
        QTest::qWait(0);
        return form && form->isVisible();
    }
};

TEST_F(ClientFormTest, ANewClientStartsFromDefaultsAndStoresThem) {
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    expect_centred_modal(form, "Ficha de Cliente", QSize(480, 650));

    QStringList types;
    // A string_view need not end in a zero byte, so its size is passed along with the data.
    for (std::string_view t : DOCUMENTOS_USUARIOS) types << QString::fromUtf8(t.data(), t.size());
    QStringList offered;
    for (int i = 0; i < combo(form, "combo_tipo_documento")->count(); ++i)
        offered << combo(form, "combo_tipo_documento")->itemText(i);
    // Compares the order as well as the contents: the combo must offer the types exactly as the
    // constant lists them.
    EXPECT_EQ(offered, types);
    EXPECT_EQ(combo(form, "combo_tipo_documento")->currentText(), "V");
    // Number and limit start empty, their hints in sight.
    EXPECT_EQ(entry(form, "entry_documento")->text(), "");
    EXPECT_EQ(entry(form, "entry_documento")->placeholderText(), "Número, p. ej. 12345678");
    EXPECT_EQ(entry(form, "entry_limite")->text(), "");
    EXPECT_EQ(entry(form, "entry_limite")->placeholderText(), "0,00");
    EXPECT_EQ(entry(form, "entry_nombre")->text(), "");
    EXPECT_EQ(combo(form, "combo_estado")->currentText(), "Activo");
    EXPECT_EQ(combo(form, "combo_estado")->count(), 2);
    EXPECT_EQ(combo(form, "combo_estado")->itemText(1), "Bloqueado");

    // Name, number and telephone are trimmed before they are stored; an
    // empty limit is 0.
    fill(form, "entry_nombre", "  Luis Mora ");
    fill(form, "entry_documento", "7654321 ");
    fill(form, "entry_telefono", " 0416-1234567 ");
    // Taken before the save, since form itself may dangle once the window has closed.
    QPointer<ClientFormDialog> guard(form);
    click(form, "btn_guardar");
    // The whole list is compared, so an additional dialog would fail the test as well.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Operación completada"}}));
    EXPECT_FALSE(is_open(guard)) << "the form stayed open after saving";

    // The client just saved has the highest id, as ids ascend and nothing else inserts here.
    const std::int64_t id = server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    EXPECT_EQ(stored_text(id, "cliente_nombre"), "Luis Mora");
    // The stored document is the type, a dash and the trimmed number: "V" and "7654321 " become
    // "V-7654321".
    EXPECT_EQ(stored_text(id, "cliente_numero_documento"), "V-7654321");
    EXPECT_EQ(stored_text(id, "cliente_telefono"), "0416-1234567");
    EXPECT_EQ(stored_text(id, "cliente_limite_credito"), "0.00");
    EXPECT_EQ(stored_text(id, "cliente_estado"), "Activo");
    EXPECT_GE(row_of(m, "Luis Mora"), 0) << "the list was not reloaded";
}

// A click into the number or the limit and the keys typed: what is stored is
// what was typed, with nothing before it, and the limit takes a decimal comma.
TEST_F(ClientFormTest, WhatIsTypedAfterAClickIsAllTheNumberAndTheLimitHold) {
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    // Only an active window can hold the keyboard focus, and the lambda below checks the focus
    // after each click.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // An ASSERT inside a lambda leaves only the lambda, not the test. The stored values checked at
    // the end would still show that the typing went wrong.
    const auto click_and_type = [&](const char* name, const char* keys) {
        QLineEdit* e = entry(form, name);
        // A click in the middle puts the cursor wherever existing text allows. Any prefilled value
        // would therefore mix with the typed keys and show up in the checks below.
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), e) << name;
        QTest::keyClicks(e, keys);
    };
    click_and_type("entry_nombre", "Rosa Parra");
    // The leading zero must survive, which it does only if the number is handled as text.
    click_and_type("entry_documento", "045678");
    click_and_type("entry_limite", "150,5");
    EXPECT_EQ(entry(form, "entry_documento")->text(), "045678");
    click(form, "btn_guardar");
    EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Operación completada"));
    const std::int64_t id = server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    EXPECT_EQ(stored_text(id, "cliente_numero_documento"), "V-045678");
    // "150,5" is read with the comma as decimal sign and stored with two decimals.
    EXPECT_EQ(stored_text(id, "cliente_limite_credito"), "150.50");
}

TEST_F(ClientFormTest, TheDocumentIsSplitAtTheFirstDashAndSavedBackUnchanged) {
    struct Case {
        std::string stored;
        QString type;
        QString number;
        std::string saved;  // after saving the form unchanged
    };
    // Only the first dash separates: "J-00000000-0" gives J and "00000000-0", and joining them
    // again restores the stored text. The one case that changes is "12345678", which gains the
    // prefix "V-" on saving.
    const std::vector<Case> cases = {
        {"J-00000000-0", "J", "00000000-0", "J-00000000-0"},
        {"E-8765432", "E", "8765432", "E-8765432"},
        {"12345678", "V", "12345678", "V-12345678"},  // no dash: type V
        {"X-77", "X", "77", "X-77"},                  // an unusual prefix is kept
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stored);
        // Clients of earlier rounds stay in the table, so each round needs its own name for
        // open_edit() to find the right row.
        const QString name = QStringLiteral("Cliente %1").arg(i);
        const std::int64_t id = add_client(name.toStdString(), c.stored, "0212-0000000", 75.5);
        // Opened after the client was added, so that the list contains it.
        ClientManager* m = open_management();
        ClientFormDialog* form = open_edit(m, name);
        ASSERT_NE(form, nullptr);
        expect_centred_modal(form, "Editar Cliente", QSize(480, 650));
        EXPECT_EQ(combo(form, "combo_tipo_documento")->currentText(), c.type);
        EXPECT_EQ(entry(form, "entry_documento")->text(), c.number);
        EXPECT_EQ(entry(form, "entry_nombre")->text(), name);
        EXPECT_EQ(entry(form, "entry_telefono")->text(), "0212-0000000");
        // The limit of 75.5 is shown with two decimals and a point. The form must accept its own
        // text again, as the unchanged save below proves.
        EXPECT_EQ(entry(form, "entry_limite")->text(), "75.50");
        // Without this, the success box of an earlier round could satisfy the check that follows.
        dialogs_->clear_calls();
        click(form, "btn_guardar");
        EXPECT_TRUE(dialogs_->saw(DialogKind::info, "Éxito", "Operación completada"));
        EXPECT_EQ(stored_text(id, "cliente_numero_documento"), c.saved);
        EXPECT_EQ(stored_text(id, "cliente_limite_credito"), "75.50");
        EXPECT_EQ(stored_text(id, "cliente_nombre"), name.toStdString());
    }
}

TEST_F(ClientFormTest, EditStoresTheChangedFieldsAndState) {
    const std::int64_t id = add_client("Ana Pérez", "V-12345678", "0412-1112233", 50);
    // The test sets this column directly and never enters it in the form. It must come through the
    // edit untouched, which shows that saving does not blank columns it was not given.
    server().exec("UPDATE cliente SET cliente_apellido = 'Gómez' WHERE cliente_id = ?",
                  {Value(static_cast<long long>(id))});
    ClientManager* m = open_management();
    ClientFormDialog* form = open_edit(m, "Ana Pérez");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cliente_id(), id);
    fill(form, "entry_nombre", "Ana María Pérez");
    combo(form, "combo_tipo_documento")->setCurrentText("E");
    fill(form, "entry_documento", "555");
    fill(form, "entry_telefono", "0424-0000001");
    // A decimal point works here just as the comma does for a new client.
    fill(form, "entry_limite", "250.5");
    combo(form, "combo_estado")->setCurrentText("Bloqueado");
    click(form, "btn_guardar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Operación completada"}}));
    EXPECT_EQ(stored_text(id, "cliente_nombre"), "Ana María Pérez");
    EXPECT_EQ(stored_text(id, "cliente_numero_documento"), "E-555");
    EXPECT_EQ(stored_text(id, "cliente_telefono"), "0424-0000001");
    EXPECT_EQ(stored_text(id, "cliente_limite_credito"), "250.50");
    EXPECT_EQ(stored_text(id, "cliente_estado"), "Bloqueado");
    EXPECT_EQ(stored_text(id, "cliente_apellido"), "Gómez");
    // Ana and the one client that was there before her.
    EXPECT_EQ(client_count(), 2u) << "an edit created a client";

    const int row = row_of(m, "Ana María Pérez");
    ASSERT_GE(row, 0) << "the list was not reloaded";
    // Column 4 shows the limit and column 6 the state, both read from the reloaded list.
    EXPECT_EQ(table(m)->model()->index(row, 4).data().toString(), "$ 250.50");
    EXPECT_EQ(table(m)->model()->index(row, 6).data().toString(), "Bloqueado");
}

TEST_F(ClientFormTest, ChecksTheLimitFirstThenNameAndNumber) {
    const QString limit = "El campo \"Límite de Crédito ($)\"";
    // A limit that cannot be read gives a warning, whereas a missing name or number gives an
    // error. The kind of box is part of what each case expects.
    const DialogCall not_a_number{DialogKind::warning, "Atención",
                                  limit + " pide un número, como 12,50 o 12.50."};
    const DialogCall required{DialogKind::error, "Error", "Nombre y documento son obligatorios"};
    struct Case {
        const char* label;
        QString name, number, limit;
        DialogCall error;
    };
    // The first case breaks two rules at once, and the limit is the one reported, which fixes the
    // order of the checks. "1,500" is refused rather than guessed, since it could mean 1500 or
    // 1,5. In the last case the empty limit is acceptable, so the missing number is what gets
    // reported.
    const std::vector<Case> cases = {
        {"bad limit with empty name", "", "123", "abc", not_a_number},
        {"negative limit",
         "Ana",
         "123",
         "-5",
         {DialogKind::warning, "Atención", limit + " no admite números negativos."}},
        {"limit of unclear thousands",
         "Ana",
         "123",
         "1,500",
         {DialogKind::warning, "Atención",
          limit + " no deja claro si \"1,500\" es 1500 o 1,5: escriba 1500 o 1,5."}},
        {"empty name", "", "123", "5", required},
        {"blank name", "   ", "123", "5", required},
        {"empty number", "Ana", "", "5", required},
        {"empty number and limit", "Ana", "", "", required},
    };
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    QPointer<ClientFormDialog> guard(form);
    const std::size_t before = client_count();
    // One form serves all cases. Each round sets all three entries, so nothing carries over from
    // the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fill(form, "entry_nombre", c.name);
        fill(form, "entry_documento", c.number);
        fill(form, "entry_limite", c.limit);
        dialogs_->clear_calls();
        click(form, "btn_guardar");
        EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{c.error}));
        // Fatal, because the next round would otherwise fill a form that is gone.
        ASSERT_TRUE(is_open(guard)) << "the form closed after a refused save";
    }
    EXPECT_EQ(client_count(), before);
}

// A store refusal names the field as the form labels it, not its column.
TEST_F(ClientFormTest, AnOverlongFieldIsNamedAsTheFormLabelsIt) {
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    QPointer<ClientFormDialog> guard(form);
    fill(form, "entry_nombre", "Ana");
    fill(form, "entry_documento", "123");
    // 256 characters, one more than the column admits.
    fill(form, "entry_telefono", QString(256, QLatin1Char('4')));
    click(form, "btn_guardar");
    EXPECT_EQ(
        dialogs_->calls(),
        (std::vector<DialogCall>{{DialogKind::error, "Error",
                                  "El campo \"Teléfono\" admite como máximo 255 caracteres"}}));
    EXPECT_TRUE(is_open(guard));
}

// The required check looks at the number as typed, so three blanks pass it. Trimming comes
// afterwards and leaves nothing behind the dash: "G" + "-" + "" is stored as "G-".
TEST_F(ClientFormTest, ANumberOfBlanksPassesTheCheckAndStoresTypeAndDash) {
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    fill(form, "entry_nombre", "Pedro");
    combo(form, "combo_tipo_documento")->setCurrentText("G");
    fill(form, "entry_documento", "   ");
    fill(form, "entry_limite", " 12.3451 ");
    click(form, "btn_guardar");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Éxito", "Operación completada"}}));
    const std::int64_t id = server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    EXPECT_EQ(stored_text(id, "cliente_nombre"), "Pedro");
    EXPECT_EQ(stored_text(id, "cliente_numero_documento"), "G-");
    // The blanks around the limit are ignored and the value is rounded to cents: 12.3451 becomes
    // 12.35, where cutting it off would give 12.34.
    EXPECT_EQ(stored_text(id, "cliente_limite_credito"), "12.35");
}

TEST_F(ClientFormTest, AnUnreadableRowOpensWithNewValuesAndTheFailedSaveKeepsTheForm) {
    // The document type J and the limit 90 differ from a new form's values, so the checks below
    // can tell defaults from data of this client.
    const std::int64_t id = add_client("Ana Pérez", "J-1-2", "0412", 90);
    ClientManager* m = open_management();
    click_row(m, row_of(m, "Ana Pérez"));
    // Deleted behind the manager's back after the row was selected. The list still shows the
    // client, so the form opens for an id that the store no longer has.
    server().exec("DELETE FROM cliente WHERE cliente_id = ?", {Value(static_cast<long long>(id))});
    auto* form = qobject_cast<ClientFormDialog*>(m->_open_client_form(true));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Editar Cliente");
    EXPECT_EQ(entry(form, "entry_nombre")->text(), "");
    EXPECT_EQ(combo(form, "combo_tipo_documento")->currentText(), "V");
    EXPECT_EQ(entry(form, "entry_documento")->text(), "");
    EXPECT_EQ(entry(form, "entry_limite")->text(), "");
    // Opening goes on with the values of a new client, and the failed read is only logged. The
    // title still says it is an edit.
    EXPECT_EQ(combo(form, "combo_estado")->currentText(), "Activo");
    EXPECT_TRUE(log_.contains_fragment(spdlog::level::err, "No se pudo leer el cliente"));

    fill(form, "entry_nombre", "Ana Pérez");
    fill(form, "entry_documento", "1");
    QPointer<ClientFormDialog> guard(form);
    click(form, "btn_guardar");
    const auto errors = dialogs_->calls_of(DialogKind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_FALSE(errors[0].text.isEmpty());
    EXPECT_TRUE(dialogs_->calls_of(DialogKind::info).empty());
    EXPECT_TRUE(is_open(guard)) << "the form closed after a failed save";
    // Saving has to remain an update of the missing id. Falling back to an insert would create the
    // client again.
    EXPECT_TRUE(stored(id).empty()) << "the save brought the deleted client back";
}

TEST_F(ClientFormTest, LayoutTextsAndTheSaveButtonColour) {
    ClientManager* m = open_management();
    ClientFormDialog* form = open_new(m);
    ASSERT_NE(form, nullptr);
    // Gives the layout time to settle before sizes and pixels are read.
    QTest::qWait(20);
    const std::vector<QString> labels = {
        "DATOS DEL CLIENTE", "Nombre Completo:",       "Identificación (Cédula/RIF):",
        "Teléfono:",         "Límite de Crédito ($):", "Estado del Cliente:"};
    QStringList shown;
    for (const QLabel* l : form->findChildren<QLabel*>()) shown << l->text();
    // Looks for each text among all labels, so neither their order nor additional labels matter.
    for (const QString& text : labels) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    for (const char* name : {"entry_nombre", "entry_documento", "entry_telefono", "entry_limite"})
        EXPECT_FALSE(entry(form, name)->accessibleName().isEmpty()) << name;
    for (const char* name : {"combo_tipo_documento", "combo_estado"})
        EXPECT_FALSE(combo(form, name)->accessibleName().isEmpty()) << name;
    EXPECT_EQ(entry(form, "entry_nombre")->width(), 380);
    EXPECT_EQ(combo(form, "combo_tipo_documento")->width(), 100);

    QPushButton* save_button = button(form, "btn_guardar");
    EXPECT_EQ(save_button->text(), "GUARDAR CAMBIOS");
    EXPECT_EQ(save_button->size(), QSize(380, 50));
    EXPECT_EQ(save_button->font().pointSize(), 15);
    EXPECT_TRUE(save_button->font().bold());
    // Grabbed as part of the whole window: the button shows below the body.
    const QImage window = form->grab().toImage();
    // A point halfway across the button and 4 pixels below its top edge. It meets the button's
    // background above the lettering, so the colour read is that of the face.
    const QPoint face = save_button->mapTo(form, QPoint(save_button->width() / 2, 4));
    EXPECT_TRUE(colour_is(window.pixelColor(face), "#10b981"));
    auto* heading = form->findChild<QLabel*>("lbl_datos_cliente");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font().pointSize(), 22);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_TRUE(image_has_colour(heading->grab().toImage(), hex(Theme::PRIMARY), 10));
    // The manager's window steps aside, so the pointer reaches the form.
    m->window()->move(form->frameGeometry().right() + 50, 0);
    // The pointer first goes to a corner of the form, so the following move really enters the
    // button and triggers its hover state. The same point is then read again, which leaves
    // hovering as the reason for the new colour.
    QTest::mouseMove(form, QPoint(2, 2));
    QCoreApplication::processEvents();
    QTest::mouseMove(save_button, save_button->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(colour_is(form->grab().toImage().pixelColor(face), "#059669")) << "hover colour";
}

}  // namespace
}  // namespace pos::test
