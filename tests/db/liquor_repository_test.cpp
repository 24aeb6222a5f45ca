/*
 * Registers quantities of a product on deposit for a client, hands them out in parts and lists
 * them, each time through the manager and on a test database. A deposit keeps its total while the
 * delivered part grows and the reserve shrinks; delivering the whole total changes its state. The
 * fixture's clock supplies the dates, so stored ones can be compared with literals. The last two
 * tests cover simultaneous hand-outs and the list of a client's recent purchases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/database_manager.h"
#include "core/repositories/liquor_repository.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using namespace std::chrono_literals;

Quantity qty(const char* text) { return *Quantity::parse(text); }

// db, manager, clock and log come from ManagerFixture. The helpers below seed clients and products
// as plain rows, while deposits go through the manager, so a deposit used by a test has passed the
// checks of add_liquor_deposit.
class LiquorRepositoryTest : public test::ManagerFixture {
  protected:
    LiquorRepositoryTest() : ManagerFixture("/data") {}  // clock: 03/03/2025 14:05

    std::int64_t client(const std::string& nombre, const std::string& apellido,
                        const std::string& documento) {
        return test::seed_row(db, "cliente",
                              {{"cliente_nombre", nombre},
                               {"cliente_apellido", apellido},
                               {"cliente_numero_documento", documento}});
    }
    // The code is derived from the name, C-Ron for Ron, so products with different names get
    // different codes.
    std::int64_t product(const std::string& nombre, const std::string& unidad = "Botella") {
        return test::seed_row(db, "producto",
                              {{"producto_codigo", "C-" + nombre},
                               {"producto_nombre", nombre},
                               {"producto_tipo_unidad", unidad}});
    }
    // Returns the highest id, which is the new deposit's as long as nothing else inserts at the
    // same time; call it before threads are started.
    std::int64_t deposit(std::int64_t cliente, std::int64_t producto, Value cantidad) {
        EXPECT_EQ(manager.add_liquor_deposit(cliente, producto, cantidad),
                  (Result{true, "Depósito registrado"}));
        return db.scalar("SELECT MAX(deposito_id) FROM licoreria_deposito").to_int();
    }
    // Looks the deposit up in the full list, so a test sees what the listing returns, reserve
    // included. An id that is not listed marks the test as failed and yields a default row, which
    // lets the caller carry on.
    DepositoRow row(std::int64_t id) {
        for (const auto& r : manager.get_liquor_deposits()) {
            if (r.deposito_id == id) return r;
        }
        ADD_FAILURE() << "deposit " << id << " not listed";
        return {};
    }
};

TEST_F(LiquorRepositoryTest, RegisteredDepositStartsActiveWithNothingHandedOut) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto ron = product("Ron Añejo");
    ASSERT_EQ(manager.add_liquor_deposit(ana, ron, "12", std::string("V-20250303140509"),
                                         "Botella en barra"),
              (Result{true, "Depósito registrado"}));
    const auto id = db.scalar("SELECT MAX(deposito_id) FROM licoreria_deposito").to_int();

    // The whole row is compared: nothing is delivered, so the reserve equals the total of 12, and
    // the date is the clock's time cut to the minute.
    EXPECT_EQ(manager.get_liquor_deposits(),
              (std::vector<DepositoRow>{{id, "Ana Pérez", "Ron Añejo", qty("12"), qty("0"),
                                         qty("12"), "03/03/2025 14:05", "Activo"}}));
    const auto stored = db.records(
        "SELECT venta_codigo, notas, fecha_ultima_entrega FROM licoreria_deposito "
        "WHERE deposito_id = ?",
        {id});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("venta_codigo").to_string(), "V-20250303140509");
    EXPECT_EQ(stored[0].at("notas").to_string(), "Botella en barra");
    EXPECT_TRUE(stored[0].at("fecha_ultima_entrega").is_null());

    // Without a sale code the column stays empty; the surname's blank stays.
    const auto luis = client("Luis", "", "V-9");
    const auto other = deposit(luis, ron, 2);
    EXPECT_TRUE(
        db.scalar("SELECT venta_codigo FROM licoreria_deposito WHERE deposito_id = ?", {other})
            .is_null());
    EXPECT_EQ(row(other).cliente, "Luis ");
}

TEST_F(LiquorRepositoryTest, InvalidDepositQuantityIsRefusedAndWritesNothing) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto ron = product("Ron");
    for (const Value& bad : {Value("doce"), Value(""), Value(), Value(0), Value("-1")}) {
        EXPECT_EQ(manager.add_liquor_deposit(ana, ron, bad), (Result{false, "Cantidad inválida"}))
            << bad.to_string();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM licoreria_deposito").to_int(), 0);
}

TEST_F(LiquorRepositoryTest, HandOutsInPartsEndFinalizadoAndRefuseBeyondWhatIsLeft) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto ron = product("Ron");
    const auto id = deposit(ana, ron, 12);

    struct Step {
        Value cantidad;
        Result expected;
        const char* entregada;
        const char* reserva;
        const char* estado;
    };
    // The steps run against one deposit of 12, so each builds on what the accepted ones left and
    // their order matters: 5 leaves 7, 7.5 is refused and changes nothing, 6.5 leaves 0.5, and the
    // last 0.5 makes 12 and turns the state to Finalizado. 1e309 is a well-formed number, but
    // beyond the range of a double.
    const std::vector<Step> steps = {
        {5, {true, "Despacho procesado"}, "5", "7", "Activo"},
        {"7.5", {false, "La cantidad a despachar excede el disponible"}, "5", "7", "Activo"},
        {"dos", {false, "Cantidad inválida"}, "5", "7", "Activo"},
        {"6.5", {true, "Despacho procesado"}, "11.5", "0.5", "Activo"},
        {0.5, {true, "Despacho procesado"}, "12", "0", "Finalizado"},
        {1, {false, "La cantidad a despachar excede el disponible"}, "12", "0", "Finalizado"},
        // Nothing or less than nothing is no hand-out: it would give back
        // what was handed out and open the finished deposit again.
        {-3, {false, "Cantidad inválida"}, "12", "0", "Finalizado"},
        {"-0.001", {false, "Cantidad inválida"}, "12", "0", "Finalizado"},
        {0, {false, "Cantidad inválida"}, "12", "0", "Finalizado"},
        {"1e309", {false, "Cantidad inválida"}, "12", "0", "Finalizado"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& s = steps[i];
        // The clock moves on refused steps too. The tenth step runs at 14:15, so a refused
        // hand-out that wrote its time would break the 14:10 expected at the end.
        clock.advance(60s);
        EXPECT_EQ(manager.dispatch_liquor(id, s.cantidad), s.expected) << "step " << i;
        const auto r = row(id);
        EXPECT_EQ(r.cantidad_total.to_string(), "12.000") << "step " << i;
        // Going through qty gives the short literals the same three-decimal form: 5 becomes 5.000.
        EXPECT_EQ(r.cantidad_entregada.to_string(), qty(s.entregada).to_string()) << "step " << i;
        EXPECT_EQ(r.en_reserva.to_string(), qty(s.reserva).to_string()) << "step " << i;
        EXPECT_EQ(r.estado, s.estado) << "step " << i;
    }
    // The last accepted hand-out (step 4, five minutes after 14:05) is recorded.
    EXPECT_EQ(
        db.scalar("SELECT fecha_ultima_entrega FROM licoreria_deposito WHERE deposito_id = ?", {id})
            .to_string(),
        "03/03/2025 14:10");
}

TEST_F(LiquorRepositoryTest, HandOutAboveANewDepositOrOfAMissingOneChangesNothing) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto id = deposit(ana, product("Ron"), 12);
    EXPECT_EQ(manager.dispatch_liquor(id, 13),
              (Result{false, "La cantidad a despachar excede el disponible"}));
    // No second deposit was registered, so id + 1 belongs to none.
    EXPECT_EQ(manager.dispatch_liquor(id + 1, 1), (Result{false, "No se encontró el registro"}));
    EXPECT_EQ(manager.dispatch_liquor(id, 0), (Result{false, "Cantidad inválida"}));
    EXPECT_EQ(manager.dispatch_liquor(id, -1), (Result{false, "Cantidad inválida"}));
    const auto r = row(id);
    EXPECT_EQ(r.cantidad_entregada, Quantity{});
    EXPECT_EQ(r.estado, "Activo");
    EXPECT_TRUE(
        db.scalar("SELECT fecha_ultima_entrega FROM licoreria_deposito WHERE deposito_id = ?", {id})
            .is_null());
}

TEST_F(LiquorRepositoryTest, SearchMatchesFirstNameProductAndDocument) {
    const auto ana = client("Ana", "Pérez", "V-12345");
    const auto jose = client("José", "Ramírez", "E-777");
    const auto ron = product("Ron Añejo");
    const auto whisky = product("Whisky 12%");
    const auto a1 = deposit(ana, ron, 1);
    const auto a2 = deposit(ana, whisky, 2);
    const auto j1 = deposit(jose, ron, 3);

    struct Search {
        std::string text;
        std::vector<std::int64_t> ids;
    };
    // The text may stand inside the document number, as 777 does in E-777. An empty text lists the
    // three deposits, and the surname finds nothing although it is part of the displayed client
    // name.
    for (const auto& s : std::vector<Search>{{"", {a1, a2, j1}},
                                             {"V-12345", {a1, a2}},
                                             {"777", {j1}},
                                             {"jose", {j1}},  // case and accents ignored
                                             {"anejo", {a1, j1}},
                                             {"12%", {a2}},  // not "12" followed by anything
                                             {"Pérez", {}},  // the surname is not searched
                                             {"nadie", {}}}) {
        std::vector<std::int64_t> ids;
        for (const auto& r : manager.get_liquor_deposits(s.text)) ids.push_back(r.deposito_id);
        EXPECT_EQ(ids, s.ids) << "'" << s.text << "'";
    }

    // A deposit whose client or product is gone is not listed.
    db.exec("DELETE FROM cliente WHERE cliente_id = ?", {jose});
    db.exec("DELETE FROM producto WHERE producto_id = ?", {whisky});
    std::vector<std::int64_t> ids;
    for (const auto& r : manager.get_liquor_deposits()) ids.push_back(r.deposito_id);
    // j1 lost its client and a2 its product; a1 still has both.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{a1}));
}

// Tills on their own managers hand out from one deposit at the same moment:
// together they never give out more than was deposited.
TEST_F(LiquorRepositoryTest, ConcurrentHandOutsNeverExceedTheDeposit) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto id = deposit(ana, product("Ron"), 10);

    constexpr int THREADS = 8;
    test::Tills tills(THREADS, db, log.logger(), clock);
    // Sized beforehand so that each thread writes its own element and no lock is needed; the
    // vector must not grow while they run.
    std::vector<Result> results(THREADS);
    test::run_together(THREADS,
                       [&](std::size_t i) { results[i] = tills[i].dispatch_liquor(id, 3); });

    int ok = 0;
    for (const auto& r : results) {
        if (r.ok) {
            ++ok;
        } else {
            EXPECT_EQ(r.message, "La cantidad a despachar excede el disponible");
        }
    }
    // Three of the eight calls get 3 each: 9 of 10 are out, the remaining 1 does not cover another
    // 3, and five calls are refused. Which tills win is left open.
    EXPECT_EQ(ok, 3);
    const auto r = row(id);
    // ok * 3000 is the delivered amount in thousandths, 9000 for 9.000, so the stored sum has to
    // match the calls that reported success.
    EXPECT_EQ(r.cantidad_entregada.to_string(), Quantity::from_thousandths(ok * 3000).to_string());
    EXPECT_LE(r.cantidad_entregada.thousandths(), r.cantidad_total.thousandths());
    EXPECT_EQ(r.estado, "Activo");
}

TEST_F(LiquorRepositoryTest, RecentPurchasesAreTheClientsKeepableLinesNewestFirst) {
    const auto ana = client("Ana", "Pérez", "V-123");
    const auto luis = client("Luis", "", "V-9");
    // The unit decides what is listed: lines in Botella and Caja are expected below, those in
    // Kilogramo and Bolsa are not.
    const auto ron = product("Ron", "Botella");
    const auto cerveza = product("Cerveza", "Caja");
    const auto queso = product("Queso", "Kilogramo");
    const auto hielo = product("Hielo", "Bolsa");
    // Seeds one sale and its lines straight into the tables, joined by codigo. Price, total and
    // description are fillers that the expected rows do not contain.
    const auto sale = [&](const std::string& codigo, const std::string& fecha, std::int64_t cliente,
                          std::vector<std::pair<std::int64_t, std::string>> lines) {
        test::seed_row(db, "venta",
                       {{"venta_codigo", codigo},
                        {"venta_fecha", fecha},
                        {"venta_hora", "10:00:00"},
                        {"cliente_id", cliente}});
        for (const auto& [producto, cantidad] : lines) {
            test::seed_row(db, "venta_detalle",
                           {{"venta_detalle_cantidad", Value::decimal(cantidad)},
                            {"venta_detalle_precio_venta", 1},
                            {"venta_detalle_total", 1},
                            {"venta_detalle_descripcion", "x"},
                            {"venta_codigo", codigo},
                            {"producto_id", producto}});
        }
    };
    // V-1 is inserted before V-3, so the newest-first order cannot simply be the order of
    // insertion. V-2 sells the same rum to another client and has to stay out of Ana's list.
    sale("V-1", "2025-03-01", ana, {{ron, "2"}, {queso, "0.5"}});
    sale("V-2", "2025-03-02", luis, {{ron, "9"}});
    sale("V-3", "2025-03-03", ana, {{cerveza, "1"}, {hielo, "3"}, {ron, "1"}});

    // The same product appears once per sale line, 1 from V-3 and 2 from V-1, and is not added up.
    EXPECT_EQ(manager.get_client_recent_purchases(ana),
              (std::vector<CompraRecienteRow>{
                  {cerveza, "Cerveza", qty("1"), "V-3", "2025-03-03", "Caja"},
                  {ron, "Ron", qty("1"), "V-3", "2025-03-03", "Botella"},
                  {ron, "Ron", qty("2"), "V-1", "2025-03-01", "Botella"},
              }));
    EXPECT_TRUE(manager.get_client_recent_purchases(9999).empty());
}

}  // namespace
}  // namespace pos
