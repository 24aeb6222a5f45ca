/*
 * Tests recipes, their costing and production through DatabaseManager against a real test
 * database, and the pure arithmetic of BakeryRepository without one. The database tests seed
 * products by direct insert, save a recipe over them, then compare what the manager returns with
 * what the tables hold. Production is checked by the stock of ingredients and finished product
 * together, after refusals as well as successes, since a refused call must leave both as they
 * were. One test runs several managers at once on a shared ingredient. The last tests work on
 * values alone: margin prices, costs beyond the range and the text of a quantity.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/repositories/bakery_repository.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::LogCapture;
using test::MemoryCredentialStore;
using test::TestDatabase;

// An ingredient row as save_receta takes it. The name and the unit cost are decoys: reads are
// expected to show the product's own name and purchase price, so "no se usa" or 999 in a result
// means the row was trusted. Both arguments are Values, so a case can pass text or null where a
// number belongs.
RowRecord ingrediente(Value id, Value cantidad) {
    return RowRecord({{"id", std::move(id)},
                      {"nombre", Value("no se usa")},
                      {"cantidad", std::move(cantidad)},
                      {"costo_unit", Value("999")}});
}

// For literals in the tests: the parse result is dereferenced unchecked, so the text must be a
// valid quantity. The same holds for usd.
Quantity qty(const char* text) { return *Quantity::parse(text); }
Money usd(const char* text) { return *Money::parse(text); }

class BakeryRepositoryTest : public ::testing::Test {
  protected:
    TestDatabase db;
    LogCapture log;
    MemoryCredentialStore creds;
    // Declared after db, log and creds because its initialiser uses them; members are built in
    // this order and destroyed in reverse.
    DatabaseManager manager{db.mysql_json(), log.logger(), "/data", creds};

    // Inserts a product directly and returns its id. The code comes from the name, and some tests
    // seed the same name repeatedly, so tell products apart by id, not by name or code. The sale
    // price is the last argument; giving it means spelling out cost and unit too.
    std::int64_t product(const std::string& nombre, const std::string& stock,
                         const std::string& costo = "0.00", const std::string& unidad = "Unidad",
                         const std::string& venta = "0.00") {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_precio_compra", Value::decimal(costo)},
                               {"producto_precio_venta_1", Value::decimal(venta)},
                               {"producto_stock_total", Value::decimal(stock)},
                               {"producto_tipo_unidad", unidad}});
    }
    std::int64_t receta_id(std::int64_t producto_id) {
        return db.scalar("SELECT receta_id FROM receta WHERE producto_id = ?", {producto_id})
            .to_int();
    }
};

// Follows one recipe through a save, a second save and the loss of an ingredient, with the lines
// expected in the order they were given.
TEST_F(BakeryRepositoryTest, SavedRecipeReadsBackWithCostsAndIsReplacedOnResave) {
    const auto pan = product("Pan Campesino", "0", "0.00", "Unidad", "2.50");
    const auto harina = product("Harina", "10", "1.20", "Kilogramo");
    const auto levadura = product("Levadura", "1", "5.00", "Kilogramo");
    const auto sal = product("Sal", "3", "0.40", "Kilogramo");

    // One quantity is text and the other a double; both must come back as exact thousandths, 0.250
    // and 0.010.
    ASSERT_EQ(manager.save_receta(pan, "Pan Campesino",
                                  {ingrediente(harina, "0.250"), ingrediente(levadura, 0.01)}),
              (Result{true, "Receta guardada correctamente"}));
    const auto first_id = receta_id(pan);
    EXPECT_EQ(manager.get_receta(pan),
              (std::vector<RecetaIngrediente>{
                  {harina, "Harina", qty("0.250"), usd("1.20"), "Kilogramo"},
                  {levadura, "Levadura", qty("0.010"), usd("5.00"), "Kilogramo"},
              }));

    // Saving again keeps the id, renames, and replaces the whole list.
    ASSERT_TRUE(manager
                    .save_receta(pan, "Pan de la Casa",
                                 {ingrediente(sal, "0.005"), ingrediente(harina, "0.300")})
                    .ok);
    EXPECT_EQ(receta_id(pan), first_id);
    EXPECT_EQ(
        db.scalar("SELECT receta_nombre FROM receta WHERE producto_id = ?", {pan}).to_string(),
        "Pan de la Casa");
    EXPECT_EQ(manager.get_receta(pan),
              (std::vector<RecetaIngrediente>{
                  {sal, "Sal", qty("0.005"), usd("0.40"), "Kilogramo"},
                  {harina, "Harina", qty("0.300"), usd("1.20"), "Kilogramo"},
              }));
    // One recipe row and two lines after two saves: the second save removed the old lines instead
    // of adding to them.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM receta").to_int(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM receta_detalle").to_int(), 2);

    // An ingredient whose product was deleted drops out of the recipe.
    db.exec("DELETE FROM producto WHERE producto_id = ?", {sal});
    // The recipe itself survives the deletion; just the line of the missing product is gone.
    ASSERT_EQ(manager.get_receta(pan).size(), 1u);
    EXPECT_EQ(manager.get_receta(pan)[0].insumo_id, harina);
    // A product without a recipe gives an empty list, not an error.
    EXPECT_TRUE(manager.get_receta(harina).empty());
}

// Each bad line is tried against a recipe already stored, so a save that wrote part of its work
// before refusing would show.
TEST_F(BakeryRepositoryTest, InvalidIngredientRefusesTheSaveAndKeepsTheOldRecipe) {
    const auto pan = product("Pan", "0");
    const auto harina = product("Harina", "10");
    ASSERT_TRUE(manager.save_receta(pan, "Pan", {ingrediente(harina, "0.250")}).ok);

    struct Case {
        const char* label;
        RowRecord bad;
        std::string message;
    };
    // The cases cover the wrong type, a missing value, the wrong sign and a text in exponent form
    // that is too big for a double. Where the id is at fault the message speaks of the ingredient,
    // otherwise of the quantity, and a recipe containing its own product has its own message.
    for (const auto& c : std::vector<Case>{
             {"letters", ingrediente(harina, "un poco"), "Cantidad inválida"},
             {"null", ingrediente(harina, nullptr), "Cantidad inválida"},
             {"no id", RowRecord({{"cantidad", Value(1)}}), "Ingrediente inválido"},
             {"id text", ingrediente("harina", 1), "Ingrediente inválido"},
             // Lines that would give stock back on every production.
             {"zero", ingrediente(harina, 0), "Cantidad inválida"},
             {"negative", ingrediente(harina, "-0.250"), "Cantidad inválida"},
             {"exponent", ingrediente(harina, "1e309"), "Cantidad inválida"},
             // A product cannot be made from itself.
             {"itself", ingrediente(pan, 1),
              "El producto final no puede ser ingrediente de su propia receta"},
         }) {
        // A valid line of 2 comes before the bad one, and the name differs too. Had either been
        // written and kept, the checks below would find 2 instead of 0.250, or the new name.
        EXPECT_EQ(manager.save_receta(pan, "Otro nombre", {ingrediente(harina, 2), c.bad}),
                  (Result{false, c.message}))
            << c.label;
        EXPECT_EQ(manager.get_receta(pan),
                  (std::vector<RecetaIngrediente>{
                      {harina, "Harina", qty("0.250"), usd("0.00"), "Unidad"}}))
            << c.label;
        EXPECT_EQ(db.scalar("SELECT receta_nombre FROM receta").to_string(), "Pan") << c.label;
    }
}

// Compares two costs of the same lines: the one shown, where each line is rounded to cents before
// adding, and the exact one, which is not rounded at all.
TEST_F(BakeryRepositoryTest, CostingRoundsEachLineWhileTheExactCostKeepsTheSum) {
    struct Line {
        const char* cantidad;
        const char* costo;
    };
    struct Case {
        const char* label;
        std::vector<Line> lines;
        std::string shown;      // the recipe table's cost
        // Counted in hundred-thousandths, as three decimals of quantity times two of price give
        // five: 0.999 is 99900.
        std::int64_t exact_e5;  // the unrounded sum
    };
    // In the first case each line is 0.333, shown as 0.33, so three of them show 0.99 while the
    // exact sum stays 0.999. In the flour and yeast case 0.30 and 0.05 need no rounding, and both
    // costs are 0.35.
    const std::vector<Case> cases = {
        {"thirds of a kilo",
         {{"0.333", "1.00"}, {"0.333", "1.00"}, {"0.333", "1.00"}},
         "0.99",
         99900},
        {"half a cent rounds up", {{"0.502", "2.00"}}, "1.00", 100400},
        {"flour and yeast", {{"0.250", "1.20"}, {"0.010", "5.00"}}, "0.35", 35000},
        {"no lines", {}, "0.00", 0},
    };
    for (const auto& c : cases) {
        const auto final_product = product(std::string("Final ") + c.label, "0");
        std::vector<RowRecord> items;
        int n = 0;
        for (const auto& l : c.lines) {
            // The counter gives each line a product of its own, even where the lines are
            // identical.
            const auto id = product(std::string(c.label) + " " + std::to_string(n++), "5", l.costo);
            items.push_back(ingrediente(id, l.cantidad));
        }
        ASSERT_TRUE(manager.save_receta(final_product, c.label, items).ok) << c.label;
        // The costs come from the ingredients' purchase prices as stored.
        const auto lines = manager.get_receta(final_product);
        // Stops here on a missing line, which would otherwise show up below as a puzzling wrong
        // cost.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.label;
        EXPECT_EQ(BakeryRepository::costo_produccion(lines).to_string(), c.shown) << c.label;
        EXPECT_EQ(BakeryRepository::costo_exacto(lines), ExactAmount::from_units(c.exact_e5))
            << c.label;
    }
}

// The recipes are saved as Torta, Arepa, Golfeado, so an answer in the order of saving would fail
// the comparison.
TEST_F(BakeryRepositoryTest, SummariesAreOrderedByNameWithPriceAndCount) {
    const auto torta = product("Torta", "0", "0.00", "Unidad", "15.00");
    const auto arepa = product("Arepa", "0", "0.00", "Unidad", "1.00");
    const auto gone = product("Golfeado", "0", "0.00", "Unidad", "3.00");
    const auto harina = product("Harina", "10");
    const auto azucar = product("Azúcar", "10");
    // Flour is listed twice on purpose: the summary counts lines, 3, not different products, 2.
    ASSERT_TRUE(
        manager
            .save_receta(torta, "Torta",
                         {ingrediente(harina, 1), ingrediente(azucar, 1), ingrediente(harina, 1)})
            .ok);
    ASSERT_TRUE(manager.save_receta(arepa, "Arepa", {ingrediente(harina, "0.1")}).ok);
    // A recipe with no ingredients is accepted and counts 0.
    ASSERT_TRUE(manager.save_receta(gone, "Golfeado", {}).ok);
    // The recipe outlives its product. It keeps its name in the summary, but has no price rather
    // than a price of zero.
    db.exec("DELETE FROM producto WHERE producto_id = ?", {gone});

    EXPECT_EQ(manager.get_all_recetas(), (std::vector<RecetaResumen>{
                                             {receta_id(arepa), arepa, "Arepa", usd("1.00"), 1},
                                             {receta_id(gone), gone, "Golfeado", std::nullopt, 0},
                                             {receta_id(torta), torta, "Torta", usd("15.00"), 3},
                                         }));

    // Deleting a recipe takes its ingredient rows; the products stay.
    EXPECT_EQ(manager.delete_receta(receta_id(torta)),
              (Result{true, "Receta eliminada correctamente"}));
    EXPECT_EQ(manager.get_all_recetas().size(), 2u);
    EXPECT_TRUE(manager.get_receta(torta).empty());
    // The line left is Arepa's flour; Torta's three went with its recipe and Golfeado had none.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM receta_detalle").to_int(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM producto WHERE producto_id IN (?, ?, ?)",
                        {torta, harina, azucar})
                  .to_int(),
              3);
}

// Runs each case through a save and one production, then compares the three stocks as text with
// three decimals. In the refused cases the expected stocks are the starting ones.
TEST_F(BakeryRepositoryTest, ProductionMovesStockExactlyOrNotAtAll) {
    struct Case {
        const char* label;
        std::string harina_stock, levadura_stock;
        std::string harina_por_unidad;  // per unit; yeast is always 0.010
        bool harina_twice;
        // A Value rather than a number, so that whole numbers, typed text and null can all be
        // asked for.
        Value cantidad;
        Result expected;
        std::string harina_after, levadura_after, pan_after;
    };
    // Ten loaves at 0.250 take 2.500 of flour and 0.100 of yeast. Rounding is done on what a line
    // needs: 1.5 x 0.333 = 0.4995 takes 0.500, and 0.125 x 0.250 = 0.03125 takes 0.031, leaving
    // 0.969. Yeast in that small batch needs 0.00125 and takes 0.001. With flour listed twice,
    // 4.000 covers the first 2.500 but leaves 1.500 for the second, so the production is refused
    // and the first share is not lost either.
    const std::vector<Case> cases = {
        {"ten loaves",
         "5.000",
         "1.000",
         "0.250",
         false,
         10,
         {true, "Producción exitosa de 10.0 unidades"},
         "2.500",
         "0.900",
         "10.000"},
        {"flour short",
         "2.000",
         "1.000",
         "0.250",
         false,
         10,
         {false, "Stock insuficiente de: Harina"},
         "2.000",
         "1.000",
         "0.000"},
        {"exactly enough",
         "2.500",
         "0.100",
         "0.250",
         false,
         10,
         {true, "Producción exitosa de 10.0 unidades"},
         "0.000",
         "0.000",
         "10.000"},
        {"typed fraction",
         "5.000",
         "1.000",
         "0.250",
         false,
         "2.5",
         {true, "Producción exitosa de 2.5 unidades"},
         "4.375",
         "0.975",
         "2.500"},
        {"weights keep three decimals",
         "1.000",
         "1.000",
         "0.333",
         false,
         3,
         {true, "Producción exitosa de 3.0 unidades"},
         "0.001",
         "0.970",
         "3.000"},
        {"needed is rounded half away",
         "1.000",
         "1.000",
         "0.333",
         false,
         "1.5",
         {true, "Producción exitosa de 1.5 unidades"},
         "0.500",
         "0.985",
         "1.500"},
        {"small batch",
         "1.000",
         "1.000",
         "0.250",
         false,
         "0.125",
         {true, "Producción exitosa de 0.125 unidades"},
         "0.969",
         "0.999",
         "0.125"},
        // The second flour line meets the stock the first one left.
        {"flour listed twice",
         "4.000",
         "1.000",
         "0.250",
         true,
         10,
         {false, "Stock insuficiente de: Harina"},
         "4.000",
         "1.000",
         "0.000"},
        {"flour twice enough",
         "5.000",
         "1.000",
         "0.250",
         true,
         10,
         {true, "Producción exitosa de 10.0 unidades"},
         "0.000",
         "0.900",
         "10.000"},
        {"letters",
         "5.000",
         "1.000",
         "0.250",
         false,
         "diez",
         {false, "Cantidad a producir inválida"},
         "5.000",
         "1.000",
         "0.000"},
        {"zero",
         "5.000",
         "1.000",
         "0.250",
         false,
         "0",
         {false, "Cantidad a producir inválida"},
         "5.000",
         "1.000",
         "0.000"},
        {"negative",
         "5.000",
         "1.000",
         "0.250",
         false,
         -2,
         {false, "Cantidad a producir inválida"},
         "5.000",
         "1.000",
         "0.000"},
        {"null",
         "5.000",
         "1.000",
         "0.250",
         false,
         nullptr,
         {false, "Cantidad a producir inválida"},
         "5.000",
         "1.000",
         "0.000"},
    };
    // The cases share one database, so products of earlier cases remain. Each case seeds new ones
    // and reads stock by their ids.
    for (const auto& c : cases) {
        const auto pan = product(std::string("Pan ") + c.label, "0");
        const auto harina = product("Harina", c.harina_stock, "1.00", "Kilogramo");
        const auto levadura = product("Levadura", c.levadura_stock, "5.00", "Kilogramo");
        std::vector<RowRecord> items = {ingrediente(harina, c.harina_por_unidad),
                                        ingrediente(levadura, "0.010")};
        // The repeated flour goes after the yeast, so its second line is met when both other
        // ingredients have been dealt with.
        if (c.harina_twice) items.push_back(ingrediente(harina, c.harina_por_unidad));
        ASSERT_TRUE(manager.save_receta(pan, "Pan", items).ok) << c.label;

        EXPECT_EQ(manager.producir_producto(pan, c.cantidad), c.expected) << c.label;
        EXPECT_EQ(db.product_stock(harina), c.harina_after) << c.label;
        EXPECT_EQ(db.product_stock(levadura), c.levadura_after) << c.label;
        EXPECT_EQ(db.product_stock(pan), c.pan_after) << c.label;
    }
}

// Three ways for a production to have nothing to work with: no recipe, a recipe emptied by
// deletions, and a finished product that no longer exists.
TEST_F(BakeryRepositoryTest, ProductionRefusalsForMissingRecipeOrProduct) {
    const auto pan = product("Pan", "0");
    const auto harina = product("Harina", "5");
    EXPECT_EQ(manager.producir_producto(pan, 1),
              (Result{false, "No existe receta para este producto"}));

    // A recipe whose ingredients are all gone is no recipe.
    ASSERT_TRUE(manager.save_receta(pan, "Pan", {ingrediente(harina, 1)}).ok);
    const auto tmp = product("Temporal", "5");
    const auto galleta = product("Galleta", "0");
    ASSERT_TRUE(manager.save_receta(galleta, "Galleta", {ingrediente(tmp, 1)}).ok);
    db.exec("DELETE FROM producto WHERE producto_id = ?", {tmp});
    // The recipe row is still there, but its one line points to a deleted product, so the answer
    // is the same as for no recipe.
    EXPECT_EQ(manager.producir_producto(galleta, 1),
              (Result{false, "No existe receta para este producto"}));

    // The finished product itself was deleted: the flour is not spent for nothing.
    db.exec("DELETE FROM producto WHERE producto_id = ?", {pan});
    // The recipe and its flour are intact here, so just the missing product can cause the refusal.
    EXPECT_EQ(manager.producir_producto(pan, 1), (Result{false, "Producto no encontrado"}));
    EXPECT_EQ(db.product_stock(harina), "5.000");
}

// Several tills produce at once from one shared flour stock: every
// production either takes its whole share or nothing, and the flour never
// goes below zero. The two recipes list their ingredients in opposite order.
TEST_F(BakeryRepositoryTest, ConcurrentProductionsNeverOverdrawAnIngredient) {
    // Flour is the scarce one. Eight productions of 3 would take 24 of milk at most, and 100 is in
    // stock, so a refusal can only name flour.
    const auto harina = product("Harina", "10.000", "1.00", "Kilogramo");
    const auto leche = product("Leche", "100.000", "1.00", "Litro");
    const auto pan = product("Pan", "0");
    const auto torta = product("Torta", "0");
    // Opposite orders matter under load: two productions that locked their ingredients in list
    // order could each hold the row the other waits for. A production lost that way would fail the
    // message check below.
    ASSERT_TRUE(
        manager.save_receta(pan, "Pan", {ingrediente(harina, 1), ingrediente(leche, 1)}).ok);
    ASSERT_TRUE(
        manager.save_receta(torta, "Torta", {ingrediente(leche, 1), ingrediente(harina, 1)}).ok);

    constexpr int THREADS = 8;
    // One manager per thread, so the productions do not take turns on a shared one.
    test::Tills tills(THREADS, db, log.logger());
    std::vector<Result> results(THREADS);
    // Each thread writes just its own slot of results, which is why no lock is needed; the slots
    // are read after the call.
    test::run_together(THREADS, [&](std::size_t i) {
        results[i] = tills[i].producir_producto(i % 2 == 0 ? pan : torta, 3);
    });

    int ok = 0;
    // Units made per finished product. Which recipes win the flour varies from run to run, so the
    // expected stock of each is worked out from the results.
    std::map<std::int64_t, int> made;
    for (int i = 0; i < THREADS; ++i) {
        if (results[i].ok) {
            ++ok;
            made[i % 2 == 0 ? pan : torta] += 3;
            EXPECT_EQ(results[i].message, "Producción exitosa de 3.0 unidades");
        } else {
            EXPECT_EQ(results[i].message, "Stock insuficiente de: Harina");
        }
    }
    // 10 kg of flour serve exactly three productions of 3 kg each.
    EXPECT_EQ(ok, 3);
    const auto flour_left =
        db.scalar("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {harina})
            .to_quantity();
    // In thousandths: 10000 - 3 x 3000 leaves 1000, that is 1.000.
    EXPECT_EQ(flour_left.to_string(), Quantity::from_thousandths(10000 - ok * 3000).to_string());
    EXPECT_GE(flour_left.thousandths(), 0);
    EXPECT_EQ(db.product_stock(leche), Quantity::from_thousandths(100000 - ok * 3000).to_string());
    // If no production of this product succeeded, made[] yields 0 and the expected stock is 0.000.
    EXPECT_EQ(db.product_stock(pan), Quantity::from_thousandths(made[pan] * 1000).to_string());
    EXPECT_EQ(db.product_stock(torta), Quantity::from_thousandths(made[torta] * 1000).to_string());
}

// 999,999,432.730 kg a loaf times 18,446,754.538 loaves is beyond any
// quantity; worked out in 64 bits it wraps round to 1.613 kg, which the
// flour in stock would cover.
TEST_F(BakeryRepositoryTest, AnAbsurdBatchNeedsTooMuchInsteadOfWrappingRound) {
    const auto pan = product("Pan", "0");
    const auto harina = product("Harina", "5.000", "1.00", "Kilogramo");
    ASSERT_TRUE(manager.save_receta(pan, "Pan", {ingrediente(harina, "999999432.730")}).ok);
    // Both figures are accepted as quantities on their own; it is their product that is out of
    // range, and it is answered as an ordinary shortage.
    EXPECT_EQ(manager.producir_producto(pan, "18446754.538"),
              (Result{false, "Stock insuficiente de: Harina"}));
    EXPECT_EQ(db.product_stock(harina), "5.000");
    EXPECT_EQ(db.product_stock(pan), "0.000");
}

// Price is cost times (100 + margin) / 100, rounded to cents at the end. A result too large for a
// sale price is reported as no value.
TEST(BakeryPricing, MarginPricesRoundToCentsAndStayWithinASalePrice) {
    struct Case {
        const char* label;
        std::int64_t costo_e5;
        const char* margen;
        std::optional<std::string> precio;
    };
    // The second case shows why the exact cost goes in: 0.999 at 30 % is 1.2987 and gives 1.30,
    // while the 0.99 shown for that recipe would give 1.287 and so 1.29. At 12.5 %, 10 becomes
    // 11.25.
    const std::vector<Case> cases = {
        {"cost 10 at 30 %", 1'000'000, "30", "13.00"},
        {"exact cost kept: 0.999 at 30 %", 99'900, "30", "1.30"},  // 1.2987
        {"margin 0 rounds the exact cost", 100'400, "0", "1.00"},
        {"half a cent rounds up", 100'500, "0", "1.01"},
        {"fractional margin", 1'000'000, "12.5", "11.25"},
        {"negative margin", 1'000'000, "-10", "9.00"},
        {"margin -100 gives nothing", 1'000'000, "-100", "0.00"},
        {"beyond a sale price", 1'000'000, "999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto precio =
            BakeryRepository::precio_con_margen(ExactAmount::from_units(c.costo_e5), qty(c.margen));
        // An ASSERT, because the next line dereferences the expected price whenever the actual one
        // is present.
        ASSERT_EQ(precio.has_value(), c.precio.has_value()) << c.label;
        if (precio) EXPECT_EQ(precio->to_string(), *c.precio) << c.label;
    }
    // The cost shown: the exact cost rounded once to cents.
    EXPECT_EQ(ExactAmount::from_units(99'900).to_money().to_string(), "1.00");
    EXPECT_EQ(ExactAmount::from_units(100'499).to_money().to_string(), "1.00");
    // Halves go away from zero on the negative side as well: -1.005 becomes -1.01, not -1.00.
    EXPECT_EQ(ExactAmount::from_units(-100'500).to_money().to_string(), "-1.01");
}

// A recipe whose exact cost no ExactAmount holds has no cost, rather than
// one wrapped round to a small or negative number.
TEST(BakeryPricing, ACostBeyondTheRangeIsNoCost) {
    // About 10^9 times 10^10, which is some 10^24 in hundred-thousandths, far more than 64 bits
    // hold. This line fails by itself, before any adding.
    const RecetaIngrediente huge{1, "Oro", qty("999999999.999"), usd("9999999999.99"), "Kilogramo"};
    const RecetaIngrediente flour{2, "Harina", qty("1"), usd("1.00"), "Kilogramo"};
    EXPECT_EQ(BakeryRepository::costo_exacto({flour}), ExactAmount::of(qty("1"), usd("1.00")));
    // The ordinary line comes first, so a sum has already begun when the huge one arrives; no
    // partial cost may be returned.
    EXPECT_EQ(BakeryRepository::costo_exacto({flour, huge}), std::nullopt);
    // Each line fits on its own, their sum does not.
    const RecetaIngrediente big{3, "Plata", qty("92233.720"), usd("1000000000.00"), "Kilogramo"};
    // 92233.720 x 1000000000.00 is 9223372000000000000 hundred-thousandths, just below the signed
    // 64-bit maximum of 9223372036854775807. One such line fits; adding the second passes the
    // limit, so the addition has to be checked as well as the multiplication.
    ASSERT_TRUE(BakeryRepository::costo_exacto({big}).has_value());
    EXPECT_EQ(BakeryRepository::costo_exacto({big, big}), std::nullopt);
}

// Trailing zeros are cut, but one decimal stays: 100.050 gives 100.05, while 10 gives 10.0, the
// form the production messages above use.
TEST(BakeryFormat, ProducedQuantityKeepsOneDecimalAtLeast) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const auto& c : std::vector<Case>{{"10", "10.0"},
                                           {"2.5", "2.5"},
                                           {"0.125", "0.125"},
                                           {"0.1", "0.1"},
                                           {"100.050", "100.05"},
                                           {"0", "0.0"}}) {
        EXPECT_EQ(BakeryRepository::format_cantidad(qty(c.in)), c.out) << c.in;
    }
}

}  // namespace
}  // namespace pos
