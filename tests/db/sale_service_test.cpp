/*
 * Drives DatabaseManager::process_sale against a test database and reads back what each sale left
 * there: sale row, lines, stock, receivable, register cash and client. The tests follow one path:
 * seed rows directly, build a SaleRecord, run the sale, then compare stored amounts mostly as
 * text, so that scale counts as well as value. On success the Result message is the sale code, on
 * refusal it is the reason. The clock is shared with the manager and decides sale codes, dates and
 * due dates, so a test that needs another moment moves it. Two tests also measure cost through
 * server counters, as rows read and statements run per sale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::FixedClock;
using test::qty;
using test::rate;
using test::usd;

// A fresh database and a manager whose clock stands at 31 Jan 2025 09:15:02.
class SaleServiceTest : public test::ManagerFixture {
  protected:
    SaleServiceTest() : ManagerFixture(FixedClock::local(2025, 1, 31, 9, 15, 2)) {}

    // Seeds the product directly, without going through the manager, and returns its id for use in
    // a SaleItem. Prices and stock travel as decimal text, so 0.125 is not rounded through a
    // double. The product code comes from the name, and tests that reuse a name must tell the
    // products apart by id.
    std::int64_t add_product(const std::string& nombre, const std::string& stock,
                             const std::string& precio, const std::string& unidad = "Unidad") {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_precio_venta_1", Value::decimal(precio)},
                               {"producto_stock_total", Value::decimal(stock)},
                               {"producto_tipo_unidad", unidad}});
    }
    // The limit matters only to credit sales; tests of cash sales pass "0" and expect the sale to
    // go through.
    std::int64_t add_client(const std::string& nombre, const std::string& limite) {
        return test::seed_row(db, "cliente",
                              {{"cliente_nombre", nombre},
                               {"cliente_numero_documento", "V-1"},
                               {"cliente_limite_credito", Value::decimal(limite)}});
    }
    // The table name is pasted into the SQL text, since a placeholder cannot stand for an
    // identifier; pass literals only.
    std::int64_t count(const std::string& table) {
        return db.scalar("SELECT COUNT(*) FROM " + table).to_int();
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper: after a failure the
    // calling test still runs on.
    void open_register(const std::string& amount) {
        ASSERT_TRUE(manager.abrir_caja(1, Value::decimal(amount)).ok);
    }
    // The total is given apart from the items and is not computed from them, so a test can make
    // the two disagree. Payment type, client, rate and tender keep their defaults, which
    // process_sale treats as a cash sale to the walk-in client.
    static SaleRecord record(std::vector<SaleItem> items, Value total) {
        SaleRecord r;
        r.usuario_id = 1;
        r.items = std::move(items);
        r.total = std::move(total);
        return r;
    }
    // Nothing of a refused sale may be left behind.
    void expect_nothing_written() {
        // These counts are absolute, so the helper fits only tests that seed no sale and complete
        // none before calling it.
        EXPECT_EQ(count("venta"), 0);
        EXPECT_EQ(count("venta_detalle"), 0);
        EXPECT_EQ(count("cuenta_por_cobrar"), 0);
    }
};

TEST_F(SaleServiceTest, CashSaleWritesExactLinesStockAndRegister) {
    open_register("100.00");
    const auto soda = add_product("Refresco", "10.000", "1.50");
    const auto cheese = add_product("Queso", "5.000", "4.00", "Kilogramo");

    // The lines come to 2 x 1.50 = 3.00 and 0.750 x 4.00 = 3.00, together the 6.0 given as total.
    // The second one covers a fractional quantity sold by weight.
    SaleRecord r = record(
        {{soda, "Refresco", qty("2"), usd("1.5")}, {cheese, "Queso", qty("0.750"), usd("4.00")}},
        6.0);
    r.tasa = rate("36.5");
    // The code is "V-" followed by the clock's date and time down to the second.
    ASSERT_EQ(manager.process_sale(r), (Result{true, "V-20250131091502"}));

    const auto sale = db.records(
        "SELECT venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, venta_cambio, "
        "venta_tipo, usuario_id, cliente_id, caja_id, tasa_cambio FROM venta");
    ASSERT_EQ(sale.size(), 1u);
    // Compared as text, so a total stored as 6 or 6.0 would fail against "6.00", and the rate must
    // show eight decimals.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"venta_codigo", "V-20250131091502"},
        {"venta_fecha", "2025-01-31"},
        {"venta_hora", "09:15:02"},
        {"venta_total", "6.00"},
        {"venta_pagado", "6.00"},
        {"venta_cambio", "0.00"},
        {"venta_tipo", "Contado"},
        {"usuario_id", "1"},
        {"cliente_id", "1"},  // the seeded walk-in client
        {"caja_id", "1"},
        {"tasa_cambio", "36.50000000"},
    };
    for (const auto& [column, value] : expected) {
        EXPECT_EQ(sale[0].at(column).to_string(), value) << column;
    }

    // The rows are matched by position below, so the column order here must stay that of
    // expected_lines, and sorting by id puts the lines in the order they were written.
    const auto lines = db.query(
        "SELECT venta_detalle_cantidad, venta_detalle_precio_compra, venta_detalle_precio_venta, "
        "venta_detalle_total, venta_detalle_descripcion, venta_codigo, producto_id "
        "FROM venta_detalle ORDER BY venta_detalle_id");
    // Must be an ASSERT: the loop indexes expected_lines by the number of rows found, and a third
    // row would run past its end.
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::vector<std::string>> expected_lines = {
        {"2.000", "0.00", "1.50", "3.00", "Refresco", "V-20250131091502", std::to_string(soda)},
        {"0.750", "0.00", "4.00", "3.00", "Queso", "V-20250131091502", std::to_string(cheese)},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t c = 0; c < expected_lines[i].size(); ++c) {
            EXPECT_EQ(lines[i][c].to_string(), expected_lines[i][c])
                << "line " << i << " col " << c;
        }
    }

    // Stock falls by the quantity sold, 10.000 - 2 = 8.000 and 5.000 - 0.750 = 4.250, while the
    // register rises from 100.00 by the total of 6.00.
    EXPECT_EQ(db.product_stock(soda), "8.000");
    EXPECT_EQ(db.product_stock(cheese), "4.250");
    EXPECT_EQ(db.register_cash(), "106.00");
    EXPECT_EQ(count("cuenta_por_cobrar"), 0);
    EXPECT_TRUE(
        log.contains(spdlog::level::info, "Venta procesada exitosamente: V-20250131091502"));
}

TEST_F(SaleServiceTest, CreditSaleOwesTheTotalFifteenDaysLater) {
    struct Case {
        std::tm today;
        const char* due;
    };
    // Each due date is 15 calendar days on. From 20 Feb 2024, nine days reach the 29th and six
    // more give 6 March; in a common year it would be the 7th.
    const std::vector<Case> cases = {
        {FixedClock::local(2025, 1, 31, 9, 15, 2), "2025-02-15"},
        {FixedClock::local(2024, 12, 20, 23, 59, 59), "2025-01-04"},  // across the year
        {FixedClock::local(2024, 2, 20, 0, 0, 0), "2024-03-06"},      // leap February
    };
    open_register("50.00");
    const auto client = add_client("Ana Pérez", "100.00");
    const auto item = add_product("Ron", "100.000", "10.00");
    for (const auto& c : cases) {
        // Only the sales are deleted, yet the check below wants exactly one receivable on every
        // pass, so it depends on receivables going away with their sale.
        db.exec("DELETE FROM venta");
        // Moving the clock changes the sale code too, which is why the receivable's code is
        // compared with res.message and not with a literal.
        clock.set(c.today);
        SaleRecord r = record({{item, "Ron", qty("4"), usd("10.0")}}, 40.0);
        r.tipo_pago = "Crédito";
        r.cliente_id = client;
        const Result res = manager.process_sale(r);
        ASSERT_TRUE(res.ok) << res.message;

        const auto cxc = db.records(
            "SELECT venta_codigo, cliente_id, cuenta_monto_total, cuenta_saldo, "
            "cuenta_fecha_vencimiento, cuenta_estado FROM cuenta_por_cobrar");
        ASSERT_EQ(cxc.size(), 1u) << c.due;
        EXPECT_EQ(cxc[0].at("venta_codigo").to_string(), res.message);
        EXPECT_EQ(cxc[0].at("cliente_id").to_int(), client);
        EXPECT_EQ(cxc[0].at("cuenta_monto_total").to_string(), "40.00");
        EXPECT_EQ(cxc[0].at("cuenta_saldo").to_string(), "40.00");
        EXPECT_EQ(cxc[0].at("cuenta_fecha_vencimiento").to_string(), c.due);
        EXPECT_EQ(cxc[0].at("cuenta_estado").to_string(), "pendiente");
        EXPECT_EQ(db.scalar("SELECT venta_tipo FROM venta").to_string(), "Crédito");
        EXPECT_EQ(db.register_cash(), "50.00") << "a credit sale must not touch the register";
    }
    // Deleting the sales between passes does not give stock back: 100 - 3 x 4 = 88.
    EXPECT_EQ(db.product_stock(item), "88.000");
}

TEST_F(SaleServiceTest, CreditLimitIsComparedWithTheOneSale) {
    const auto client = add_client("Luis", "100.00");
    const auto item = add_product("Arroz", "1000.000", "0.01");
    // Earlier debts play no part: only this sale's amount counts.
    test::seed_row(db, "venta",
                   {{"venta_codigo", "V-OLD"},
                    {"venta_fecha", "2025-01-01"},
                    {"venta_hora", "08:00:00"},
                    {"cliente_id", client}});
    // With this debt of 90 the accepted sale brings the client to 190, well over the limit of 100;
    // it would be refused if debts were added up.
    test::seed_row(db, "cuenta_por_cobrar",
                   {{"venta_codigo", "V-OLD"},
                    {"cliente_id", client},
                    {"cuenta_monto_total", 90},
                    {"cuenta_saldo", 90}});
    struct Case {
        const char* total;
        bool ok;
    };
    // The limit itself is still allowed: 100.01 is refused and 100.00 passes. The refused case
    // must run first, because its check expects the seeded V-OLD to be the only sale.
    for (const Case c : {Case{"100.01", false}, Case{"100.00", true}}) {
        // The line is worth just 0.01, so it is the record's total that gets compared with the
        // limit, not the sum of the lines.
        SaleRecord r = record({{item, "Arroz", qty("1"), usd("0.01")}}, c.total);
        r.tipo_pago = "Crédito";
        r.cliente_id = client;
        const Result res = manager.process_sale(r);
        EXPECT_EQ(res.ok, c.ok) << c.total << ": " << res.message;
        if (!c.ok) {
            EXPECT_TRUE(res.message.starts_with("Límite de crédito excedido: ")) << res.message;
            EXPECT_EQ(count("venta"), 1) << "the refused sale left a row";
            EXPECT_EQ(db.product_stock(item), "1000.000");
        }
    }
    // One receivable is the seeded one, the other belongs to the accepted sale.
    EXPECT_EQ(count("cuenta_por_cobrar"), 2);
}

TEST_F(SaleServiceTest, ShortStockIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* stock;
        const char* wanted;
        // The stock as the message prints it: trailing zeros are dropped but one decimal always
        // stays, so 2.500 reads 2.5, 3.000 reads 3.0 and 0.125 is unchanged.
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"2.500", "3", "2.5"}, {"3.000", "3.001", "3.0"}, {"0.125", "1", "0.125"},
        {"0.000", "1", "0.0"}, {"-2.000", "1", "-2.0"},
    };
    open_register("10.00");
    for (const auto& c : cases) {
        // Both products are added anew on each pass, so the stock checks by id are not affected by
        // earlier cases.
        const auto id = add_product("Pan", c.stock, "1.00");
        const auto ok_line = add_product("Agua", "50.000", "1.00");
        // The short line comes second: the line before it must not be written either.
        const Result res = manager.process_sale(record(
            {{ok_line, "Agua", qty("1"), usd("1.0")}, {id, "Pan", qty(c.wanted), usd("1.0")}},
            4.0));
        EXPECT_EQ(
            res, (Result{false, std::string("Stock insuficiente para Pan: Disponible ") + c.shown}))
            << c.stock;
        EXPECT_EQ(db.product_stock(id), c.stock);
        EXPECT_EQ(db.product_stock(ok_line), "50.000");
    }
    // A product that no longer exists has no stock at all.
    EXPECT_EQ(manager.process_sale(record({{987654, "Fantasma", qty("1"), usd("1.0")}}, 1.0)),
              (Result{false, "Stock insuficiente para Fantasma: Disponible 0.0"}));
    expect_nothing_written();
    EXPECT_EQ(db.register_cash(), "10.00");
    EXPECT_EQ(log.count(spdlog::level::err), 0u) << "stock refusals are not logged as errors";
}

// Lines and rate come typed (text that is no number never becomes a
// Quantity, Money or Rate); what the types let through is checked here.
TEST_F(SaleServiceTest, NumbersAreCheckedBeforeAnyWrite) {
    open_register("10.00");
    const auto id = add_product("Leche", "20.000", "2.00");
    struct Case {
        const char* what;
        Quantity cantidad;
        Value total;
        Rate tasa;
        const char* message;
    };
    // Each case spoils one thing and names the message expected for it. Text and infinity can
    // reach the total because it is a plain Value, unlike the typed quantity and rate.
    const std::vector<Case> cases = {
        {"zero quantity", qty("0"), 0.0, ONE_TO_ONE_RATE, "Cantidad inválida"},
        {"negative quantity", qty("-1"), -2.0, ONE_TO_ONE_RATE, "Cantidad inválida"},
        {"total with letters", qty("2"), "cuatro", ONE_TO_ONE_RATE, "Total inválido"},
        {"infinite total", qty("2"), std::numeric_limits<double>::infinity(), ONE_TO_ONE_RATE,
         "Total inválido"},
        // No rate: no bolívares (a sale in dollars goes through, below).
        {"no rate known", qty("2"), 4.0, Rate{}, TASA_NO_DISPONIBLE},
        {"negative rate", qty("2"), 4.0, rate("-40.25"), TASA_NO_DISPONIBLE},
    };
    // A method paid in bolívares is what makes the rate matter: the last two cases are refused
    // because of it, while a dollar sale without a rate passes at the end of the test.
    const PaymentMethod pago_movil{2, "Pago Móvil", true, true, Currency::bs, false};
    for (const auto& c : cases) {
        SaleRecord r = record({{id, "Leche", c.cantidad, usd("2.00")}}, c.total);
        r.tasa = c.tasa;
        // The payment of 160 at a rate of 40 covers the 4.00 due. The line keeps that rate in
        // every case; only the terms and the sale carry the rate under test.
        r.tender = settle({make_line(pago_movil, usd("160"), rate("40"), "123")}, Currency::bs,
                          TenderTerms{usd("4.00"), c.tasa, {}});
        EXPECT_EQ(manager.process_sale(r), (Result{false, c.message})) << c.what;
    }
    expect_nothing_written();
    EXPECT_EQ(db.product_stock(id), "20.000");
    EXPECT_EQ(db.register_cash(), "10.00");

    // The same values typed correctly go through.
    SaleRecord r = record({{id, "Leche", qty(" 1.5 "), usd("2.00")}}, "3.00");
    // This sale has no tender, so it counts as dollars. The spaces in " 1.5 " are accepted by qty,
    // and the total may be numeric text: stock goes to 20 - 1.5 = 18.5 and the register to 10 + 3
    // = 13.
    r.tasa = rate("40.25");
    ASSERT_TRUE(manager.process_sale(r).ok);
    EXPECT_EQ(db.product_stock(id), "18.500");
    EXPECT_EQ(db.register_cash(), "13.00");
    EXPECT_EQ(db.scalar("SELECT tasa_cambio FROM venta").to_string(), "40.25000000");

    // Without a rate a sale in dollars is paid in dollars and keeps no
    // invented rate.
    r.tasa = rate("-1");
    ASSERT_TRUE(manager.process_sale(r).ok);
    EXPECT_EQ(db.register_cash(), "16.00");
    EXPECT_EQ(db.scalar("SELECT tasa_cambio FROM venta ORDER BY venta_id DESC LIMIT 1").to_string(),
              "0.00000000");
}

// The walk-in name must match as a whole. Case is ignored but accents are not, so "PUBLICO" is
// taken while "Público" and "Cliente Publico" lead to a new client.
TEST_F(SaleServiceTest, WalkInClientIsThePlainPublicoInAnyCase) {
    struct Case {
        const char* what;
        std::vector<const char*> clients;   // replace the seeded ones
        std::optional<std::size_t> chosen;  // index into clients; none: a new one
    };
    const std::vector<Case> cases = {
        {"upper case", {"Maria", "PUBLICO"}, 1},
        {"lower case after a longer name", {"Publico Especial", "publico"}, 1},
        {"accented u does not count", {"Público"}, std::nullopt},
        {"longer name does not count", {"Cliente Publico"}, std::nullopt},
        {"no clients at all", {}, std::nullopt},
    };
    const auto id = add_product("Chicle", "1000.000", "0.10");
    for (const auto& c : cases) {
        // Sales go before the clients they refer to. The manager lives on through all cases, so a
        // walk-in client it used in the previous case is gone by now and must not be used again.
        db.exec("DELETE FROM venta");
        db.exec("DELETE FROM cliente");
        std::vector<std::int64_t> ids;
        for (const char* name : c.clients) ids.push_back(add_client(name, "0"));

        ASSERT_TRUE(manager.process_sale(record({{id, "Chicle", qty("1"), usd("0.1")}}, 0.1)).ok)
            << c.what;
        // The table was emptied above, so this reads the one sale just made and needs no ordering.
        const std::int64_t used = db.scalar("SELECT cliente_id FROM venta").to_int();
        if (c.chosen) {
            EXPECT_EQ(used, ids[*c.chosen]) << c.what;
            // An unchanged count shows that the existing client was used and no second one was
            // added beside it.
            EXPECT_EQ(count("cliente"), static_cast<std::int64_t>(c.clients.size())) << c.what;
        } else {
            EXPECT_EQ(db.scalar("SELECT cliente_nombre FROM cliente WHERE cliente_id = ?", {used})
                          .to_string(),
                      "Publico")
                << c.what;
            EXPECT_EQ(count("cliente"), static_cast<std::int64_t>(c.clients.size()) + 1) << c.what;
            // The next walk-in sale finds the one just created.
            ASSERT_TRUE(
                manager.process_sale(record({{id, "Chicle", qty("1"), usd("0.1")}}, 0.1)).ok);
            EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT cliente_id) FROM venta").to_int(), 1)
                << c.what;
        }
    }
}

// Rows the server read from a table of this test's database (the server's
// per-table statistics, switched on for the test).
class TableReads {
  public:
    // Remembers whether the statistics were already on, so that the destructor leaves the server
    // as it was found. The switch is global: it affects the whole server, not just this
    // connection, and the account must be allowed to set it.
    explicit TableReads(test::TestDatabase& db) : db_(db) {
        was_on_ = db_.scalar("SELECT @@GLOBAL.userstat").to_int() != 0;
        db_.exec("SET GLOBAL userstat = 1");
    }
    // Runs on any way out of the test, including an ASSERT that returns early. The database must
    // outlive this object, which holds only a reference to it.
    ~TableReads() {
        if (!was_on_) db_.exec("SET GLOBAL userstat = 0");
    }
    // The counter is cumulative, so callers subtract an earlier reading. SUM over no rows is NULL,
    // and COALESCE turns that into 0 for a table with no statistics yet.
    std::int64_t rows_read(const std::string& table) {
        return db_
            .scalar(
                "SELECT COALESCE(SUM(ROWS_READ), 0) FROM information_schema.TABLE_STATISTICS "
                "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                {db_.name(), table})
            .to_int();
    }

  private:
    test::TestDatabase& db_;
    bool was_on_ = false;
};

// However many clients the shop has, a walk-in sale reads the walk-in
// client by its key, no search over the table; and it still finds (or makes)
// the right one after that client was renamed or deleted.
TEST_F(SaleServiceTest, WalkInClientCostsAKeyReadAtAnySize) {
    constexpr int CLIENTS = 20000;
    // MariaDB's sequence tables such as seq_1_to_20000 yield one row per number, so a single
    // statement fills the table.
    db.exec(
        "INSERT INTO cliente (cliente_nombre, cliente_numero_documento) "
        "SELECT CONCAT('Cliente ', seq), CONCAT('V-', seq) FROM seq_1_to_" +
        std::to_string(CLIENTS));
    const auto id = add_product("Chicle", "1000.000", "0.10");
    // Returns the client the newest sale was booked to. It reads that from venta, so the query
    // adds nothing to the rows counted for cliente. EXPECT is used since ASSERT cannot return from
    // a lambda that yields a value.
    const auto sell = [&] {
        const Result r = manager.process_sale(record({{id, "Chicle", qty("1"), usd("0.1")}}, 0.1));
        EXPECT_TRUE(r.ok) << r.message;
        return db.scalar("SELECT cliente_id FROM venta ORDER BY venta_id DESC LIMIT 1").to_int();
    };
    const std::int64_t first = sell();  // finds none among them: creates one
    TableReads reads(db);

    constexpr int SALES = 5;
    const std::int64_t before = reads.rows_read("cliente");
    for (int i = 0; i < SALES; ++i) EXPECT_EQ(sell(), first);
    // Integer division rounds down, so the figure is a whole number of rows per sale; a search
    // through the table would put it in the thousands.
    const std::int64_t per_sale = (reads.rows_read("cliente") - before) / SALES;
    std::printf("walk-in client: %lld rows read per sale among %d clients\n",
                static_cast<long long>(per_sale), CLIENTS);
    EXPECT_LE(per_sale, 1);

    struct Change {
        const char* what;
        const char* sql;  // applied to the walk-in client of the last sale
    };
    const std::vector<Change> changes = {
        {"renamed", "UPDATE cliente SET cliente_nombre = 'Juana' WHERE cliente_id = ?"},
        {"deleted", "DELETE FROM cliente WHERE cliente_id = ?"},
    };
    std::int64_t last = first;
    // The changes build on each other: the client created after the rename is the one deleted
    // next, so each step starts from a walk-in client that the manager has just used.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        db.exec(change.sql, {last});
        const std::int64_t now = sell();
        // A renamed client still exists under its old id, so finding a different id proves that
        // the name was checked again and not only the key.
        EXPECT_NE(now, last);
        EXPECT_EQ(
            db.scalar("SELECT cliente_nombre FROM cliente WHERE cliente_id = ?", {now}).to_string(),
            "Publico");
        EXPECT_EQ(sell(), now) << "the new one is kept for the next sale";
        last = now;
    }
    // Asked directly, the service gives the same client the last sale used.
    EXPECT_EQ(manager.sale_service()._ensure_public_client(), last);
}

// A sale takes one connection, whatever its number of lines: its statements
// do not grow with the lines, it gives the connection back committed (no
// ROLLBACK) and the pool does not ping it before the next loan.
TEST_F(SaleServiceTest, ASaleIsOneConnectionAndAFixedNumberOfStatements) {
    // A manager of its own, whose pool starts with one connection. The counters read below belong
    // to a session, so they cover the sale only if it runs on that same connection. It shares the
    // fixture's database and clock.
    DatabaseManager till(db.mysql_json(), log.logger(), std::filesystem::temp_directory_path(),
                         creds, clock, PoolOptions{.initial = 1});
    open_register("0.00");
    std::vector<SaleItem> five;
    for (int i = 0; i < 5; ++i) {
        const std::string nombre = "Art " + std::to_string(i);
        five.push_back({add_product(nombre, "100.000", "1.00"), nombre, qty("1"), usd("1.00")});
    }
    // Takes the pool's connection and gives it back when the lambda ends, before the sale needs
    // it. The commit ends the transaction that the read opened, so that returning the connection
    // adds no ROLLBACK to the next difference.
    const auto counters = [&] {
        auto conn = till._get_connection();
        std::map<std::string, std::int64_t> out;
        for (const Row& r : conn.execute("SELECT VARIABLE_NAME, VARIABLE_VALUE FROM "
                                         "information_schema.SESSION_STATUS WHERE VARIABLE_NAME "
                                         "IN ('COM_STMT_EXECUTE', 'COM_ROLLBACK', "
                                         "'COM_ADMIN_COMMANDS')")
                                .fetchall()) {
            out[r.at(0).to_string()] = r.at(1).to_int();
        }
        conn.commit();
        return out;
    };
    // Gives what one sale added to each counter. Anything the readings themselves add is the same
    // for every call, so it does not disturb the comparison of two sales. The total equals the
    // number of items because each costs 1.00.
    const auto cost = [&](const std::vector<SaleItem>& items) {
        clock.advance(std::chrono::seconds(1));  // a code of its own
        const auto before = counters();
        const Result r = till.process_sale(record(items, static_cast<double>(items.size())));
        EXPECT_TRUE(r.ok) << r.message;
        auto after = counters();
        for (auto& [name, value] : after) value -= before.at(name);
        return after;
    };
    // Its result is dropped on purpose: the extra statements for finding the client would
    // otherwise make the one-line sale look dearer than the five-line one.
    cost({five[0]});  // the first one finds the walk-in client
    const auto one_line = cost({five[0]});
    const auto five_lines = cost(five);
    EXPECT_EQ(five_lines.at("COM_STMT_EXECUTE"), one_line.at("COM_STMT_EXECUTE"));
    for (const auto* sale : {&one_line, &five_lines}) {
        EXPECT_EQ(sale->at("COM_ROLLBACK"), 0);
        EXPECT_EQ(sale->at("COM_ADMIN_COMMANDS"), 0);
    }
    EXPECT_EQ(till.pool().open_count(), 1u) << "a sale borrowed a second connection";
    // Three sales of 1.00, 1.00 and 5.00 make 7.00. The first product was in all three, leaving
    // 97, and the last product only in the third, leaving 99.
    EXPECT_EQ(db.register_cash(), "7.00");
    EXPECT_EQ(db.product_stock(five[0].id), "97.000");
    EXPECT_EQ(db.product_stock(five[4].id), "99.000");
}

TEST_F(SaleServiceTest, ChosenClientIsKeptOnACashSale) {
    const auto client = add_client("Pedro", "0");
    const auto id = add_product("Café", "10.000", "3.00");
    // No register is opened in this test, and the cash sale must still go through.
    SaleRecord r = record({{id, "Café", qty("1"), usd("3.0")}}, 3.0);
    r.cliente_id = client;
    ASSERT_TRUE(manager.process_sale(r).ok);
    EXPECT_EQ(db.scalar("SELECT cliente_id FROM venta").to_int(), client);
}

TEST_F(SaleServiceTest, PayingARestaurantOrderFreesItsTable) {
    const auto table = [&](const char* numero) {
        return test::seed_row(db, "restaurante_mesa",
                              {{"mesa_numero", numero}, {"mesa_estado", "ocupada"}});
    };
    const auto paid_table = table("3");
    // The second table and its order are there to catch an update that reaches beyond the order
    // being paid.
    const auto other_table = table("4");
    const auto order =
        test::seed_row(db, "restaurante_orden",
                       {{"mesa_id", paid_table}, {"usuario_id", 1}, {"orden_estado", "entregado"}});
    // Seeded without a state, so the "abierta" expected at the end is the column's default.
    const auto other_order =
        test::seed_row(db, "restaurante_orden", {{"mesa_id", other_table}, {"usuario_id", 1}});
    const auto id = add_product("Pasta", "10.000", "8.00");

    SaleRecord r = record({{id, "Pasta", qty("2"), usd("8.0")}}, 16.0);
    // This id is the sale's only link to the restaurant; the table to free is found through the
    // order's mesa_id.
    r.restaurante_orden_id = order;
    ASSERT_TRUE(manager.process_sale(r).ok);

    auto state = [&](const char* sql, std::int64_t id) { return db.scalar(sql, {id}).to_string(); };
    const char* order_sql = "SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?";
    const char* table_sql = "SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?";
    EXPECT_EQ(state(order_sql, order), "pagada");
    EXPECT_EQ(state(table_sql, paid_table), "disponible");
    EXPECT_EQ(state(order_sql, other_order), "abierta");
    EXPECT_EQ(state(table_sql, other_table), "ocupada");
}

TEST_F(SaleServiceTest, FailedRegistrationRollsEverythingBackAndIsLogged) {
    open_register("30.00");
    const auto client = add_client("Rosa", "500.00");
    const auto id = add_product("Harina", "10.000", "1.25");
    // The receivable is the last write of a credit sale; without its table the
    // sale row, the line and the stock change before it must all be undone.
    db.exec("RENAME TABLE cuenta_por_cobrar TO cuenta_por_cobrar_fuera");

    // The sale is valid, 4 x 1.25 = 5.00 against a limit of 500, so it passes the checks and fails
    // only while writing.
    SaleRecord r = record({{id, "Harina", qty("4"), usd("1.25")}}, 5.0);
    r.tipo_pago = "Crédito";
    r.cliente_id = client;
    const Result res = manager.process_sale(r);
    // The name must be restored before the checks, since expect_nothing_written counts this table.
    // That line is reached because process_sale reports the failure as a Result and does not
    // throw.
    db.exec("RENAME TABLE cuenta_por_cobrar_fuera TO cuenta_por_cobrar");

    EXPECT_FALSE(res.ok);
    // The message carries the database's own error, which names the table it could not find.
    EXPECT_NE(res.message.find("cuenta_por_cobrar"), std::string::npos) << res.message;
    expect_nothing_written();
    EXPECT_EQ(db.product_stock(id), "10.000");
    EXPECT_EQ(db.register_cash(), "30.00");
    // Unlike a stock refusal, a failed write is logged as an error, with the same text the caller
    // receives.
    EXPECT_TRUE(log.contains(spdlog::level::err, "Error al procesar venta: " + res.message));
}

}  // namespace
}  // namespace pos
