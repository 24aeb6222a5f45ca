// Exact money over ten thousand random sales on the real server: random
// splits over the methods and both currencies, random rates, change in
// either currency, IGTF on and off, voids of some. Every figure the store
// keeps is checked against an oracle of its own: exact rational arithmetic
// on 128-bit integers, with the rounding rule written out again here so the
// check does not lean on the code it checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/payment.h"
#include "core/database_manager.h"
#include "support/manager_fixture.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using I128 = __int128;
constexpr I128 RATE_SCALE = 100'000'000;  // a rate's units per bolívar

// n / d, half away from zero (d > 0).
std::int64_t round_div(I128 n, I128 d) {
    I128 q = n / d;
    const I128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

std::int64_t usd_cents_of(std::int64_t cents, Currency moneda, std::int64_t rate_units) {
    return moneda == Currency::usd ? cents : round_div(I128{cents} * RATE_SCALE, rate_units);
}
std::int64_t in_currency(std::int64_t usd_cents, Currency moneda, std::int64_t rate_units) {
    return moneda == Currency::usd ? usd_cents
                                   : round_div(I128{usd_cents} * rate_units, RATE_SCALE);
}

struct Line {
    std::string metodo;
    Currency moneda;
    bool efectivo;
    std::int64_t cents;  // in its currency
    std::int64_t usd;
};

// A sale as the oracle works it out from the lines given and the sale's
// total, rate and IGTF.
struct Expected {
    std::string code;
    std::int64_t total = 0;
    std::vector<Line> lines;
    std::int64_t igtf = 0;
    Currency cambio_moneda = Currency::usd;
    std::int64_t cambio_usd = 0;
    std::int64_t cambio = 0;  // in its currency
    std::string cambio_metodo;
    bool voided = false;
};

Expected oracle(const std::string& code, std::int64_t total, std::int64_t rate_units,
                std::int64_t igtf_hundredths, const Tender& tender) {
    Expected e{code, total};
    std::int64_t foreign = 0, paid = 0;
    for (const PaymentLine& l : tender.lines) {
        const std::int64_t usd = usd_cents_of(l.monto.cents(), l.moneda, rate_units);
        e.lines.push_back({l.metodo_nombre, l.moneda, l.efectivo, l.monto.cents(), usd});
        if (l.moneda == Currency::usd) foreign += usd;
        paid += usd;
    }
    const std::int64_t base = std::min(foreign, total);
    e.igtf = round_div(I128{base} * igtf_hundredths, 10'000);
    e.cambio_moneda = tender.cambio_moneda;
    e.cambio_usd = std::max<std::int64_t>(0, paid - total - e.igtf);
    e.cambio = in_currency(e.cambio_usd, e.cambio_moneda, rate_units);
    e.cambio_metodo = e.cambio_moneda == Currency::usd ? "Efectivo" : "Efectivo Bs";
    for (const Line& l : e.lines)
        if (l.efectivo && l.moneda == e.cambio_moneda) {
            e.cambio_metodo = l.metodo;
            break;
        }
    return e;
}

// Per method and currency, the sums a session's summary must show.
struct Sums {
    std::int64_t apertura = 0, ventas = 0, cambio = 0, anulaciones = 0;
    int lineas = 0;
    bool operator==(const Sums&) const = default;
};
using Key = std::pair<std::string, Currency>;

void PrintTo(const Sums& m, std::ostream* os) {
    *os << "{apertura " << m.apertura << ", ventas " << m.ventas << " in " << m.lineas
        << " lines, cambio " << m.cambio << ", anulaciones " << m.anulaciones << "}";
}
void PrintTo(const Key& k, std::ostream* os) { *os << k.first << " " << currency_code(k.second); }

// A tender as a failure message shows it.
std::string described(const Tender& t, std::int64_t total, std::int64_t rate_units) {
    std::string out = "total " + std::to_string(total) + " rate " + std::to_string(rate_units);
    for (const PaymentLine& l : t.lines)
        out += " | " + l.metodo_nombre + " " + l.monto.to_string() + " ($" +
               l.monto_usd.to_string() + ")";
    return out + " | cambio $" + t.cambio_usd.to_string();
}

class MoneyInvariants : public test::ManagerFixture {
  protected:
    static constexpr int SALES = 10'000;
    static constexpr int SESSIONS = 10;

    std::mt19937_64 rng{20250303};
    std::int64_t pick(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    }
    bool coin(double p) { return std::bernoulli_distribution(p)(rng); }

    // Lines over random methods: all but the last pay a random part of what
    // is left, the last the rest, cash perhaps more (change).
    Tender random_tender(const TenderTerms& terms, const std::vector<PaymentMethod>& metodos) {
        std::vector<PaymentLine> lines;
        const int count = static_cast<int>(pick(1, 3));
        for (int i = 0; i < count; ++i) {
            const PaymentMethod& m = metodos[static_cast<std::size_t>(
                pick(0, static_cast<std::int64_t>(metodos.size()) - 1))];
            const Money rest = remainder_in(lines, m.moneda, terms);
            if (rest <= Money{}) break;
            std::int64_t cents = rest.cents();
            if (i + 1 < count) {
                cents = pick(1, rest.cents());
            } else if (m.efectivo && coin(0.5)) {
                cents += pick(1, m.moneda == Currency::usd ? 2'000 : 500'000);
            }
            lines.push_back(make_line(m, Money::from_cents(cents), terms.tasa,
                                      m.referencia ? "REF-" + std::to_string(pick(1, 99999)) : ""));
        }
        return settle(lines, coin(0.5) ? Currency::usd : Currency::bs, terms);
    }
};

TEST_F(MoneyInvariants, TenThousandRandomSalesAddUpToTheCent) {
    ASSERT_TRUE(manager.add_metodo_pago("Zelle", 0, "Activo", "USD", 0).ok);
    const std::vector<PaymentMethod> metodos = [&] {
        std::vector<PaymentMethod> all = manager.payment_methods();
        std::erase_if(all, [](const PaymentMethod& m) { return !m.activo; });
        return all;
    }();
    ASSERT_EQ(metodos.size(), 6u);
    const auto product = test::seed_row(
        db, "producto", {{"producto_nombre", "Caja de todo"}, {"producto_stock_total", 999999}});

    std::vector<Expected> sales;
    std::map<std::string, std::int64_t> ids;
    int lines = 0, voids = 0, with_change_bs = 0, with_change_usd = 0, with_igtf = 0, sessions = 0;
    for (int s = 0; s < SESSIONS; ++s) {
        const std::int64_t igtf = s % 2 == 1 ? 300 : 0;
        ASSERT_TRUE(manager.update_config("igtf_activo", igtf ? 1 : 0).ok);
        const std::int64_t open_usd = pick(0, 50'000), open_bs = pick(0, 5'000'000);
        ASSERT_TRUE(manager
                        .abrir_caja(1, Money::from_cents(open_usd).to_string(),
                                    Money::from_cents(open_bs).to_string())
                        .ok);
        std::map<Key, Sums> sums;
        sums[{"Efectivo", Currency::usd}].apertura = open_usd;
        sums[{"Efectivo Bs", Currency::bs}].apertura = open_bs;
        std::int64_t drawer_usd = open_usd, drawer_bs = open_bs;
        const auto book = [&](const Expected& e, int sign) {
            for (const Line& l : e.lines) {
                Sums& m = sums[{l.metodo, l.moneda}];
                (sign > 0 ? m.ventas : m.anulaciones) += sign * l.cents;
                if (sign > 0) ++m.lineas;
                if (l.efectivo)
                    (l.moneda == Currency::usd ? drawer_usd : drawer_bs) += sign * l.cents;
            }
            if (e.cambio_usd > 0) {
                Sums& m = sums[{e.cambio_metodo, e.cambio_moneda}];
                (sign > 0 ? m.cambio : m.anulaciones) -= sign * e.cambio;
                (e.cambio_moneda == Currency::usd ? drawer_usd : drawer_bs) -= sign * e.cambio;
            }
        };
        for (int i = 0; i < SALES / SESSIONS; ++i) {
            const std::int64_t total = pick(1, 30'000);
            const std::int64_t rate_units = pick(RATE_SCALE, 1000 * RATE_SCALE);
            const TenderTerms terms{Money::from_cents(total), Rate::from_units(rate_units),
                                    Percent::from_hundredths(igtf)};
            SaleRecord r;
            r.usuario_id = 1;
            r.items = {{product, "Caja de todo", Quantity::from_thousandths(1000),
                        Money::from_cents(total)}};
            r.total = Value::decimal(Money::from_cents(total).to_string());
            r.tasa = terms.tasa;
            r.sesion_caja_id = 1;
            r.tender = random_tender(terms, metodos);
            clock.advance(std::chrono::seconds(1));
            const Result sold = manager.process_sale(r);
            ASSERT_TRUE(sold.ok) << sold.message << ": " << described(r.tender, total, rate_units);
            Expected e = oracle(sold.message, total, rate_units, igtf, r.tender);
            lines += static_cast<int>(e.lines.size());
            with_change_usd += e.cambio_usd > 0 && e.cambio_moneda == Currency::usd;
            with_change_bs += e.cambio_usd > 0 && e.cambio_moneda == Currency::bs;
            with_igtf += e.igtf > 0;
            book(e, +1);
            sales.push_back(std::move(e));

            if (coin(0.1)) {  // a void of any earlier sale not voided yet
                Expected& v = sales[static_cast<std::size_t>(
                    pick(0, static_cast<std::int64_t>(sales.size()) - 1))];
                if (v.voided) continue;
                const auto id =
                    db.scalar("SELECT venta_id FROM venta WHERE venta_codigo = ?", {v.code})
                        .to_int();
                ASSERT_TRUE(manager.delete_sale(id).ok) << v.code;
                v.voided = true;
                ++voids;
                book(v, -1);
            }
        }

        // The running summary against the oracle, method by method, and the
        // drawer per currency: opening + cash in - change - cash voided.
        const auto caja = manager.get_caja_abierta(1);
        ASSERT_TRUE(caja.has_value());
        const auto x = manager.get_resumen_caja(caja->sesion_id);
        ASSERT_TRUE(x.has_value());
        std::map<Key, Sums> shown;
        for (const CajaMetodoResumen& m : x->metodos)
            shown[{m.metodo, m.moneda}] = {m.apertura.cents(), m.ventas.cents(), m.cambio.cents(),
                                           m.anulaciones.cents(), m.lineas};
        std::erase_if(
            sums, [&](const auto& kv) { return kv.second == Sums{} && !shown.count(kv.first); });
        EXPECT_EQ(shown, sums) << "session " << s;
        EXPECT_EQ(x->esperado_usd.cents(), drawer_usd) << "session " << s;
        EXPECT_EQ(x->esperado_bs.cents(), drawer_bs) << "session " << s;
        EXPECT_EQ(caja->total_efectivo.cents(), drawer_usd);
        EXPECT_EQ(db.register_cash(), Money::from_cents(drawer_usd).to_string());

        // An honest count closes with no difference.
        ASSERT_TRUE(manager
                        .cerrar_caja(1, Money::from_cents(drawer_usd).to_string(),
                                     Value(Money::from_cents(drawer_bs).to_string()))
                        .ok);
        const auto z = manager.get_resumen_caja(caja->sesion_id);
        ASSERT_TRUE(z && z->cerrada);
        EXPECT_EQ(*z->contado_usd - z->esperado_usd, Money{}) << "session " << s;
        EXPECT_EQ(*z->contado_bs - z->esperado_bs, Money{}) << "session " << s;
        ++sessions;
        if (HasFailure()) break;
    }

    // Every sale kept as the oracle has it: lines, IGTF and change, and its
    // lines in dollars less the change make its total and IGTF.
    std::map<std::string,
             std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>>>
        stored_lines;
    for (const Row& r : db.query("SELECT venta_codigo, metodo_pago_nombre, venta_pago_moneda, "
                                 "venta_pago_monto, venta_pago_monto_usd FROM venta_pago "
                                 "ORDER BY venta_pago_id"))
        stored_lines[r[0].to_string()].emplace_back(
            r[1].to_string(), r[2].to_string(), r[3].to_money().cents(), r[4].to_money().cents());
    std::map<std::string,
             std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t, std::int64_t>>
        stored;
    for (const Row& r : db.query("SELECT venta_codigo, venta_total, venta_pagado, "
                                 "venta_cambio_moneda, venta_cambio_monto, venta_igtf, "
                                 "venta_cambio FROM venta"))
        stored[r[0].to_string()] = {r[1].to_money().cents(), r[6].to_money().cents(),
                                    r[3].to_string(), r[4].to_money().cents(),
                                    r[5].to_money().cents()};
    int checked = 0;
    for (const Expected& e : sales) {
        if (e.voided) {
            EXPECT_EQ(stored.count(e.code), 0u) << e.code;
            continue;
        }
        ASSERT_EQ(stored.count(e.code), 1u) << e.code;
        const auto& [total, cambio_usd, moneda, cambio, igtf] = stored.at(e.code);
        EXPECT_EQ(total, e.total) << e.code;
        EXPECT_EQ(cambio_usd, e.cambio_usd) << e.code;
        EXPECT_EQ(moneda, std::string(currency_code(e.cambio_moneda))) << e.code;
        EXPECT_EQ(cambio, e.cambio) << e.code;
        EXPECT_EQ(igtf, e.igtf) << e.code;
        std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> want;
        std::int64_t paid = 0;
        for (const Line& l : e.lines) {
            want.emplace_back(l.metodo, std::string(currency_code(l.moneda)), l.cents, l.usd);
            paid += l.usd;
        }
        EXPECT_EQ(stored_lines[e.code], want) << e.code;
        EXPECT_EQ(paid - e.cambio_usd, e.total + e.igtf) << e.code;
        ++checked;
        if (HasFailure()) break;
    }
    std::cout << "[invariants] sales=" << sales.size() << " sessions=" << sessions
              << " lines=" << lines << " voids=" << voids << " change_usd=" << with_change_usd
              << " change_bs=" << with_change_bs << " with_igtf=" << with_igtf
              << " sales_checked=" << checked << "\n";
    EXPECT_EQ(static_cast<int>(sales.size()), SALES);
}

}  // namespace
}  // namespace pos
