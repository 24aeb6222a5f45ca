// The floor: table cards by state, five to a row, the actions of their
// buttons, two tills on one table, and the refresh of the shown tab.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QTimer>

#include "restaurant_fixture.h"

namespace pos::test {
namespace {

// Covers the table floor of the restaurant screen, from the look of each card to what its button
// does to the table and its order. Tests put tables into a state through the database manager,
// build the screen, queue an answer for the question box and press a card. They then check the
// dialogs shown, the order window, the stored rows and the redrawn card. The recorded dialogs are
// shared by everything in a test, so they are cleared wherever a later step compares them from
// scratch.
class FloorTest : public RestaurantTest {};

// A null widget gives an empty string, so a missing widget fails the comparison instead of
// crashing the test.
QString role_of(const QWidget* w) { return w ? w->property("role").toString() : QString(); }

// One row per table: the state and reservation name to store, then what the card must show. Layout
// is checked on the same seven cards.
TEST_F(FloorTest, CardsShowEachStateFiveToARow) {
    struct Case {
        std::string estado;
        std::optional<std::string> reserva;
        QString badge;
        StyleRole badge_role;
        QString button;
        StyleRole button_role;
        QString under_number;  // the location, or the reservation name
        bool reserved_name;
    };
    // The index decides the place on the floor, so the order counts. The last two rows repeat the
    // free table to bring the number to seven, enough to start a second row and fill two of its
    // places.
    const std::vector<Case> cases = {
        {"disponible", std::nullopt, "DISPONIBLE", StyleRole::success_badge, "TOMAR PEDIDO",
         StyleRole::primary_button, "Salón", false},
        {"ocupada", std::nullopt, "OCUPADA", StyleRole::warning_badge, "VER PEDIDO",
         StyleRole::warning_button, "Salón", false},
        {"reservada", "Familia Pérez", "RESERVADA", StyleRole::danger_badge, "INICIAR SERVICIO",
         StyleRole::accent_button, "Familia Pérez", true},
        // A reservation without a name shows the location.
        {"reservada", std::nullopt, "RESERVADA", StyleRole::danger_badge, "INICIAR SERVICIO",
         StyleRole::accent_button, "Salón", false},
        {"limpieza", std::nullopt, "LIMPIEZA", StyleRole::success_badge, "VER PEDIDO",
         StyleRole::warning_button, "Salón", false},
        {"disponible", std::nullopt, "DISPONIBLE", StyleRole::success_badge, "TOMAR PEDIDO",
         StyleRole::primary_button, "Salón", false},
        {"disponible", std::nullopt, "DISPONIBLE", StyleRole::success_badge, "TOMAR PEDIDO",
         StyleRole::primary_button, "Salón", false},
    };
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string numero = std::to_string(i + 1);
        ids.push_back(mesa(numero));
        // The table is created first and then updated, since the state and the reservation name
        // are set by update_mesa.
        ASSERT_TRUE(
            db().update_mesa(ids.back(), numero, "Salón", cases[i].estado, cases[i].reserva).ok);
    }
    build();
    ASSERT_EQ(screen().floor()->shown_count(), 7);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Adds the state and guest name to failure messages, because all cases run through the
        // same checks.
        SCOPED_TRACE(c.estado + " " + c.reserva.value_or("(sin nombre)"));
        QWidget* w = card(ids[i]);
        ASSERT_NE(w, nullptr);
        auto* badge = w->findChild<QLabel*>("lbl_estado_mesa");
        EXPECT_EQ(badge->text(), c.badge);
        EXPECT_EQ(role_of(badge), Theme::role_name(c.badge_role));
        EXPECT_EQ(text_of(w, "lbl_numero_mesa"), QString::number(i + 1));
        auto* b = button(QStringLiteral("btn_mesa_%1").arg(ids[i]));
        EXPECT_EQ(b->text(), c.button);
        EXPECT_EQ(role_of(b), Theme::role_name(c.button_role));
        EXPECT_EQ(b->height(), 35);
        auto* reserva = w->findChild<QLabel*>("lbl_reserva_nombre");
        auto* ubicacion = w->findChild<QLabel*>("lbl_ubicacion_mesa");
        // The location and the reservation name exist in every card and exclude each other:
        // exactly one is visible, and the caption goes with the name. A reserved table without a
        // name counts as not having one.
        EXPECT_EQ(reserva->isVisible(), c.reserved_name);
        EXPECT_EQ(w->findChild<QLabel*>("lbl_reserva_caption")->isVisible(), c.reserved_name);
        EXPECT_EQ(ubicacion->isVisible(), !c.reserved_name);
        EXPECT_EQ((c.reserved_name ? reserva : ubicacion)->text(), c.under_number);
        EXPECT_EQ(w->size(), QSize(200, 200));
    }

