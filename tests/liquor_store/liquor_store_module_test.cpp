/*
 * Follows liquor deposits from the window that records them to the one that hands them out, and
 * covers the search in the list and the lookup behind the drop-downs. A screen test seeds rows,
 * calls build(), acts through fields and buttons, then compares the message, the list and the
 * stored row. For a refusal it also checks that the same window is still open and that the stored
 * amounts have not moved. Messages are compared word for word, so new wording in the windows has
 * to be matched here. The ChoiceListModel test needs neither screen nor database.
 */
#include <string>
#include <vector>

#include "liquor_fixture.h"

namespace pos::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
const char* const NOW = "03/03/2025 14:05";  // the fixture's clock

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LiquorScreenTest : public LiquorTest {};

TEST_F(LiquorScreenTest, RecordADepositFromAPurchaseAndHandPartOfItOut) {
    const auto ana = client("Ana", "V-12345");
    const auto ron = product("Ron Añejo");
    const auto queso = product("Queso", "Kilogramo");
    const auto cerveza = product("Cerveza", "Caja");
    // The half kilo of cheese is in the sale so that its absence from the purchases below proves
    // something.
    sale("V-20250301100000", ana, {{ron, "2"}, {queso, "0.5"}, {cerveza, "1"}});
    build();
    EXPECT_TRUE(shown().empty());

    DepositDialog* d = open_deposit();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Nuevo Registro de Consumo");
    // Wider than two equal columns: the purchases show whole ticket codes.
    EXPECT_EQ(d->size(), QSize(1150, 650));
    // Index -1 means that nothing is chosen, the state in which a drop-down shows its placeholder.
    EXPECT_EQ(d->client_combo()->currentIndex(), -1);
    EXPECT_EQ(d->client_combo()->placeholderText(), "Seleccione un cliente...");
    EXPECT_EQ(d->product_combo()->placeholderText(), "Seleccione producto...");
    // Goods sold by weight are never kept on deposit.
    EXPECT_EQ(offered(d->product_combo()),
              (std::vector<std::string>{std::to_string(cerveza) + " - Cerveza (Caja)",
                                        std::to_string(ron) + " - Ron Añejo (Botella)"}));

    pick(d->client_combo(), QString::number(ana) + " - ");
    EXPECT_EQ(d->client_combo()->currentText(), QString::number(ana) + " - Ana");
    // Fatal, because the checks that follow read row 0.
    ASSERT_EQ(d->purchases()->rowCount(), 2) << "the cheese is not listed";
    EXPECT_EQ(d->purchases()->index(0, RecentPurchaseModel::PRODUCTO).data().toString(),
              "Ron Añejo");
    EXPECT_EQ(d->purchases()->index(0, RecentPurchaseModel::CANT).data().toString(), "2");
    EXPECT_EQ(d->purchases()->index(0, RecentPurchaseModel::TICKET).data().toString(),
              "V-20250301100000");
    EXPECT_EQ(d->purchases()->index(0, RecentPurchaseModel::FECHA).data().toString(), "2025-03-01");

    // Row 0 is the rum. One double click has to fill three fields: the product, the quantity, and
    // the notes with the ticket code.
    double_click_purchase(d, 0);
    EXPECT_EQ(d->product_combo()->currentText(), QString::number(ron) + " - Ron Añejo (Botella)");
    EXPECT_EQ(find<QLineEdit>(d, "entry_cantidad")->text(), "2");
    EXPECT_EQ(find<QLineEdit>(d, "entry_notas")->text(), "Cargado de Venta V-20250301100000");

    click(d, "btn_confirmar_deposito");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Depósito registrado"}));
    // From here on `d` must not be used, as its window is gone.
    EXPECT_EQ(screen_->deposit_dialog(), nullptr) << "the window closes";
    const auto id = server().scalar("SELECT MAX(deposito_id) FROM licoreria_deposito").to_int();
    const std::string sid = std::to_string(id);
    // The three amounts are deposited, handed out and left: 2, 0 and 2.
    EXPECT_EQ(shown(), (Rows{{sid, "Ana ", "Ron Añejo", "2", "0", "2", NOW, "Activo"}}));
    const auto rows = server().records(
        "SELECT cliente_id, producto_id, venta_codigo, notas FROM licoreria_deposito");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("cliente_id").to_int(), ana);
    EXPECT_EQ(rows[0].at("producto_id").to_int(), ron);
    EXPECT_TRUE(rows[0].at("venta_codigo").is_null()) << "the sale is named in the notes only";
    EXPECT_EQ(rows[0].at("notas").to_string(), "Cargado de Venta V-20250301100000");

    DispatchDialog* dispatch = open_dispatch(0);
    ASSERT_NE(dispatch, nullptr);
    EXPECT_EQ(dispatch->windowTitle(), "Procesar Despacho");
    EXPECT_EQ(dispatch->size(), QSize(400, 300));
    EXPECT_EQ(find<QLabel>(dispatch, "lbl_cliente")->text(), "Cliente: Ana ");
    EXPECT_EQ(find<QLabel>(dispatch, "lbl_licor")->text(), "Licor: Ron Añejo");
    EXPECT_EQ(find<QLabel>(dispatch, "lbl_disponible")->text(), "Disponible: 2");
    EXPECT_EQ(dispatch->entry()->text(), "1");
    // The 1 already in the field is accepted as it stands, so 2 - 1 = 1 is left and the deposit
    // stays "Activo".
    click(dispatch, "btn_confirmar_entrega");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Despacho procesado"}));
    EXPECT_EQ(screen_->dispatch_dialog(), nullptr);
    EXPECT_EQ(shown(), (Rows{{sid, "Ana ", "Ron Añejo", "2", "1", "1", NOW, "Activo"}}));
    // The table keeps three decimals, while the list shows the same amount as "1".
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"1.000", "Activo"}));
}

