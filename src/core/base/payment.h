#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"

namespace pos {

enum class Currency { usd, bs };

// The refusal of any amount in bolívares while no rate is known.
inline constexpr const char* TASA_NO_DISPONIBLE =
    "Tasa no disponible: ingrese la tasa antes de cobrar en bolívares.";

// 'USD' / 'Bs', as the currency columns keep them.
std::string_view currency_code(Currency moneda);
std::optional<Currency> currency_of_code(std::string_view code);

struct PaymentMethod {
    std::int64_t id = 0;
    std::string nombre;
    bool referencia = false;  // the method asks for a reference
    bool activo = true;
    Currency moneda = Currency::usd;
    bool efectivo = false;  // notes in the drawer: only these give change
    friend bool operator==(const PaymentMethod&, const PaymentMethod&) = default;
};

struct PaymentLine {
    std::int64_t metodo_pago_id = 0;
    std::string metodo_nombre;
    Currency moneda = Currency::usd;
    Money monto;      // in its own currency
    Money monto_usd;  // its value in USD at the sale's rate
    std::string referencia;
    bool efectivo = false;  // copied from the method when the line is made
    friend bool operator==(const PaymentLine&, const PaymentLine&) = default;
};

struct Tender {
    std::vector<PaymentLine> lines;
    Currency cambio_moneda = Currency::usd;
    Money cambio;  // in its currency
    Money cambio_usd;
    Money igtf_usd;
    friend bool operator==(const Tender&, const Tender&) = default;
};

// A percentage to the hundredth (3 % is 300), as the IGTF setting keeps it.
class Percent {
  public:
    constexpr Percent() = default;
    static constexpr Percent from_hundredths(std::int64_t h) { return Percent(h); }
    // "3", "3.5", "0.75"; negative or above 100 is refused.
    static std::optional<Percent> parse(std::string_view text);
    constexpr std::int64_t hundredths() const { return h_; }
    std::string to_string() const;  // "3", "3.5"
    // amount x percent, half away from zero to the cent.
    Money of(Money amount) const;
    constexpr auto operator<=>(const Percent&) const = default;

  private:
    constexpr explicit Percent(std::int64_t h) : h_(h) {}
    std::int64_t h_ = 0;
};

// What a tender is measured against: the sale's total in dollars (rounded to
// the cent), its rate, and the IGTF in force (0 when the tax is off).
struct TenderTerms {
    Money total;
    Rate tasa;
    Percent igtf;
};

// USD value of an amount in `moneda` at `tasa`: bolívares / rate, half away
// from zero to the cent. With a rate of 1 Bs/$ or more the round trip
// usd -> amount_in(bs) -> usd_value is exact, so a remainder offered in Bs
// pays exactly what was owed.
Money usd_value(Money amount, Currency moneda, Rate tasa);
// A dollar amount in `moneda` at `tasa` (Bs change of a USD change).
Money amount_in(Money usd, Currency moneda, Rate tasa);

// A line of `monto` in the method's currency, its USD value at `tasa`.
PaymentLine make_line(const PaymentMethod& metodo, Money monto, Rate tasa,
                      std::string referencia = {});

// IGTF on the part of the total the foreign-currency (USD) lines pay: they
// pay first, up to the total, so neither the change nor the tax itself is
// taxed, and bolívar lines never change the tax (a remainder in bolívares
// is then always exact, and so is one in dollars).
Money igtf_of(const std::vector<PaymentLine>& lines, const TenderTerms& terms);
// Total plus the IGTF these lines bring.
Money owed_usd(const std::vector<PaymentLine>& lines, const TenderTerms& terms);
Money paid_usd(const std::vector<PaymentLine>& lines);
// What is still owed, in USD (0 once covered).
Money remaining_usd(const std::vector<PaymentLine>& lines, const TenderTerms& terms);
// The amount in `moneda` a last line must bring to cover the sale exactly
// (0 once covered): in USD it carries its own IGTF.
Money remainder_in(const std::vector<PaymentLine>& lines, Currency moneda,
                   const TenderTerms& terms);

// The tender of these lines: IGTF, and the change (what they pay beyond the
// owed amount) in `cambio_moneda`.
Tender settle(std::vector<PaymentLine> lines, Currency cambio_moneda, const TenderTerms& terms);
// One line of `metodo` for the whole owed amount, no change: what F5 then
// Return sells.
Tender exact_tender(const PaymentMethod& metodo, const TenderTerms& terms);

// The checks every tender passes before a sale is written; the message names
// the field to mend: each line's method, amount and reference; no bolívares
// (lines or change) without a known rate; the lines cover total + IGTF; change
// only out of the cash lines; the stored figures agree with the arithmetic.
// Each line's method is looked up by id among `metodos` (active ones only).
Result validate_tender(const Tender& tender, const TenderTerms& terms,
                       const std::vector<PaymentMethod>& metodos);

// The change as it leaves the drawer: negative amounts of a cash method in
// the change's currency (a cash line of the tender in that currency, else
// the first active cash method of it; "Efectivo" or "Efectivo Bs" by name
// alone when the shop has none).
PaymentLine change_movement(const Tender& tender, const std::vector<PaymentMethod>& metodos);

// "$ 1,234.50" or "Bs 1,234.50".
std::string format_amount(Money amount, Currency moneda);

}  // namespace pos
