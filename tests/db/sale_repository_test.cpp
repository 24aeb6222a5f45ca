/*
 * Runs sales, voids and listings through the manager against a test database, then checks the
 * answers and the rows, stock and drawer cash they leave. The fixture sets the clock and opens the
 * register; tests seed products and, mostly through sell, register sales whose codes come from
 * that clock. Voids and line reads then work from the id looked up under such a code. Steps within
 * a test build on each other, because the manager, database and clock are shared, so moving the
 * clock or reordering sales changes the codes expected later. Where another till matters, a second
 * connection or an altered trigger plays its part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_pool.h"
#include "core/db/driver_connection.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::FixedClock;

// The parse result is dereferenced unchecked here and in qty, so both take only text known to
// parse.
Money money(const char* text) { return *Money::parse(text); }
Quantity qty(const char* text) { return *Quantity::parse(text); }

// The shared register is open: voids take their money out of it.
class SaleRepositoryTest : public test::ManagerFixture {
  protected:
    // This instant is where the code V-20250131091502, written out in several tests, comes from:
    // year, month, day, hour, minute, second. Changing it breaks those literals and the date
    // ranges around 31 January.
    SaleRepositoryTest() : ManagerFixture(FixedClock::local(2025, 1, 31, 9, 15, 2)) {
        // An ASSERT_ macro can't be used in a constructor, so a failed opening is recorded and the
        // test still runs. The drawer starts at zero.
        EXPECT_TRUE(manager.abrir_caja(1, "0").ok);
    }

    // No price is seeded, because each sale line carries its own. Stock is text so that it goes in
    // as an exact decimal; reads give it back with three decimals, such as 96.000.
    std::int64_t add_product(const std::string& nombre, const std::string& stock) {
        return test::seed_row(
            db, "producto",
            {{"producto_nombre", nombre}, {"producto_stock_total", Value::decimal(stock)}});
    }
    std::int64_t add_user(const std::string& nombre) {
        return test::seed_row(db, "usuario",
                              {{"usuario_usuario", "u_" + nombre}, {"usuario_nombre", nombre}});
    }
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return db.scalar(sql, params).to_int();
    }
    // Registration answers with a code, while delete_sale and get_sale_items take the numeric id;
    // this leads from one to the other. After a void the row is gone, so look the id up before
    // voiding.
    std::int64_t sale_id(const std::string& code) {
        return db.scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {code}).to_int();
    }
    // A cash or credit sale registered straight through the repository.
    std::string sell(std::vector<SaleLine> lines, const char* total,
                     const std::string& tipo = "Contado", std::int64_t user = 1,
                     std::int64_t client = 1, Rate tasa = ONE_TO_ONE_RATE) {
        // The total is passed on as given, not added up from the lines, so a caller may pair lines
        // worth 12.50 with a total of 30.00. On success the message is the sale's code; on failure
        // it is the error text, which is returned all the same after the check has been recorded.
        const Result r = manager.registrar_venta(user, money(total), lines, client, tipo, tasa);
        EXPECT_TRUE(r.ok) << r.message;
        return r.message;
    }
};

TEST_F(SaleRepositoryTest, ATakenCodeGetsASuffixInsteadOfFailing) {
    const auto id = add_product("Pan", "100.000");
    // Passed as the wanted code in all four registrations, so the last three meet one already
    // given.
    const std::string base = "V-20250131091502";
    std::vector<std::string> codes;
    for (int i = 0; i < 4; ++i) {
        const Result r =
            manager.registrar_venta(1, money("1.00"), {{id, "Pan", qty("1"), money("1")}}, 1,
                                    "Contado", ONE_TO_ONE_RATE, 1, 1, std::nullopt, base);
        ASSERT_TRUE(r.ok) << r.message;
        codes.push_back(r.message);
    }
    // The first sale keeps the plain code and suffixes start at -2, so the number tells which sale
    // of that code it is.
    EXPECT_EQ(codes, (std::vector<std::string>{base, base + "-2", base + "-3", base + "-4"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta"), 4);
    // Each sale's lines belong to its own code.
    for (const auto& code : codes) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM venta_detalle WHERE venta_codigo = ?", {code}), 1)
            << code;
    }
    // Four sales of 1 from 100: a retry over a taken code must not take the stock a second time.
    EXPECT_EQ(db.product_stock(id), "96.000");

    // Without a code the registration makes one from the clock.
    clock.advance(std::chrono::seconds(1));
    // One second on from 09:15:02 no code has been given yet, so it comes without a suffix.
    EXPECT_EQ(sell({{id, "Pan", qty("1"), money("1")}}, "1.00"), "V-20250131091503");
}

TEST_F(SaleRepositoryTest, NoCodeIsGivenTwiceNorRunsOutWithinOneSecond) {
    const auto id = add_product("Pan", "1000.000");
    const std::string base = "V-20250131091502";  // the clock stands still
    std::set<std::string> codes;
    // A set drops repeats, so a code given twice would leave fewer than 60 entries.
    for (int i = 0; i < 60; ++i) codes.insert(sell({{id, "Pan", qty("1"), money("1")}}, "1.00"));
    EXPECT_EQ(codes.size(), 60u);
    // With the plain code as the first, the sixtieth sale ends in -60. The code printed on failure
    // is the last in text order, where -9 sorts after -60, not the last one given.
    EXPECT_TRUE(codes.count(base + "-60")) << *codes.rbegin();

    // A voided sale keeps its code: the next sale of the same second gets a
    // new one, so its ticket and history name one sale only.
    for (const std::string& voided : {base, base + "-60"}) {
        // Voids the first code and then the highest suffix of the first 60: neither a gap at the
        // start nor one at the end may be filled again. Each new code joins the set, so the second
        // round is checked against it too.
        SCOPED_TRACE(voided);
        ASSERT_TRUE(manager.delete_sale(sale_id(voided)).ok);
        const std::string next = sell({{id, "Pan", qty("1"), money("1")}}, "1.00");
        EXPECT_EQ(codes.count(next), 0u) << next;
        codes.insert(next);
    }
    // 60 sales, less two voided, plus two new ones.
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta"), 60);
}

// A second whose codes are given up to -400 (a burst of tills) costs the next
// sale one look, not a try per code: counted in INSERT statements (the
// triggers' own included) on the one connection its manager has, against a
// sale in a second of its own.
TEST_F(SaleRepositoryTest, ASecondFullOfCodesIsPassedInOneLook) {
    const auto id = add_product("Pan", "100.000");
    const std::string crowded = "V-20250131091502";
    // Only the record of given codes is filled, with no sales behind it: that record alone must be
    // enough to make a code count as taken.
    db.exec("INSERT INTO venta_codigo_emitido (venta_codigo) VALUES (?)", {crowded});
    db.exec(
        "INSERT INTO venta_codigo_emitido (venta_codigo) SELECT CONCAT(?, '-', seq) "
        "FROM seq_2_to_400",
        {crowded});
    // SHOW SESSION STATUS counts per connection, so the sale and both readings have to run on the
    // same one. With a larger pool the difference could be taken between two unrelated counters.
    DatabaseManager one_link(db.mysql_json(), log.logger(), std::filesystem::temp_directory_path(),
                             creds, clock, PoolOptions{1, 1, 1});
    const auto inserts_of_a_sale = [&](const std::string& code) {
        const auto inserts = [&] {
            // The handle lives only inside this lambda, so the pool's single connection is not
            // held while the sale needs it. A status row is name then value, hence column 1.
            auto conn = one_link._get_connection();
            return conn.execute("SHOW SESSION STATUS LIKE 'Com_insert'").fetchone()->at(1).to_int();
        };
        // Com_insert keeps growing for the life of the connection, so only the difference around
        // the sale means anything. The SHOW statement is no INSERT and doesn't add to it.
        const std::int64_t before = inserts();
        const Result r =
            one_link.registrar_venta(1, money("1.00"), {{id, "Pan", qty("1"), money("1")}}, 1,
                                     "Contado", ONE_TO_ONE_RATE, 1, 1, std::nullopt, code);
        EXPECT_TRUE(r.ok) << r.message;
        return std::make_pair(r.message, inserts() - before);
    };
    // The baseline: the same sale in a second where nothing has been given, so it goes in at the
    // first try.
    const auto [alone, plain] = inserts_of_a_sale("V-20250131091503");
    EXPECT_EQ(alone, "V-20250131091503");
    const auto [code, crowded_inserts] = inserts_of_a_sale(crowded);
    // The plain code and -2 to -400 are taken, 400 codes in all, so the next free suffix is 401.
    EXPECT_EQ(code, crowded + "-401");
    // The try of the taken code itself (its statement and its trigger's);
    // trying the codes one by one would cost two per code.
    EXPECT_LE(crowded_inserts, plain + 2);
}

// Another till giving -2 in a sale not yet committed: the next sale of that
// second moves past it at once instead of waiting for that till's COMMIT.
TEST_F(SaleRepositoryTest, ACodeAnotherTillIsGivingIsPassedWithoutWaitingForIt) {
    const auto id = add_product("Pan", "100.000");
    const std::string base = "V-20250131091502";
    sell({{id, "Pan", qty("1"), money("1")}}, "1.00");  // takes the plain code
    // A connection of its own, not one from the manager's pool, so its transaction stays apart
    // from the sale's. It isn't bound to the test's schema, which is why the table name below is
    // qualified.
    auto other_till = test::admin_connection();
    // The transaction belongs to the connection, not to the cursor, so it outlives this temporary
    // and takes in the INSERT of the next one.
    MySQLCursor(*other_till).execute("START TRANSACTION");
    MySQLCursor(*other_till)
        .execute("INSERT INTO " + test::quote_identifier(db.name()) +
                     ".venta_codigo_emitido (venta_codigo) VALUES (?)",
                 {base + "-2"});

    // Runs on its own thread because it may block, and this thread must stay free to end the other
    // transaction. No code is passed, so the sale makes one from the still clock and meets the
    // plain code first, then -2.
    auto sale = std::async(std::launch::async, [&] {
        return manager.registrar_venta(1, money("1.00"), {{id, "Pan", qty("1"), money("1")}}, 1);
    });
    // The outcome is kept rather than asserted at once: leaving the test here would destroy the
    // future, whose destructor waits for the sale while the other till's row is still uncommitted.
    // The ROLLBACK has to come before the ASSERT.
    const bool answered = sale.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    MySQLCursor(*other_till).execute("ROLLBACK");  // lets a waiting sale end
    ASSERT_TRUE(answered) << "the sale waited for the other till";
    const Result r = sale.get();
    ASSERT_TRUE(r.ok) << r.message;
    // -2 is passed over even though its transaction is rolled back in the end.
    EXPECT_EQ(r.message, base + "-3");
}

// Whoever records the codes (the server's trigger; the sale itself where the
// trigger is missing; a trigger another till made after this one looked), a
// voided sale's code is not given again and every sale is stored once.
TEST_F(SaleRepositoryTest, AVoidedCodeStaysGivenWhoeverRecordsTheCodes) {
    const auto id = add_product("Pan", "1000.000");
    const std::string trigger = "trg_venta_codigo_emitido";
    // Column 2 of SHOW CREATE TRIGGER is the full CREATE statement. It is read before any case
    // drops the trigger, since it couldn't be read afterwards.
    const std::string create_trigger =
        db.query("SHOW CREATE TRIGGER " + trigger).at(0).at(2).to_string();
    const std::string figures_trigger = "trg_venta_resumen_alta";
    const std::string create_figures_trigger =
        db.query("SHOW CREATE TRIGGER " + figures_trigger).at(0).at(2).to_string();
    struct Case {
        const char* what;
        bool trigger_seen;     // in place when the till looks
        bool trigger_there;    // in place when the sale goes in
        bool figures_trigger;  // another trigger of the schema in place
        const char* next;      // the next sale's suffix
    };
    // In the third case the trigger is missing for both sales; in the fourth it comes back between
    // the void and the next sale.
    const Case cases[] = {
        {"recorded by the server", true, true, true, "-2"},
        {"recorded by the server, a figures trigger missing", true, true, false, "-2"},
        {"recorded by the sale", false, false, true, "-2"},
        // The sale's own record of -2 meets the trigger: -2 stays given, unused.
        {"trigger made after the till looked", false, true, true, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh second gives each case a plain code to void, so the expected suffix doesn't
        // depend on the cases before it.
        clock.advance(std::chrono::seconds(1));
        // Makes the manager look at the triggers again; otherwise it could go by what it found in
        // the previous case. The clearing comes before the first sale, which is the one that
        // looks.
        manager.cache().clear();
        if (!c.trigger_seen) db.exec("DROP TRIGGER " + trigger);
        if (!c.figures_trigger) db.exec("DROP TRIGGER " + figures_trigger);
        const std::string voided = sell({{id, "Pan", qty("1"), money("1")}}, "1.00");
        ASSERT_TRUE(manager.delete_sale(sale_id(voided)).ok);
        // The cache is left alone this time, so the next sale still acts on the trigger being
        // absent.
        if (!c.trigger_seen && c.trigger_there) db.exec(create_trigger);

        const std::string next = sell({{id, "Pan", qty("1"), money("1")}}, "1.00");
        EXPECT_EQ(next, voided + c.next);
        // The pattern matches the plain code and its suffixed ones. The voided sale is gone, so
        // just the new one may remain; two would mean that a retry stored it again.
        EXPECT_EQ(count("SELECT COUNT(*) FROM venta WHERE venta_codigo LIKE ?", {voided + "%"}), 1);
        // Both codes stay on record although one sale was voided. In the last case the unused -2
        // is there as well, but it isn't among the two asked for.
        EXPECT_EQ(count("SELECT COUNT(*) FROM venta_codigo_emitido WHERE venta_codigo IN (?, ?)",
                        {voided, next}),
                  2);
        // Puts the schema back for the next case. Where the trigger was already made again above,
        // a second CREATE would fail, hence the test on trigger_there.
        if (!c.trigger_there) db.exec(create_trigger);
        if (!c.figures_trigger) db.exec(create_figures_trigger);
    }
}

TEST_F(SaleRepositoryTest, LockedStockCheckCountsEveryLineOfAProduct) {
    const auto id = add_product("Vino", "5.000");
    const auto other = add_product("Hielo", "10.000");
    // A figure other than zero, so that a change to the drawer by the refused sale would show.
    db.exec("UPDATE caja SET caja_efectivo = 20 WHERE caja_id = 1");
    // Each line alone fits the stock, both together do not.
    const Result r = manager.registrar_venta(1, money("9.00"),
                                             {{other, "Hielo", qty("1"), money("1")},
                                              {id, "Vino", qty("3"), money("1")},
                                              {id, "Vino", qty("3"), money("1")}},
                                             1);
    // The first Vino line leaves 5 - 3 = 2, and that remainder, not the full stock, is what the
    // message reports for the second.
    EXPECT_EQ(r, (Result{false, "Stock insuficiente para Vino: Disponible 2.0"}));
    EXPECT_EQ(db.product_stock(id), "5.000");
    // Hielo came first and had enough stock, so this shows that a later line's refusal undoes the
    // earlier lines too.
    EXPECT_EQ(db.product_stock(other), "10.000");
    EXPECT_EQ(db.register_cash(), "20.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM venta_detalle"), 0);

    // Exactly the stock is fine and leaves zero.
    sell({{id, "Vino", qty("2.5"), money("1")}, {id, "Vino", qty("2.5"), money("1")}}, "5.00");
    EXPECT_EQ(db.product_stock(id), "0.000");
}

TEST_F(SaleRepositoryTest, LineAmountsAreRoundedAsStored) {
    const auto id = add_product("Jamón", "10.000");
    // 0.333 kg at 7.77 = 2.58741 -> 2.59; the sale total goes in with two decimals.
    const std::string code = sell({{id, "Jamón", qty("0.3334"), money("7.77")}}, "2.59", "Contado",
                                  1, 1, test::rate("36.12345678"));
    // The quantity is stored with three decimals, so 0.3334 comes back as 0.333.
    const auto line = db.records(
        "SELECT venta_detalle_cantidad, venta_detalle_total FROM venta_detalle "
        "WHERE venta_codigo = ?",
        {code});
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].at("venta_detalle_cantidad").to_string(), "0.333");
    EXPECT_EQ(line[0].at("venta_detalle_total").to_string(), "2.59");
    // Stock falls by the stored quantity: 10 - 0.333 = 9.667, not 9.6666.
    EXPECT_EQ(db.product_stock(id), "9.667");
    // The rate keeps all eight decimals, unlike the amounts.
    EXPECT_EQ(db.scalar("SELECT tasa_cambio FROM venta").to_string(), "36.12345678");
}

TEST_F(SaleRepositoryTest, ListFiltersByDateOnlyWhenBothDatesAreGiven) {
    const auto id = add_product("Sal", "100.000");
    const auto maria = add_user("María");
    std::vector<std::string> codes;
    // Day and rate of each sale; day 1 stands for 1 February, the other two fall in January.
    const std::vector<std::pair<int, const char*>> days = {{30, "36.5"}, {31, "40"}, {1, "41.25"}};
    for (auto [day, tasa] : days) {
        clock.set(FixedClock::local(2025, day == 1 ? 2 : 1, day, 18, 30, 0));
        codes.push_back(sell({{id, "Sal", qty("2"), money("1.5")}}, "3.00", "Contado", maria, 1,
                             test::rate(tasa)));
    }
    struct Case {
        std::optional<std::string> desde, hasta;
        std::vector<std::string> expected;  // newest first
    };
    // Both ends are inclusive, and the end date covers its whole day: the sale of the 31st at
    // 18:30 is found by 2025-01-31 to 2025-01-31. A missing or empty bound switches the filter
    // off, so the other bound has no effect either.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {codes[2], codes[1], codes[0]}},
        {"2025-01-31", "2025-02-01", {codes[2], codes[1]}},
        {"2025-01-31", "2025-01-31", {codes[1]}},
        {"2025-01-30", std::nullopt, {codes[2], codes[1], codes[0]}},
        {std::nullopt, "2025-01-30", {codes[2], codes[1], codes[0]}},
        {"", "2025-01-30", {codes[2], codes[1], codes[0]}},
        {"2025-02-02", "2025-03-01", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& row : manager.get_sales(c.desde, c.hasta)) {
            got.push_back(row.at("venta_codigo").to_string());
        }
        EXPECT_EQ(got, c.expected) << c.desde.value_or("-") << " .. " << c.hasta.value_or("-");
    }

    const auto rows = manager.get_sales();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> labels;
    // Labels are gathered in the row's own order, so a moved column fails the check as well as a
    // renamed one.
    for (const auto& [label, value] : rows[0]) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "venta_codigo", "fecha_completa", "usuario_nombre", "venta_total",
                          "total_bs", "venta_tipo", "tasa_cambio", "venta_cambio",
                          "venta_cambio_moneda", "venta_cambio_monto", "venta_igtf"}));
    EXPECT_EQ(rows[0].at("fecha_completa").to_string(), "2025-02-01 18:30:00");
    EXPECT_EQ(rows[0].at("usuario_nombre").to_string(), "María");
    EXPECT_EQ(rows[0].at("venta_total").to_money(), money("3.00"));
    // 3.00 x 41.25 = 123.75, kept unrounded.
    EXPECT_EQ(rows[0].at("total_bs").to_money(), money("123.75"));
    EXPECT_EQ(rows[0].at("venta_tipo").to_string(), "Contado");
}

// The lists' payment lines come in one read for the same dates as the
// sales, each with its sale's code, in the order given; a credit sale has none.
TEST_F(SaleRepositoryTest, PaymentLinesOfTheListedSalesComeWithTheirCodes) {
    const auto id = add_product("Sal", "100.000");
    const std::vector<PaymentMethod> metodos = manager.payment_methods();
    // An unknown name records a failure and gives back an empty method, so the test goes on
    // instead of stopping inside the lambda.
    const auto metodo = [&](const std::string& nombre) {
        for (const PaymentMethod& m : metodos)
            if (m.nombre == nombre) return m;
        ADD_FAILURE() << nombre;
        return PaymentMethod{};
    };
    const Rate tasa = test::rate("36.5");
    clock.set(FixedClock::local(2025, 1, 30, 10, 0, 0));
    SaleRecord mixto;
    mixto.usuario_id = 1;
    mixto.total = Value::decimal("7.40");
    mixto.items = {{id, "Sal", qty("1"), money("7.40")}};
    mixto.tasa = tasa;
    // The two lines pay the total exactly: 87.60 Bs at 36.5 is 2.40, and 5.00 + 2.40 = 7.40, so no
    // change is due.
    mixto.tender = settle({make_line(metodo("Efectivo"), money("5"), tasa),
                           make_line(metodo("Pago Móvil"), money("87.60"), tasa, "0412")},
                          Currency::usd, {money("7.40"), tasa, Percent()});
    const Result first = manager.process_sale(mixto);
    ASSERT_TRUE(first.ok) << first.message;
    clock.set(FixedClock::local(2025, 1, 31, 10, 0, 0));
    sell({{id, "Sal", qty("1"), money("2")}}, "2.00", "Crédito", 1, 1, tasa);
    clock.set(FixedClock::local(2025, 2, 1, 10, 0, 0));
    // No payment lines are handed over here, yet the list below shows one: a cash sale is given an
    // Efectivo line for its whole total.
    const std::string exacto =
        sell({{id, "Sal", qty("1"), money("3")}}, "3.00", "Contado", 1, 1, tasa);

    using Lines = std::vector<std::string>;
    // Flattens each line to code, method, amount and, if there is one, reference, so a mismatch
    // can be read as text.
    const auto shown = [](const std::vector<std::pair<std::string, PaymentLine>>& lines) {
        Lines out;
        for (const auto& [codigo, l] : lines)
            out.push_back(codigo + " " + l.metodo_nombre + " " + format_amount(l.monto, l.moneda) +
                          (l.referencia.empty() ? "" : " " + l.referencia));
        return out;
    };
    // The older sale comes first, the reverse of get_sales, which lists the newest first.
    EXPECT_EQ(shown(manager.get_sales_payments()),
              (Lines{first.message + " Efectivo $ 5.00",
                     first.message + " Pago Móvil Bs 87.60 0412", exacto + " Efectivo $ 3.00"}));
    EXPECT_EQ(
        shown(manager.get_sales_payments("2025-01-30", "2025-01-31")),
        (Lines{first.message + " Efectivo $ 5.00", first.message + " Pago Móvil Bs 87.60 0412"}));
    // The 31st holds just the credit sale, so the day is empty although a sale was made.
    EXPECT_TRUE(manager.get_sales_payments("2025-01-31", "2025-01-31").empty()) << "credit";
}

TEST_F(SaleRepositoryTest, DeletedUserKeepsTheirSalesWithAnEmptyName) {
    const auto id = add_product("Aceite", "10.000");
    const auto gone = add_user("Carlos");
    // Set before the sale, so the 4.00 comes in and the void takes it out again: 10, 14, 10.
    db.exec("UPDATE caja SET caja_efectivo = 10 WHERE caja_id = 1");
    const std::string code = sell({{id, "Aceite", qty("1"), money("4")}}, "4.00", "Contado", gone);
    db.exec("DELETE FROM usuario WHERE usuario_id = ?", {gone});

    const auto list = manager.get_sales();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("venta_codigo").to_string(), code);
    EXPECT_EQ(list[0].at("usuario_nombre").to_string(), "");
    // The date filter goes through its own condition, so it is checked separately that the sale
    // isn't lost there with its user.
    EXPECT_EQ(manager.get_sales("2025-01-31", "2025-01-31").size(), 1u);

    const auto header = manager.get_sale_by_code(code);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->at("usuario_nombre").to_string(), "");

    // A void must not depend on the user who made the sale still being there.
    const Result voided = manager.delete_sale(sale_id(code));
    EXPECT_EQ(voided, (Result{true, "Venta " + code + " anulada. Saldo reintegrado: 4.00"}));
    EXPECT_EQ(db.product_stock(id), "10.000");
    EXPECT_EQ(db.register_cash(), "10.00");
}

TEST_F(SaleRepositoryTest, HeaderAndLinesOfOneSale) {
    const auto a = add_product("Uvas", "10.000");
    const auto b = add_product("Peras", "10.000");
    const auto client =
        test::seed_row(db, "cliente", {{"cliente_nombre", "Eva"}, {"cliente_telefono", "0414"}});
    const std::string code =
        sell({{a, "Uvas", qty("1.25"), money("2.00")}, {b, "Peras", qty("3"), money("0.50")}},
             "4.00", "Crédito", 1, client, test::rate("36.5"));
    // Five seconds on, the second sale gets a plain code of its own; it is there to show that the
    // lines of two sales don't mix.
    clock.advance(std::chrono::seconds(5));
    const std::string other = sell({{a, "Uvas", qty("1"), money("2.00")}}, "2.00");

    const auto h = manager.get_sale_by_code(code);
    ASSERT_TRUE(h.has_value());
    std::vector<std::string> labels;
    for (const auto& [label, value] : *h) labels.push_back(label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  "venta_id", "venta_codigo", "venta_fecha", "usuario_nombre", "venta_total",
                  "tasa_cambio", "venta_total_bs", "venta_tipo", "cliente_nombre",
                  "cliente_telefono", "venta_pagado", "venta_cambio", "venta_cambio_moneda",
                  "venta_cambio_monto", "venta_igtf", "tasa_fecha", "venta_terminal"}));
    EXPECT_EQ(h->at("venta_id").to_int(), sale_id(code));
    EXPECT_EQ(h->at("venta_fecha").to_string(), "2025-01-31");
    // 1.25 x 2.00 + 3 x 0.50 = 4.00, and 4.00 x 36.5 = 146.00.
    EXPECT_EQ(h->at("venta_total_bs").to_money(), money("146.00"));
    EXPECT_EQ(h->at("venta_tipo").to_string(), "Crédito");
    EXPECT_EQ(h->at("cliente_nombre").to_string(), "Eva");
    EXPECT_EQ(h->at("cliente_telefono").to_string(), "0414");

    const auto lines = manager.get_sale_items(sale_id(code));
    ASSERT_EQ(lines.size(), 2u);
    // Lines come in the order they were sold. The products were seeded without a unit, and the
    // lines show Unidad.
    const std::vector<std::vector<std::string>> expected = {{"Uvas", "1.250", "2.00", "Unidad"},
                                                            {"Peras", "3.000", "0.50", "Unidad"}};
    const char* keys[] = {"venta_detalle_descripcion", "venta_detalle_cantidad",
                          "venta_detalle_precio_venta", "unidad"};
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(lines[i].at(keys[k]).to_string(), expected[i][k]) << i << " " << keys[k];
        }
    }
    EXPECT_EQ(manager.get_sale_items(sale_id(other)).size(), 1u);
    // An id with no sale gives an empty list, not an error.
    EXPECT_TRUE(manager.get_sale_items(987654).empty());

    // The client left: the sale stays, without client data.
    db.exec("DELETE FROM cliente WHERE cliente_id = ?", {client});
    const auto after = manager.get_sale_by_code(code);
    ASSERT_TRUE(after.has_value());
    // A client who is gone reads as null, whereas a deleted user's name reads as an empty string;
    // code that shows the header has to allow for both.
    EXPECT_TRUE(after->at("cliente_nombre").is_null());
    EXPECT_TRUE(after->at("cliente_telefono").is_null());
    EXPECT_FALSE(manager.get_sale_by_code("V-NO-EXISTE").has_value());
}

TEST_F(SaleRepositoryTest, VoidingGivesBackStockAndTheCashTheSaleBrought) {
    struct Case {
        const char* what;
        const char* tipo;
        const char* total;
        std::vector<const char*> payments;
        const char* cash_after;  // the register holds 100.00 after the sale
        const char* taken_back;
    };
    // What goes back is the money received, not the total: the credit sale of 30.00 with payments
    // of 5.00 and 2.50 returns 7.50 and leaves 92.50.
    const std::vector<Case> cases = {
        {"cash sale", "Contado", "12.50", {}, "87.50", "12.50"},
        {"credit sale with payments", "Crédito", "30.00", {"5.00", "2.50"}, "92.50", "7.50"},
        {"credit sale without payments", "Crédito", "30.00", {}, "100.00", "0.00"},
    };
    const auto a = add_product("Whisky", "20.000");
    const auto b = add_product("Queso", "8.000");
    for (const auto& c : cases) {
        const std::string code = sell(
            {{a, "Whisky", qty("2"), money("5.00")}, {b, "Queso", qty("0.625"), money("4.00")}},
            c.total, c.tipo);
        // Set after the sale, so each case voids from the same 100.00 whatever the sale itself put
        // in the drawer.
        db.exec("UPDATE caja SET caja_efectivo = 100 WHERE caja_id = 1");
        for (const char* p : c.payments) {
            // Written straight to the table, tied to the account the credit sale opened under its
            // code. The drawer isn't touched on the way, so it still holds 100.00 before the void.
            db.exec(
                "INSERT INTO cuenta_por_cobrar_pago (cuenta_id, pago_monto) "
                "SELECT cuenta_id, ? FROM cuenta_por_cobrar WHERE venta_codigo = ?",
                {Value::decimal(p), code});
        }
        // One deposit belongs to this sale and must go with it; the one under V-OTRA must stay.
        for (const std::string& venta : {code, std::string("V-OTRA")})
            test::seed_row(db, "licoreria_deposito",
                           {{"cliente_id", 1},
                            {"producto_id", a},
                            {"cantidad_total", 1},
                            {"venta_codigo", venta}});

        const Result r = manager.delete_sale(sale_id(code));
        EXPECT_EQ(r,
                  (Result{true, "Venta " + code + " anulada. Saldo reintegrado: " + c.taken_back}))
            << c.what;
        EXPECT_EQ(db.register_cash(), c.cash_after) << c.what;
        EXPECT_EQ(db.product_stock(a), "20.000") << c.what;
        EXPECT_EQ(db.product_stock(b), "8.000") << c.what;
        for (const char* table :
             {"venta", "venta_detalle", "cuenta_por_cobrar", "cuenta_por_cobrar_pago"}) {
            EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0)
                << c.what << ": " << table;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM licoreria_deposito WHERE venta_codigo = ?", {code}),
                  0)
            << c.what;
        // Each case adds another V-OTRA row that is never removed, so the count grows from 1 to 3
        // and is checked as a minimum.
        EXPECT_GE(count("SELECT COUNT(*) FROM licoreria_deposito WHERE venta_codigo = 'V-OTRA'"), 1)
            << c.what << ": another sale's deposit went too";
        // Moves on to a second with no codes given, so the next case's code needs no suffix.
        clock.advance(std::chrono::seconds(1));
    }

    EXPECT_EQ(manager.delete_sale(987654), (Result{false, "No se encontró la venta"}));
}

// The money of a void leaves the drawer that is open now, even below zero;
// with the drawer closed there is nowhere to take it from.
TEST_F(SaleRepositoryTest, VoidingMayTakeTheDrawerBelowZeroButNotOutOfAClosedOne) {
    const auto a = add_product("Cerveza", "10.000");
    const std::string code = sell({{a, "Cerveza", qty("5"), money("2")}}, "10.00");
    const std::string fiado = sell({{a, "Cerveza", qty("1"), money("2")}}, "2.00", "Crédito");
    // The drawer opened at 0 and took in 10.00 in cash; the credit sale added nothing, so 10 is
    // the amount declared.
    ASSERT_TRUE(manager.cerrar_caja(1, "10").ok);

    EXPECT_EQ(manager.delete_sale(sale_id(code)),
              (Result{false, "Abra la caja antes de anular la venta " + code +
                                 ": su dinero sale del cajón."}));
    // 10 - 5 - 1 = 4: the refused void gave no stock back, so the sale stands whole.
    EXPECT_EQ(db.product_stock(a), "4.000");
    // A credit sale nobody paid on moves no money.
    EXPECT_TRUE(manager.delete_sale(sale_id(fiado)).ok);
    // Just the one unit of the credit sale returns, with the drawer still closed.
    EXPECT_EQ(db.product_stock(a), "5.000");

    ASSERT_TRUE(manager.abrir_caja(1, "3").ok);
    EXPECT_TRUE(manager.delete_sale(sale_id(code)).ok);
    // Opened again with 3, the drawer pays out the 10.00 sale made in the earlier session: 3 - 10
    // = -7.
    EXPECT_EQ(db.register_cash(), "-7.00");
    EXPECT_EQ(manager.get_caja_total(), money("-7.00"));
    EXPECT_EQ(db.product_stock(a), "10.000");
}

}  // namespace
}  // namespace pos
