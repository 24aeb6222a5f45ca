/*
 * Checks the product repository end to end: it runs its SQL through a connection pool on a test
 * database, and the tests compare both its answers and what was stored. Most rows are seeded
 * straight into the tables, so a read is tested without relying on the repository's own writes.
 * Stored values are read back as column text, which shows rounding and scale exactly. Many tests
 * walk a table of cases in which each entry isolates one rule, and writes are judged by their
 * Result, a success flag with the Spanish message for the user.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/db/connection_pool.h"
#include "core/repositories/product_repository.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::LogCapture;
using test::TestDatabase;

// Meant for literals known to parse, because the optional is dereferenced without a check. The
// same holds for qty.
Money usd(const char* text) { return *Money::parse(text); }
Quantity qty(const char* text) { return *Quantity::parse(text); }

// Keeps the order of the rows, so comparing the names checks the sorting as well as the selection.
std::vector<std::string> names(const std::vector<ProductRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.nombre);
    return out;
}

class ProductRepositoryTest : public ::testing::Test {
  protected:
    // The order of these members is needed: the pool takes its settings from db, and repo takes
    // the pool and the logger. Destruction runs backwards, so the repository goes first and the
    // database last.
    TestDatabase db;
    ConnectionPool pool{db.settings()};
    LogCapture log;
    ProductRepository repo{pool, log.logger()};

    std::int64_t category(const std::string& nombre, const std::string& ubicacion = "") {
        return test::seed_row(db, "categoria",
                              {{"categoria_nombre", nombre}, {"categoria_ubicacion", ubicacion}});
    }
    // Gives every product the prices 1.00 and 2.00, which later tests expect. Category 1 is only a
    // number here: the category table starts empty, so a test that needs that category has to
    // create it first.
    std::int64_t product(const std::string& codigo, const std::string& nombre,
                         std::int64_t categoria_id = 1, const char* stock = "10") {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", codigo},
                               {"producto_nombre", nombre},
                               {"producto_precio_compra", Value::decimal("1.00")},
                               {"producto_precio_venta_1", Value::decimal("2.00")},
                               {"producto_stock_total", Value::decimal(stock)},
                               {"producto_tipo_unidad", "Unidad"},
                               {"categoria_id", categoria_id}});
    }
    std::int64_t count_products() { return db.scalar("SELECT COUNT(*) FROM producto").to_int(); }
    std::string column(std::int64_t id, const char* col) {
        // A column name cannot be a bound parameter, so col is pasted into the SQL and must be a
        // literal from the test. The value comes back as text with the column's scale, such as
        // 2.00.
        return db
            .scalar(std::string("SELECT ") + col + " FROM producto WHERE producto_id = ?",
                    {static_cast<long long>(id)})
            .to_string();
    }
};

TEST_F(ProductRepositoryTest, SearchMatchesNameOrCodeIgnoringCaseAndAccents) {
    product("AZ-cafe", "Azúcar Refinada");
    product("CAF-001", "Café Molido");
    product("X1", "cafetera");
    product("750100", "Harina PAN");
    product("P-50", "Oferta 50%");
    product("P-500", "Oferta 500g");

    struct Case {
        std::string search;
        std::vector<std::string> expected;  // ordered by name
    };
    // Azúcar Refinada answers to cafe through its code, AZ-cafe, not its name. If % were a
    // wildcard, 50% would also find Oferta 500g, and X_ would find the product with code X1.
    const std::vector<Case> cases = {
        {"cafe", {"Azúcar Refinada", "Café Molido", "cafetera"}},
        {"CAFÉ", {"Azúcar Refinada", "Café Molido", "cafetera"}},
        {"azucar", {"Azúcar Refinada"}},
        {"7501", {"Harina PAN"}},
        {"50%", {"Oferta 50%"}},  // the % is literal, not a wildcard
        {"X_", {}},               // nor is the underscore
        {"zzz", {}},
        {"",
         {"Azúcar Refinada", "Café Molido", "cafetera", "Harina PAN", "Oferta 50%", "Oferta 500g"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(repo.get_products(c.search)), c.expected) << "search '" << c.search << "'";
    }
}

TEST_F(ProductRepositoryTest, CategoryFilterAndRowLimit) {
    const auto bebidas = category("Bebidas", "Pasillo 1");
    const auto limpieza = category("Limpieza", "Pasillo 4");
    product("B1", "Malta", bebidas);
    product("B2", "Agua", bebidas);
    product("L1", "Cloro", limpieza);
    product("L2", "Jabón de Malta", limpieza);

    struct Case {
        std::string search;
        std::optional<std::int64_t> categoria;
        std::optional<std::int64_t> limit;
        std::vector<std::string> expected;
    };
    // Category 0 means no filter, just as an absent one does, while an unknown category such as
    // 9999 finds nothing. A limit of 0 or below gives no rows rather than all of them, and the
    // limit cuts after sorting: 2 keeps Agua and Cloro.
    const std::vector<Case> cases = {
        {"", std::nullopt, std::nullopt, {"Agua", "Cloro", "Jabón de Malta", "Malta"}},
        {"", 0, std::nullopt, {"Agua", "Cloro", "Jabón de Malta", "Malta"}},
        {"", bebidas, std::nullopt, {"Agua", "Malta"}},
        {"malta", limpieza, std::nullopt, {"Jabón de Malta"}},
        {"malta", std::nullopt, std::nullopt, {"Jabón de Malta", "Malta"}},
        {"", std::nullopt, 2, {"Agua", "Cloro"}},
        {"", std::nullopt, 0, {}},
        {"", std::nullopt, -1, {}},
        {"", bebidas, 1, {"Agua"}},
        {"", 9999, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // In the failure text, -1 stands for an absent category or limit.
        EXPECT_EQ(names(repo.get_products(c.search, c.categoria, c.limit)), c.expected)
            << "search '" << c.search << "' categoria " << c.categoria.value_or(-1) << " limit "
            << c.limit.value_or(-1);
    }
}

TEST_F(ProductRepositoryTest, RowsCarryEveryFieldAndSurviveTheirCategory) {
    const auto bebidas = category("Bebidas");
    ASSERT_TRUE(
        repo.add_product("750", "Queso Blanco", "3.25", "4.80", "1.275", "Kilogramo", bebidas).ok);
    auto rows = repo.get_products();
    ASSERT_EQ(rows.size(), 1u);
    // The id is copied from the row because add_product does not return it, so this comparison
    // checks the other seven fields.
    const ProductRow expected{rows[0].id,  "750",        "Queso Blanco", usd("3.25"),
                              usd("4.80"), qty("1.275"), "Kilogramo",    "Bebidas"};
    EXPECT_EQ(rows[0], expected);

    ASSERT_EQ(repo.delete_category(bebidas), (Result{true, "Categoría eliminada"}));
    rows = repo.get_products();
    // The product must still be listed after its category is gone, now with no category name. A
    // query that demanded a matching category would drop it from the list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].categoria, std::nullopt);
    EXPECT_EQ(rows[0].nombre, "Queso Blanco");
}

TEST_F(ProductRepositoryTest, AddRoundsPricesToCentsAndStockToThousandths) {
    struct Case {
        Value compra, venta, stock;
        const char *compra_db, *venta_db, *stock_db;
    };
    // As a double, 1.005 is slightly below that value in binary, yet it must be stored as 1.01
    // like the text, so rounding has to work on the decimal form. Spaces around a number are
    // accepted, and so are negative prices and stock.
    const std::vector<Case> cases = {
        {Value("1.005"), Value("2.994"), Value("2.0004"), "1.01", "2.99", "2.000"},
        {Value(1.005), Value(2.5), Value(2.0005), "1.01", "2.50", "2.001"},
        {Value(3), Value(" 7 "), Value("0.125"), "3.00", "7.00", "0.125"},
        {Value("-1.50"), Value("0"), Value("-4"), "-1.50", "0.00", "-4.000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A separate code for each case, R1 to R4, is how the new row is found again, since the
        // Result carries no id.
        const std::string code = "R" + std::to_string(++n);
        ASSERT_EQ(repo.add_product(code, "Producto " + code, c.compra, c.venta, c.stock, "Unidad"),
                  (Result{true, "Ok"}))
            << code;
        const auto id =
            db.scalar("SELECT producto_id FROM producto WHERE producto_codigo = ?", {code})
                .to_int();
        EXPECT_EQ(column(id, "producto_precio_compra"), c.compra_db) << code;
        EXPECT_EQ(column(id, "producto_precio_venta_1"), c.venta_db) << code;
        EXPECT_EQ(column(id, "producto_stock_total"), c.stock_db) << code;
        EXPECT_EQ(column(id, "categoria_id"), "1") << code;  // the default category
    }
}

TEST_F(ProductRepositoryTest, NonNumericInputIsRefusedAndWritesNothing) {
    const auto id = product("K1", "Original", 1, "7.5");
    struct Case {
        Value compra, venta, stock;
        std::string message;
    };
    // Each entry has exactly one bad field, so the message proves which one was refused. A decimal
    // comma, an empty text, a null, a NaN and an infinity all count as not numeric.
    const std::vector<Case> cases = {
        {Value("abc"), Value("1"), Value("1"), "Precio de compra inválido"},
        {Value("1"), Value("1,50"), Value("1"), "Precio de venta inválido"},
        {Value("1"), Value("1"), Value("dos"), "Stock inválido"},
        {Value(""), Value("1"), Value("1"), "Precio de compra inválido"},
        {Value(), Value("1"), Value("1"), "Precio de compra inválido"},
        {Value("1"), Value(std::numeric_limits<double>::quiet_NaN()), Value("1"),
         "Precio de venta inválido"},
        {Value("1"), Value("1"), Value(std::numeric_limits<double>::infinity()), "Stock inválido"},
        // Beyond what the exact types hold: refused, never written as 0.
        {Value(1e20), Value("1"), Value("1"), "Precio de compra inválido"},
        {Value("1"), Value("1"), Value(-1e18), "Stock inválido"},
        // Beyond the columns (10 whole digits for prices, 9 for stock): the
        // server would refuse them with its own English text.
        {Value("10000000000"), Value("1"), Value("1"), "Precio de compra inválido"},
        {Value("1"), Value("-10000000000"), Value("1"), "Precio de venta inválido"},
        {Value("1"), Value("1"), Value("1000000000"), "Stock inválido"},
    };
    for (const auto& c : cases) {
        // Adding and updating must refuse the same input with the same text. The update offers a
        // new name and unit too, so the checks after the loop would notice a partial write.
        EXPECT_EQ(repo.add_product("NEW", "Nuevo", c.compra, c.venta, c.stock, "Unidad"),
                  (Result{false, c.message}));
        EXPECT_EQ(repo.update_product(id, "K1", "Cambiado", c.compra, c.venta, c.stock, "Caja"),
                  (Result{false, c.message}));
    }
    // One row means that none of the refused adds got in, and the old name and stock mean that
    // none of the refused updates did.
    EXPECT_EQ(count_products(), 1);
    EXPECT_EQ(column(id, "producto_nombre"), "Original");
    EXPECT_EQ(column(id, "producto_stock_total"), "7.500");

    // The calls that change a single field keep the same limits: 1000000000 has ten whole digits
    // where stock holds nine, and 10000000000 has eleven where a price holds ten.
    EXPECT_EQ(repo.update_stock(id, "x"), (Result{false, "Stock inválido"}));
    EXPECT_EQ(repo.update_stock(id, "1000000000"), (Result{false, "Stock inválido"}));
    EXPECT_EQ(repo.update_selling_price(id, "10000000000"),
              (Result{false, "Precio de venta inválido"}));
    EXPECT_EQ(repo.update_selling_price(id, "precio"), (Result{false, "Precio de venta inválido"}));
    EXPECT_EQ(column(id, "producto_stock_total"), "7.500");
    EXPECT_EQ(column(id, "producto_precio_venta_1"), "2.00");

    // The largest values the columns hold are stored as typed.
    ASSERT_EQ(repo.update_product(id, "K1", "Tope", "9999999999.99", "-9999999999.99",
                                  "999999999.999", "Caja"),
              (Result{true, "Ok"}));
    // Ten nines before the point still fit, at the negative end too, so the range check must not
    // refuse the limit itself.
    EXPECT_EQ(column(id, "producto_precio_compra"), "9999999999.99");
    EXPECT_EQ(column(id, "producto_precio_venta_1"), "-9999999999.99");
    EXPECT_EQ(column(id, "producto_stock_total"), "999999999.999");
}

// Several products may share a code (brands relabelled by the shop, empty
// codes): neither adding nor editing refuses it.
TEST_F(ProductRepositoryTest, CodesNeedNotBeUnique) {
    const auto first = product("775001", "Harina");
    ASSERT_EQ(repo.add_product("775001", "Harina Integral", "1", "2", "3", "Unidad"),
              (Result{true, "Ok"}));
    ASSERT_EQ(repo.add_product("", "Sin código", "1", "2", "3", "Unidad"), (Result{true, "Ok"}));
    ASSERT_EQ(repo.add_product("", "Sin código 2", "1", "2", "3", "Unidad"), (Result{true, "Ok"}));
    const auto other = product("X", "Otro");
    // Editing can also give a product a code that others already have. The search below then finds
    // all three, sorted by name.
    EXPECT_EQ(repo.update_product(other, "775001", "Otro", "1", "2", "3", "Unidad"),
              (Result{true, "Ok"}));
    EXPECT_EQ(names(repo.get_products("775001")),
              (std::vector<std::string>{"Harina", "Harina Integral", "Otro"}));
    EXPECT_EQ(column(first, "producto_nombre"), "Harina");
}

TEST_F(ProductRepositoryTest, CodeLookUpFindsWholeCodesOnlyByName) {
    product("1234", "Zanahoria");
    product("123", "Tomate");
    product("123", "Ajo");
    product("0123", "Cebolla");
    product("ABC", "Mayúsculas");

    struct Case {
        std::string codigo;
        std::vector<std::string> expected;
    };
    // Ajo was seeded after Tomate but comes first, which shows the sort by name. A match on part
    // of a code would let 123 also find 1234 and 0123.
    const std::vector<Case> cases = {
        {"123", {"Ajo", "Tomate"}},  // not the longer or shorter codes around it
        {"1234", {"Zanahoria"}},
        {"12", {}},
        {"abc", {"Mayúsculas"}},  // the column's collation: callers keep the exact ones
        {"", {}},
        {"%", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(repo.get_products_by_code(c.codigo)), c.expected)
            << "code '" << c.codigo << "'";
    }
}

TEST_F(ProductRepositoryTest, ReadByIdsGivesThoseProductsByIdWithTheirCategory) {
    const std::int64_t bebidas = category("Bebidas");
    const std::int64_t jugo = product("J1", "Jugo", bebidas, "4.500");
    const std::int64_t arroz = product("A1", "Arroz");
    const std::int64_t pan = product("P1", "Pan");
    product("Z1", "Zumo");  // never asked for
    const std::int64_t gone = product("G1", "Borrado");
    // Deleted with plain SQL, so the id was once real but has no row when it is asked for.
    db.exec("DELETE FROM producto WHERE producto_id = ?", {static_cast<long long>(gone)});

    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
        std::vector<std::string> expected;
    };
    // Ids grow in the order of seeding, so Jugo, Arroz, Pan is id order. It differs both from the
    // order asked and from the alphabet, so neither could pass for it.
    const std::vector<Case> cases = {
        {"by id, not by the order asked", {pan, jugo, arroz}, {"Jugo", "Arroz", "Pan"}},
        {"repeats once", {pan, jugo, jugo, pan}, {"Jugo", "Pan"}},
        {"a deleted id is missing", {gone, arroz}, {"Arroz"}},
        {"none asked", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(repo.get_products_by_ids(c.ids)), c.expected);
    }
    const auto rows = repo.get_products_by_ids({jugo});
    ASSERT_EQ(rows.size(), 1u);
    // Compares the whole row, so the category name and the exact stock of 4.500 are checked as
    // well as the name.
    EXPECT_EQ(rows[0], (ProductRow{jugo, "J1", "Jugo", usd("1.00"), usd("2.00"), qty("4.500"),
                                   "Unidad", "Bebidas"}));
}

TEST_F(ProductRepositoryTest, SearchAmongIdsLooksOnlyAtThoseAndAtNewerProducts) {
    const std::int64_t granos = category("Granos");
    const std::int64_t bebidas = category("Bebidas");
    const std::int64_t arroz = product("A1", "Arroz", granos);
    const std::int64_t azucar = product("A2", "Azúcar", granos);
    const std::int64_t avena = product("A3", "Avena", granos);
    const std::int64_t pan = product("P1", "Pan", granos);
    const std::int64_t agua = product("B1", "Agua", bebidas);  // the newest
    // Nothing changed since the time asked below.
    db.exec("UPDATE producto SET producto_modificado = '2025-01-01 08:00:00'");

    struct Case {
        const char* name;
        std::string search;
        std::optional<std::int64_t> categoria;
        std::vector<std::int64_t> ids;
        std::int64_t newer_than;
        std::vector<std::string> expected;
    };
    // A product is searched if its id is listed or is greater than newer_than. In the first case
    // Avena matches the letter but is neither listed nor newer than Pan, so it stays out, while
    // Agua comes in by its id. Passing agua, the highest id, leaves nothing newer.
    const std::vector<Case> cases = {
        {"the ids that match, and the newer one",
         "a",
         std::nullopt,
         {arroz, azucar, pan},
         pan,
         {"Agua", "Arroz", "Azúcar", "Pan"}},
        {"no ids: only newer products", "a", std::nullopt, {}, pan, {"Agua"}},
        {"an id that does not match is left out", "pan", std::nullopt, {arroz, pan}, agua, {"Pan"}},
        {"accents ignored by the store", "azucar", std::nullopt, {azucar, avena}, agua, {"Azúcar"}},
        {"within the category", "", bebidas, {arroz, agua}, agua, {"Agua"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The read time given is an hour after the stamp set on every row above, so the list of
        // changes has to stay empty.
        const ProductSearchUpdate got = repo.get_products_among(
            c.search, c.categoria, c.ids, c.newer_than, "2025-01-01 09:00:00");
        EXPECT_EQ(names(got.matches), c.expected);
        EXPECT_TRUE(got.changed.empty());
    }
}

// Another till's changes since the last read come with the search, and the
// products they bring into the filter are among its matches.
TEST_F(ProductRepositoryTest, SearchAmongIdsBringsTheChangesSinceTheLastRead) {
    // Products seeded without a category point to 1, so this one has to be created first and
    // receive that id for them to have a real category.
    ASSERT_EQ(category("Granos"), 1);  // where the products are
    const std::int64_t bebidas = category("Bebidas");
    const std::int64_t arroz = product("A1", "Arroz");
    const std::int64_t jugo = product("J1", "Jugo");
    const std::int64_t pan = product("P1", "Pan");
    const std::int64_t malta = product("M1", "Malta");
    const std::int64_t leche = product("L1", "Leche");
    product("Q1", "Queso");

    const ProductsAsOf before = repo.get_products_as_of();
    EXPECT_EQ(before.rows, repo.get_products());
    const std::string now = db.scalar("SELECT NOW(6)").to_string();
    // Equal length matters because the times are compared as text below. That follows time order
    // only when both have the same fixed format.
    ASSERT_EQ(before.read_at.size(), now.size()) << before.read_at;  // fixed width, microseconds
    EXPECT_LE(before.read_at, now);

    // Moves every stamp two hours before read_at, so only the rows touched after this line can
    // count as changed. Queso is left alone and must not appear.
    db.exec("UPDATE producto SET producto_modificado = '2025-01-01 08:00:00'");
    const std::string read_at = "2025-01-01 10:00:00.000000";
    // Saved after the read: the server stamps them itself.
    db.exec("UPDATE producto SET producto_nombre = 'Arroz Integral' WHERE producto_id = ?",
            {static_cast<long long>(jugo)});
    // Each change tests something different: this one touches only the stock, the one before it
    // the name, and the next one the category.
    db.exec("UPDATE producto SET producto_stock_total = 3 WHERE producto_id = ?",
            {static_cast<long long>(pan)});
    db.exec("UPDATE producto SET categoria_id = ? WHERE producto_id = ?",
            {static_cast<long long>(bebidas), static_cast<long long>(malta)});
    // Stamped before the read but committed after it: within the overlap.
    db.exec("UPDATE producto SET producto_modificado = '2025-01-01 09:59:57' WHERE producto_id = ?",
            {static_cast<long long>(leche)});
    // Stamped well before: seen by that read.
    db.exec("UPDATE producto SET producto_modificado = '2025-01-01 09:59:50' WHERE producto_id = ?",
            {static_cast<long long>(arroz)});

    struct Case {
        const char* name;
        std::string search;
        std::optional<std::int64_t> categoria;
        std::vector<std::int64_t> ids;
        std::vector<std::string> matches;
    };
    // Jugo is now called Arroz Integral, so it matches arroz even when its id is not listed, and
    // no longer matches jugo even when it is. Malta is found with no ids at all because its
    // category changed.
    const std::vector<Case> cases = {
        {"renamed into the word", "arroz", std::nullopt, {arroz}, {"Arroz", "Arroz Integral"}},
        {"a changed match also among the ids comes once",
         "arroz",
         std::nullopt,
         {arroz, jugo},
         {"Arroz", "Arroz Integral"}},
        {"moved into the category", "", bebidas, {}, {"Malta"}},
        {"renamed out of the word", "jugo", std::nullopt, {jugo}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductSearchUpdate got =
            repo.get_products_among(c.search, c.categoria, c.ids, leche + 1, read_at);
        EXPECT_EQ(names(got.matches), c.matches);
        // The list of changes does not depend on the search or the category: the same four
        // products come back each time, by name. Leche, stamped 3 seconds before the read, is in,
        // and Arroz, stamped 10 seconds before it, is out.
        EXPECT_EQ(names(got.changed),
                  (std::vector<std::string>{"Arroz Integral", "Leche", "Malta", "Pan"}));
        // The new read time must be later than the earlier one, since it is what a caller would
        // pass to the next search.
        EXPECT_GT(got.read_at, now);
    }
    const ProductSearchUpdate got =
        repo.get_products_among("pan", std::nullopt, {pan}, leche + 1, read_at);
    ASSERT_EQ(got.matches.size(), 1u);
    // The match carries the stock of 3 written after the first read, not the 10 it was seeded
    // with.
    EXPECT_EQ(got.matches[0].stock, qty("3.000"));
    ASSERT_EQ(got.changed.size(), 4u);
    // Sorted by name, the changes are Arroz Integral, Leche, Malta and Pan, so index 2 is Malta,
    // already with its new category.
    EXPECT_EQ(got.changed[2].categoria, "Bebidas");

    // No read yet: every product counts as changed.
    EXPECT_EQ(repo.get_products_among("zzz", std::nullopt, {}, 0, "").changed.size(), 6u);
}

TEST_F(ProductRepositoryTest, DatabaseRefusalIsReturnedAsItsText) {
    const std::string huge(300, 'n');  // longer than the column
    const Result r = repo.add_product("BIG", huge, "1", "1", "1", "Unidad");
    EXPECT_FALSE(r.ok);
    // Looks for the column's name only, so the test does not depend on the rest of the server's
    // wording.
    EXPECT_NE(r.message.find("producto_nombre"), std::string::npos) << r.message;
    EXPECT_EQ(count_products(), 0);
}

TEST_F(ProductRepositoryTest, UpdateChangesAllSevenFields) {
    const auto cat = category("Charcutería");
    const auto id = product("OLD", "Viejo", 1, "1");
    // Every field differs from the seeded row, so one left out of the update would show. The
    // rounding is the same as when adding: 5.555 becomes 5.56 and 0.3335 becomes 0.334.
    ASSERT_EQ(repo.update_product(id, "NEW", "Jamón", "5.555", "9.99", "0.3335", "Kilogramo", cat),
              (Result{true, "Ok"}));
    const auto rows = repo.get_products();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (ProductRow{id, "NEW", "Jamón", usd("5.56"), usd("9.99"), qty("0.334"),
                                   "Kilogramo", "Charcutería"}));

    // An unknown id is reported and not turned into an insert, which the count of one confirms.
    EXPECT_EQ(repo.update_product(id + 100, "Z", "Nadie", "1", "1", "1", "Unidad"),
              (Result{false, "Producto no encontrado"}));
    EXPECT_EQ(count_products(), 1);
}

TEST_F(ProductRepositoryTest, StockAndPriceChanges) {
    const auto id = product("S1", "Arroz", 1, "4");
    struct Case {
        Value stock;
        const char* stored;
    };
    // A direct edit may set any value, negatives included.
    for (const auto& c : std::vector<Case>{{"12.5", "12.500"}, {-3, "-3.000"}, {0.0, "0.000"}}) {
        EXPECT_EQ(repo.update_stock(id, c.stock), (Result{true, "Ok"}));
        EXPECT_EQ(column(id, "producto_stock_total"), c.stored);
    }
    // Prices are rounded to cents on this path too, so 3.457 is stored as 3.46.
    EXPECT_EQ(repo.update_selling_price(id, "3.457"),
              (Result{true, "Precio actualizado correctamente"}));
    EXPECT_EQ(column(id, "producto_precio_venta_1"), "3.46");

    EXPECT_EQ(repo.update_stock(id + 1, "1"), (Result{false, "Producto no encontrado"}));
    EXPECT_EQ(repo.update_selling_price(id + 1, "1"), (Result{false, "Producto no encontrado"}));
}

TEST_F(ProductRepositoryTest, StockReadsAndLookUpById) {
    const auto id = product("750123", "Queso", 1, "2.375");
    // 2.375 is exact in binary, so the double can be compared directly.
    EXPECT_DOUBLE_EQ(repo.get_stock(id), 2.375);
    EXPECT_EQ(repo.get_stock_quantity(id), qty("2.375"));
    // A product that does not exist reads as 0.0, the same as one with no stock. A caller that
    // must tell them apart can use get_product_by_id, which returns no value for an unknown id.
    EXPECT_DOUBLE_EQ(repo.get_stock(id + 1), 0.0);

    const auto rec = repo.get_product_by_id(id);
    ASSERT_TRUE(rec.has_value());
    // The record is read by field name, and each value is converted by the reader, so these keys
    // and conversions are what callers depend on.
    EXPECT_EQ(rec->at("id").to_int(), id);
    EXPECT_EQ(rec->at("codigo").to_string(), "750123");
    EXPECT_EQ(rec->at("nombre").to_string(), "Queso");
    EXPECT_EQ(rec->at("stock").to_quantity(), qty("2.375"));
    EXPECT_EQ(rec->at("precio_venta").to_money(), usd("2.00"));
    EXPECT_FALSE(repo.get_product_by_id(id + 1).has_value());
}

TEST_F(ProductRepositoryTest, DeleteRemovesOnlyThatProduct) {
    const auto a = product("A", "Uno");
    const auto b = product("B", "Dos");
    EXPECT_EQ(repo.delete_product(a), (Result{true, "Ok"}));
    EXPECT_EQ(names(repo.get_products()), std::vector<std::string>{"Dos"});
    EXPECT_FALSE(repo.get_product_by_id(a).has_value());
    // Looking up both ids shows that the deletion was limited to the one asked for.
    EXPECT_TRUE(repo.get_product_by_id(b).has_value());
}

TEST_F(ProductRepositoryTest, CategoriesCreateSearchRenameDelete) {
    EXPECT_EQ(repo.add_category("Bebidas", "Pasillo 4"),
              (Result{true, "Categoría creada con éxito"}));
    EXPECT_EQ(repo.add_category("Lácteos", ""), (Result{true, "Categoría creada con éxito"}));
    EXPECT_EQ(repo.add_category("Limpieza", "Estante A"),
              (Result{true, "Categoría creada con éxito"}));
    // A name of spaces alone counts as empty. The refused category is not stored, as the count of
    // three below shows.
    EXPECT_EQ(repo.add_category("   ", "x"), (Result{false, "El nombre es obligatorio"}));

    const auto all = repo.get_categories();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], (CategoryRow{all[1].categoria_id, "Lácteos", ""}));

    struct Case {
        std::string search;
        std::vector<std::string> expected;
    };
    // A search looks at the name and the location and ignores case and accents: lacteos finds
    // Lácteos, and estante finds Limpieza through Estante A.
    const std::vector<Case> cases = {
        {"", {"Bebidas", "Lácteos", "Limpieza"}},
        {"lacteos", {"Lácteos"}},
        {"pasillo 4", {"Bebidas"}},  // found by its location only
        {"estante", {"Limpieza"}},
        {"Nada", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& r : repo.get_categories(c.search)) got.push_back(r.categoria_nombre);
        EXPECT_EQ(got, c.expected) << "search '" << c.search << "'";
    }

    const auto id = all[0].categoria_id;
    EXPECT_EQ(repo.update_category(id, "Refrescos", "Pasillo 5"),
              (Result{true, "Categoría actualizada con éxito"}));
    EXPECT_EQ(repo.update_category(id, "", "Pasillo 5"),
              (Result{false, "El nombre es obligatorio"}));
    // Still Refrescos, so the refused update with an empty name changed nothing. The new name can
    // also be searched at once.
    EXPECT_EQ(repo.get_categories("refrescos"),
              (std::vector<CategoryRow>{{id, "Refrescos", "Pasillo 5"}}));

    const auto prod = product("R1", "Cola", id);
    // The deletion succeeds although a product still uses the category.
    EXPECT_EQ(repo.delete_category(id), (Result{true, "Categoría eliminada"}));
    EXPECT_EQ(repo.get_categories().size(), 2u);
    // The product stays, pointing to the gone category.
    EXPECT_EQ(column(prod, "categoria_id"), std::to_string(id));
}

}  // namespace
}  // namespace pos
