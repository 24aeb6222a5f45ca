// A database made by the version before payment lines (its schema and seed
// as they were, kept under tests/db/fixtures) upgraded at start-up, and a
// till of that version still selling beside this one.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/database_manager.h"
#include "core/db/schema.h"
#include "support/exact_numbers.h"
#include "support/manager_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using test::TestDatabase;
using test::usd;

using Shape = std::set<std::tuple<std::string, std::string, std::string, std::string, std::string>>;

// Every column of every table and view as the server describes it, every
// key, trigger and check: what a new database has and an upgraded one must.
Shape shape_of(TestDatabase& db) {
    Shape out;
    for (const Row& r : db.query("SELECT table_name, column_name, column_type, is_nullable, "
                                 "COALESCE(column_default, '-') FROM information_schema.columns "
                                 "WHERE table_schema = DATABASE()"))
        out.emplace(r[0].to_string(), r[1].to_string(), r[2].to_string(), r[3].to_string(),
                    r[4].to_string());
    for (const Row& r : db.query("SELECT table_name, index_name, seq_in_index, column_name, "
                                 "non_unique FROM information_schema.statistics "
                                 "WHERE table_schema = DATABASE()"))
        out.emplace("key " + r[0].to_string(), r[1].to_string(), r[2].to_string(), r[3].to_string(),
                    r[4].to_string());
    for (const Row& r : db.query("SELECT trigger_name, event_object_table FROM "
                                 "information_schema.triggers WHERE trigger_schema = DATABASE()"))
        out.emplace("trigger", r[0].to_string(), r[1].to_string(), "", "");
    for (const Row& r : db.query("SELECT constraint_name, table_name, check_clause FROM "
                                 "information_schema.check_constraints WHERE constraint_schema = "
                                 "DATABASE()"))
        out.emplace("check", r[0].to_string(), r[1].to_string(), r[2].to_string(), "");
    return out;
}

void run_fixture(TestDatabase& db, const char* file) {
    const std::string sql =
        test::read_file(test::source_file(std::string("tests/db/fixtures/") + file));
    ASSERT_FALSE(sql.empty()) << file;
    for (const std::string& statement : SchemaInitializer::split_statements(sql))
        db.exec(statement);
}

// What a till of the older version wrote for a sale, a void and a payment.
void old_till_sells(TestDatabase& db, const std::string& code, const char* total,
                    const char* tipo) {
    db.exec(
        "INSERT INTO venta (venta_codigo, venta_fecha, venta_hora, venta_total, venta_pagado, "
        "venta_cambio, venta_tipo, usuario_id, cliente_id, caja_id, tasa_cambio) "
        "VALUES (?, '2025-03-01', '10:00:00', ?, ?, 0, ?, 1, 1, 1, 36.5)",
        {code, Value::decimal(total), Value::decimal(total), tipo});
    if (std::string(tipo) == "Contado") {
        db.exec("UPDATE caja SET caja_efectivo = ROUND(caja_efectivo + ?, 2) WHERE caja_id = 1",
                {Value::decimal(total)});
    } else {
        db.exec(
            "INSERT INTO cuenta_por_cobrar (venta_codigo, cliente_id, cuenta_monto_total, "
            "cuenta_saldo, cuenta_fecha_vencimiento) VALUES (?, 1, ?, ?, '2025-03-16')",
            {code, Value::decimal(total), Value::decimal(total)});
    }
}
void old_till_voids(TestDatabase& db, const std::string& code, const char* taken_back) {
    db.exec("UPDATE caja SET caja_efectivo = ROUND(caja_efectivo - ?, 2) WHERE caja_id = 1",
            {Value::decimal(taken_back)});
    db.exec("DELETE FROM venta WHERE venta_codigo = ?", {code});
}
void old_till_takes(TestDatabase& db, const std::string& code, const char* monto) {
    db.exec(
        "INSERT INTO cuenta_por_cobrar_pago (cuenta_id, pago_monto, pago_fecha, pago_hora, "
        "usuario_id, metodo_pago_id, metodo_pago_nombre, caja_id) SELECT cuenta_id, ?, "
        "'2025-03-01', '11:00:00', 1, 2, 'Pago Móvil', 1 FROM cuenta_por_cobrar "
        "WHERE venta_codigo = ?",
        {Value::decimal(monto), code});
    db.exec("UPDATE cuenta_por_cobrar SET cuenta_saldo = cuenta_saldo - ? WHERE venta_codigo = ?",
            {Value::decimal(monto), code});
    db.exec("UPDATE caja SET caja_efectivo = caja_efectivo + ? WHERE caja_id = 1",
            {Value::decimal(monto)});
}