// Takes a deposit of 3 with 1 already handed out to its end: asking for 2.5 is refused, 2 finishes
// it, and a further attempt brings a message instead of a window.
TEST_F(LiquorScreenTest, AFullyHandedOutDepositOnlyInforms) {
    const auto ana = client("Ana", "V-1");
    const auto id = deposit(ana, product("Ron"), "3", "1");
    build();
    const std::string sid = std::to_string(id);
    EXPECT_EQ(shown(), (Rows{{sid, "Ana ", "Ron", "3", "1", "2", NOW, "Activo"}}));

    // No row has been selected since build(), so the button has nothing to work on.
    click(screen_.get(), "btn_despachar");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::warning, "Aviso", "Seleccione una cuenta de consumo"}));
    EXPECT_EQ(screen_->dispatch_dialog(), nullptr);

    // 2.5 of the 2 held is refused on screen; the window stays open.
    DispatchDialog* d = open_dispatch(0);
    ASSERT_NE(d, nullptr);
    hand_out(d, "2.5");
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error", "No puede despachar más de lo disponible."}));
    // Comparing with `d` itself shows that the first window survived, not that a new one took its
    // place.
    EXPECT_EQ(screen_->dispatch_dialog(), d);
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"1.000", "Activo"}));

    // 1 + 2 = 3 reaches the total exactly, and that turns the state to "Finalizado".
    hand_out(d, "2");
    EXPECT_EQ(shown(), (Rows{{sid, "Ana ", "Ron", "3", "3", "0", NOW, "Finalizado"}}));
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"3.000", "Finalizado"}));

    // With earlier calls cleared, the whole list can be compared below, which also catches a
    // second message that last() would hide.
    dialogs_->clear_calls();
    EXPECT_EQ(open_dispatch(0), nullptr);
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{{DialogKind::info, "Aviso",
                                        "Esta cuenta ya ha sido despachada en su totalidad."}}));
}

TEST_F(LiquorScreenTest, BadHandOutQuantitiesAreRefusedAndTheWindowStays) {
    const auto id = deposit(client("Ana", "V-1"), product("Ron"), "3");
    build();
    DispatchDialog* d = open_dispatch(0);
    ASSERT_NE(d, nullptr);
    const QString field = "El campo \"Cantidad a entregar ahora\"";
    const QString pide = field + " pide un número, como 0,750 o 0.750.";
    // Each typed text with the one message it must bring. Text that yields no usable number gets
    // the same answer whether it is empty, letters or 1e309, which is beyond the range of a
    // double. "3,01" is the closest miss: the comma is the decimal mark, and it asks for 0.01 more
    // than the 3 held.
    const std::pair<const char*, DialogCall> cases[] = {
        {"0", {DialogKind::warning, "Atención", field + " debe ser mayor que 0."}},
        {"-3", {DialogKind::warning, "Atención", field + " debe ser mayor que 0."}},
        {"abc", {DialogKind::warning, "Atención", pide}},
        {"1e309", {DialogKind::warning, "Atención", pide}},
        {"", {DialogKind::warning, "Atención", pide}},
        {"3,01", {DialogKind::error, "Error", "No puede despachar más de lo disponible."}},
        {"4", {DialogKind::error, "Error", "No puede despachar más de lo disponible."}},
    };
    // One window serves every case, so each refusal must also leave it fit for the next attempt.
    for (const auto& [typed, call] : cases) {
        dialogs_->clear_calls();
        hand_out(d, typed);
        EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{call})) << typed;
        EXPECT_EQ(screen_->dispatch_dialog(), d) << typed;
    }
    // None of the refused attempts reached the store.
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"0.000", "Activo"}));

    // Another till hands out 2 meanwhile: the store refuses what the list
    // still allowed, and says why.
    ASSERT_TRUE(db().dispatch_liquor(id, 2).ok);
    dialogs_->clear_calls();
    // The list still says 3, so 2 passes the window's own check. The store has 3 - 2 = 1 left and
    // refuses, and its different wording shows which of the two checks answered.
    hand_out(d, "2");
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::error, "Error", "La cantidad a despachar excede el disponible"}}));
    EXPECT_EQ(screen_->dispatch_dialog(), d);
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"2.000", "Activo"}));

    // Fractions are accepted.
    hand_out(d, "0.5");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Despacho procesado"}));
    // 2 + 0.5 = 2.5 of 3, so the deposit is still open.
    EXPECT_EQ(stored(id), (std::pair<std::string, std::string>{"2.500", "Activo"}));
}

