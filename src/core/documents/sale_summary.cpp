/*
 * Turns sale list records into SaleSummary values and derives from them the texts and sums that
 * describe how sales were paid. from_record fills the change and the IGTF but leaves tender.lines
 * empty; the payment lines have to be added before methods_text, payments_text or method_totals
 * have anything to work with.
 */
#include "core/documents/sale_summary.h"

#include <algorithm>

#include "core/base/constants.h"

namespace pos {
namespace {

// A missing column and a NULL both count as zero, so records without change or IGTF still load.
Money money_or_zero(const RowRecord& record, std::string_view key) {
    const Value* v = record.find(key);
    return v == nullptr || v->is_null() ? Money() : v->to_money();
}

}  // namespace

SaleSummary SaleSummary::from_record(const RowRecord& record) {
    SaleSummary s;
    // The columns read with at() are required: a missing one throws.
    s.venta_codigo = record.at("venta_codigo").to_string();
    s.fecha_completa = record.at("fecha_completa").to_string();
    s.usuario_nombre = record.at("usuario_nombre").to_string();
    s.venta_total = record.at("venta_total").to_money();
    s.venta_tipo = record.at("venta_tipo").to_string();
    s.tasa_cambio = record.at("tasa_cambio").to_rate();
    if (s.tasa_cambio.known()) s.total_bs = s.venta_total * s.tasa_cambio;
    // An absent or NULL currency leaves the default in place; a code that currency_of_code does
    // not know becomes dollars.
    if (const Value* moneda = record.find("venta_cambio_moneda"); moneda && !moneda->is_null())
        s.tender.cambio_moneda = currency_of_code(moneda->to_string()).value_or(Currency::usd);
    s.tender.cambio = money_or_zero(record, "venta_cambio_monto");
    s.tender.cambio_usd = money_or_zero(record, "venta_cambio");
    s.tender.igtf_usd = money_or_zero(record, "venta_igtf");
    return s;
}

std::vector<SaleSummary> sale_summaries(const std::vector<RowRecord>& records) {
    std::vector<SaleSummary> out;
    out.reserve(records.size());
    // One bad record throws out of the loop, and no list is returned.
    for (const RowRecord& r : records) out.push_back(SaleSummary::from_record(r));
    return out;
}

std::string methods_text(const SaleSummary& sale) {
    std::vector<std::string> names;
    // The search through the names keeps the order of payment: Efectivo, Pago Móvil, Efectivo
    // gives "Efectivo + Pago Móvil".
    for (const PaymentLine& line : sale.tender.lines)
        if (std::find(names.begin(), names.end(), line.metodo_nombre) == names.end())
            names.push_back(line.metodo_nombre);
    if (names.empty()) return sale.venta_tipo;
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " + ") + name;
    return text;
}

std::string payments_text(const Tender& tender) {
    std::string text;
    for (const PaymentLine& line : tender.lines) {
        if (!text.empty()) text += " + ";
        text += line.metodo_nombre + " " + format_amount(line.monto, line.moneda);
        if (!line.referencia.empty()) text += " (Ref " + line.referencia + ")";
    }
    return text;
}

std::string change_text(const Tender& tender) {
    return tender.cambio > Money() ? format_amount(tender.cambio, tender.cambio_moneda)
                                   : std::string();
}

SaleTotals running_totals(const std::vector<SaleSummary>& rows) {
    SaleTotals t;
    for (const SaleSummary& s : rows) {
        t.usd += s.venta_total;  // already whole cents
        // A sale without a known rate adds to usd and count only: $10.00 at a rate of 40 and $5.00
        // without one give usd 15.00, bs 400.00 and count 2.
        if (s.tasa_cambio.known()) t.bs = plus_times_rate(t.bs, s.venta_total, s.tasa_cambio);
        ++t.count;
    }
    return t;
}

std::vector<MethodTotal> method_totals(const std::vector<SaleSummary>& rows) {
    std::vector<MethodTotal> totals;
    for (const SaleSummary& s : rows) {
        for (const PaymentLine& line : s.tender.lines) {
            // Method and currency together are the key, so Efectivo in dollars and Efectivo in
            // bolívares are two totals. Amounts are summed as paid; the change is not taken off.
            auto it = std::find_if(totals.begin(), totals.end(), [&](const MethodTotal& t) {
                return t.metodo == line.metodo_nombre && t.moneda == line.moneda;
            });
            if (it == totals.end())
                totals.push_back({line.metodo_nombre, line.moneda, line.monto});
            else
                it->monto += line.monto;
        }
    }
    return totals;
}

}  // namespace pos
