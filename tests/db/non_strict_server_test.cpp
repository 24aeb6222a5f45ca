// A server whose own sql_mode is empty clamps numbers and cuts texts without
// a word; every session the program opens must refuse them instead, with a
// Spanish message naming the field and its limit, and write nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "support/private_server.h"
#include "support/test_database.h"

namespace pos {
namespace {

// Far above the 255 characters that producto_nombre admits, so a server that cuts texts would
// visibly store a shortened one. HUGE_AMOUNT likewise exceeds the 9999999999.99 limit of
// venta_total.
const std::string kLong(10000, 'x');
const Value HUGE_AMOUNT = Value::decimal("99999999999999.99");

// One forbidden write: call performs it through the manager and returns its Result, while table
// and expected say where to look for traces and what the refusal must mention.
struct BadValue {
    const char* name;
    std::function<Result(DatabaseManager&)> call;
    const char* table;     // where nothing may appear
    const char* expected;  // the message names the field and its limit
};

// Runs on a server of its own because the global sql_mode is changed, which would affect other
// tests on a shared one. The server is started once for the suite.
class NonStrictServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new test::PrivateServer();
        // A global setting reaches only sessions opened afterwards, so it is changed before any
        // test connects.
        server_->admin("SET GLOBAL sql_mode = ''");
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static inline test::PrivateServer* server_ = nullptr;
};

TEST_F(NonStrictServerTest, OutOfRangeAmountsAndOverLongTextsAreRefusedNotClamped) {
    test::LogCapture log;
    test::MemoryCredentialStore creds;
    test::FixedClock clock;
    DatabaseManager manager(test::mysql_json(server_->settings("velmora_lax")), log.logger(),
                            "/tmp", creds, clock);
    if (manager.is_schema_empty())
        manager.create_schema(FirstAdmin{"admin", "Clave-1234"}, "Tienda");
    auto conn = open_connection(server_->settings("velmora_lax"));
    MySQLCursor raw(*conn);
    // Confirms that the server really is lax. Otherwise the refusals below could come from the
    // server's default and prove nothing about the session settings, which are checked next on a
    // connection opened the program's way.
    EXPECT_EQ(raw.execute("SELECT @@GLOBAL.sql_mode").fetchone()->at(0), Value(""));
    EXPECT_NE(raw.execute("SELECT @@SESSION.sql_mode")
                  .fetchone()
                  ->at(0)
                  .to_string()
                  .find("STRICT_ALL_TABLES"),
              std::string::npos);
    raw.execute("INSERT INTO producto (producto_nombre, producto_stock_total) VALUES ('Pan', 5)");
    const std::int64_t pan = static_cast<std::int64_t>(raw.lastrowid());
    // Without the commit the product would stay invisible to the manager, which works on other
    // connections, and the sale case would fail for lack of a product.
    raw.execute("COMMIT");

    const std::vector<BadValue> cases = {
        {"product name",
         [](DatabaseManager& m) {
             return m.add_product("P-1", kLong, Value(1), Value(2), Value(1), "Unidad");
         },
         "producto", "\"producto_nombre\" admite como máximo 255 caracteres"},
        {"product price",
         [](DatabaseManager& m) {
             return m.add_product("P-2", "Caro", Value(1), HUGE_AMOUNT, Value(1), "Unidad");
         },
         // The store knows its column's range and refuses before the statement.
         "producto", "Precio de venta inválido"},
        {"client name", [](DatabaseManager& m) { return m.add_client(kLong, "V-1", "0414"); },
         "cliente", "\"cliente_nombre\" admite como máximo"},
        {"client credit limit",
         [](DatabaseManager& m) { return m.add_client("Ana", "V-2", "0414", HUGE_AMOUNT); },
         "cliente", "\"cliente_limite_credito\" admite como máximo"},
        {"category name", [](DatabaseManager& m) { return m.add_category(kLong, "A1"); },
         "categoria", "\"categoria_nombre\" admite como máximo"},
        {"sale total",
         [pan](DatabaseManager& m) {
             // Quantity and price are ordinary and the product exists; only the total is out of
             // range, so the refusal has to be about venta_total.
             return m.registrar_venta(1, *Money::parse("99999999999999.99"),
                                      {{pan, "Pan", *Quantity::parse("1"), *Money::parse("1")}}, 1);
         },
         "venta", "\"venta_total\" admite como máximo 9999999999.99"},
        {"register opening amount", [](DatabaseManager& m) { return m.abrir_caja(1, HUGE_AMOUNT); },
         "caja", "admite como máximo"},
    };
    int clamped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string count_sql = std::string("SELECT COUNT(*) FROM ") + c.table;
        const auto before = raw.execute(count_sql).fetchone()->at(0).to_int();
        const auto checksum_sql = std::string("CHECKSUM TABLE ") + c.table;
        // The checksum notices a change to an existing row, which leaves the count the same.
        // Column 0 of the answer is the table name, column 1 the checksum.
        const auto sum_before = raw.execute(checksum_sql).fetchone()->at(1).to_string();
        const Result r = c.call(manager);
        // The count above opened a transaction whose snapshot would go on showing the old rows.
        // Ending it lets the next reads see what the manager may have committed.
        raw.execute("COMMIT");  // a fresh snapshot
        const bool unchanged =
            raw.execute(count_sql).fetchone()->at(0).to_int() == before &&
            raw.execute(checksum_sql).fetchone()->at(1).to_string() == sum_before;
        if (r.ok || !unchanged) ++clamped;
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.expected), std::string::npos) << r.message;
        EXPECT_TRUE(unchanged);
    }
    std::printf("non-strict server: %d of %zu bad values clamped or written\n", clamped,
                cases.size());
    // The refused sale must not have taken its unit from stock: 5 units are still there, shown
    // with three decimals.
    EXPECT_EQ(raw.execute("SELECT producto_stock_total FROM producto WHERE producto_id = ?", {pan})
                  .fetchone()
                  ->at(0)
                  .to_string(),
              "5.000");
}

// Amounts have two decimals and quantities three, so a whole number is scaled by 100 or 1000.
// 92233720368547758 times 100 is 9223372036854775800, just under the 64-bit maximum of
// 9223372036854775807, and is the largest whole amount that fits. INT64_MAX and INT64_MIN would
// overflow and must throw.
TEST(ValueTest, HugeWholeNumbersAreRefusedAsAmountsNotWrapped) {
    EXPECT_THROW(Value(static_cast<long long>(INT64_MAX)).to_money(), std::invalid_argument);
    EXPECT_THROW(Value(static_cast<long long>(INT64_MIN)).to_quantity(), std::invalid_argument);
    EXPECT_EQ(Value(92233720368547758LL).to_money().to_string(), "92233720368547758.00");
    EXPECT_EQ(Value(-5LL).to_quantity().to_string(), "-5.000");
}

}  // namespace
}  // namespace pos