TEST_F(LiquorScreenTest, ANewDepositNeedsClientProductAndAQuantityAboveZero) {
    const auto ana = client("Ana", "V-1");
    const auto ron = product("Ron");
    build();
    DepositDialog* d = open_deposit();
    ASSERT_NE(d, nullptr);
    QLineEdit* cantidad = find<QLineEdit>(d, "entry_cantidad");
    // A single message covers a missing client, a missing product, or both.
    const DialogCall choose{DialogKind::error, "Error",
                            "Asegúrese de seleccionar cliente/producto y cantidad válida"};
    const QString field = "El campo \"Cantidad a Guardar\"";
    const DialogCall above_zero{DialogKind::warning, "Atención", field + " debe ser mayor que 0."};
    const DialogCall pide{DialogKind::warning, "Atención",
                          field + " pide un número, como 0,750 o 0.750."};

    struct Case {
        bool with_client, with_product;
        const char* cantidad;
        DialogCall refusal;
    };
    // The cases without a client or a product carry a valid quantity, so only the missing choice
    // can be the reason. The others have both choices and fail on the quantity alone; 1000000000
    // lies just above the highest amount accepted.
    const Case cases[] = {
        {false, false, "1", choose},
        {false, true, "1", choose},
        {true, false, "1", choose},
        {true, true, "0", above_zero},
        {true, true, "-1", above_zero},
        {true, true, "doce", pide},
        {true, true, "1e309", pide},
        {true, true, "", pide},
        {true,
         true,
         "1000000000",
         {DialogKind::warning, "Atención", field + " admite como máximo 999,999,999.999."}},
    };
    for (const Case& c : cases) {
        // Names the case in every failure below, since the loop runs the same checks each time.
        SCOPED_TRACE(std::string(c.cantidad) + (c.with_client ? " client" : "") +
                     (c.with_product ? " product" : ""));
        // Without this, a client or product picked in one case would still be chosen in the next,
        // and the cases that leave one out would test nothing.
        click(d, "btn_limpiar");
        if (c.with_client) pick(d->client_combo(), QString::number(ana) + " - ");
        if (c.with_product) pick(d->product_combo(), QString::number(ron) + " - ");
        retype(d, "entry_cantidad", c.cantidad);
        dialogs_->clear_calls();
        click(d, "btn_confirmar_deposito");
        EXPECT_EQ(dialogs_->calls(), (std::vector<DialogCall>{c.refusal}));
        EXPECT_EQ(screen_->deposit_dialog(), d);
    }
    // Asked of the table, because a refusal on screen alone would not prove that no deposit was
    // written.
    EXPECT_EQ(deposit_count(), 0);

    // "LIMPIAR" puts every field back.
    pick(d->client_combo(), QString::number(ana) + " - ");
    pick(d->product_combo(), QString::number(ron) + " - ");
    retype(d, "entry_notas", "solo hielo");
    click(d, "btn_limpiar");
    EXPECT_EQ(d->client_combo()->currentIndex(), -1);
    EXPECT_EQ(d->product_combo()->currentIndex(), -1);
    // The field still held 1000000000 from the last refused case, so this shows a real return to
    // the starting value.
    EXPECT_EQ(cantidad->text(), "1");
    EXPECT_TRUE(find<QLineEdit>(d, "entry_notas")->text().isEmpty());
    EXPECT_EQ(d->purchases()->rowCount(), 0);

    // A fraction typed by hand, with notes.
    pick(d->client_combo(), QString::number(ana) + " - ");
    pick(d->product_combo(), QString::number(ron) + " - ");
    retype(d, "entry_cantidad", "1,5");
    retype(d, "entry_notas", "Botella en barra");
    click(d, "btn_confirmar_deposito");
    EXPECT_EQ(dialogs_->last(), (DialogCall{DialogKind::info, "Éxito", "Depósito registrado"}));
    EXPECT_EQ(shown().size(), 1u);
    // "1,5" was typed with a comma and is stored as one and a half, to three decimals.
    EXPECT_EQ(server().scalar("SELECT cantidad_total FROM licoreria_deposito").to_string(),
              "1.500");
}

