/*
 * Checks how a parked sale survives being stored as JSON and what is charged for it. Tabs and cart
 * lines are converted in both directions, with unknown keys carried along in extra and unreadable
 * input refused by an exception. The same cart then feeds two sums, one adding lines rounded to
 * the cent and one staying exact until the end. Last, a tab and a checkout context are joined into
 * a sale record, which takes the exact sum.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/sale_tab.h"
#include "core/services/sale_service.h"
#include "support/exact_numbers.h"

namespace pos {
namespace {

using nlohmann::json;

// Amounts go in as text, so no floating-point literal is involved. The parse results are
// dereferenced unchecked, so a caller may pass only texts that parse accepts. Fields not set here,
// max_stock among them, keep the defaults of CartLine.
CartLine line(std::int64_t id, const char* precio, const char* cantidad,
              const char* unidad = "Kilogramo") {
    CartLine l;
    l.id = id;
    l.nombre = "Linea " + std::to_string(id);
    l.precio = *Money::parse(precio);
    l.cantidad = *Quantity::parse(cantidad);
    l.unidad = unidad;
    return l;
}

// --- the parked form -----------------------------------------------------------

// A tab as the terminal parks it today: a card line, a weighed line with a
// key of another till, a table link, a key of its own.
const char* const PARKED_TODAY =
    R"({"carrito":[{"cantidad":2,"id":7,"max_stock":10.0,"nombre":"Harina PAN","precio":1.5,)"
    R"("unidad":"Unidad"},{"cantidad":1.25,"id":9,"max_stock":5.5,"nombre":"Queso Blanco",)"
    R"("nota":"sin sal","precio":4.0,"unidad":"Kilogramo"}],"cliente":"5 - Ana Pérez","id":3,)"
    R"("mesa_id":2,"metodo_pago":"Pago Móvil","orden_id":14,"tipo_pago":"Crédito",)"
    R"("vendedor":"Luis"})";

// The last check compares text, so the constant has to be just what dump writes: no blanks between
// tokens, and keys in alphabetical order, because nlohmann::json keeps objects sorted by key. It
// also pins the kind of each number: a whole cantidad is written as 2, while max_stock and precio
// keep a decimal, as in 10.0 and 4.0.
TEST(SaleTabJson, TodaysParkedCopyComesBackByteForByte) {
    const SaleTab tab = json::parse(PARKED_TODAY).get<SaleTab>();
    EXPECT_EQ(tab.id, 3);
    EXPECT_EQ(tab.cliente, "5 - Ana Pérez");
    EXPECT_EQ(tab.tipo_pago, "Crédito");
    EXPECT_EQ(tab.mesa_id, 2);
    EXPECT_EQ(tab.orden_id, 14);
    // A key with no field of its own lands in extra, so that vendedor can still be there in the
    // dump below. The additional parentheses are needed because the preprocessor splits macro
    // arguments at commas inside braces.
    EXPECT_EQ(tab.extra, (json{{"vendedor", "Luis"}}));
    ASSERT_EQ(tab.carrito.size(), 2u);
    EXPECT_EQ(tab.carrito[0].cantidad, Quantity::from_thousandths(2000));
    EXPECT_EQ(tab.carrito[0].max_stock, Quantity::from_thousandths(10000));
    EXPECT_EQ(tab.carrito[1].precio, Money::from_cents(400));
    EXPECT_EQ(tab.carrito[1].cantidad, Quantity::from_thousandths(1250));
    EXPECT_EQ(tab.carrito[1].extra, (json{{"nota", "sin sal"}}));

    EXPECT_EQ(json(tab).dump(), PARKED_TODAY);
}

// Text amounts are accepted on the way in but go out as numbers, so "0.750" comes back as 0.75 and
// "6.20" as 6.2. The objects under descuento and origen must come through whole, one on a line and
// one on the tab.
TEST(SaleTabJson, AnOlderCopyWithNumbersAsTextLoadsAndIsSavedWithNumbers) {
    // Text numbers, an escaped name, nested keys of others at both levels.
    const json older = json::parse(
        R"({"carrito":[{"cantidad":"0.750","descuento":{"pct":5,"tipo":"socio"},"id":11,)"
        R"("max_stock":"3.500","nombre":"Jam\u00f3n","precio":"6.20","unidad":"Kilogramo"},)"
        R"({"cantidad":"2","id":12,"max_stock":"mucho","nombre":"Pan","precio":"0.5",)"
        R"("unidad":"Unidad"}],"cliente":"Seleccionar Cliente...","id":1,"mesa_id":null,)"
        R"("metodo_pago":"Efectivo","orden_id":null,"origen":{"caja":2},"tipo_pago":"Contado"})");
    const SaleTab tab = older.get<SaleTab>();
    ASSERT_EQ(tab.carrito.size(), 2u);
    const CartLine& jamon = tab.carrito[0];
    EXPECT_EQ(jamon.nombre, "Jamón");
    EXPECT_EQ(jamon.cantidad, Quantity::from_thousandths(750));
    EXPECT_EQ(jamon.precio, Money::from_cents(620));
    EXPECT_EQ(jamon.max_stock, Quantity::from_thousandths(3500));
    // 0.750 x 6.20 is 4.65 exactly, so no rounding can hide a wrong factor here.
    EXPECT_EQ(jamon.line_total(), Money::from_cents(465));
    EXPECT_EQ(tab.carrito[1].max_stock, std::nullopt) << "no quantity: kept as it was";
    EXPECT_EQ(tab.mesa_id, std::nullopt);

    const json saved = tab;
    // Two json values are compared here, not two texts: nlohmann::json treats 2 and 2.0 as equal,
    // so this check would not notice an integer turning into a decimal. The unreadable max_stock
    // must come back as "mucho" although the field reads as nullopt, and mesa_id and orden_id must
    // stay as keys holding null.
    EXPECT_EQ(saved,
              json::parse(R"({"carrito":[{"cantidad":0.75,"descuento":{"pct":5,"tipo":"socio"},)"
                          R"("id":11,"max_stock":3.5,"nombre":"Jamón","precio":6.2,)"
                          R"("unidad":"Kilogramo"},{"cantidad":2,"id":12,"max_stock":"mucho",)"
                          R"("nombre":"Pan","precio":0.5,"unidad":"Unidad"}],)"
                          R"("cliente":"Seleccionar Cliente...","id":1,"mesa_id":null,)"
                          R"("metodo_pago":"Efectivo","orden_id":null,"origen":{"caja":2},)"
                          R"("tipo_pago":"Contado"})"));
    // Saved once, it reads back to the same tab.
    EXPECT_EQ(saved.get<SaleTab>(), tab);
}

TEST(SaleTabJson, LinesOfTableOrdersKeepTheirKeys) {
    // Loaded from a table's order, and sent over from the floor.
    const json cart = json::parse(
        R"([{"cantidad":2,"id":4,"max_stock":9999,"nombre":"Arepa","precio":3.5,"unidad":"Unidad"},)"
        R"({"cantidad":3,"codigo":"880200","id":5,"impuesto":0,"nombre":"Jugo","precio":2.0,)"
        R"("stock":20.0,"subtotal":6.0,"unidad":"Unidad"}])");
    const auto lines = cart.get<std::vector<CartLine>>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].max_stock, Quantity::from_thousandths(9999000));
    EXPECT_EQ(lines[1].codigo, "880200");
    EXPECT_EQ(lines[1].stock, Quantity::from_thousandths(20000));
    EXPECT_EQ(lines[1].impuesto, Money());
    EXPECT_EQ(lines[1].subtotal, Money::from_cents(600));
    // codigo, stock, impuesto and subtotal have fields of their own, so nothing of this line may
    // be left over in extra.
    EXPECT_TRUE(lines[1].extra.empty());
    // The first line came without codigo, stock, impuesto and subtotal. Object equality compares
    // the key sets too, so writing must not add them as null or 0, while the second line's
    // impuesto of 0 must be written and not taken for absent.
    EXPECT_EQ(json(lines), cart);
}

// id is the one key a tab cannot do without. The rest must equal a default-constructed tab, so
// changing a default in SaleTab also changes how short copies load.
TEST(SaleTabJson, MissingTabKeysTakeTheValuesOfANewTab) {
    const SaleTab tab = json::parse(R"({"id":4})").get<SaleTab>();
    SaleTab fresh;
    fresh.id = 4;
    EXPECT_EQ(tab, fresh);
    EXPECT_EQ(tab.tipo_pago, "Contado");
    EXPECT_EQ(tab.cliente, SaleTab::SIN_CLIENTE);
}

// The conversion has to throw std::invalid_argument: the json library's own exceptions do not
// derive from it, so one that slipped through would fail the check. Amounts may come as text, but
// id and mesa_id may not, and a line without precio or unidad spoils the whole tab instead of
// being dropped.
TEST(SaleTabJson, UnreadableCopiesAreRefused) {
    // Lacks cantidad and precio, so that each case using it can leave one out or make it
    // unreadable.
    const char* const line_ok = R"("id":7,"nombre":"Pan","unidad":"Unidad")";
    const std::vector<std::string> cases = {
        R"([1,2])",
        R"({"carrito":[]})",
        R"({"id":"3"})",
        R"({"id":1.5})",
        R"({"id":1,"carrito":{}})",
        R"({"id":1,"carrito":[3]})",
        R"({"id":1,"mesa_id":"2"})",
        R"({"id":1,"tipo_pago":5})",
        std::string(R"({"id":1,"carrito":[{)") + line_ok + R"(,"cantidad":1}]})",
        std::string(R"({"id":1,"carrito":[{)") + line_ok + R"(,"cantidad":"dos","precio":1}]})",
        std::string(R"({"id":1,"carrito":[{)") + line_ok + R"(,"cantidad":1,"precio":null}]})",
        R"({"id":1,"carrito":[{"id":7,"nombre":"Pan","cantidad":1,"precio":1}]})",
    };
    for (const std::string& text : cases) {
        const json in = json::parse(text);
        EXPECT_THROW(in.get<SaleTab>(), std::invalid_argument) << text;
    }
}

// --- the two totals ------------------------------------------------------------

TEST(SaleTabTotals, ShownAddsRoundedLinesChargedRoundsTheExactSumOnce) {
    // charged_exact has five decimals because cents times thousandths gives hundred-thousandths,
    // so a product needs no rounding.
    struct Case {
        const char* name;
        std::vector<CartLine> carrito;
        const char* shown;
        const char* charged_exact;
        const char* charged;
    };
    // With two half cents each line is 3.00 x 0.335 = 1.005, shown as 1.01, so 2.02 is shown while
    // the exact 2.010 is charged as 2.01. With fractions of a cent, 0.005 is shown as 0.01 twice
    // and 0.30 is added, giving 0.32 against 0.31. In the last case 0.41625 shows as 0.42, and
    // both ways end at 8.92.
    const std::vector<Case> cases = {
        {"empty", {}, "0.00", "0.00000", "0.00"},
        {"whole units",
         {line(1, "1.50", "2", "Unidad"), line(2, "4.25", "1", "Unidad")},
         "7.25",
         "7.25000",
         "7.25"},
        {"two half cents shown up, charged once",
         {line(1, "3.00", "0.335"), line(2, "3.00", "0.335")},
         "2.02",
         "2.01000",
         "2.01"},
        {"fractions of a cent add up",
         {line(1, "1.00", "0.005"), line(2, "1.00", "0.005"), line(3, "0.10", "3", "Unidad")},
         "0.32",
         "0.31000",
         "0.31"},
        {"weighed and whole",
         {line(1, "1.25", "0.333"), line(2, "4.25", "2", "Unidad")},
         "8.92",
         "8.91625",
         "8.92"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayed_total(c.carrito).to_string(), c.shown);
        EXPECT_EQ(charged_total(c.carrito).to_string(), c.charged_exact);
        EXPECT_EQ(charged_total(c.carrito).to_money().to_string(), c.charged);
    }
}

// The id is the number before the first dash, so a further dash in the name does no harm. A text
// without a readable id still counts as a chosen client: "x - y" has no number and the twenty
// nines are beyond int64, and both give nullopt instead of an error.
TEST(SaleTabClient, ChosenAndItsId) {
    struct Case {
        const char* cliente;
        bool chosen;
        std::optional<std::int64_t> id;
    };
    const Case cases[] = {
        {"Seleccionar Cliente...", false, std::nullopt},
        {"Sin Clientes", false, std::nullopt},
        {"", false, std::nullopt},
        {"7 - Ana", true, 7},
        {"12 - Pérez - Hijo", true, 12},
        {"x - y", true, std::nullopt},
        {"99999999999999999999 - Grande", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SaleTab tab;
        tab.cliente = c.cliente;
        EXPECT_EQ(tab.client_chosen(), c.chosen) << c.cliente;
        EXPECT_EQ(tab.client_id(), c.id) << c.cliente;
    }
}

// --- the sale record -----------------------------------------------------------

TEST(SaleRecordOf, CarriesTheTabAndTheCheckoutsFacts) {
    SaleTab tab;
    tab.id = 2;
    tab.carrito = {line(41, "1.25", "0.333"), line(42, "4.25", "2", "Unidad")};
    tab.tipo_pago = "Crédito";
    tab.orden_id = 9;
    // The values are positional: 5 ends up as usuario_id, 7 as cliente_id, 36.5 as tasa and 1 as
    // sesion_caja_id. The client is taken from here, since tab.cliente is left at its default.
    const CheckoutContext context{5,
                                  7,
                                  test::rate("36.5"),
                                  1,
                                  {{1, "Efectivo", 0, "Activo"},
                                   {2, "Pago Móvil", 1, "Activo"},
                                   {4, "Punto de Venta", 1, "Activo"}}};
    struct Case {
        const char* metodo;
        std::optional<std::int64_t> id;
    };
    // Transferencia was deactivated before the terminal read its methods.
    for (const Case& c : {Case{"Efectivo", 1}, Case{"Pago Móvil", 2},
                          Case{"Transferencia", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.metodo);
        tab.metodo_pago = c.metodo;
        const SaleRecord r = sale_record_of(tab, context);
        // The id is found by matching the tab's text with the names in the context. A name not in
        // the list, or an empty one, gives a record with no method id and not a failure.
        EXPECT_EQ(r.metodo_pago_id, c.id);
        EXPECT_EQ(r.usuario_id, 5);
        EXPECT_EQ(r.cliente_id, 7);
        EXPECT_EQ(r.sesion_caja_id, 1);
        EXPECT_EQ(r.restaurante_orden_id, 9);
        EXPECT_EQ(r.tipo_pago, "Crédito");
        EXPECT_EQ(r.tasa, test::rate("36.5"));
        // 0.333 x 1.25 + 2 x 4.25, not rounded.
        EXPECT_EQ(r.total, Value::decimal("8.91625"));
        ASSERT_EQ(r.items.size(), 2u);
        EXPECT_EQ(r.items[0].id, 41);
        EXPECT_EQ(r.items[0].nombre, "Linea 41");
        EXPECT_EQ(r.items[0].cantidad, *Quantity::parse("0.333"));
        EXPECT_EQ(r.items[0].precio, *Money::parse("1.25"));
        // Quantities count thousandths, so "2" from the cart and "2.000" here are the same value.
        EXPECT_EQ(r.items[1].cantidad, *Quantity::parse("2.000"));
    }
}

}  // namespace
}  // namespace pos
