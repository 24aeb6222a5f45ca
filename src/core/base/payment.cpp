/*
 * Values a sale's payment lines in dollar cents and derives from them the IGTF, what is still owed
 * and the change. make_line fixes each line's dollar value at the rate, settle turns the lines
 * into a tender with its tax and change, and validate_tender checks the lines against the payment
 * methods and settles them again to compare. Nothing is remembered between calls: lines, terms and
 * methods are passed in each time, so a tender settled under one rate or total can fail validation
 * under another. An unknown rate converts to zero rather than failing, and validation is where
 * that gets refused.
 */
#include "core/base/payment.h"

#include <algorithm>

#include "core/base/constants.h"

namespace pos {
namespace {

constexpr std::int64_t HUNDRED_PERCENT = 10'000;  // in hundredths

bool is_foreign(const PaymentLine& line) { return line.moneda == Currency::usd; }

Money sum_usd(const std::vector<PaymentLine>& lines, bool foreign) {
    Money sum;
    for (const PaymentLine& line : lines)
        if (is_foreign(line) == foreign) sum += line.monto_usd;
    return sum;
}

// Dollar value of the cash lines in both currencies; validate_tender uses it as the ceiling for
// change.
Money cash_usd(const std::vector<PaymentLine>& lines) {
    Money sum;
    for (const PaymentLine& line : lines)
        if (line.efectivo) sum += line.monto_usd;
    return sum;
}

// The IGTF when the foreign-currency lines are worth `foreign_usd`: they
// pay the total first, so what they bring beyond it (change) is not taxed,
// and bolívar lines never move the tax.
Money igtf_for(Money foreign_usd, const TenderTerms& terms) {
    // With a total of 100.00 and 120.00 in foreign lines, the tax is taken on 100.00.
    return terms.igtf.of(std::min(foreign_usd, terms.total));
}

// The smallest dollar line that, added, covers the sale. Each cent more
// adds at most one cent of tax (a rate of 100 % at most), so what is
// left to pay falls by 0 or 1 cent per cent: the first amount that covers
// covers exactly, and a bisection finds it.
Money usd_remainder(const std::vector<PaymentLine>& lines, const TenderTerms& terms) {
    const Money paid = paid_usd(lines);
    const Money foreign = sum_usd(lines, true);
    // The added line is itself foreign, so it raises the tax along with the amount paid, and both
    // sides must be worked out again for each candidate.
    const auto covers = [&](std::int64_t a) {
        const Money added = Money::from_cents(a);
        return paid + added >= terms.total + igtf_for(foreign + added, terms);
    };
    std::int64_t low = 0;
    // The tax never exceeds the tax on the whole total, so this amount is sure to cover. It is
    // zero only when the lines already cover the sale.
    std::int64_t high =
        std::max<std::int64_t>(0, (terms.total + terms.igtf.of(terms.total) - paid).cents());
    if (covers(low)) return Money{};
    // Throughout, low does not cover and high does, so high is the answer once they are adjacent.
    // With a total of 100.00, a 3 % tax and 50.00 already paid in bolívars, high starts at 53.00
    // and ends at 51.55: the tax on it is 1.55, and 51.54 would fall a cent short.
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (covers(mid) ? high : low) = mid;
    }
    return Money::from_cents(high);
}

// Null for an unknown or inactive method. The pointer leads into `metodos` and is good only while
// that vector is unchanged.
const PaymentMethod* find_method(const std::vector<PaymentMethod>& metodos, std::int64_t id) {
    const auto it = std::find_if(metodos.begin(), metodos.end(),
                                 [id](const PaymentMethod& m) { return m.id == id && m.activo; });
    return it == metodos.end() ? nullptr : &*it;
}

const std::string NO_RATE = TASA_NO_DISPONIBLE;

Result check_line(const PaymentLine& line, const TenderTerms& terms,
                  const std::vector<PaymentMethod>& metodos) {
    const PaymentMethod* metodo = find_method(metodos, line.metodo_pago_id);
    if (!metodo)
        return {false,
                "Forma de pago: \"" + line.metodo_nombre + "\" no está disponible; elija otra."};
    // The line carries its own copy of the currency and cash flag, and the tax and change sums
    // read that copy, so it must still agree with the method.
    if (metodo->moneda != line.moneda || metodo->efectivo != line.efectivo)
        return {false, "Forma de pago: \"" + metodo->nombre + "\" cambió; vuelva a elegirla."};
    // Without a rate no bolívar amount can be valued: the rate is what to mend.
    if (line.moneda == Currency::bs && !terms.tasa.known()) return {false, NO_RATE};
    if (line.monto <= Money{})
        return {false, "Monto de " + metodo->nombre + ": debe ser mayor que cero."};
    // A reference of only spaces and tabs counts as missing.
    if (metodo->referencia && line.referencia.find_first_not_of(" \t") == std::string::npos)
        return {false, "Referencia de " + metodo->nombre + ": es obligatoria."};
    // Must match to the cent, so a line made at an earlier rate is refused once its dollar value
    // differs.
    if (line.monto_usd != usd_value(line.monto, line.moneda, terms.tasa))
        return {false,
                "Monto de " + metodo->nombre + ": no coincide con su valor en dólares a la tasa."};
    return {true, {}};
}

}  // namespace