// The purchase names its product by id; a name that other products share
// does not mislead the choice.
TEST_F(LiquorScreenTest, ADoubleClickedPurchaseChoosesItsOwnProduct) {
    const auto ana = client("Ana", "V-1");
    // Its name contains "Ron Añejo" and it is seeded first, so a choice made by name alone could
    // land here instead of on the product that was sold.
    product("Ron Añejo Especial");
    const auto ron = product("Ron Añejo");
    product("Ron Añejo Reserva");
    sale("V-1", ana, {{ron, "6"}});
    build();
    DepositDialog* d = open_deposit();
    ASSERT_NE(d, nullptr);
    pick(d->client_combo(), QString::number(ana) + " - ");
    double_click_purchase(d, 0);
    EXPECT_EQ(d->product_combo()->currentText(), QString::number(ron) + " - Ron Añejo (Botella)");
    EXPECT_EQ(find<QLineEdit>(d, "entry_cantidad")->text(), "6");

    // A client without purchases leaves the list empty.
    pick(d->client_combo(), "1 - ");
    // This client is not seeded by the test; choosing it must remove Ana's purchase from the list,
    // not leave it standing.
    EXPECT_EQ(d->purchases()->rowCount(), 0);
}

TEST(ChoiceListModel, FindsByIdFirstThenByName) {
    ChoiceListModel m;
    // The longer name comes first on purpose: by name alone "Ron Añejo" would give row 0, so row 1
    // for id 12 proves that the id is tried before the name.
    m.set_choices({{3, "3 - Ron Añejo Especial (Botella)"}, {12, "12 - Ron Añejo (Botella)"}});
    EXPECT_EQ(m.find(12, "Ron Añejo"), 1);
    EXPECT_EQ(m.find(99, "Ron Añejo"), 0) << "no such id: the first name that contains it";
    EXPECT_EQ(m.find(99, "Vodka"), -1);
    // With no name to fall back on, an unknown id finds nothing.
    EXPECT_EQ(m.find(99), -1);
    EXPECT_EQ(m.id_at(1), 12);
    // Two choices fill rows 0 and 1, so row 2 is the first past the end and has no id.
    EXPECT_EQ(m.id_at(2), std::nullopt);
}

TEST_F(LiquorScreenTest, SearchMatchesFirstNameProductAndDocumentAndClears) {
    const auto ana = client("Ana", "V-12345");
    const auto jose = client("José", "E-777");
    const auto ron = product("Ron Añejo");
    const auto vodka = product("Vodka");
    // Ana has two products and José shares one of them, so a search by person and a search by
    // product give different sets.
    const auto a1 = deposit(ana, ron, "1");
    const auto a2 = deposit(ana, vodka, "2");
    const auto j1 = deposit(jose, ron, "3");
    build();
    QLineEdit* search = find<QLineEdit>(screen_.get(), "entry_buscar_deposito");
    EXPECT_EQ(search->placeholderText(), "Buscar cliente o botella...");
    // Reads the ids from the first column of the list as shown, so each call reflects the search
    // in force at that moment.
    const auto ids = [this] {
        std::vector<std::int64_t> out;
        for (const auto& row : shown()) out.push_back(std::stoll(row[0]));
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{a1, a2, j1}));

    // Part of a text is enough and case does not matter: "jos" finds José and "vod" finds Vodka.
    // "12345" is found inside the document V-12345 and so brings both of Ana's deposits, while
    // "nadie" leaves the list empty.
    const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
        {"12345", {a1, a2}}, {"777", {j1}}, {"jos", {j1}}, {"vod", {a2}}, {"nadie", {}},
    };
    for (const auto& [typed, expected] : cases) {
        // No search button is pressed; typing alone has to narrow the list.
        retype(screen_.get(), "entry_buscar_deposito", typed);
        EXPECT_EQ(ids(), expected) << typed;
    }
    click(screen_.get(), "btn_limpiar_busqueda");
    EXPECT_TRUE(search->text().isEmpty());
    // The last search had left no rows, so the full list here shows that clearing brings
    // everything back in the same order.
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{a1, a2, j1}));
}

}  // namespace
}  // namespace pos::test
