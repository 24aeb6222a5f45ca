/*
 * Checks client search and editing, the credit check, due receivables, the debtor summary and
 * payments on account against a test database. Rows are seeded directly, the repository is called,
 * and both its return value and the columns read back by separate queries are compared. The clock
 * is fixed, so payment dates and times can be predicted. Payment tests must first put the shared
 * register in a known state, because an accepted payment changes the register's cash as well as
 * the receivable. A second fixture goes through the manager to show that its own clock decides
 * what is due today.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_pool.h"
#include "core/repositories/caja_repository.h"
#include "core/repositories/client_repository.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

// Dereferences the parse result without checking it, so pass only literals that are valid amounts.
Money usd(const char* text) { return *Money::parse(text); }

// Members are built in declaration order and destroyed in reverse, so pool has to stay above the
// two repositories constructed from it. The database, log and clock come from the base fixture and
// exist before any of them.
class ClientRepositoryTest : public test::DatabaseFixture {
  protected:
    // clock: 3 March 2025, 14:05:09
    ConnectionPool pool{db.settings()};
    ClientRepository repo{pool, log.logger(), nullptr, clock};
    CajaRepository caja{pool, log.logger(), nullptr, clock};
    // Counts the sales seeded in this test, so that each one gets its own venta_codigo.
    int sales_ = 0;

    // Inserts a client row directly, bypassing add_client and its checks, and returns the new id.
    // The defaults give an active client with a zero limit; several clients may share the document
    // "V-1", so tests that search by document pass their own.
    std::int64_t client(const std::string& nombre, const std::string& documento = "V-1",
                        const std::string& telefono = "0414", const char* limite = "0",
                        const std::string& estado = "Activo") {
        return test::seed_row(db, "cliente",
                              {{"cliente_nombre", nombre},
                               {"cliente_numero_documento", documento},
                               {"cliente_telefono", telefono},
                               {"cliente_limite_credito", Value::decimal(limite)},
                               {"cliente_estado", estado}});
    }
    // A credit sale and its receivable.
    std::int64_t receivable(std::int64_t cliente_id, const char* saldo, const std::string& vence,
                            const std::string& estado = "pendiente") {
        // The counter makes the code unique within the test, as in V-TEST-1 and V-TEST-2. The same
        // code goes into both rows and ties the receivable to its sale.
        const std::string code = "V-TEST-" + std::to_string(++sales_);
        // The sale date is always 2025-02-01, whatever the due date; the pending receivables test
        // expects exactly that date back.
        test::seed_row(db, "venta",
                       {{"venta_codigo", code},
                        {"venta_fecha", "2025-02-01"},
                        {"venta_hora", "10:00:00"},
                        {"venta_total", Value::decimal(saldo)},
                        {"venta_pagado", Value::decimal(saldo)},
                        {"venta_tipo", "Crédito"},
                        {"usuario_id", 1},
                        {"cliente_id", cliente_id},
                        {"caja_id", 1}});
        // Total and balance start out equal. A test that needs a partly paid account lowers
        // cuenta_saldo afterwards. The id returned is that of the receivable, not of the sale.
        return test::seed_row(db, "cuenta_por_cobrar",
                              {{"venta_codigo", code},
                               {"cliente_id", cliente_id},
                               {"cuenta_monto_total", Value::decimal(saldo)},
                               {"cuenta_saldo", Value::decimal(saldo)},
                               {"cuenta_fecha_vencimiento", vence},
                               {"cuenta_estado", estado}});
    }
    // The shared register in a session of its own holding `efectivo`, or
    // closed with that count.
    void set_register(const std::string& estado, const char* efectivo) {
        // Closing comes first so that the register starts from a closed state whatever the seed
        // data or an earlier call left. The result is ignored, since only the state that follows
        // matters here.
        caja.cerrar_caja(1, efectivo);
        // ASSERT_TRUE returns only from this helper, which must therefore stay void; the calling
        // test carries on, though it is already marked as failed.
        if (estado == "abierta") ASSERT_TRUE(caja.abrir_caja(1, efectivo).ok);
        // Writes the cash amount directly, so the starting figure is exact and does not depend on
        // what opening or closing recorded.
        db.exec("UPDATE caja SET caja_efectivo = ? WHERE caja_id = 1", {Value::decimal(efectivo)});
    }
    // Reads one column of a receivable as text, so expected amounts are written as the table shows
    // them, for example "20.00". The column name is joined into the SQL because a placeholder can
    // stand only for a value; pass literals.
    std::string cuenta(std::int64_t id, const char* col) {
        return db
            .scalar(std::string("SELECT ") + col + " FROM cuenta_por_cobrar WHERE cuenta_id = ?",
                    {static_cast<long long>(id)})
            .to_string();
    }
    // Same as cuenta, for a column of the client row. It sees columns that get_clients does not
    // return, such as cliente_ciudad.
    std::string cliente(std::int64_t id, const char* col) {
        return db
            .scalar(std::string("SELECT ") + col + " FROM cliente WHERE cliente_id = ?",
                    {static_cast<long long>(id)})
            .to_string();
    }
    // Counts the payment rows of one receivable, which shows whether a refused payment left a
    // trace.
    std::int64_t payments(std::int64_t cuenta_id) {
        return db
            .scalar("SELECT COUNT(*) FROM cuenta_por_cobrar_pago WHERE cuenta_id = ?",
                    {static_cast<long long>(cuenta_id)})
            .to_int();
    }
};

// One table of searches is run over two seeded clients plus "Publico", which is already in the
// database with id 1.
TEST_F(ClientRepositoryTest, SearchMatchesNameOrDocumentOnly) {
    const auto jose = client("José Pérez", "V-12345678", "0414-5550001");
    const auto maria = client("María Gómez", "J-00000000-0", "0212-1234567");

    // The ids are compared as an ordered vector, so a change in the sort order fails the test just
    // as a wrong match does.
    struct Case {
        std::string search;
        std::vector<std::int64_t> expected;  // in id order, "Publico" is 1
    };
    // Case and accents are ignored: "jose" and "PEREZ" both find "José Pérez". A fragment matches
    // anywhere, as "3456" does inside V-12345678. A percent sign is taken literally and finds
    // nothing, because no name or document here contains one.
    const std::vector<Case> cases = {
        {"", {1, jose, maria}}, {"jose", {jose}},
        {"PEREZ", {jose}},      {"3456", {jose}},  // a document fragment
        {"j-0000", {maria}},                       // document, any case
        {"5550001", {}},                           // the telephone is not searched
        {"publico", {1}},       {"%", {}},         // no wildcard
        {"Gómez", {maria}},
    };
    for (const auto& c : cases) {
        std::vector<std::int64_t> got;
        // Only the ids are collected; the other columns of a row are compared in the next test.
        for (const auto& r : repo.get_clients(c.search)) got.push_back(r.cliente_id);
        EXPECT_EQ(got, c.expected) << "search '" << c.search << "'";
    }
}

// The client owes 80.00, yet the row is expected to show a zero balance and a term of 15. Anyone
// who makes these two columns real has to change this test and the update test below.
TEST_F(ClientRepositoryTest, RowsShowBalanceZeroAndTermFifteenWhateverIsOwed) {
    const auto id = client("Deudor", "V-9", "0416", "250.50", "Bloqueado");
    receivable(id, "80.00", "2025-03-10");
    const auto rows = repo.get_clients("Deudor");
    ASSERT_EQ(rows.size(), 1u);
    // Comparing the whole struct means that a field added to ClientRow has to be given a value
    // here too.
    EXPECT_EQ(rows[0],
              (ClientRow{id, "Deudor", "V-9", "0416", usd("250.50"), Money{}, 15, "Bloqueado"}));
}

TEST_F(ClientRepositoryTest, AddWritesTheFixedColumnsAndRefusesBadLimits) {
    // The limit is a Value because the repository accepts text, integers and floating-point
    // numbers; each kind appears in the cases.
    struct Case {
        Value limite;
        Result expected;
        const char* stored;  // nullptr: nothing written
    };
    // Limits are stored with two decimals, halves rounded up: "150.005" becomes 150.01. An empty
    // text is refused like a word, which differs from leaving the argument out, as tried after the
    // loop.
    const std::vector<Case> cases = {
        {Value("150.005"), {true, "Ok"}, "150.01"},
        {Value(0), {true, "Ok"}, "0.00"},
        {Value(75.5), {true, "Ok"}, "75.50"},
        {Value("cien"), {false, "El límite debe ser un número válido"}, nullptr},
        {Value(""), {false, "El límite debe ser un número válido"}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own document, V-1001 to V-1005, so the search by document that
        // follows can find only the client of that case.
        const std::string doc = "V-" + std::to_string(1000 + ++n);
        EXPECT_EQ(repo.add_client("Cliente " + doc, doc, "0414", c.limite, 30), c.expected) << doc;
        const auto rows = repo.get_clients(doc);
        // A refused limit must leave no client behind, so the search has to come back empty.
        if (c.stored == nullptr) {
            EXPECT_TRUE(rows.empty()) << doc;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << doc;
        const auto id = rows[0].cliente_id;
        EXPECT_EQ(cliente(id, "cliente_limite_credito"), c.stored) << doc;
        // From here on the columns are ones the caller never supplied; the repository fills them
        // with fixed values.
        EXPECT_EQ(cliente(id, "cliente_apellido"), "");
        EXPECT_EQ(cliente(id, "cliente_tipo_documento"), "V");
        for (const char* col :
             {"cliente_provincia", "cliente_ciudad", "cliente_direccion", "cliente_email"}) {
            EXPECT_EQ(cliente(id, col), "N/A") << col;
        }
        EXPECT_EQ(cliente(id, "cliente_estado"), "Activo");
    }

    // Without a limit a client gets 0.
    ASSERT_TRUE(repo.add_client("Sin Límite", "E-5", "").ok);
    EXPECT_EQ(repo.get_clients("E-5").at(0).cliente_limite_credito, Money{});

    // insert_client returns the new id instead of a Result. The name repeats that of the client
    // already present, so names need not be unique.
    const auto id = repo.insert_client("Publico", "V-0", "");
    EXPECT_EQ(cliente(id, "cliente_nombre"), "Publico");
}

TEST_F(ClientRepositoryTest, UpdateChangesOnlyTheFormFields) {
    ASSERT_TRUE(repo.add_client("Ana", "V-1", "0414", "10").ok);
    const auto id = repo.get_clients("Ana").at(0).cliente_id;
    // Sets two columns that update_client has no arguments for, so that the checks below can tell
    // whether an update overwrites them with defaults.
    db.exec(
        "UPDATE cliente SET cliente_apellido = 'Rojas', cliente_ciudad = 'Maracay' "
        "WHERE cliente_id = ?",
        {static_cast<long long>(id)});

    // The document changes from V-1 to E-2, but cliente_tipo_documento is expected to stay "V".
    // The 30 passed here does not show up either: the row still reads 15.
    EXPECT_EQ(repo.update_client(id, "Ana María", "E-2", "0424", "99.99", 30, "Bloqueado"),
              (Result{true, "Ok"}));
    EXPECT_EQ(repo.get_clients("Ana").at(0),
              (ClientRow{id, "Ana María", "E-2", "0424", usd("99.99"), Money{}, 15, "Bloqueado"}));
    EXPECT_EQ(cliente(id, "cliente_apellido"), "Rojas");
    EXPECT_EQ(cliente(id, "cliente_ciudad"), "Maracay");
    EXPECT_EQ(cliente(id, "cliente_direccion"), "N/A");
    EXPECT_EQ(cliente(id, "cliente_tipo_documento"), "V");

    struct Case {
        std::int64_t id;
        Value limite;
        std::string estado;
        Result expected;
    };
    // Each case breaks one thing only: the limit, the state (unknown or empty), or the id. The
    // calls also carry a new name, so a partial write would show in the name check after the loop.
    const std::vector<Case> refused = {
        {id, "x", "Activo", {false, "El límite debe ser un número válido"}},
        {id, "5", "Suspendido", {false, "Estado no válido"}},
        {id, "5", "", {false, "Estado no válido"}},
        {id + 100, "5", "Activo", {false, "Cliente no encontrado"}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(repo.update_client(c.id, "Otro", "V-3", "1", c.limite, 30, c.estado), c.expected);
    }
    EXPECT_EQ(cliente(id, "cliente_nombre"), "Ana María");
    EXPECT_EQ(cliente(id, "cliente_estado"), "Bloqueado");

    // Back to active.
    EXPECT_TRUE(repo.update_client(id, "Ana María", "E-2", "0424", "99.99", 30, "Activo").ok);
    EXPECT_EQ(cliente(id, "cliente_estado"), "Activo");
}

TEST_F(ClientRepositoryTest, DeleteRemovesTheClient) {
    const auto id = client("Temporal");
    EXPECT_EQ(repo.delete_client(id), (Result{true, "Ok"}));
    EXPECT_TRUE(repo.get_clients("Temporal").empty());
    // Called without a search text, get_clients lists everyone, so a size of 1 proves that just
    // the temporary client went.
    EXPECT_EQ(repo.get_clients().size(), 1u);  // "Publico" stays
}

TEST_F(ClientRepositoryTest, CreditLimitIsComparedWithTheOneSaleAlone) {
    const auto cien = client("Cien", "V-100", "", "100.00");
    const auto bloqueado = client("Bloqueado", "V-101", "", "100.00", "Bloqueado");
    const auto cero = client("Cero", "V-102", "", "0");
    // If debts counted, only 5.00 of the 100.00 would be left and the first case would be refused.
    receivable(cien, "95.00", "2025-03-01");  // debts play no part

    struct Case {
        std::int64_t cliente;
        Value monto;
        bool approved;
    };
    // The limit itself is still allowed: 100.00 passes and 100.01 does not. The number 100.004
    // rounds to 100.00 and passes. A blocked client is judged by the limit alone, and an unknown
    // id behaves like a limit of zero, so only an amount of 0 is approved.
    const std::vector<Case> cases = {
        {cien, "100.00", true},       {cien, "100.01", false}, {cien, 100, true},
        {cien, 100.004, true},        {cien, "0", true},       {bloqueado, "100", true},
        {bloqueado, "100.01", false}, {cero, "0.01", false},   {cero, 0, true},
        {999999, "0.01", false},      {999999, 0, true},
    };
    for (const auto& c : cases) {
        const Result r = repo.verificar_cupo_credito(c.cliente, c.monto);
        EXPECT_EQ(r.ok, c.approved) << c.cliente << " " << c.monto.to_string() << ": " << r.message;
        // Approvals carry a message as well, so callers must look at ok and not at whether the
        // text is empty.
        EXPECT_FALSE(r.message.empty());
    }
    EXPECT_EQ(repo.verificar_cupo_credito(cien, "100.01").message,
              "El monto $ 100.01 supera el límite de crédito de $ 100.00");
    EXPECT_EQ(repo.verificar_cupo_credito(cien, "mucho"), (Result{false, "Monto inválido"}));
}

// Dropping the table makes the query fail. The failure has to come back as a refusal with a
// message; an exception leaving the call would fail the test.
TEST_F(ClientRepositoryTest, CreditCheckNeverThrows) {
    const auto id = client("Cien", "V-100", "", "100.00");
    db.exec("DROP TABLE cliente");
    const Result r = repo.verificar_cupo_credito(id, "1");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
}

TEST_F(ClientRepositoryTest, DueReceivablesUpToTheGivenDate) {
    const auto ana = client("Ana", "V-1", "0414-1");
    const auto luis = client("Luis", "V-2", "0424-2");
    const auto gone = client("Se Fue", "V-3", "0000");
    receivable(ana, "10.00", "2025-03-02");            // overdue
    receivable(luis, "20.50", "2025-03-03");           // due today
    receivable(ana, "30.00", "2025-03-04");            // tomorrow
    receivable(luis, "0.00", "2025-03-01", "pagada");  // settled
    receivable(gone, "5.00", "2025-02-28");
    // Removes the client but keeps the receivable. The debt must still be listed, with empty name
    // and telephone, so the query may not drop receivables that have no matching client.
    db.exec("DELETE FROM cliente WHERE cliente_id = ?", {static_cast<long long>(gone)});

    // Rows come in order of due date: 28 February, 2 March, 3 March. The given day is included,
    // and the receivable of 4 March is not.
    EXPECT_EQ(repo.get_vencimientos_hoy("2025-03-03"),
              (std::vector<VencimientoRow>{{"", usd("5.00"), ""},
                                           {"Ana", usd("10.00"), "0414-1"},
                                           {"Luis", usd("20.50"), "0424-2"}}));
    EXPECT_EQ(repo.get_vencimientos_hoy("2025-02-27").size(), 0u);
    // A late date brings in all four pending receivables; the fifth is "pagada" and stays out.
    EXPECT_EQ(repo.get_vencimientos_hoy("2025-12-31").size(), 4u);
}

TEST_F(ClientRepositoryTest, CarteraListsDebtorsLargestFirstAndSumsWhatIsOverdue) {
    const auto ana = client("Ana", "V-1");
    const auto luis = client("Luis", "V-2");
    const auto paid = client("Pagó", "V-3");
    receivable(ana, "10.00", "2025-03-02");              // overdue (today is 2025-03-03)
    receivable(ana, "15.25", "2025-03-03");              // due today: not overdue
    receivable(luis, "40.00", "2025-02-01");             // overdue
    receivable(luis, "0.00", "2025-01-01");              // pending at zero: no debt
    receivable(paid, "0.00", "2025-01-01", "pagada");    // settled
    receivable(paid, "99.00", "2025-01-01", "anulada");  // not pending
    const CarteraResumen cartera = repo.get_cartera("2025-03-03");
    // Balances are added up per client: Ana owes 10.00 + 15.25 = 25.25 and Luis 40.00, so Luis
    // comes first although Ana was seeded first.
    EXPECT_EQ(cartera.deudores, (std::vector<DeudorRow>{{luis, "Luis", "V-2", usd("40.00")},
                                                        {ana, "Ana", "V-1", usd("25.25")}}));
    // Only due dates before the given day count as overdue: 10.00 + 40.00 = 50.00, without the
    // 15.25 due that same day.
    EXPECT_EQ(cartera.vencido, usd("50.00"));
    // The date affects only the overdue sum. With an earlier day the debtors are the same and the
    // sum is zero.
    EXPECT_EQ(repo.get_cartera("2025-01-01"), (CarteraResumen{cartera.deudores, Money{}}));
}

TEST_F(ClientRepositoryTest, PendingReceivablesOfOneClientEarliestDueFirst) {
    const auto ana = client("Ana");
    const auto other = client("Otro");
    // The later due date is inserted first, so a list in id order would fail the comparison below.
    const auto later = receivable(ana, "30.00", "2025-04-01");
    const auto sooner = receivable(ana, "12.00", "2025-03-01");
    receivable(ana, "0.00", "2025-02-01", "pagada");
    receivable(other, "7.00", "2025-02-01");
    // Makes the balance differ from the total, so the test can tell the two amount columns apart:
    // 30.00 against 5.50.
    db.exec("UPDATE cuenta_por_cobrar SET cuenta_saldo = 5.50 WHERE cuenta_id = ?",
            {static_cast<long long>(later)});
    // Reads the generated sale code back by receivable id, so the expected rows do not depend on
    // how receivable numbers its sales.
    const auto code = [&](std::int64_t id) {
        return db
            .scalar("SELECT venta_codigo FROM cuenta_por_cobrar WHERE cuenta_id = ?",
                    {static_cast<long long>(id)})
            .to_string();
    };
    EXPECT_EQ(repo.get_cuentas_pendientes(ana),
              (std::vector<CuentaPendienteRow>{
                  {sooner, code(sooner), "2025-02-01", "2025-03-01", usd("12.00"), usd("12.00")},
                  {later, code(later), "2025-02-01", "2025-04-01", usd("30.00"), usd("5.50")}}));
    EXPECT_TRUE(repo.get_cuentas_pendientes(other + 100).empty());
}

TEST_F(ClientRepositoryTest, PartialPaymentsDownToZero) {
    set_register("abierta", "50.00");
    const auto id = client("Ana");
    const auto cxc = receivable(id, "30.00", "2025-03-10");

    // saldo, estado and caja hold what the database must show after the step, whether the payment
    // was accepted or not.
    struct Step {
        Value monto;
        Result expected;
        const char* saldo;
        const char* estado;
        const char* caja;
    };
    const Result ok{true, "Pago registrado"};
    const Result too_much{false, "Monto inválido (no puede ser mayor al saldo)."};
    // The steps build on each other and cannot be reordered. The balance goes 30.00, 20.00, 7.50,
    // 0.00 while the cash goes 50.00, 60.00, 72.50, 80.00. Refused steps repeat the previous
    // figures. The last step shows that a settled account gets its own message and not the one
    // about exceeding the balance.
    const std::vector<Step> steps = {
        {"10.00", ok, "20.00", "pendiente", "60.00"},
        {"20.01", too_much, "20.00", "pendiente", "60.00"},
        {0, too_much, "20.00", "pendiente", "60.00"},
        {"-5", too_much, "20.00", "pendiente", "60.00"},
        {"0.004", too_much, "20.00", "pendiente", "60.00"},  // rounds to zero cents
        {"abc", {false, "Ingrese un número válido"}, "20.00", "pendiente", "60.00"},
        {Value(), {false, "Ingrese un número válido"}, "20.00", "pendiente", "60.00"},
        {Value(12.5), ok, "7.50", "pendiente", "72.50"},
        {"7.50", ok, "0.00", "pagada", "80.00"},
        {"0.01", {false, "La cuenta no tiene saldo pendiente"}, "0.00", "pagada", "80.00"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(repo.registrar_abono(cxc, s.monto, 1, "Efectivo", 1, 1), s.expected)
            << s.monto.to_string();
        EXPECT_EQ(cuenta(cxc, "cuenta_saldo"), s.saldo) << s.monto.to_string();
        EXPECT_EQ(cuenta(cxc, "cuenta_estado"), s.estado) << s.monto.to_string();
        EXPECT_EQ(db.register_cash(), s.caja) << s.monto.to_string();
    }
    // Ten attempts were made, and only the three accepted ones (10.00, 12.50 and 7.50) may have
    // left a payment row; together they make up the original 30.00.
    EXPECT_EQ(payments(cxc), 3);
    EXPECT_EQ(db.scalar("SELECT SUM(pago_monto) FROM cuenta_por_cobrar_pago WHERE cuenta_id = ?",
                        {static_cast<long long>(cxc)})
                  .to_string(),
              "30.00");
    const auto rows = db.records("SELECT * FROM cuenta_por_cobrar_pago ORDER BY pago_id LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    // Date and time come from the fixture's fixed clock and not from the database server, whose
    // time would change from run to run.
    EXPECT_EQ(rows[0].at("pago_fecha").to_string(), "2025-03-03");
    EXPECT_EQ(rows[0].at("pago_hora").to_string(), "14:05:09");
    EXPECT_EQ(rows[0].at("usuario_id").to_int(), 1);
    EXPECT_EQ(rows[0].at("metodo_pago_nombre").to_string(), "Efectivo");
    EXPECT_EQ(rows[0].at("caja_id").to_int(), 1);

    // Paid off: no longer due.
    EXPECT_TRUE(repo.get_vencimientos_hoy("2025-12-31").empty());
}

TEST_F(ClientRepositoryTest, PaymentIsRefusedAtAClosedRegisterOrUnknownReceivable) {
    const auto id = client("Ana");
    const auto cxc = receivable(id, "30.00", "2025-03-10");
    // The register is closed while holding 40.00, so the check on the cash below would notice
    // money added in spite of the refusal.
    set_register("cerrada", "40.00");
    EXPECT_EQ(repo.registrar_abono(cxc, "10", 1, "Efectivo", 1, 1),
              (Result{false, "Debe abrir caja antes de recibir dinero."}));
    EXPECT_EQ(cuenta(cxc, "cuenta_saldo"), "30.00");
    EXPECT_EQ(db.register_cash(), "40.00");
    EXPECT_EQ(payments(cxc), 0);

    set_register("abierta", "40.00");
    // With the register open, the missing receivable is now the only reason to refuse. The cash
    // must not move, so it may not be raised unless the receivable exists.
    EXPECT_EQ(repo.registrar_abono(cxc + 50, "10", 1, "Efectivo", 1, 1),
              (Result{false, "Cuenta por cobrar no encontrada"}));
    EXPECT_EQ(db.register_cash(), "40.00");
}

TEST_F(ClientRepositoryTest, TillsPayingTheSameReceivableNeverTakeItBelowZero) {
    set_register("abierta", "0.00");
    const auto id = client("Ana");
    const auto cxc = receivable(id, "10.00", "2025-03-10");

    // Six threads with four tries each make 24 attempts, of which 10 can succeed and 14 must be
    // refused.
    constexpr int TILLS = 6;
    constexpr int TRIES = 4;  // 24 payments of 1.00 against 10.00
    // The counters are atomic because the threads raise them at the same time.
    std::atomic<int> accepted{0};
    // Counts refusals other than the two that a shrinking balance explains, so a database error
    // caused by the competing threads would show up here.
    std::atomic<int> unexpected{0};
    {
        // A jthread joins when it is destroyed, so the end of this block waits for all payments.
        // The checks after it rely on that.
        std::vector<std::jthread> threads;
        for (int t = 0; t < TILLS; ++t) {
            // t is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference, which works because the threads end before those variables
            // do.
            threads.emplace_back([&, t] {
                // Each thread has its own pool and repository, so the payments compete inside the
                // database and nothing in a shared repository object can put them in order.
                ConnectionPool own_pool{db.settings()};
                ClientRepository own{own_pool, log.logger(), nullptr, clock};
                for (int i = 0; i < TRIES; ++i) {
                    const Result r = own.registrar_abono(cxc, "1.00", t + 1, "Efectivo", 1, 1);
                    if (r.ok) {
                        ++accepted;
                    } else if (r.message != "Monto inválido (no puede ser mayor al saldo)." &&
                               r.message != "La cuenta no tiene saldo pendiente") {
                        ++unexpected;
                    }
                }
            });
        }
    }
    // Exactly ten: fewer would mean a valid payment was refused, more would mean two threads spent
    // the same balance. The payment rows and the cash must agree with this count.
    EXPECT_EQ(accepted.load(), 10);
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(cuenta(cxc, "cuenta_saldo"), "0.00");
    EXPECT_EQ(cuenta(cxc, "cuenta_estado"), "pagada");
    EXPECT_EQ(payments(cxc), 10);
    EXPECT_EQ(db.register_cash(), "10.00");
    std::cout << "[abono-concurrency] tills=" << TILLS << " attempts=" << TILLS * TRIES
              << " accepted=" << accepted.load() << " saldo=" << cuenta(cxc, "cuenta_saldo")
              << "\n";
}

// The facade passes today's date from the manager's clock.
class ClientFacadeTest : public test::ManagerFixture {
  protected:
    ClientFacadeTest() : ManagerFixture("/data") {}  // clock: 2025-03-03
};

TEST_F(ClientFacadeTest, DueTodayUsesTheManagersClock) {
    // Uses the client already in the database and looks its id up by name.
    const auto id = manager.get_clients("Publico").at(0).cliente_id;
    // One receivable falls due on the clock's day and the other a day later, so moving the clock
    // by one day changes the answer.
    for (const char* vence : {"2025-03-03", "2025-03-04"}) {
        const std::string code = std::string("V-F-") + vence;
        test::seed_row(db, "venta",
                       {{"venta_codigo", code},
                        {"venta_fecha", "2025-02-01"},
                        {"venta_hora", "09:00:00"},
                        {"venta_total", Value::decimal("4.00")},
                        {"venta_tipo", "Crédito"},
                        {"cliente_id", id}});
        // cuenta_estado is left out, so the column's default has to count as pending for these
        // rows to be listed.
        test::seed_row(db, "cuenta_por_cobrar",
                       {{"venta_codigo", code},
                        {"cliente_id", id},
                        {"cuenta_monto_total", Value::decimal("4.00")},
                        {"cuenta_saldo", Value::decimal("4.00")},
                        {"cuenta_fecha_vencimiento", vence}});
    }
    const auto due = manager.get_vencimientos_hoy();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].cliente_nombre, "Publico");

    // The clock now reads 4 March, and the second receivable joins the first, which is still
    // unpaid.
    clock.advance(std::chrono::hours(24));
    EXPECT_EQ(manager.get_vencimientos_hoy().size(), 2u);
}

}  // namespace
}  // namespace pos