    // Five to a row: the sixth starts the second row, the seventh stands
    // below the second card.
    const auto pos_of = [&](std::size_t i) {
        // Positions are taken relative to the floor widget, so they can be compared across rows.
        return card(ids[i])->mapTo(screen().floor(), QPoint());
    };
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(pos_of(i).y(), pos_of(0).y());
        EXPECT_GT(pos_of(i).x(), pos_of(i - 1).x());
    }
    EXPECT_GT(pos_of(5).y(), pos_of(0).y());
    // Counting from 0, card 5 is in row 5 / 5 = 1 and column 0, and card 6 in column 1, so their x
    // matches cards 0 and 1.
    EXPECT_EQ(pos_of(5).x(), pos_of(0).x());
    EXPECT_EQ(pos_of(6).x(), pos_of(1).x());
    EXPECT_EQ(pos_of(6).y(), pos_of(5).y());

    for (const char* legend : {"legend_disponible", "legend_ocupada", "legend_reservada"})
        EXPECT_NE(find<QLabel>(QLatin1String(legend)), nullptr) << legend;
    EXPECT_EQ(find<QLabel>("legend_reservada")->text(), "Reservada");
}

// Goes through the free table's button twice, first refused and then accepted, and then reopens
// the order. The number of stored orders is checked after each step, so a second order made by
// mistake would show.
TEST_F(FloorTest, TakingAnOrderAsksOpensItsWindowAndOccupiesTheTable) {
    const auto m = mesa("3", "Terraza");
    build();

    // The answer has to be set before the click, because the question is asked and answered while
    // the click is handled.
    dialogs_->answer_yes_no(false);
    click_card(m);
    EXPECT_EQ(dialogs_->calls_of(DialogKind::question),
              (std::vector<DialogCall>{
                  {DialogKind::question, "Nueva Orden", "¿Abrir pedido para esta mesa?"}}));
    EXPECT_EQ(order_window(), nullptr);
    // Refusing must leave no trace: neither a window nor an order row.
    EXPECT_EQ(orders_of(m), 0);

    dialogs_->answer_yes_no(true);
    click_card(m);
    OrderDialog* w = order_window();
    ASSERT_NE(w, nullptr);
    const std::int64_t orden = w->orden_id();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Detalle de Orden #%1").arg(orden));
    EXPECT_EQ(text_of(w, "lbl_orden_titulo"), QStringLiteral("ORDEN #%1").arg(orden));
    EXPECT_EQ(text_of(w, "lbl_orden_estado"), "ESTADO: ABIERTA");
    EXPECT_EQ(text_of(w, "lbl_total_pedido"), "TOTAL PEDIDO: $0.00");
    EXPECT_EQ(mesa_estado(m), "ocupada");
    EXPECT_EQ(orden_estado(orden), "abierta");
    EXPECT_EQ(orders_of(m), 1);
    // The card behind the window shows the table taken.
    EXPECT_EQ(text_of(card(m), "lbl_estado_mesa"), "OCUPADA");
    EXPECT_EQ(button(QStringLiteral("btn_mesa_%1").arg(m))->text(), "VER PEDIDO");

    // "VER PEDIDO" opens the same order again, no question asked.
    w->close();
    // Drops the two questions asked so far; otherwise the check for no dialogs below could not
    // pass.
    dialogs_->clear_calls();
    click_card(m);
    ASSERT_NE(order_window(), nullptr);
    // The same id and an unchanged count show that the button found the active order and did not
    // make a new one.
    EXPECT_EQ(order_window()->orden_id(), orden);
    EXPECT_TRUE(dialogs_->calls().empty());
    EXPECT_EQ(orders_of(m), 1);
}

