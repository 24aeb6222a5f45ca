#pragma once

// The money tests' oracle: what a tender must come to, worked out with
// exact rational arithmetic on 128-bit integers and the rounding rule
// written out again here, so a check never leans on the code it checks; and
// the dice that draw random sales and tenders.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/base/payment.h"

namespace pos::test {

using I128 = __int128;
constexpr I128 RATE_SCALE = 100'000'000;  // a rate's units per bolívar

// n / d, half away from zero (d > 0).
inline std::int64_t round_div(I128 n, I128 d) {
    I128 q = n / d;
    const I128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

inline std::int64_t usd_cents_of(std::int64_t cents, Currency moneda, std::int64_t rate_units) {
    return moneda == Currency::usd ? cents : round_div(I128{cents} * RATE_SCALE, rate_units);
}
inline std::int64_t in_currency(std::int64_t usd_cents, Currency moneda, std::int64_t rate_units) {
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

inline Expected oracle(const std::string& code, std::int64_t total, std::int64_t rate_units,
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

// A tender as a failure message shows it.
inline std::string described(const Tender& t, std::int64_t total, std::int64_t rate_units) {
    std::string out = "total " + std::to_string(total) + " rate " + std::to_string(rate_units);
    for (const PaymentLine& l : t.lines)
        out += " | " + l.metodo_nombre + " " + l.monto.to_string() + " ($" +
               l.monto_usd.to_string() + ")";
    return out + " | cambio $" + t.cambio_usd.to_string();
}

// Random totals, rates and tenders from a seed of their own.
class MoneyDice {
  public:
    explicit MoneyDice(std::uint64_t seed) : rng(seed) {}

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

    std::mt19937_64 rng;
};

}  // namespace pos::test