class MoneyUpgrade : public ::testing::Test {
  protected:
    void SetUp() override {
        run_fixture(old, "schema_before_payments.sql");
        run_fixture(old, "seed_before_payments.sql");
        SchemaInitializer::create_first_admin(old.connection(), "admin", "x", "Administrador");
        old.exec("INSERT INTO tasa_dia (tasa) VALUES (36.5)");
        // A day of the older version: opened with 100, two cash sales, a
        // credit sale with a payment on it.
        old.exec("UPDATE caja SET caja_estado = 'abierta', caja_efectivo = 100 WHERE caja_id = 1");
        old_till_sells(old, "V-OLD-1", "12.50", "Contado");
        old_till_sells(old, "V-OLD-2", "7.25", "Contado");
        old_till_sells(old, "V-OLD-3", "30.00", "Crédito");
        old_till_takes(old, "V-OLD-3", "5.00");
        ASSERT_EQ(old.register_cash(), "124.75");
    }
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return old.scalar(sql, params).to_int();
    }
    std::vector<std::string> lines_of(const std::string& code) {
        std::vector<std::string> out;
        for (const Row& r : old.query("SELECT metodo_pago_nombre, venta_pago_moneda, "
                                      "venta_pago_monto, venta_pago_efectivo FROM venta_pago WHERE "
                                      "venta_codigo = ?",
                                      {code}))
            out.push_back(r[0].to_string() + " " + r[1].to_string() + " " + r[2].to_string() +
                          (r[3].to_int() == 1 ? " efectivo" : ""));
        return out;
    }

    TestDatabase old{false};
    test::LogCapture log;
    test::MemoryCredentialStore creds;
    test::FixedClock clock;
};