std::string_view currency_code(Currency moneda) { return moneda == Currency::bs ? "Bs" : "USD"; }

std::optional<Currency> currency_of_code(std::string_view code) {
    if (code == "USD") return Currency::usd;
    if (code == "Bs") return Currency::bs;
    return std::nullopt;
}

std::optional<Percent> Percent::parse(std::string_view text) {
    // Hundredths of a percent read as cents are read.
    const auto value = Money::parse(text);
    // The range is checked after rounding to hundredths: "100.004" becomes 100.00 and passes,
    // "100.005" becomes 100.01 and does not.
    if (!value || value->cents() < 0 || value->cents() > HUNDRED_PERCENT) return std::nullopt;
    return Percent(value->cents());
}

std::string Percent::to_string() const {
    std::string text = Money::from_cents(h_).to_string();
    // "12.50" becomes "12.5" and "10.00" becomes "10."; the point stops the erasing before the
    // zeros of the whole part, and is then dropped itself.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

Money Percent::of(Money amount) const {
    // The product is taken in 128 bits and rounded once: 3 % of 10.50 is 31.5 cents, giving 0.32.
    return Money::from_cents(
        static_cast<std::int64_t>(divide_half_away(WideInt{amount.cents()} * h_, HUNDRED_PERCENT)));
}

Money usd_value(Money amount, Currency moneda, Rate tasa) {
    if (moneda == Currency::usd) return amount;
    // Also keeps a zero rate from becoming the divisor below.
    if (!tasa.known()) return Money{};
    // 100.00 Bs at 36.5 is 273.97 cents, giving 2.74 dollars.
    return Money::from_cents(static_cast<std::int64_t>(
        divide_half_away(WideInt{amount.cents()} * Rate::SCALE, tasa.units())));
}

Money amount_in(Money usd, Currency moneda, Rate tasa) {
    if (moneda == Currency::usd) return usd;
    if (!tasa.known()) return Money{};
    return usd * tasa;
}

PaymentLine make_line(const PaymentMethod& metodo, Money monto, Rate tasa, std::string referencia) {
    return PaymentLine{metodo.id,
                       metodo.nombre,
                       metodo.moneda,
                       monto,
                       usd_value(monto, metodo.moneda, tasa),
                       std::move(referencia),
                       metodo.efectivo};
}

Money igtf_of(const std::vector<PaymentLine>& lines, const TenderTerms& terms) {
    return igtf_for(sum_usd(lines, true), terms);
}

Money owed_usd(const std::vector<PaymentLine>& lines, const TenderTerms& terms) {
    return terms.total + igtf_of(lines, terms);
}

Money paid_usd(const std::vector<PaymentLine>& lines) {
    Money sum;
    for (const PaymentLine& line : lines) sum += line.monto_usd;
    return sum;
}

Money remaining_usd(const std::vector<PaymentLine>& lines, const TenderTerms& terms) {
    return std::max(Money{}, owed_usd(lines, terms) - paid_usd(lines));
}

Money remainder_in(const std::vector<PaymentLine>& lines, Currency moneda,
                   const TenderTerms& terms) {
    // A dollar line adds tax of its own, so the plain remainder would not be enough.
    if (moneda == Currency::usd) return usd_remainder(lines, terms);
    if (!terms.tasa.known()) return Money{};
    // Bolívars leave the tax as it is: they owe exactly what is left.
    const Money usd = remaining_usd(lines, terms);
    // At 0.40 Bs per dollar, 0.01 dollars converts to 0.00 Bs; the loop lifts it to 0.01 Bs, worth
    // 0.03 dollars.
    Money bs = amount_in(usd, Currency::bs, terms.tasa);
    // Below 1 Bs/$ a bolívar cent is worth more than a dollar cent, and the
    // rounded amount may fall short by one.
    while (usd_value(bs, Currency::bs, terms.tasa) < usd) bs += Money::from_cents(1);
    return bs;
}

Tender settle(std::vector<PaymentLine> lines, Currency cambio_moneda, const TenderTerms& terms) {
    Tender tender;
    tender.igtf_usd = igtf_of(lines, terms);
    // For a total of 10.00 at 3 %, a 20.00 dollar line is taxed 0.30 and gives 9.70 change.
    tender.cambio_usd = std::max(Money{}, paid_usd(lines) - terms.total - tender.igtf_usd);
    tender.cambio_moneda = cambio_moneda;
    tender.cambio = amount_in(tender.cambio_usd, cambio_moneda, terms.tasa);
    // Moved last, since the sums above still read the lines.
    tender.lines = std::move(lines);
    return tender;
}

Tender exact_tender(const PaymentMethod& metodo, const TenderTerms& terms) {
    const Money monto = remainder_in({}, metodo.moneda, terms);
    return settle({make_line(metodo, monto, terms.tasa)}, metodo.moneda, terms);
}

Result validate_tender(const Tender& tender, const TenderTerms& terms,
                       const std::vector<PaymentMethod>& metodos) {
    if (tender.lines.empty()) return {false, "Pago: agregue al menos una forma de pago."};
    // Lines come first: the sums below rely on the dollar values that check_line confirms.
    for (const PaymentLine& line : tender.lines)
        if (Result r = check_line(line, terms, metodos); !r.ok) return r;
    const Money owed = owed_usd(tender.lines, terms);
    const Money paid = paid_usd(tender.lines);
    if (paid < owed)
        return {false, "Monto recibido: faltan " + format_currency(owed - paid) + " por cobrar."};
    // Without a rate settle gives zero bolívars of change, which would hide what is due to the
    // customer.
    if (tender.cambio_moneda == Currency::bs && paid > owed && !terms.tasa.known())
        return {false, NO_RATE};
    // With 20.00 by card and 5.00 in cash, untaxed, a total of 22.00 passes with 3.00 change; a
    // total of 18.00 would need 7.00 and is refused.
    if (paid - owed > cash_usd(tender.lines))
        return {false,
                "Cambio: solo se da del efectivo; el resto de las formas de pago no puede "
                "pasar del total."};
    if (tender != settle(tender.lines, tender.cambio_moneda, terms))
        return {false, "Cambio: no coincide con lo recibido; vuelva a calcular el pago."};
    return {true, {}};
}

PaymentLine change_movement(const Tender& tender, const std::vector<PaymentMethod>& metodos) {
    const Currency moneda = tender.cambio_moneda;
    // Negative amounts, as the money leaves. The zero id and generic name stay when neither search
    // below finds a cash method in the change currency.
    PaymentLine out{0,
                    moneda == Currency::bs ? "Efectivo Bs" : "Efectivo",
                    moneda,
                    -tender.cambio,
                    -tender.cambio_usd,
                    {},
                    true};
    // A cash method already used in this sale is preferred over the first active one in the list.
    const auto line = std::find_if(tender.lines.begin(), tender.lines.end(),
                                   [&](const auto& l) { return l.efectivo && l.moneda == moneda; });
    if (line != tender.lines.end()) {
        out.metodo_pago_id = line->metodo_pago_id;
        out.metodo_nombre = line->metodo_nombre;
        return out;
    }
    const auto metodo = std::find_if(metodos.begin(), metodos.end(), [&](const auto& m) {
        return m.activo && m.efectivo && m.moneda == moneda;
    });
    if (metodo != metodos.end()) {
        out.metodo_pago_id = metodo->id;
        out.metodo_nombre = metodo->nombre;
    }
    return out;
}

std::string format_amount(Money amount, Currency moneda) {
    if (moneda == Currency::usd) return format_currency(amount);
    return "Bs " + format_currency(amount, false);
}

}  // namespace pos