// Runs the arrival of a guest with and without a stored name. The name only adds a first paragraph
// to the question; the outcome is the same in both cases.
TEST_F(FloorTest, AReservedTableAsksForItsGuestAndClearsTheName) {
    struct Case {
        std::optional<std::string> reserva;
        QString question;
    };
    const std::vector<Case> cases = {
        {"Ana Rojas",
         "Mesa reservada para: Ana Rojas\n\n¿El cliente ha llegado? Iniciar servicio ahora."},
        {std::nullopt, "¿El cliente ha llegado? Iniciar servicio ahora."},
    };
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ids.push_back(mesa("R" + std::to_string(i)));
        ASSERT_TRUE(db().update_mesa(ids[i], "R" + std::to_string(i), "Salón", "reservada",
                                     cases[i].reserva)
                        .ok);
    }
    build();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].question.toStdString());
        // Each round compares the full list of questions, so those of the previous round must go
        // first.
        dialogs_->clear_calls();
        dialogs_->answer_yes_no(true);
        click_card(ids[i]);
        EXPECT_EQ(
            dialogs_->calls_of(DialogKind::question),
            (std::vector<DialogCall>{{DialogKind::question, "Mesa Reservada", cases[i].question}}));
        ASSERT_NE(order_window(), nullptr);
        // Closed in each round, so that the window found in the next one belongs to the next
        // table.
        order_window()->close();
        EXPECT_EQ(mesa_estado(ids[i]), "ocupada");
        // Starting the service sets the name to NULL in the store, so the guest is not shown on
        // the card after the table is free again.
        EXPECT_TRUE(
            server()
                .scalar("SELECT mesa_reserva_nombre FROM restaurante_mesa WHERE mesa_id = ?",
                        {ids[i]})
                .is_null());
    }
}

// Covers a table whose state says occupied while no order belongs to it. Accepting the question
// sets the table to "disponible" and opens no order window.
TEST_F(FloorTest, AnOccupiedTableWithoutAnOrderIsFreedByHand) {
    const auto m = mesa("9");
    ASSERT_TRUE(db().update_mesa(m, "9", "Salón", "ocupada").ok);  // set in the set-up window
    build();

    dialogs_->answer_yes_no(true);
    click_card(m);
    EXPECT_EQ(
        dialogs_->calls_of(DialogKind::question),
        (std::vector<DialogCall>{{DialogKind::question, "Corrección de Estado",
                                  "No se encontró orden activa. ¿Liberar mesa manualmente?"}}));
    EXPECT_EQ(order_window(), nullptr);
    EXPECT_EQ(mesa_estado(m), "disponible");
    // The card has to follow without a call to load_tables() here: the action itself refreshes the
    // floor.
    EXPECT_EQ(text_of(card(m), "lbl_estado_mesa"), "DISPONIBLE");
}

