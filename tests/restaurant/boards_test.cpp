// The kitchen and delivery boards: cards three to a row, oldest first, with
// their lines and waiting time; "listo" and "entregado", also when another
// till moved the order on since the board was drawn.

#include <string>
#include <vector>

#include <QLabel>

#include "restaurant_fixture.h"

namespace pos::test {
namespace {

// Covers the kitchen and delivery boards by comparing what the screen draws with what the store
// holds. The tests first make orders through the fixture and adjust their rows in SQL, then call
// build() and show a tab, so the boards find those rows when they read. Cards and buttons are
// found by object names that carry the order id, which ties each widget to its row. Clicks go
// through the screen, and their effect is checked both in orden_estado and in the cards left on
// the boards.
class BoardsTest : public RestaurantTest {
  protected:
    void SetUp() override {
        RestaurantTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // products would be added on a half-prepared fixture.
        if (HasFatalFailure()) return;
        pollo_ = add_product("P-001", "Pollo Asado", 3.50, 20);
        queso_ = add_product("Q-001", "Queso Blanco", 8.00, 5, "Kilogramo");
    }
    // The lookup goes by object name on every call, so it also works after a redraw has replaced
    // the cards. A null result is how the tests see that an order has no card.
    QWidget* order_card(std::int64_t orden) const {
        return find<QWidget>(QStringLiteral("orden_card_%1").arg(orden));
    }
    // Gives the card's top left corner in the board's coordinates, so cards can be compared
    // whatever layout they sit in. The card must exist and be a descendant of the board, because
    // neither is checked here.
    QPoint pos_in(OrderBoard* board, std::int64_t orden) const {
        return order_card(orden)->mapTo(board, QPoint());
    }
    // Writes the row directly, without the screen's buttons, so a board that is already drawn does
    // not learn of the change. The tests call it before build().
    void set_estado(std::int64_t orden, const std::string& estado) {
        server().exec("UPDATE restaurante_orden SET orden_estado = ? WHERE orden_id = ?",
                      {estado, orden});
    }