TEST_F(MoneyUpgrade, AnOlderDatabaseBecomesANewOneWithItsMoneyCarriedOver) {
    TestDatabase fresh;
    ASSERT_NE(shape_of(old), shape_of(fresh));
    SchemaInitializer::add_missing_tables(old.connection());
    EXPECT_EQ(shape_of(old), shape_of(fresh));

    // The methods: cash in dollars, the bank's in bolívares, cash in bolívares added.
    std::vector<std::string> methods;
    for (const Row& r : old.query("SELECT metodo_pago_nombre, metodo_pago_moneda, "
                                  "metodo_pago_efectivo FROM metodo_pago ORDER BY metodo_pago_id"))
        methods.push_back(r[0].to_string() + " " + r[1].to_string() + " " + r[2].to_string());
    EXPECT_EQ(methods,
              (std::vector<std::string>{"Efectivo USD 1", "Pago Móvil Bs 0", "Transferencia Bs 0",
                                        "Punto de Venta Bs 0", "Efectivo Bs Bs 1"}));
    // Each cash sale is one line of its type; the credit sale has none.
    EXPECT_EQ(lines_of("V-OLD-1"), (std::vector<std::string>{"Efectivo USD 12.50 efectivo"}));
    EXPECT_EQ(lines_of("V-OLD-2"), (std::vector<std::string>{"Efectivo USD 7.25 efectivo"}));
    EXPECT_TRUE(lines_of("V-OLD-3").empty());
    // Those lines and the payment belong to no session; the open register is
    // one session whose one opening row is the cash it held.
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja_movimiento WHERE sesion_id IS NULL"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja_sesion WHERE sesion_estado = 'abierta'"), 1);
    EXPECT_EQ(old.scalar("SELECT GROUP_CONCAT(CONCAT(movimiento_tipo, ' ', movimiento_moneda, "
                         "' ', movimiento_monto)) FROM caja_movimiento WHERE sesion_id IS NOT NULL")
                  .to_string(),
              "apertura USD 124.75");

    // Started again: nothing more.
    const auto rows = count("SELECT COUNT(*) FROM caja_movimiento");
    SchemaInitializer::add_missing_tables(old.connection());
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja_movimiento"), rows);
    EXPECT_EQ(count("SELECT COUNT(*) FROM metodo_pago"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caja_sesion"), 1);

    // The register screen's figures: 124.75 counted in and held; a rate of
    // unknown date, usable but stale.
    DatabaseManager manager(old.mysql_json(), log.logger(), std::filesystem::temp_directory_path(),
                            creds, clock);
    const auto caja = manager.get_caja_abierta(1);
    ASSERT_TRUE(caja.has_value());
    EXPECT_EQ(caja->monto_inicial, usd("124.75"));
    EXPECT_EQ(caja->total_efectivo, usd("124.75"));
    EXPECT_EQ(manager.get_tasa_vigente().estado, RateState::stale);
    // An old sale voided here gives its one line back out of the drawer, as
    // the older version took its total back.
    const auto id =
        old.scalar("SELECT venta_id FROM venta WHERE venta_codigo = 'V-OLD-1'").to_int();
    ASSERT_EQ(manager.delete_sale(id),
              (Result{true, "Venta V-OLD-1 anulada. Saldo reintegrado: 12.50"}));
    EXPECT_EQ(manager.get_caja_total(), usd("112.25"));
    EXPECT_EQ(old.register_cash(), "112.25");
    // So does a credit sale its payment.
    const auto credit =
        old.scalar("SELECT venta_id FROM venta WHERE venta_codigo = 'V-OLD-3'").to_int();
    ASSERT_EQ(manager.delete_sale(credit),
              (Result{true, "Venta V-OLD-3 anulada. Saldo reintegrado: 5.00"}));
    EXPECT_EQ(manager.get_caja_total(), usd("107.25"));
    EXPECT_EQ(old.register_cash(), "107.25");
}

// Upgraded, the database still serves a till of the older version: its
// sales, voids and receivable payments reach this version's ledger and
// figures, and caja_efectivo, which that till reads and moves itself, stays
// the cash this version expects.
TEST_F(MoneyUpgrade, ATillOfTheOlderVersionKeepsSellingBesideThisOne) {
    SchemaInitializer::add_missing_tables(old.connection());
    DatabaseManager manager(old.mysql_json(), log.logger(), std::filesystem::temp_directory_path(),
                            creds, clock);
    old_till_sells(old, "V-OLD-4", "3.00", "Contado");
    old_till_sells(old, "V-OLD-5", "8.00", "Contado");
    old_till_sells(old, "V-OLD-6", "20.00", "Crédito");
    old_till_takes(old, "V-OLD-6", "4.00");
    old_till_voids(old, "V-OLD-5", "8.00");
    old_till_voids(old, "V-OLD-6", "4.00");

    EXPECT_EQ(lines_of("V-OLD-4"), (std::vector<std::string>{"Efectivo USD 3.00 efectivo"}));
    EXPECT_EQ(old.register_cash(), "127.75");
    EXPECT_EQ(manager.get_caja_total(), usd("127.75"));
    const auto caja = manager.get_caja_abierta(1);
    const auto x = manager.get_resumen_caja(caja->sesion_id);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->ventas, 2);
    EXPECT_EQ(x->anuladas, 2);
    EXPECT_EQ(x->esperado_usd, usd("127.75"));
    // A sale of this version beside them keeps the two figures together.
    const auto product = old.scalar("SELECT COUNT(*) FROM producto").to_int();
    ASSERT_EQ(product, 0);
    const Result sold = manager.registrar_venta(1, usd("2.25"), {}, 1);
    ASSERT_TRUE(sold.ok) << sold.message;
    EXPECT_EQ(manager.get_caja_total(), usd("130.00"));
    EXPECT_EQ(old.register_cash(), "130.00");
}

}  // namespace
}  // namespace pos
