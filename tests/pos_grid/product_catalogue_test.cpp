/*
 * Checks a product list held in memory that is searched on the spot and then brought into line
 * with the store, along with the text helpers for search keys and stock figures. The catalogue
 * starts from product and category rows, and matches() filters it. Two routes change it:
 * apply_answer() takes the rows returned for one search and category, while update_products()
 * takes a fresh reading of given ids. On both routes a product that was asked about but did not
 * come back is dropped, and one outside the question stays. GoogleTest builds the fixture anew for
 * each test, so no change carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/product_catalogue.h"

namespace pos::test {
namespace {

ProductRow product(std::int64_t id, std::string nombre, double stock = 5,
                   std::optional<std::string> categoria = std::nullopt, std::string codigo = "") {
    ProductRow r;
    r.id = id;
    // An empty code becomes "C" plus the id, so product 3 gets "C3". Searches look at codes too,
    // so a search text such as "c3" would also hit these generated codes.
    r.codigo = codigo.empty() ? "C" + std::to_string(id) : std::move(codigo);
    r.nombre = std::move(nombre);
    r.precio_venta = Money::from_cents(100);
    r.stock = Quantity::from_double(stock);
    r.unidad = "Unidad";
    r.categoria = std::move(categoria);
    return r;
}

// Keeps the order of the rows, so the comparisons check order as well as content. The pointers are
// read here at once, before a later update could move or drop rows.
std::vector<std::string> names(const std::vector<const ProductRow*>& rows) {
    std::vector<std::string> out;
    for (const ProductRow* r : rows) out.push_back(r->nombre);
    return out;
}

// Walks the whole catalogue by position, sold-out products included, whereas names() over
// matches() shows just what the filter lets through.
std::vector<std::string> all_names(const ProductCatalogue& c) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < c.size(); ++i) out.push_back(c.at(i).nombre);
    return out;
}

// Capital accented letters must lose both case and accent, while digits, hyphens and spaces pass
// through unchanged.
TEST(FoldSearchKey, LowersAndTakesOffLatinAccents) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Café Molido", "cafe molido"}, {"ÑANDÚ", "nandu"},       {"Crème Brûlée", "creme brulee"},
        {"ABC-12 x", "abc-12 x"},       {"Pingüino", "pinguino"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fold_search_key(c.in), c.out);
    }
}

TEST(CardStockText, WritesTheNumberWithoutTrailingZeros) {
    // Only zeros at the end of the fraction go: 1010 thousandths is 1.010 and reads "1.01", while
    // 100000 keeps the zeros of "100".
    const struct {
        std::int64_t thousandths;
        std::string text;
    } cases[] = {
        {12000, "12"}, {2500, "2.5"}, {125, "0.125"},  {1010, "1.01"},
        {0, "0"},      {-3000, "-3"}, {100000, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thousandths);
        EXPECT_EQ(card_stock_text(Quantity::from_thousandths(c.thousandths)), c.text);
    }
}

class CatalogueTest : public ::testing::Test {
  protected:
    // The rows stand in order of their folded names, which the insertion tests build on. A product
    // carries its category by name but the filter takes an id, so 11 has to be resolved to
    // "Bebidas". Harina has no category and a negative stock.
    ProductCatalogue catalogue{
        {product(1, "Arroz", 5, "Granos", "7591001"), product(2, "Azúcar", 0, "Granos"),
         product(3, "Café", 3, "Bebidas"), product(4, "Harina", -1),
         product(5, "Jugo de Mango", 2, "Bebidas", "JM-1")},
        {{10, "Granos", ""}, {11, "Bebidas", ""}, {12, "Limpieza", ""}}};
};

// Search, category and stock must all agree: "a" with category 11 leaves out Arroz, which contains
// the letter but belongs to Granos.
TEST_F(CatalogueTest, MatchesInStockByNameOrCodeAndCategory) {
    const struct {
        std::string search;
        std::optional<std::int64_t> categoria;
        std::vector<std::string> expected;
    } cases[] = {
        {"", std::nullopt, {"Arroz", "Café", "Jugo de Mango"}},  // stock 0 and -1 left out
        {"", 0, {"Arroz", "Café", "Jugo de Mango"}},             // 0 is no filter
        {"CAFE", std::nullopt, {"Café"}},
        {"a", 11, {"Café", "Jugo de Mango"}},
        {"7591", std::nullopt, {"Arroz"}},  // by code
        {"jm-", std::nullopt, {"Jugo de Mango"}},
        {"", 12, {}},                // a category with no products
        {"", 99, {}},                // an id not known here
        {"o\nc", std::nullopt, {}},  // never across name and code
        {"azu", std::nullopt, {}},   // only in stock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + " / " + (c.categoria ? std::to_string(*c.categoria) : "none"));
        EXPECT_EQ(names(catalogue.matches(c.search, c.categoria)), c.expected);
    }
}

TEST_F(CatalogueTest, AnswerUpdatesInsertsBesideNeighboursAndDropsWhatTheStoreNoLongerLists) {
    // The store, asked for "a": Café sold out, Azúcar back in stock, a new
    // "Avena" after Arroz and a new "Aceite" before it; Harina and Jugo de
    // Mango (both contain "a") are gone.
    catalogue.apply_answer(
        "a", std::nullopt,
        {product(20, "Aceite"), product(1, "Arroz", 5, "Granos", "7591001"), product(21, "Avena"),
         product(2, "Azúcar", 4, "Granos"), product(3, "Café", 0, "Bebidas")});
    // All five starting names contain "a" once folded, so the answer decides about every one of
    // them. Harina is dropped even though its stock of -1 already kept it out of matches().
    EXPECT_EQ(all_names(catalogue),
              (std::vector<std::string>{"Aceite", "Arroz", "Avena", "Azúcar", "Café"}));
    // Sold out is not deleted: Café was in the answer, so its row stays and can be found by id,
    // but it no longer shows in matches().
    ASSERT_NE(catalogue.find(3), nullptr);
    EXPECT_EQ(catalogue.find(3)->stock, Quantity());
    EXPECT_EQ(catalogue.find(4), nullptr);
    EXPECT_EQ(catalogue.find(5), nullptr);
    ASSERT_NE(catalogue.find(21), nullptr);
    EXPECT_EQ(catalogue.find(21)->nombre, "Avena");
    EXPECT_EQ(names(catalogue.matches("", std::nullopt)),
              (std::vector<std::string>{"Aceite", "Arroz", "Avena", "Azúcar"}));
}

TEST_F(CatalogueTest, AnAnswerForOneFilterLeavesProductsOutsideItAlone) {
    // Asked for category Bebidas: only Café comes back; Arroz, Azúcar and
    // Harina lie outside the filter and stay, Jugo de Mango is gone.
    catalogue.apply_answer("", 11, {product(3, "Café", 3, "Bebidas")});
    EXPECT_EQ(all_names(catalogue),
              (std::vector<std::string>{"Arroz", "Azúcar", "Café", "Harina"}));
}

TEST_F(CatalogueTest, ARenamedProductIsFoundByItsNewName) {
    // The row comes back under a name that no longer contains the search text. It is still taken
    // by its id, and its search key has to be rebuilt, or the old name would go on finding it.
    catalogue.apply_answer("cafe", std::nullopt, {product(3, "Té Verde", 3, "Bebidas")});
    EXPECT_EQ(names(catalogue.matches("te verde", std::nullopt)),
              (std::vector<std::string>{"Té Verde"}));
    EXPECT_TRUE(catalogue.matches("cafe", std::nullopt).empty());
}

TEST_F(CatalogueTest, SoldProductsAreUpdatedWhereTheyStandAndNothingElseMoves) {
    // Taken before the update and read after it: the same address must show the new stock of 4.
    const ProductRow* arroz = catalogue.find(1);
    const std::vector<ProductRow> fresh = {product(1, "Arroz", 4, "Granos", "7591001"),
                                           product(3, "Café", 0, "Bebidas")};
    // True because ids 1 and 3 are both in the catalogue and in the fresh rows, so nothing is
    // inserted or removed. Café falling to 0 changes what matches() returns, not where the rows
    // stand.
    EXPECT_TRUE(catalogue.updates_in_place({1, 3}, fresh));
    catalogue.update_products({1, 3}, fresh);
    EXPECT_EQ(catalogue.find(1), arroz) << "no row moved";
    EXPECT_EQ(arroz->stock, Quantity::from_double(4));
    EXPECT_EQ(names(catalogue.matches("", std::nullopt)),
              (std::vector<std::string>{"Arroz", "Jugo de Mango"}));
    EXPECT_EQ(catalogue.find(5)->stock, Quantity::from_double(2)) << "not asked for";
}

TEST_F(CatalogueTest, ARereadInsertsProductsNewHereByNameAndDropsDeletedOnes) {
    // 4 (Harina) is gone from the store; 30 was added after the catalogue
    // was read and then sold by its code; 5 was not asked for.
    const std::vector<ProductRow> fresh = {product(30, "Avena", 7), product(3, "Café", 2)};
    // Here 4 would be removed and 30 inserted. The next check shows that a removal alone is enough
    // for false.
    EXPECT_FALSE(catalogue.updates_in_place({3, 4, 30}, fresh));
    EXPECT_FALSE(catalogue.updates_in_place({4}, {}));
    EXPECT_TRUE(catalogue.updates_in_place({99}, {})) << "an id unknown on both sides";
    catalogue.update_products({3, 4, 30}, fresh);
    EXPECT_EQ(all_names(catalogue),
              (std::vector<std::string>{"Arroz", "Avena", "Azúcar", "Café", "Jugo de Mango"}));
    EXPECT_EQ(catalogue.find(4), nullptr);
    EXPECT_EQ(names(catalogue.matches("ave", std::nullopt)), (std::vector<std::string>{"Avena"}));
}

// Many products new here at once (a bulk import on another till), in no
// order, each land by its folded name, accents and case aside.
TEST_F(CatalogueTest, ManyNewProductsAtOnceLandByName) {
    // Plain byte order would put "Ávena" after "zanahoria"; by folded name it falls between
    // "arroz" and "azucar". "Café" comes before "Café molido" because a shorter name precedes a
    // longer one that begins with it.
    const std::vector<ProductRow> fresh = {product(40, "zanahoria"), product(41, "Ávena"),
                                           product(42, "Maíz"), product(43, "Aceite"),
                                           product(44, "Café molido")};
    catalogue.update_products({40, 41, 42, 43, 44}, fresh);
    EXPECT_EQ(all_names(catalogue),
              (std::vector<std::string>{"Aceite", "Arroz", "Ávena", "Azúcar", "Café", "Café molido",
                                        "Harina", "Jugo de Mango", "Maíz", "zanahoria"}));
    // A search answered with products all new here.
    catalogue.apply_answer("yuca", std::nullopt, {product(51, "Yuca")});
    // The answer holds no known product to stand beside, so Yuca goes in by name, after Maíz at 8,
    // and pushes zanahoria from 9 to 10. The other rows do not match "yuca" and are kept.
    EXPECT_EQ(all_names(catalogue).at(9), "Yuca");
    EXPECT_EQ(all_names(catalogue).at(10), "zanahoria");
}

// The ids run 7, 3, 9, so the expected order cannot come from sorting by id.
TEST(Catalogue, AnAnswerIntoAnEmptyCatalogueKeepsTheStoreOrder) {
    ProductCatalogue empty;
    empty.apply_answer("", std::nullopt,
                       {product(7, "Bolsa"), product(3, "Caja"), product(9, "Lata")});
    EXPECT_EQ(all_names(empty), (std::vector<std::string>{"Bolsa", "Caja", "Lata"}));
    ASSERT_NE(empty.find(9), nullptr);
    EXPECT_EQ(empty.find(9)->nombre, "Lata");
}

}  // namespace
}  // namespace pos::test