    std::int64_t pollo_ = 0;
    std::int64_t queso_ = 0;
};

TEST_F(BoardsTest, TheKitchenShowsUnfinishedOrdersOldestFirstThreeToARow) {
    std::vector<std::int64_t> kitchen;
    // The vector keeps the expected ids in order of creation, which is also the expected order of
    // the cards. The ready and the served order are made between the second and third entries, so
    // the positions below also show that they leave no gap.
    kitchen.push_back(
        order_with(mesa("1", "Salón"), {{pollo_, "2", "3.50"}, {queso_, "0.75", "8"}}));
    kitchen.push_back(order_with(mesa("2", "Terraza")));  // no lines yet: still shown
    const auto listo = order_with(mesa("3"), {{pollo_, "1", "3.50"}});
    const auto entregado = order_with(mesa("4"), {{pollo_, "1", "3.50"}});
    kitchen.push_back(order_with(mesa("5")));
    kitchen.push_back(order_with(mesa("6")));
    set_estado(kitchen[1], "en_preparacion");
    set_estado(listo, "listo");
    set_estado(entregado, "entregado");
    build();
    show_tab("Cocina (Pedidos en curso)");

    OrderBoard* board = screen().kitchen();
    EXPECT_EQ(text_of(board, "lbl_titulo_board"), "Monitor de Cocina");
    // Six orders exist and two are past the kitchen, which leaves four. The check is fatal because
    // the positions below need all four cards.
    ASSERT_EQ(board->shown_count(), 4);
    for (auto id : {listo, entregado}) EXPECT_EQ(order_card(id), nullptr);
    QWidget* first = order_card(kitchen[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text_of(first, "lbl_orden_header"), QStringLiteral("ORDEN #%1").arg(kitchen[0]));
    EXPECT_EQ(text_of(first, "lbl_orden_mesa"), "MESA 1");
    EXPECT_EQ(text_of(first, "lbl_orden_ubicacion"), "Salón");
    EXPECT_EQ(text_of(first, "lbl_orden_mesero"),
              QStringLiteral("Mesero: ") + QString::fromStdString(auth().current_user()->nombre));
    // All lines share one label, separated by newlines, and quantities show as entered: 2 gives
    // "2x" and 0.75 gives "0.75x".
    EXPECT_EQ(text_of(first, "lbl_orden_lineas"), "• 2x Pollo Asado\n• 0.75x Queso Blanco");
    EXPECT_EQ(text_of(first, "lbl_orden_espera"), "Espera: 0 min");
    EXPECT_EQ(button(QStringLiteral("btn_listo_%1").arg(kitchen[0]))->text(), "LISTO PARA SERVIR");
    // An order without lines still has this label in its card, only hidden, so the test looks at
    // visibility and not at a null pointer.
    EXPECT_FALSE(order_card(kitchen[1])->findChild<QLabel*>("lbl_orden_lineas")->isVisible());

    // Oldest first, left to right; the fourth starts the second row.
    EXPECT_EQ(pos_in(board, kitchen[1]).y(), pos_in(board, kitchen[0]).y());
    EXPECT_GT(pos_in(board, kitchen[1]).x(), pos_in(board, kitchen[0]).x());
    EXPECT_GT(pos_in(board, kitchen[2]).x(), pos_in(board, kitchen[1]).x());
    // With three to a row, index 3 falls in column 3 % 3 = 0 and row 3 / 3 = 1: the same x as the
    // first card and a greater y.
    EXPECT_EQ(pos_in(board, kitchen[3]).x(), pos_in(board, kitchen[0]).x());
    EXPECT_GT(pos_in(board, kitchen[3]).y(), pos_in(board, kitchen[0]).y());

    show_tab("Entregas (Listos)");
    EXPECT_EQ(text_of(screen().deliveries(), "lbl_titulo_board"), "Pedidos Listos para Servir");
    // Only the ready order counts here; the served one is on neither board.
    EXPECT_EQ(screen().deliveries()->shown_count(), 1);
    EXPECT_EQ(button(QStringLiteral("btn_entregado_%1").arg(listo))->text(),
              "MARCAR COMO ENTREGADO");
}

// Each order gets an age in minutes, and its card must show the matching text and style role. The
// 95 minute case also covers the change of format: 60 + 35 becomes "1 h 35 min". The ages lie well
// apart, so the exact limits between the roles are not pinned.
TEST_F(BoardsTest, WaitingTimeStandsOutWhenLong) {
    struct Case {
        int minutos;
        QString text;
        StyleRole role;
    };
    const std::vector<Case> cases = {{5, "Espera: 5 min", StyleRole::muted_label},
                                     {20, "Espera: 20 min", StyleRole::warning_label},
                                     {95, "Espera: 1 h 35 min", StyleRole::danger_label}};
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ids.push_back(order_with(mesa(std::to_string(i + 1))));
        // The age is counted back from the store's own NOW(), in the row, before the screen is
        // built and reads it.
        server().exec(
            "UPDATE restaurante_orden SET orden_fecha = NOW() - INTERVAL ? MINUTE "
            "WHERE orden_id = ?",
            {cases[i].minutos, ids.back()});
    }
    build();
    show_tab("Cocina (Pedidos en curso)");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto* espera = order_card(ids[i])->findChild<QLabel*>("lbl_orden_espera");
        EXPECT_EQ(espera->text(), cases[i].text);
        EXPECT_EQ(espera->property("role").toString(), Theme::role_name(cases[i].role));
    }
}

// Follows one order from kitchen to delivery to served, with each button pressed on the board that
// shows it. The second order stays untouched, to show that a press moves only its own order.
TEST_F(BoardsTest, ReadyThenServedMovesTheOrderAcrossTheBoards) {
    const auto orden = order_with(mesa("7"), {{pollo_, "1", "3.50"}});
    const auto other = order_with(mesa("8"));
    build();
    show_tab("Cocina (Pedidos en curso)");
    click(screen_.get(), QStringLiteral("btn_listo_%1").arg(orden));
    EXPECT_EQ(orden_estado(orden), "listo");
    EXPECT_EQ(screen().kitchen()->shown_count(), 1) << "the ready order is still in the kitchen";
    EXPECT_EQ(order_card(orden), nullptr);
    EXPECT_NE(order_card(other), nullptr);
    // A normal move is silent; a message appears only when something went wrong, as in the
    // two-till test below.
    EXPECT_TRUE(dialogs_->calls().empty());

    show_tab("Entregas (Listos)");
    ASSERT_EQ(screen().deliveries()->shown_count(), 1);
    click(screen_.get(), QStringLiteral("btn_entregado_%1").arg(orden));
    EXPECT_EQ(orden_estado(orden), "entregado");
    EXPECT_EQ(screen().deliveries()->shown_count(), 0);
    EXPECT_TRUE(screen().deliveries()->findChild<QWidget*>("estado_sin_pedidos")->isVisible());
    // Served is not paid: the table keeps its order.
    EXPECT_TRUE(db().get_mesa_orden_activa(
        server()
            .scalar("SELECT mesa_id FROM restaurante_orden WHERE orden_id = ?", {orden})
            .to_int()));
}

// Two tills: the kitchen screen was drawn with the order in preparation;
// the other till marks it ready and serves it; then the cook presses "listo".
TEST_F(BoardsTest, ReadyAfterServedFromAnotherTillIsToldAndMovesNothingBack) {
    // The order starts in preparation, so the first screen draws a card with a "listo" button that
    // outlives the state it was drawn from.
    const auto orden = order_with(mesa("1"), {{pollo_, "1", "3.50"}});
    set_estado(orden, "en_preparacion");
    build();
    show_tab("Cocina (Pedidos en curso)");
    ASSERT_NE(order_card(orden), nullptr);

    MemoryCredentialStore other_store;
    // The second till has its own manager, credential store and folder but uses the same database,
    // so the two screens meet only in the stored rows.
    DatabaseManager other_db(server().mysql_json(), log_.logger(), home_ / "otra", other_store,
                             clock_);
    // No AuthSystem is passed: the board buttons used here work without a signed-in user.
    RestaurantModule other(nullptr, other_db, nullptr);
    other.resize(1280, 800);
    other.show();
    // The order of the tabs matters: "listo" in the kitchen must come first, because only then
    // does the order appear under deliveries with its "entregado" button. The first letter of the
    // tab title picks the button, 'C' for the kitchen.
    for (const char* tab : {"Cocina (Pedidos en curso)", "Entregas (Listos)"}) {
        QTabWidget* tabs = other.tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(tab)) tabs->setCurrentIndex(i);
        const QString name = tab[0] == 'C' ? QStringLiteral("btn_listo_%1").arg(orden)
                                           : QStringLiteral("btn_entregado_%1").arg(orden);
        click(&other, name);
    }
    // The rest of the test means something only if the order is really served by now, so this
    // check is fatal.
    ASSERT_EQ(orden_estado(orden), "entregado");
    EXPECT_TRUE(dialogs_->calls().empty());

    click(screen_.get(), QStringLiteral("btn_listo_%1").arg(orden));
    // The whole list of calls is compared, so the late press must give this one message and
    // nothing else. That works because the list was empty just before.
    EXPECT_EQ(dialogs_->calls(),
              (std::vector<DialogCall>{
                  {DialogKind::error, "Error",
                   QStringLiteral("La orden #%1 ya cambió de estado (ahora: entregado). No se "
                                  "modificó.")
                       .arg(orden)}}));
    EXPECT_EQ(orden_estado(orden), "entregado");
    // The board was read again: the served order is gone from it.
    EXPECT_EQ(screen().kitchen()->shown_count(), 0);
    EXPECT_EQ(order_card(orden), nullptr);
}

}  // namespace
}  // namespace pos::test