// The tables are shared: the cards of two tills were drawn with the table
// free, and both waiters press "TOMAR PEDIDO".
TEST_F(FloorTest, TwoTillsTakingOneTableMakeOneOrderAndTheSecondIsTold) {
    const auto m = mesa("4");
    build();
    MemoryCredentialStore other_store;
    DatabaseManager other_db(server().mysql_json(), log_.logger(), home_ / "otra", other_store,
                             clock_);
    // Unlike the other till in the board tests, this one signs in, because it opens an order and
    // crear_orden_mesa takes a user id.
    AuthSystem other_auth(other_db);
    ASSERT_TRUE(
        other_auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password()).ok);
    // Declared after the manager and the AuthSystem it is given, so it is destroyed before them at
    // the end of the test.
    RestaurantModule other(nullptr, other_db, &other_auth);
    other.resize(1280, 800);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    dialogs_->answer_yes_no(true);
    click(&other, QStringLiteral("btn_mesa_%1").arg(m));
    // Searched under the second screen, not through order_window(), so it is certain which till
    // opened the order.
    auto* first = other.findChild<OrderDialog*>("order_window");
    ASSERT_NE(first, nullptr);
    const std::int64_t opened = first->orden_id();
    first->close();

    // Both tills report to the same dialog recorder, so the first till's question is cleared
    // before the second one acts.
    dialogs_->clear_calls();
    dialogs_->answer_yes_no(true);
    // Confirms the starting point: this screen has not read the tables since the other till took
    // one. Without a stale card the press would open the existing order and the refusal would not
    // be tested.
    EXPECT_EQ(button(QStringLiteral("btn_mesa_%1").arg(m))->text(), "TOMAR PEDIDO") << "stale card";
    click_card(m);
    // Only the last dialog is compared, because the question comes before the error. The message
    // names the order the first till opened.
    EXPECT_EQ(dialogs_->last(),
              (DialogCall{DialogKind::error, "Error",
                          QStringLiteral("No se pudo abrir la orden: La mesa ya tiene una orden "
                                         "activa (#%1)")
                              .arg(opened)}));
    EXPECT_EQ(order_window(), nullptr);
    EXPECT_EQ(orders_of(m), 1);
    // The floor read the tables again: the card now offers the order.
    EXPECT_EQ(button(QStringLiteral("btn_mesa_%1").arg(m))->text(), "VER PEDIDO");
    // Lets events that are still pending run while both screens exist.
    QTest::qWait(0);
}

// The notice for an empty floor is a widget that stays and is hidden once a table exists, which is
// why the same pointer is checked before and after.
TEST_F(FloorTest, AFloorWithoutTablesSaysWhereToAddThem) {
    build();
    EXPECT_EQ(screen().floor()->shown_count(), 0);
    auto* empty = find<QWidget>("estado_sin_mesas");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    const auto m = mesa("1");
    // Called directly, so the test does not wait for the timer's ten seconds.
    screen().load_tables();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(card(m)->isVisible());
}

// Separates the two ways a tab gets read, by the timer and by a switch, by changing the timer's
// interval between steps. Data is added behind the screen each time, and the number of cards tells
// whether a tab was read.
TEST_F(FloorTest, TheTimerReadsOnlyTheShownTabAndASwitchReadsAtOnce) {
    const auto m = mesa("1");
    build();
    EXPECT_EQ(screen().refresh_timer()->interval(), 10000);
    EXPECT_TRUE(screen().refresh_timer()->isActive());
    EXPECT_EQ(screen().kitchen()->shown_count(), 0);

    // Another till opens an order: the floor shows it at the next run, the
    // kitchen board (not shown) is not read.
    ASSERT_TRUE(db().crear_orden_mesa(m, user_id()).ok);
    // Shortened to 20 ms so that a run comes soon; setting the interval of an active timer also
    // restarts it.
    screen().refresh_timer()->setInterval(20);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text_of(card(m), "lbl_estado_mesa") == QLatin1String("OCUPADA"); }, 2000));
    // Leaves room for about five more runs (100 / 20), in which a kitchen read by mistake would
    // show its order.
    QTest::qWait(100);
    EXPECT_EQ(screen().kitchen()->shown_count(), 0);

    // Back to ten seconds before the switch, so the order that appears at once must come from the
    // switch and not from a timer run.
    screen().refresh_timer()->setInterval(10000);
    show_tab("Cocina (Pedidos en curso)");
    EXPECT_EQ(screen().kitchen()->shown_count(), 1);
    // While the kitchen is shown, the floor is not redrawn.
    ASSERT_TRUE(db().add_mesa("2", "Barra").ok);
    screen().refresh_timer()->setInterval(20);
    QTest::qWait(150);
    // Two tables are stored by now, but the floor still counts one after several runs with the
    // kitchen shown.
    EXPECT_EQ(screen().floor()->shown_count(), 1);
    screen().refresh_timer()->setInterval(10000);

    // The titles are checked in order, and show_tab() finds a tab by this text, so a renamed tab
    // also affects the tests that switch to it.
    const QStringList titles = {"Vista de Mesas", "Cocina (Pedidos en curso)", "Entregas (Listos)",
                                "Gestión de Mesas"};
    for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(screen().tabs()->tabText(i), titles[i]);
}

}  // namespace
}  // namespace pos::test
