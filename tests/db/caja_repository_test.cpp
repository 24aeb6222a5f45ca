/*
 * Takes cash registers through opening, selling, voiding and closing by way of the manager's
 * calls, then compares the answers with the rows stored in the database. The cash expected in an
 * open drawer is the opening amount plus cash sales minus voided ones; a credit sale leaves it
 * alone, and closing replaces it with the counted amount. Order matters throughout: a sale needs
 * an open drawer, and opening or closing is refused when the drawer is already in that state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

// The helpers reach caja row 1 by plain SQL, so stored state is set and read without going through
// the manager calls being tested.
class CajaRepositoryTest : public test::ManagerFixture {
  protected:
    std::string state() {
        return db.scalar("SELECT caja_estado FROM caja WHERE caja_id = 1").to_string();
    }
    // Updates the caja row alone; no session is started or ended in caja_sesion.
    void set_register(const char* estado, const char* efectivo) {
        db.exec("UPDATE caja SET caja_estado = ?, caja_efectivo = ? WHERE caja_id = 1",
                {estado, Value::decimal(efectivo)});
    }
};

// Opening sets the drawer's dollars to the amount counted in and closing to
// the amount counted out, whatever it held, the amount as typed or as a
// number; each opening starts a session and each close ends it.
TEST_F(CajaRepositoryTest, OpenAndCloseStoreTheCountedAmount) {
    struct Case {
        const char* what;
        // A Value, so the cases can mix text, integers and doubles.
        Value amount;
        const char* stored;
    };
    // The double 0.1 + 0.2 is slightly above 0.3 and must still be stored as 0.30. The text 12.345
    // lies halfway between two cents and goes up to 12.35.
    const std::vector<Case> cases = {
        {"typed whole number", "150", "150.00"},
        {"typed with blanks", " 75.5 ", "75.50"},
        {"integer", 170, "170.00"},
        {"double", 0.1 + 0.2, "0.30"},
        {"three decimals round half away", "12.345", "12.35"},
        {"negative accepted", "-5", "-5.00"},
        {"zero", "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        // No case uses 999.99, so a drawer that was added to or left untouched would show: opening
        // with 150 must store 150.00, not 1149.99.
        set_register("cerrada", "999.99");
        // Opening passes 7 and closing passes 1, so the close must work without the number that
        // opened the drawer.
        EXPECT_EQ(manager.abrir_caja(7, c.amount), (Result{true, "Caja abierta correctamente"}))
            << c.what;
        EXPECT_EQ(state(), "abierta") << c.what;
        EXPECT_EQ(db.register_cash(), c.stored) << c.what;

        EXPECT_EQ(manager.cerrar_caja(1, c.amount), (Result{true, "Caja cerrada correctamente"}))
            << c.what;
        EXPECT_EQ(state(), "cerrada") << c.what;
        EXPECT_EQ(db.register_cash(), c.stored) << c.what;
    }
    // Seven cases must leave seven closed sessions; reusing one session across openings would
    // leave fewer.
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM caja_sesion WHERE sesion_estado = 'cerrada'").to_int(),
        static_cast<std::int64_t>(cases.size()));
    // An open drawer is not opened again, nor a closed one closed.
    ASSERT_TRUE(manager.abrir_caja(1, "40").ok);
    // The amount differs from the 40 already inside, so a refused opening that still wrote its
    // cash would be caught by the next check.
    EXPECT_EQ(manager.abrir_caja(1, "10"), (Result{false, "La caja ya está abierta."}));
    EXPECT_EQ(db.register_cash(), "40.00");
    ASSERT_TRUE(manager.cerrar_caja(1, "40").ok);
    EXPECT_EQ(manager.cerrar_caja(1, "40"), (Result{false, "La caja ya está cerrada."}));
}

TEST_F(CajaRepositoryTest, AmountsThatAreNotNumbersChangeNothing) {
    // Covers text that does not parse, an empty string, a null Value, NaN and oversized numbers,
    // since each could otherwise slip through as some amount.
    const std::vector<Value> bad = {"abc", "", "1,5", "$10", Value(),
                                    std::numeric_limits<double>::quiet_NaN(),
                                    // Too large to hold exactly: refused, never stored as 0.
                                    1e20, "100000000000000000000"};
    for (const auto& amount : bad) {
        // The drawer is put in the state each call expects, so the refusal is about the amount and
        // not about a drawer already open or closed.
        set_register("cerrada", "12.00");
        EXPECT_EQ(manager.abrir_caja(1, amount), (Result{false, "Monto inicial inválido"}))
            << amount.to_string();
        EXPECT_EQ(state(), "cerrada");
        set_register("abierta", "12.00");
        EXPECT_EQ(manager.cerrar_caja(1, amount), (Result{false, "Monto real inválido"}))
            << amount.to_string();
        EXPECT_EQ(state(), "abierta");
        // Neither refused call may touch the cash, so the 12.00 set beforehand is still there.
        EXPECT_EQ(db.register_cash(), "12.00");
    }
}

// "Monto Inicial" is the amount as typed at the opening, apart from the cash
// the drawer holds since; every user of the till sees the same session.
TEST_F(CajaRepositoryTest, OpenRegisterRecordIsTheSameForEveryUser) {
    // This leftover must vanish at the opening: the total after the sale is 150 + 4.50 = 154.50,
    // not 234.50.
    set_register("cerrada", "80.00");
    EXPECT_FALSE(manager.get_caja_abierta(1).has_value());

    // The third argument is a second amount kept apart from the drawer's cash: it comes back as
    // 2000 in the last two fields of the record, and the sale does not change it.
    ASSERT_TRUE(manager.abrir_caja(1, "150", "2000").ok);
    const auto id =
        test::seed_row(db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 10}});
    SaleRecord r;
    r.usuario_id = 1;
    // Quantities are counted in thousandths, so 1000 is one unit.
    r.items = {{id, "Pan", Quantity::from_thousandths(1000), *Money::parse("4.50")}};
    r.total = "4.50";
    ASSERT_TRUE(manager.process_sale(r).ok);
    // User 42 did not open the register; the record repeats the user asked for and is otherwise
    // the same.
    for (std::int64_t user : {1, 42}) {
        const auto rec = manager.get_caja_abierta(user);
        ASSERT_TRUE(rec.has_value()) << user;
        // The opening time can be a literal because the test does not advance the fixture's clock.
        // The session id is not known beforehand, so it is taken from the record itself.
        CajaAbiertaRow expected{1,
                                user,
                                "2025-03-03 14:05:09",
                                "",
                                *Money::parse("150"),
                                *Money::parse("154.50"),
                                *Money::parse("154.50"),
                                "abierta",
                                rec->sesion_id,
                                *Money::parse("2000"),
                                *Money::parse("2000")};
        EXPECT_EQ(*rec, expected) << user;
    }
    EXPECT_EQ(manager.get_caja_total(1), *Money::parse("154.50"));

    // Five less than the 154.50 in the drawer: a difference does not block the close, and the
    // counted figure replaces the running one.
    ASSERT_TRUE(manager.cerrar_caja(1, "149.50").ok);
    EXPECT_FALSE(manager.get_caja_abierta(1).has_value());
    // A closed register still holds the counted cash.
    EXPECT_EQ(manager.get_caja_total(1), Money::from_cents(14950));
}

TEST_F(CajaRepositoryTest, ShiftWithSalesAndVoidsAddsUp) {
    const auto id =
        test::seed_row(db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 100}});
    const auto client =
        test::seed_row(db, "cliente", {{"cliente_nombre", "Ana"}, {"cliente_limite_credito", 500}});
    // Sells one unit at the given total and returns the message, which on success is the sale's
    // code. The clock moves on a second afterwards so that consecutive sales get different times.
    auto sale = [&](Value total, const char* tipo) {
        SaleRecord r;
        r.usuario_id = 1;
        r.items = {{id, "Pan", Quantity::from_thousandths(1000), total.to_money()}};
        r.total = total;
        r.tipo_pago = tipo;
        // Wrapped in a string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(tipo) == "Crédito") r.cliente_id = client;
        const Result res = manager.process_sale(r);
        EXPECT_TRUE(res.ok) << res.message;
        clock.advance(std::chrono::seconds(1));
        return res.message;
    };

    ASSERT_TRUE(manager.abrir_caja(1, "150").ok);
    sale("20.00", "Contado");
    const std::string small = sale("5.50", "Contado");
    sale("60.00", "Crédito");
    // 150 + 20.00 + 5.50 = 175.50; the 60.00 on credit brings no cash into the drawer.
    EXPECT_EQ(manager.get_caja_total(1), *Money::parse("175.50"));
    EXPECT_EQ(manager.get_caja_abierta(3)->total_efectivo, *Money::parse("175.50"));

    // process_sale hands back a code while delete_sale wants the row's id, so the id is looked up.
    const auto small_id =
        db.scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {small}).to_int();
    const Result voided = manager.delete_sale(small_id);
    ASSERT_TRUE(voided.ok) << voided.message;
    // Voiding the small sale takes its cash out again: 175.50 - 5.50 = 170.00.
    EXPECT_EQ(manager.get_caja_total(1), *Money::parse("170.00"));
    EXPECT_EQ(db.register_cash(), "170.00");

    ASSERT_TRUE(manager.cerrar_caja(1, 170).ok);
    EXPECT_EQ(state(), "cerrada");
    EXPECT_EQ(db.register_cash(), "170.00");
}

// A till that counts its own drawer opens, sells into and closes a drawer
// of its own; the shared register and the other tills' drawers keep theirs.
// Every ledger row names the till that made it.
TEST_F(CajaRepositoryTest, EachTillCanCountItsOwnDrawer) {
    test::Tills tills{3, db, log.logger(), clock};
    // The flag chooses the drawer: true gives the till one of its own, false leaves it on the
    // shared register, caja 1.
    tills[0].set_till({"Caja Norte", true});
    tills[1].set_till({"Caja Sur", true});
    tills[2].set_till({"Caja Centro", false});
    const auto norte = tills[0].till_place();
    const auto sur = tills[1].till_place();
    EXPECT_NE(norte.caja_id, 1);
    EXPECT_NE(sur.caja_id, 1);
    EXPECT_NE(norte.caja_id, sur.caja_id);
    EXPECT_EQ(tills[2].till_place(), (TillPlace{"Caja Centro", 1}));
    // Asked again (a restart), the same drawer.
    tills[0].set_till({"Caja Norte", true});
    EXPECT_EQ(tills[0].till_place(), norte);

    ASSERT_TRUE(tills[0].abrir_caja(1, "10").ok);
    EXPECT_FALSE(tills[1].get_caja_abierta(1).has_value());
    EXPECT_FALSE(tills[2].get_caja_abierta(1).has_value());
    ASSERT_TRUE(tills[1].abrir_caja(1, "5").ok);
    ASSERT_TRUE(tills[2].abrir_caja(1, "100").ok);

    const auto id =
        test::seed_row(db, "producto", {{"producto_nombre", "Pan"}, {"producto_stock_total", 100}});
    // Till t sells t + 1 units at 2.00, so the sales are 2, 4 and 6. The totals become 10 + 2 =
    // 12, 5 + 4 = 9 and 100 + 6 = 106, and cash landing in the wrong drawer would show up.
    for (std::size_t t = 0; t < 3; ++t) {
        SaleRecord r;
        r.usuario_id = 1;
        r.items = {{id, "Pan", Quantity::from_thousandths(1000 * (t + 1)), *Money::parse("2.00")}};
        r.total = Value::decimal(std::to_string(2 * (t + 1)));
        // The same value for all three tills, yet their totals differ: the cash follows the till
        // that sells, not this field.
        r.sesion_caja_id = 1;
        ASSERT_TRUE(tills[t].process_sale(r).ok) << t;
        clock.advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(tills[0].get_caja_total(), *Money::parse("12.00"));
    EXPECT_EQ(tills[1].get_caja_total(), *Money::parse("9.00"));
    EXPECT_EQ(tills[2].get_caja_total(), *Money::parse("106.00"));
    EXPECT_EQ(db.register_cash(), "106.00");
    EXPECT_EQ(
        db.scalar("SELECT caja_efectivo FROM caja WHERE caja_id = ?", {norte.caja_id}).to_string(),
        "12.00");

    // Closing this drawer must leave the other two open, the shared register included.
    ASSERT_TRUE(tills[0].cerrar_caja(1, "12").ok);
    EXPECT_FALSE(tills[0].get_caja_abierta(1).has_value());
    EXPECT_TRUE(tills[1].get_caja_abierta(1).has_value());
    EXPECT_TRUE(tills[2].get_caja_abierta(1).has_value());
    EXPECT_EQ(state(), "abierta");
    for (const char* terminal : {"Caja Norte", "Caja Sur", "Caja Centro"}) {
        // Counts kinds of movement, not rows. Caja Norte has opened, sold and closed, which makes
        // 3; the other two have opened and sold, which makes 2.
        EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT movimiento_tipo) FROM caja_movimiento WHERE "
                            "terminal = ?",
                            {terminal})
                      .to_int(),
                  terminal == std::string("Caja Norte") ? 3 : 2)
            << terminal;
    }
    // A sale of a till whose drawer closed meanwhile is refused, not lost.
    SaleRecord late;
    late.usuario_id = 1;
    late.items = {{id, "Pan", Quantity::from_thousandths(1000), *Money::parse("2.00")}};
    late.total = "2.00";
    late.sesion_caja_id = 1;
    // The shared register is still open at this point, so the refusal also shows that the sale
    // does not fall back to it.
    EXPECT_EQ(tills[0].process_sale(late),
              (Result{false, "Debe abrir caja antes de realizar ventas."}));
}

TEST_F(CajaRepositoryTest, MissingRegisterRowFailsTheTotal) {
    db.exec("DELETE FROM caja");
    // Without the row the total throws instead of passing for an empty drawer, while asking for
    // the open register simply finds none.
    EXPECT_THROW(manager.get_caja_total(1), std::exception);
    EXPECT_FALSE(manager.get_caja_abierta(1).has_value());
}

// Opening a register that is not there must not answer success, nor
// closing one that was never opened.
TEST_F(CajaRepositoryTest, MissingRegisterRowFailsOpeningAndClosing) {
    db.exec("DELETE FROM caja");
    EXPECT_EQ(manager.abrir_caja(1, "10"), (Result{false, "No existe la caja 1"}));
    EXPECT_EQ(manager.cerrar_caja(1, "10"), (Result{false, "La caja ya está cerrada."}));
    // The failed opening must neither create the missing register nor leave a session behind.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caja").to_int(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caja_sesion").to_int(), 0);
}

TEST_F(CajaRepositoryTest, DatabaseFailureIsReportedAsAFailurePair) {
    ASSERT_TRUE(manager.abrir_caja(1, "10").ok);
    // With the table renamed away, the close fails in the database rather than on a rule of the
    // register. The name is restored right after the call because the following steps need the
    // table.
    db.exec("RENAME TABLE caja TO caja_fuera");
    const Result closed = manager.cerrar_caja(1, "10");
    db.exec("RENAME TABLE caja_fuera TO caja");
    // Succeeds only if the failed close left the drawer open, and it leaves the drawer closed for
    // the failing opening that follows.
    ASSERT_TRUE(manager.cerrar_caja(1, "10").ok);
    db.exec("RENAME TABLE caja TO caja_fuera");
    const Result opened = manager.abrir_caja(1, "10");
    db.exec("RENAME TABLE caja_fuera TO caja");
    for (const Result& r : {opened, closed}) {
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("caja"), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace pos
