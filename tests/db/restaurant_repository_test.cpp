/*
 * Checks the restaurant side of `DatabaseManager` against a real test database: tables, their
 * orders, the order lines and the boards that show orders by state. The usual path is a table from
 * `add_mesa`, an order from `crear_orden_mesa`, lines from `save_orden_detalle`, states from
 * `actualizar_estado_orden`, and payment, which the tests set by SQL. Results are read back with
 * direct queries as well as through the manager, so a refusal is checked both by its message and
 * by the rows it left alone. The concurrent tests open several managers on the same database and
 * let them act at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/repositories/restaurant_repository.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

// Builds an order line as the caller would send it. Taking each part as a `Value` lets a test pass
// a whole number, a floating number, text or null and so reach the parsing. The name is
// deliberately not a product's name: detail reads must give the name from the product table
// instead.
RowRecord line(Value id, Value cantidad, Value precio) {
    return RowRecord({{"id", std::move(id)},
                      {"nombre", Value("ignorado")},
                      {"cantidad", std::move(cantidad)},
                      {"precio", std::move(precio)}});
}

class RestaurantRepositoryTest : public test::ManagerFixture {
  protected:
    RestaurantRepositoryTest() : ManagerFixture("/data") {}

    // Inserted directly, not through the manager. The product's own price is 1.00, so a line sent
    // with 3.50 and stored with 3.50 shows that the price comes from the line.
    std::int64_t product(const std::string& nombre, const std::string& unidad = "Unidad") {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_precio_venta_1", Value::decimal("1.00")},
                               {"producto_stock_total", 50},
                               {"producto_tipo_unidad", unidad}});
    }
    // `add_mesa` returns no id, so the newest one is looked up afterwards. This holds only while
    // no other till is adding tables.
    std::int64_t mesa(const std::string& numero, const std::string& ubicacion = "Salón") {
        EXPECT_EQ(manager.add_mesa(numero, ubicacion), (Result{true, "Mesa creada con éxito"}));
        return db.scalar("SELECT MAX(mesa_id) FROM restaurante_mesa").to_int();
    }
    // The second argument is the user who opens the order. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value; after a failure the test goes on with
    // whatever id came back.
    std::int64_t open_order(std::int64_t mesa_id) {
        const auto r = manager.crear_orden_mesa(mesa_id, 1);
        EXPECT_TRUE(r.ok) << r.message;
        return r.orden_id;
    }
    // Reads the column itself, so a test sees the stored state and not the manager's view of it.
    std::string mesa_estado(std::int64_t mesa_id) {
        return db.scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?", {mesa_id})
            .to_string();
    }
    // Compared as text, so the two decimals count too: an emptied order must read "0.00".
    std::string orden_total(std::int64_t orden_id) {
        return db.scalar("SELECT orden_total FROM restaurante_orden WHERE orden_id = ?", {orden_id})
            .to_string();
    }
    // (product id, quantity, price, subtotal) as stored, in line order.
    std::vector<std::vector<std::string>> stored_lines(std::int64_t orden_id) {
        // Text keeps the scale of the columns: a quantity of 2 comes back as "2.000" and a price
        // of 3.5 as "3.50". Equality therefore covers the rounding of what was stored, and
        // ordering by `detalle_id` covers the order of insertion.
        std::vector<std::vector<std::string>> out;
        for (const auto& r :
             db.query("SELECT producto_id, cantidad, precio_venta, subtotal "
                      "FROM restaurante_orden_detalle WHERE orden_id = ? ORDER BY detalle_id",
                      {orden_id})) {
            out.push_back({r[0].to_string(), r[1].to_string(), r[2].to_string(), r[3].to_string()});
        }
        return out;
    }
};

TEST_F(RestaurantRepositoryTest, OpeningAnOrderOccupiesTheTableAtOnce) {
    // With two tables created first, the third table's id differs from the id of the first order
    // in a fresh database, so a mix-up of the two would show.
    mesa("1");
    mesa("2");
    const auto tres = mesa("3");
    EXPECT_EQ(mesa_estado(tres), "disponible");

    const auto r = manager.crear_orden_mesa(tres, 1);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_GT(r.orden_id, 0);
    EXPECT_EQ(mesa_estado(tres), "ocupada");

    const auto activa = manager.get_mesa_orden_activa(tres);
    ASSERT_TRUE(activa);
    std::vector<std::string> labels;
    for (const auto& [label, value] : *activa) labels.push_back(label);
    // Compares the labels in sequence: both the set of columns and their order are fixed here for
    // code that walks the record.
    EXPECT_EQ(labels, (std::vector<std::string>{"orden_id", "mesa_id", "usuario_id", "cliente_id",
                                                "orden_fecha", "orden_estado", "orden_total"}));
    EXPECT_EQ(activa->at("orden_id").to_int(), r.orden_id);
    EXPECT_EQ(activa->at("mesa_id").to_int(), tres);
    // No customer was passed to `crear_orden_mesa`; a new order starts with customer 1.
    EXPECT_EQ(activa->at("cliente_id").to_int(), 1);
    EXPECT_EQ(activa->at("orden_estado").to_string(), "abierta");
    EXPECT_EQ(activa->at("orden_total").to_money(), Money{});
    EXPECT_FALSE(activa->at("orden_fecha").is_null());

    // Other tables are untouched.
    EXPECT_FALSE(manager.get_mesa_orden_activa(tres - 1));
}

TEST_F(RestaurantRepositoryTest, OrderForAMissingTableIsRefusedAndWritesNothing) {
    const auto r = manager.crear_orden_mesa(4242, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Mesa no encontrada");
    // The refusal must leave no order behind that points to a table that does not exist.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_orden").to_int(), 0);
}

TEST_F(RestaurantRepositoryTest, LinesAreReplacedAsAWholeWithExactTotals) {
    const auto pollo = product("Pollo");
    const auto vino = product("Vino");
    const auto queso = product("Queso", "Kilogramo");
    const auto orden = open_order(mesa("3"));
    // Turns a product id into text, both for comparing with stored lines and for sending an id as
    // typed text.
    const auto p = [](std::int64_t id) { return std::to_string(id); };

    struct Step {
        const char* label;
        std::vector<RowRecord> items;
        std::vector<std::vector<std::string>> lines;  // id, cantidad, precio, subtotal
        std::string total;
    };
    // Each step saves onto the same order, so the lines of the step before must be gone. Three
    // lines of 0.333 at 1.00 give 0.999 and a total of 1.00, where adding the displayed 0.33 would
    // give 0.99. The typed " 1.5 " is trimmed, and 1.5 x 2.25 = 3.375 is stored as 3.38. An empty
    // list is a valid save that clears the lines and sets the total to 0.00.
    const std::vector<Step> steps = {
        {"two lines",
         {line(pollo, 2, "3.50"), line(vino, 1, 12.0)},
         {{p(pollo), "2.000", "3.50", "7.00"}, {p(vino), "1.000", "12.00", "12.00"}},
         "19.00"},
        {"old lines gone",
         {line(vino, 1, "12.00")},
         {{p(vino), "1.000", "12.00", "12.00"}},
         "12.00"},
        // The total sums the unrounded subtotals (0.999), each line shows its own cents.
        {"weighed thirds",
         {line(queso, "0.333", "1.00"), line(queso, "0.333", "1.00"), line(queso, 0.333, 1)},
         {{p(queso), "0.333", "1.00", "0.33"},
          {p(queso), "0.333", "1.00", "0.33"},
          {p(queso), "0.333", "1.00", "0.33"}},
         "1.00"},
        {"typed text",
         {line(p(pollo), " 1.5 ", "2.25")},
         {{p(pollo), "1.500", "2.25", "3.38"}},
         "3.38"},
        {"emptied", {}, {}, "0.00"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(manager.save_orden_detalle(orden, s.items), (Result{true, "Ok"})) << s.label;
        EXPECT_EQ(stored_lines(orden), s.lines) << s.label;
        EXPECT_EQ(orden_total(orden), s.total) << s.label;
    }
}

TEST_F(RestaurantRepositoryTest, BadLineRefusesTheWholeListAndKeepsThePreviousOne) {
    const auto pollo = product("Pollo");
    const auto orden = open_order(mesa("1"));
    // The list that must survive each refusal: 2 x 3.50 = 7.00.
    ASSERT_TRUE(manager.save_orden_detalle(orden, {line(pollo, 2, "3.50")}).ok);
    const auto before = stored_lines(orden);

    struct Case {
        const char* label;
        RowRecord bad;
        std::string message;
    };
    // Unreadable values and readable but unacceptable ones get different messages. Quantities are
    // judged after rounding to thousandths, so "0.0004" becomes 0.000 and is refused as not above
    // zero. A comma as decimal sign is not accepted in a price, and exponent notation is refused
    // as text that is no quantity.
    const std::vector<Case> cases = {
        {"letters as quantity", line(pollo, "dos", "3.50"), "Cantidad inválida"},
        {"empty quantity", line(pollo, "", "3.50"), "Cantidad inválida"},
        {"missing quantity", RowRecord({{"id", Value(pollo)}, {"precio", Value("1")}}),
         "Cantidad inválida"},
        {"letters as price", line(pollo, 1, "3,50"), "Precio inválido"},
        {"null price", line(pollo, 1, nullptr), "Precio inválido"},
        {"no product id", RowRecord({{"cantidad", Value(1)}, {"precio", Value(1)}}),
         "Producto inválido"},
        // A line of 0 or -1 would leave a dish-less line or a total of -1.00.
        {"zero quantity", line(pollo, 0, "3.50"), "La cantidad debe ser mayor que cero"},
        {"minus one", line(pollo, -1, "1.00"), "La cantidad debe ser mayor que cero"},
        {"negative text", line(pollo, "-0.5", "1.00"), "La cantidad debe ser mayor que cero"},
        {"rounds to zero", line(pollo, "0.0004", "1.00"), "La cantidad debe ser mayor que cero"},
        {"exponent", line(pollo, "1e309", "1.00"), "Cantidad inválida"},
        {"negative price", line(pollo, 1, "-3.50"), "El precio no puede ser negativo"},
    };
    for (const auto& c : cases) {
        // The bad line follows a good one. Code that wrote line by line would already have
        // replaced the old list when it met the error; the stored lines and the total show that
        // nothing was touched.
        const auto r = manager.save_orden_detalle(orden, {line(pollo, 5, "1.00"), c.bad});
        EXPECT_EQ(r, (Result{false, c.message})) << c.label;
        EXPECT_EQ(stored_lines(orden), before) << c.label;
        EXPECT_EQ(orden_total(orden), "7.00") << c.label;
    }
}

TEST_F(RestaurantRepositoryTest, ServerRefusalMidwayRollsBackDeleteAndInserts) {
    // The oversized price passes the manager's own checks, so here only the transaction can
    // protect the old list. Delete, inserts and the new total have to stay in one transaction for
    // this to hold.
    const auto pollo = product("Pollo");
    const auto orden = open_order(mesa("1"));
    ASSERT_TRUE(manager.save_orden_detalle(orden, {line(pollo, 2, "3.50")}).ok);

    // The second line's price does not fit the column: the server refuses it
    // after the old lines were deleted and the first new one inserted.
    const auto r = manager.save_orden_detalle(
        orden, {line(pollo, 1, "1.00"), line(pollo, 1, "99999999999.00")});
    EXPECT_FALSE(r.ok);
    // The text comes from the server, so the test only asks that there is one.
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(
        stored_lines(orden),
        (std::vector<std::vector<std::string>>{{std::to_string(pollo), "2.000", "3.50", "7.00"}}));
    EXPECT_EQ(orden_total(orden), "7.00");
}

// Two tills rewrite the same order over and over: every save succeeds, and
// the order ends with exactly one till's list and that list's total, never
// a mixture of both.
TEST_F(RestaurantRepositoryTest, ConcurrentReplacementsNeverMixTwoLists) {
    const auto pollo = product("Pollo");
    const auto vino = product("Vino");
    const auto orden = open_order(mesa("1"));
    // The lists differ in product, length and total, so a mixture cannot look like either of them.
    const std::vector<std::vector<RowRecord>> lists = {
        {line(pollo, 1, "1.00"), line(pollo, 2, "1.00"), line(pollo, 3, "1.00")},
        {line(vino, 1, "10.00"), line(vino, 1, "10.00")},
    };
    constexpr int ROUNDS = 15;
    // One separate manager per list, all on the same database, as with two tills in the shop.
    test::Tills tills(lists.size(), db, log.logger(), clock);
    std::vector<std::vector<Result>> results(lists.size());
    // Each thread writes only to its own inner vector, and the outer one already has its full
    // size, so `results` needs no lock.
    test::run_together(lists.size(), [&](std::size_t i) {
        for (int k = 0; k < ROUNDS; ++k) {
            results[i].push_back(tills[i].save_orden_detalle(orden, lists[i]));
        }
    });
    for (const auto& per_till : results) {
        // Two saves on one order may get in each other's way in the database, but that must not
        // reach the caller as a failed save.
        for (const auto& r : per_till) EXPECT_EQ(r, (Result{true, "Ok"}));
    }

    const auto lines = stored_lines(orden);
    const auto p = std::to_string(pollo);
    const auto v = std::to_string(vino);
    const std::vector<std::vector<std::string>> first = {
        {p, "1.000", "1.00", "1.00"}, {p, "2.000", "1.00", "2.00"}, {p, "3.000", "1.00", "3.00"}};
    const std::vector<std::vector<std::string>> second = {{v, "1.000", "10.00", "10.00"},
                                                          {v, "1.000", "10.00", "10.00"}};
    // Which till saves last is left to chance, so both lists are accepted. The total has to belong
    // to the list that remained: 1 + 2 + 3 = 6.00 or 10 + 10 = 20.00.
    if (lines == first) {
        EXPECT_EQ(orden_total(orden), "6.00");
    } else {
        EXPECT_EQ(lines, second);
        EXPECT_EQ(orden_total(orden), "20.00");
    }
}

TEST_F(RestaurantRepositoryTest, SavingForAMissingOrderIsRefused) {
    const auto pollo = product("Pollo");
    EXPECT_EQ(manager.save_orden_detalle(9999, {line(pollo, 1, 1)}),
              (Result{false, "Orden no encontrada"}));
    // The line itself is valid, so the refusal comes from the order id, and no line may be left
    // without an order.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_orden_detalle").to_int(), 0);
}

TEST_F(RestaurantRepositoryTest, DetailReadsNamesAndUnitsAndSkipsDeletedProducts) {
    const auto pollo = product("Pollo");
    const auto queso = product("Queso", "Kilogramo");
    const auto gone = product("Descontinuado");
    const auto orden = open_order(mesa("1"));
    // The cheese is saved before the chicken although its product id is higher, so the expected
    // result below shows that lines come in the order they were saved, not by product.
    ASSERT_TRUE(manager
                    .save_orden_detalle(orden, {line(queso, "0.750", "8.00"), line(gone, 1, 1),
                                                line(pollo, 2, "3.50")})
                    .ok);
    db.exec("DELETE FROM producto WHERE producto_id = ?", {gone});

    // The names are those of the product table and not the "ignorado" sent with each line. The
    // line of the deleted product is left out altogether instead of appearing with an empty name.
    // Quantities are in thousandths and prices in cents: 750 is 0.750 and 800 is 8.00.
    EXPECT_EQ(
        manager.get_orden_detalle(orden),
        (std::vector<OrdenDetalleRow>{
            {queso, "Queso", Quantity::from_thousandths(750), Money::from_cents(800), "Kilogramo"},
            {pollo, "Pollo", Quantity::from_thousandths(2000), Money::from_cents(350), "Unidad"},
        }));
    // An order id without lines gives an empty list, not an error.
    EXPECT_TRUE(manager.get_orden_detalle(orden + 1).empty());
}

TEST_F(RestaurantRepositoryTest, OrderWalksThroughTheBoardsUntilPaid) {
    const auto m = mesa("7", "Terraza");
    const auto orden = open_order(m);
    // A board is nothing more than a list of states: the kitchen sees opened orders and those in
    // preparation, and the delivery board sees finished ones. A state change alone moves an order
    // between them.
    const std::vector<std::string> cocina = {"abierta", "en_preparacion"};
    const std::vector<std::string> entregas = {"listo"};
    const auto on_board = [&](const std::vector<std::string>& estados) {
        std::vector<std::int64_t> ids;
        for (const auto& r : manager.get_ordenes_por_estado(estados)) {
            ids.push_back(r.at("orden_id").to_int());
        }
        return ids;
    };
    const std::vector<std::int64_t> just{orden};
    const std::vector<std::int64_t> none;

    struct Step {
        std::string estado;
        std::vector<std::int64_t> kitchen;
        std::vector<std::int64_t> delivery;
    };
    // Opened orders are on the kitchen board before any ticket was sent.
    EXPECT_EQ(on_board(cocina), just);
    // The steps run in sequence on one order. The last one goes from "entregado" back to
    // "en_preparacion", so states are not limited to moving forward; only payment is final.
    for (const Step& s : std::vector<Step>{{"en_preparacion", just, none},
                                           {"listo", none, just},
                                           {"entregado", none, none},
                                           // A second kitchen ticket brings it back.
                                           {"en_preparacion", just, none}}) {
        EXPECT_EQ(manager.actualizar_estado_orden(orden, s.estado),
                  (Result{true, "Estado actualizado"}))
            << s.estado;
        EXPECT_EQ(
            db.scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
                .to_string(),
            s.estado);
        EXPECT_EQ(on_board(cocina), s.kitchen) << s.estado;
        EXPECT_EQ(on_board(entregas), s.delivery) << s.estado;
        // Still the table's active order, whatever the kitchen state.
        const auto activa = manager.get_mesa_orden_activa(m);
        ASSERT_TRUE(activa) << s.estado;
        EXPECT_EQ(activa->at("orden_estado").to_string(), s.estado);
    }

    // The sale that charges it marks it paid; it is then final.
    db.exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?", {orden});
    // Payment ends the order for the floor and blocks further state changes, but the order can
    // still be listed by asking for the state "pagada".
    EXPECT_FALSE(manager.get_mesa_orden_activa(m));
    EXPECT_EQ(manager.actualizar_estado_orden(orden, "listo"),
              (Result{false, "La orden ya fue pagada"}));
    EXPECT_EQ(on_board({"pagada"}), just);
}

// "pagada" is refused here on purpose, like an unknown or an empty state: an order must not become
// paid through a board. The last case uses a valid state, so its refusal can only come from the
// id.
TEST_F(RestaurantRepositoryTest, StateChangeRefusals) {
    const auto orden = open_order(mesa("1"));
    struct Case {
        std::int64_t orden_id;
        std::string estado;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{{orden, "pagada", "Estado de orden no válido"},
                                           {orden, "cocinando", "Estado de orden no válido"},
                                           {orden, "", "Estado de orden no válido"},
                                           {orden + 100, "listo", "Orden no encontrada"}}) {
        EXPECT_EQ(manager.actualizar_estado_orden(c.orden_id, c.estado), (Result{false, c.message}))
            << c.estado;
    }
    // None of the refused calls may have changed the order.
    EXPECT_EQ(db.scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
                  .to_string(),
              "abierta");
}

// Two orders with different tables, waiters and states, so each joined column can be traced to its
// own row.
TEST_F(RestaurantRepositoryTest, BoardRecordsCarryTableAndWaiterOldestFirst) {
    const auto a = mesa("10", "Barra");
    const auto b = mesa("11", "Patio");
    const auto luis =
        test::seed_row(db, "usuario", {{"usuario_usuario", "mesero"}, {"usuario_nombre", "Luis"}});
    const auto first = open_order(a);
    const auto r = manager.crear_orden_mesa(b, luis);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(manager.actualizar_estado_orden(first, "listo").ok);

    // No states asked for means no orders. It must neither become a query without a filter nor an
    // SQL error from an empty list.
    EXPECT_TRUE(manager.get_ordenes_por_estado({}).empty());
    EXPECT_TRUE(manager.get_ordenes_por_estado({"pagada"}).empty());

    // Two states in one call give one list, with the order opened first in front.
    auto rows = manager.get_ordenes_por_estado({"listo", "abierta"});
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> labels;
    for (const auto& [label, value] : rows[0]) labels.push_back(label);
    // The sequence of labels is part of what is checked, as in the active order's record.
    EXPECT_EQ(labels, (std::vector<std::string>{"orden_id", "mesa_numero", "mesa_ubicacion",
                                                "usuario_nombre", "orden_fecha", "orden_estado",
                                                "orden_total", "espera_minutos"}));
    // Just opened, by the server's clock (the tills' clocks may differ).
    EXPECT_EQ(rows[0].at("espera_minutos").to_int(), 0);
    EXPECT_EQ(rows[0].at("orden_id").to_int(), first);
    EXPECT_EQ(rows[0].at("mesa_numero").to_string(), "10");
    EXPECT_EQ(rows[0].at("mesa_ubicacion").to_string(), "Barra");
    EXPECT_EQ(rows[0].at("orden_estado").to_string(), "listo");
    EXPECT_EQ(rows[1].at("orden_id").to_int(), r.orden_id);
    EXPECT_EQ(rows[1].at("mesa_numero").to_string(), "11");
    EXPECT_EQ(rows[1].at("usuario_nombre").to_string(), "Luis");

    // A waiter who was deleted does not take the order off the board.
    db.exec("DELETE FROM usuario WHERE usuario_id = ?", {luis});
    // The user's row is gone, yet the order must still be listed, with an empty waiter name. A
    // join that demands a matching user would drop it and the kitchen would lose the order.
    rows = manager.get_ordenes_por_estado({"abierta"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("orden_id").to_int(), r.orden_id);
    EXPECT_EQ(rows[0].at("usuario_nombre").to_string(), "");
}

TEST_F(RestaurantRepositoryTest, TablesAreListedSearchedEditedReservedAndFreed) {
    const auto t1 = mesa("1", "Salón");
    const auto t2 = mesa("12", "Terraza");
    // The percent sign in the location is there for the search cases below, where it must be found
    // as a plain character.
    const auto t3 = mesa("VIP", "Privado 50%");

    struct Search {
        std::string text;
        std::vector<std::int64_t> ids;
    };
    // The text is looked for anywhere in the number or the location, so "1" finds both "1" and
    // "12". Empty text lists all tables. If "%" were passed on as a wildcard it would match all
    // three tables instead of only the one that contains it.
    for (const auto& s : std::vector<Search>{{"", {t1, t2, t3}},
                                             {"1", {t1, t2}},
                                             {"terraza", {t2}},
                                             {"salon", {t1}},  // accents and case do not matter
                                             {"50%", {t3}},
                                             {"%", {t3}},  // a wildcard matches only itself
                                             {"zzz", {}}}) {
        std::vector<std::int64_t> ids;
        for (const auto& m : manager.get_mesas(s.text)) ids.push_back(m.mesa_id);
        EXPECT_EQ(ids, s.ids) << "'" << s.text << "'";
    }

    EXPECT_EQ(manager.update_mesa(t2, "12B", "Terraza Norte", "reservada", std::string("Ana")),
              (Result{true, "Mesa actualizada con éxito"}));
    // The fields are id, number, location, state and reservation name. Comparing the whole row
    // shows that one update wrote all of them.
    EXPECT_EQ(manager.get_mesas("12B"),
              (std::vector<MesaRow>{{t2, "12B", "Terraza Norte", "reservada", "Ana"}}));

    // The floor clears the name before opening an order for a reserved table.
    EXPECT_TRUE(manager.update_mesa_reserva(t2, std::nullopt).ok);
    // A cleared name must come back as an empty optional, not as empty text.
    EXPECT_EQ(manager.get_mesas("12B").at(0).mesa_reserva_nombre, std::nullopt);
    EXPECT_TRUE(manager.update_mesa_reserva(t2, std::string("Pedro")).ok);
    EXPECT_EQ(manager.get_mesas("12B").at(0).mesa_reserva_nombre, "Pedro");

    // A table set "ocupada" by hand with no order is freed manually.
    ASSERT_TRUE(manager.update_mesa(t1, "1", "Salón", "ocupada").ok);
    EXPECT_FALSE(manager.get_mesa_orden_activa(t1));
    EXPECT_TRUE(manager.liberar_mesa(t1).ok);
    EXPECT_EQ(mesa_estado(t1), "disponible");

    // Each of these writes must report an unknown table instead of succeeding with no row changed.
    EXPECT_EQ(manager.liberar_mesa(9999), (Result{false, "Mesa no encontrada"}));
    EXPECT_EQ(manager.update_mesa(9999, "99", "Patio", "disponible"),
              (Result{false, "Mesa no encontrada"}));
    EXPECT_EQ(manager.update_mesa_reserva(9999, std::string("x")),
              (Result{false, "Mesa no encontrada"}));
}

// Checks both sides of a deletion: the rows of the deleted table go, and those of another table
// stay.
TEST_F(RestaurantRepositoryTest, DeletingATableTakesItsOrdersAndLinesAlong) {
    const auto pollo = product("Pollo");
    const auto keep = mesa("1");
    const auto gone = mesa("2");
    const auto kept_order = open_order(keep);
    ASSERT_TRUE(manager.save_orden_detalle(kept_order, {line(pollo, 1, 1)}).ok);
    // Each order is paid before the next one is opened, since a table can have only one unpaid
    // order. Nothing sets the table back to "disponible" in between, so opening an order depends
    // on there being no active one and not on the table's state.
    for (int i = 0; i < 2; ++i) {
        const auto o = open_order(gone);
        ASSERT_TRUE(manager.save_orden_detalle(o, {line(pollo, 1, 1), line(pollo, 2, 2)}).ok);
        db.exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?", {o});
    }

    EXPECT_EQ(manager.delete_mesa(gone), (Result{true, "Mesa y registros asociados eliminados."}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_mesa WHERE mesa_id = ?", {gone}).to_int(),
              0);
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM restaurante_orden WHERE mesa_id = ?", {gone}).to_int(), 0);
    // Two orders with two lines each, four lines in all, are gone; the single line left belongs to
    // the other table's order.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_orden_detalle").to_int(), 1);
    EXPECT_EQ(stored_lines(kept_order).size(), 1u);
}

TEST_F(RestaurantRepositoryTest, WaitingTimeCountsFromTheOpeningOnTheServersClock) {
    const auto orden = open_order(mesa("1"));
    // Moves the opening back with the server's own `NOW()`, because the waiting time is counted on
    // that clock. The fixture's clock would give a different figure.
    db.exec(
        "UPDATE restaurante_orden SET orden_fecha = NOW() - INTERVAL 75 MINUTE "
        "WHERE orden_id = ?",
        {orden});
    const auto rows = manager.get_ordenes_por_estado({"abierta"});
    ASSERT_EQ(rows.size(), 1u);
    // Whole minutes beyond the hour: 75, not 1 hour and 15 minutes or 15.
    EXPECT_EQ(rows[0].at("espera_minutos").to_int(), 75);
}

TEST_F(RestaurantRepositoryTest, TableNumbersAreRequiredAndUnique) {
    const auto uno = mesa("1", "Salón");
    const auto dos = mesa("2", "Salón");
    struct Case {
        const char* label;
        std::optional<std::int64_t> mesa_id;  // none: a new table
        std::string numero;
        std::string ubicacion;
        std::string message;
    };
    // New tables and edits obey the same rules. A number with a trailing blank counts as the same
    // number, so "1 " clashes with "1", and numbers or locations made only of blanks count as
    // empty. A number is taken whatever the location: a "1" in "Barra" is refused because "Salón"
    // has one.
    const std::vector<Case> cases = {
        {"new with a taken number", std::nullopt, "1", "Barra",
         "Ya existe una mesa con el número 1"},
        {"trailing blank", std::nullopt, "1 ", "Barra", "Ya existe una mesa con el número 1"},
        {"renamed onto another", dos, "1", "Salón", "Ya existe una mesa con el número 1"},
        {"empty number", std::nullopt, "", "Barra", "El número de mesa es obligatorio"},
        {"blank number", dos, "   ", "Barra", "El número de mesa es obligatorio"},
        {"blank location", std::nullopt, "9", " \t", "La ubicación es obligatoria"},
    };
    for (const auto& c : cases) {
        // An id selects the edit path, no id the creation path, so one table of cases covers both
        // calls.
        const Result r = c.mesa_id
                             ? manager.update_mesa(*c.mesa_id, c.numero, c.ubicacion, "disponible")
                             : manager.add_mesa(c.numero, c.ubicacion);
        EXPECT_EQ(r, (Result{false, c.message})) << c.label;
    }
    // After all refusals the two tables are exactly as created: nothing added, nothing renamed.
    EXPECT_EQ(manager.get_mesas(), (std::vector<MesaRow>{{uno, "1", "Salón", "disponible", {}},
                                                         {dos, "2", "Salón", "disponible", {}}}));
    EXPECT_EQ(manager.update_mesa(dos, "2", "Salón", "  "),
              (Result{false, "El estado de la mesa es obligatorio"}));
    // A table keeps its own number when only its location changes.
    EXPECT_EQ(manager.update_mesa(uno, "1", "Terraza", "disponible"),
              (Result{true, "Mesa actualizada con éxito"}));
}

TEST_F(RestaurantRepositoryTest, TwoTillsCreatingOneNumberAtOnceMakeOneTable) {
    // All tills ask for the same number at the same moment. A check before the insert is not
    // enough, since several tills could pass it before one of them writes.
    constexpr std::size_t TILLS = 4;
    test::Tills tills(TILLS, db, log.logger(), clock);
    std::vector<Result> results(TILLS);
    // Each thread fills only its own element of a vector that already has its full size.
    test::run_together(TILLS, [&](std::size_t i) { results[i] = tills[i].add_mesa("8", "Patio"); });
    std::size_t created = 0;
    for (const auto& r : results) {
        if (r.ok) {
            ++created;
        } else {
            // The tills that lose the race get the same message as for an ordinary duplicate, not
            // a raw database error.
            EXPECT_EQ(r.message, "Ya existe una mesa con el número 8");
        }
    }
    EXPECT_EQ(created, 1u);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_mesa").to_int(), 1);
}

// Two tills press "TOMAR PEDIDO" on the same free table at the same moment:
// one order, the other till is told the table is taken.
TEST_F(RestaurantRepositoryTest, TwoTillsOpeningOneTableGetOneOrder) {
    const auto m = mesa("4");
    constexpr std::size_t TILLS = 4;
    // Repeated because a race may not show in a single round. Each round opens its managers anew
    // on the same table.
    for (int round = 0; round < 5; ++round) {
        test::Tills tills(TILLS, db, log.logger(), clock);
        std::vector<CrearOrdenResult> results(TILLS);
        test::run_together(TILLS,
                           [&](std::size_t i) { results[i] = tills[i].crear_orden_mesa(m, 1); });
        std::vector<std::int64_t> opened;
        for (const auto& r : results) {
            if (r.ok) opened.push_back(r.orden_id);
        }
        // Has to stop the test, since `opened[0]` is read below and would not exist if no till had
        // succeeded.
        ASSERT_EQ(opened.size(), 1u) << "round " << round;
        for (const auto& r : results) {
            if (r.ok) continue;
            // A refused till gets 0 as order id, and the message names the winner's order so that
            // the till can point to it.
            EXPECT_EQ(r.orden_id, 0);
            EXPECT_EQ(r.message,
                      "La mesa ya tiene una orden activa (#" + std::to_string(opened[0]) + ")");
        }
        // Asks the database as well as the results: a second order written by a till that reported
        // a refusal would show up here.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_orden WHERE mesa_id = ? AND "
                            "orden_estado <> 'pagada'",
                            {m})
                      .to_int(),
                  1);
        EXPECT_EQ(mesa_estado(m), "ocupada");
        // Charged: the table is free for the next round.
        db.exec("UPDATE restaurante_orden SET orden_estado = 'pagada'");
        // Both columns are reset, as in a real charge. The updates have no WHERE because this test
        // has a single table.
        db.exec("UPDATE restaurante_mesa SET mesa_estado = 'disponible'");
    }
}

// A board card acts on the state it showed: a kitchen card still showing
// "en_preparacion" must not pull back an order another till already served.
TEST_F(RestaurantRepositoryTest, StateChangesOnlyFromTheStateTheCardShowed) {
    // The optional third argument is the state the card was showing. If the stored state differs,
    // the change is refused and the message names the current state; this must be decided together
    // with the write, or two tills could both pass.
    const auto orden = open_order(mesa("1"));
    test::Tills tills(2, db, log.logger(), clock);
    DatabaseManager& cocina = tills[0];
    DatabaseManager& entregas = tills[1];
    const auto estado = [&] {
        return db.scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden})
            .to_string();
    };
    ASSERT_TRUE(cocina.actualizar_estado_orden(orden, "en_preparacion", std::string("abierta")).ok);
    // Another kitchen screen marks it ready and the waiter serves it ...
    ASSERT_TRUE(entregas.actualizar_estado_orden(orden, "listo", std::string("en_preparacion")).ok);
    ASSERT_TRUE(entregas.actualizar_estado_orden(orden, "entregado", std::string("listo")).ok);
    // ... then the stale kitchen card is pressed.
    EXPECT_EQ(cocina.actualizar_estado_orden(orden, "listo", std::string("en_preparacion")),
              (Result{false, "La orden #" + std::to_string(orden) +
                                 " ya cambió de estado (ahora: entregado). No se modificó."}));
    EXPECT_EQ(estado(), "entregado");

    // Two kitchen screens press "listo" at once: one moves it, one is told.
    for (int round = 0; round < 5; ++round) {
        // Puts the order back to the state both screens claim to show, so that both requests are
        // valid when they start.
        db.exec("UPDATE restaurante_orden SET orden_estado = 'en_preparacion'");
        std::vector<Result> results(2);
        test::run_together(2, [&](std::size_t i) {
            results[i] =
                tills[i].actualizar_estado_orden(orden, "listo", std::string("en_preparacion"));
        });
        // Two booleans that differ mean exactly one success. Both true would mean that the second
        // till was not told that the order had already moved.
        EXPECT_NE(results[0].ok, results[1].ok) << "round " << round;
        EXPECT_EQ(estado(), "listo");
    }
    // Without a shown state (the floor's kitchen ticket) any unpaid state moves.
    EXPECT_TRUE(manager.actualizar_estado_orden(orden, "en_preparacion").ok);
    EXPECT_EQ(estado(), "en_preparacion");
}

TEST_F(RestaurantRepositoryTest, APaidOrdersLinesAreFinal) {
    const auto pollo = product("Pollo");
    const auto orden = open_order(mesa("1"));
    ASSERT_TRUE(manager.save_orden_detalle(orden, {line(pollo, 2, "3.50")}).ok);
    db.exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?", {orden});
    // The new list is valid and would make 9 x 3.50 = 31.50, so only the paid state can refuse it.
    // Changing it would make the order disagree with the sale that charged it.
    EXPECT_EQ(manager.save_orden_detalle(orden, {line(pollo, 9, "3.50")}),
              (Result{false, "La orden ya fue pagada"}));
    EXPECT_EQ(stored_lines(orden).size(), 1u);
    EXPECT_EQ(orden_total(orden), "7.00");
}

// The set-up list and the floor may be up to 10 s old: the store itself keeps
// a table another till is serving.
TEST_F(RestaurantRepositoryTest, ATableBeingServedIsNeitherFreedNorDeleted) {
    const auto pollo = product("Pollo");
    const auto m = mesa("6", "Barra");
    const auto orden = open_order(m);
    ASSERT_TRUE(manager.save_orden_detalle(orden, {line(pollo, 1, 1)}).ok);

    // The order decides, not the table's state, and the message carries its number. Freeing the
    // table now would make an occupied table look available.
    EXPECT_EQ(manager.liberar_mesa(m),
              (Result{false, "La mesa tiene una orden activa (#" + std::to_string(orden) + ")"}));
    EXPECT_EQ(mesa_estado(m), "ocupada");
    // Whatever state the table was set to by hand.
    ASSERT_TRUE(manager.update_mesa(m, "6", "Barra", "disponible").ok);
    EXPECT_EQ(manager.delete_mesa(m),
              (Result{false, "La Mesa 6 tiene un pedido activo y no se puede eliminar."}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_mesa").to_int(), 1);
    EXPECT_EQ(stored_lines(orden).size(), 1u);
    EXPECT_EQ(manager.delete_mesa(9999), (Result{false, "Mesa no encontrada"}));

    db.exec("UPDATE restaurante_orden SET orden_estado = 'pagada' WHERE orden_id = ?", {orden});
    // Once the order is paid the same call goes through and takes the paid order's lines with it.
    EXPECT_TRUE(manager.delete_mesa(m).ok);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM restaurante_orden_detalle").to_int(), 0);
}

TEST_F(RestaurantRepositoryTest, LinesOfSeveralOrdersComeInOneRead) {
    const auto pollo = product("Pollo");
    const auto queso = product("Queso", "Kilogramo");
    const auto gone = product("Descontinuado");
    const auto a = open_order(mesa("1"));
    const auto b = open_order(mesa("2"));
    const auto empty = open_order(mesa("3"));
    ASSERT_TRUE(manager.save_orden_detalle(a, {line(pollo, 2, "3.50"), line(queso, "0.5", 8)}).ok);
    ASSERT_TRUE(manager.save_orden_detalle(b, {line(gone, 1, 1), line(pollo, 1, "3.50")}).ok);
    db.exec("DELETE FROM producto WHERE producto_id = ?", {gone});

    // Asks for four orders: two with lines, one without and one that does not exist. Only the
    // first two become keys in the result, so a caller has to test with `contains` before using
    // `at`.
    const auto by_order = manager.get_detalles_ordenes({a, b, empty, 4242});
    EXPECT_EQ(by_order.size(), 2u);
    // The combined read must give the same rows in the same order as reading the order by itself.
    EXPECT_EQ(by_order.at(a), manager.get_orden_detalle(a));
    // The deleted product's line is skipped here as well, leaving one of the two lines saved:
    // 1.000 at 3.50.
    EXPECT_EQ(by_order.at(b),
              (std::vector<OrdenDetalleRow>{{pollo, "Pollo", Quantity::from_thousandths(1000),
                                             Money::from_cents(350), "Unidad"}}));
    EXPECT_FALSE(by_order.contains(empty));
    // No orders asked for gives an empty map, not the lines of all orders.
    EXPECT_TRUE(manager.get_detalles_ordenes({}).empty());
}

}  // namespace
}  // namespace pos
