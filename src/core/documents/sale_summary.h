#pragma once

// One registered sale as the lists and the sales reports show it: the
// sales history, the report preview, the consolidated PDF and the
// spreadsheet all read this one shape.

#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/db/db_value.h"

namespace pos {

struct SaleSummary {
    std::string venta_codigo;
    std::string fecha_completa;
    std::string usuario_nombre;
    Money venta_total;
    // venta_total x the sale's own rate, rounded to cents; none when the
    // sale has no known rate (no bolívares are made up).
    std::optional<Money> total_bs;
    std::string venta_tipo;
    Rate tasa_cambio;
    // Its payment lines, the change and the IGTF (no lines on credit).
    Tender tender;

    // A sale list record (get_sales); its change and IGTF when the record
    // carries them. Throws std::out_of_range or std::invalid_argument for a
    // record that is not a sale list row.
    static SaleSummary from_record(const RowRecord& record);
    friend bool operator==(const SaleSummary&, const SaleSummary&) = default;
};

std::vector<SaleSummary> sale_summaries(const std::vector<RowRecord>& records);

// How the sale was paid, by name: "Efectivo + Pago Móvil" (each method once,
// in the order paid), or the sale type when it has no lines ("Crédito").
std::string methods_text(const SaleSummary& sale);
// Each line with its amount in its currency and its reference:
// "Efectivo $ 10.00 + Pago Móvil Bs 87.60 (Ref 0412)"; empty without lines.
std::string payments_text(const Tender& tender);
// The change as handed over ("Bs 94.90"); empty when none was given.
std::string change_text(const Tender& tender);

struct SaleTotals {
    Money usd;
    Money bs;  // of the sales with a known rate
    std::size_t count = 0;
    friend bool operator==(const SaleTotals&, const SaleTotals&) = default;
};

// Both sums rounded to cents after every addition, in list order; the
// bolívar one from each sale's exact total x rate.
SaleTotals running_totals(const std::vector<SaleSummary>& rows);

// What each method brought in, in its own currency, in the order first
// seen; and the change given in each currency.
struct MethodTotal {
    std::string metodo;
    Currency moneda = Currency::usd;
    Money monto;
    friend bool operator==(const MethodTotal&, const MethodTotal&) = default;
};
std::vector<MethodTotal> method_totals(const std::vector<SaleSummary>& rows);

}  // namespace pos
