/*
 * Builds print jobs from fixed sales, orders and register counts, decodes the ESC/POS bytes back
 * into events and compares them with what the paper should show. The fixtures at the top feed
 * job_named, which turns a template name into a job; the large table runs those names at 58 and 80
 * mm. Smaller tests then vary one thing at a time: an offline sale, a raster QR, a shop without
 * company data, column fitting and the drawer rule. Jobs are plain strings and a fixed clock
 * supplies the time, so nothing is sent to a printer and the results repeat exactly.
 */
#include "core/documents/receipt_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/config_keys.h"
#include "support/fake_printer.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::decode_escpos;
using test::event_strings;
using Lines = std::vector<std::string>;

// The host is never contacted; it matters because the test page prints it. That page also shows
// port 9100, which is not set here and so comes from the defaults of PrinterSettings.
PrinterSettings at_width(int mm, PrinterSettings::QrMode qr = PrinterSettings::QrMode::Native) {
    PrinterSettings s;
    s.kind = PrinterSettings::Kind::Network;
    s.host = "127.0.0.1";
    s.width_mm = mm;
    s.qr_mode = qr;
    return s;
}

// The credito flag switches the printed type between Contado and Crédito, and it decides the
// drawer when no payment lines are present, as is the case here.
TicketData sample_ticket(bool credito) {
    TicketData t;
    t.codigo = "V-20250303140509";
    // The amounts are line totals, not unit prices: the 3 Pan canilla cost $1.50 together. The
    // first name is longer than the product column at either width, so it tests the cut: 16
    // characters remain on 58 mm and 32 on 80 mm.
    t.lineas = {{"2", "Harina PAN precocida de maíz blanco", Money::from_cents(300)},
                {"0.75", "Queso llanero", Money::from_cents(450)},
                {"1", "Café", Money::from_cents(125)},
                {"3", "Pan canilla", Money::from_cents(150)},
                {"1", "Jugo de naranja", Money::from_cents(200)}};
    // Set by hand, not summed, so it must follow any change to the lines: 3.00 + 4.50 + 1.25 +
    // 1.50 + 2.00 = 12.25. At 36.5 that makes 447.125, printed as 447.13, which also pins the
    // rounding of a half cent upwards.
    t.total = Money::from_cents(1225);
    t.cajero = "María Peña";
    t.tasa = *Rate::parse("36.5");
    // The company goes through ticket_company from a configuration row, so the header lines in the
    // table check that conversion as well as the layout.
    t.empresa =
        ticket_company(RowRecord({{config_key::EMPRESA_NOMBRE, Value("Bodega Ñoño")},
                                  {config_key::EMPRESA_RIF, Value("J-12345678-9")},
                                  {config_key::EMPRESA_DIRECCION, Value("Av. Bolívar, Local 3")},
                                  {config_key::EMPRESA_TELEFONO, Value("0212-5551234")}}));
    t.credito = credito;
    return t;
}

// The amount is in cents of the line's own currency: 1000 with usd is $10.00, while 10000 with bs
// is Bs 100.00. Whether the line is cash is passed separately and not derived from the method's
// name.
PaymentLine payment(const std::string& metodo, Currency moneda, std::int64_t cents, bool efectivo,
                    const std::string& referencia = {}) {
    PaymentLine l;
    l.metodo_nombre = metodo;
    l.moneda = moneda;
    l.monto = Money::from_cents(cents);
    l.efectivo = efectivo;
    l.referencia = referencia;
    return l;
}

// Paid with dollar notes and a pago móvil, the change in bolívares.
TicketData paid_ticket() {
    TicketData t = sample_ticket(false);
    // The cash line has to stay first: OnlyCashTakenOpensTheDrawer erases the first line to get a
    // sale without cash.
    t.tender.lines = {payment("Efectivo USD", Currency::usd, 1000, true),
                      payment("Pago Móvil", Currency::bs, 10000, false, "0123456789")};
    t.tender.igtf_usd = Money::from_cents(30);
    t.tender.cambio_moneda = Currency::bs;
    t.tender.cambio = Money::from_cents(2000);
    return t;
}

// The slips of one shop at one moment, each template's job by its name.
std::string job_named(const std::string& name, const PrinterSettings& s, const Clock& clock) {
    // One order serves both slips. The kitchen slip prints quantities and names only; the bill
    // adds prices, with 2 x 3.50 + 1 x 1.25 = 8.25 matching the total given here.
    const OrderSlip comanda{
        "Mesa 4",
        {{*Quantity::parse("2"), "Arepa reina pepiada con queso", Money::from_cents(350)},
         {*Quantity::parse("1"), "Jugo de parchita", Money::from_cents(125)}},
        Money::from_cents(825),
        true};
    // Only the flag differs between the two slips, so every difference between their expected
    // events comes from the template.
    OrderSlip precuenta = comanda;
    precuenta.es_comanda = false;
    if (name == "ticket")
        return sale_ticket_job(sample_ticket(false), TicketCopy::Original, s, clock);
    if (name == "paid") return sale_ticket_job(paid_ticket(), TicketCopy::Original, s, clock);
    // The reprint uses the credit sale, so one case covers both the reprint mark and the Crédito
    // type.
    if (name == "reprint")
        return sale_ticket_job(sample_ticket(true), TicketCopy::Reprint, s, clock);
    if (name == "comanda") return order_slip_job(comanda, s, clock);
    if (name == "precuenta") return order_slip_job(precuenta, s, clock);
    // The leading false selects the opening slip, which prints just the initial amount; the two
    // empty amounts belong to the closing.
    if (name == "apertura")
        return register_summary_job({false, "María Peña", Money::from_cents(15000), {}, {}}, s,
                                    clock);
    // The closing prints real minus expected: 170.00 - 175.50 gives -$5.50, with the sign ahead of
    // the currency symbol.
    if (name == "cierre")
        return register_summary_job(
            {true, "María Peña", {}, Money::from_cents(17550), Money::from_cents(17000)}, s, clock);
    // The code has 12 digits and the encoder adds the thirteenth. Digits in odd places sum to 36,
    // those in even places to 30, and 36 + 3 x 30 = 126 needs 4 to reach 130, hence 7591234567894.
    // The price in bolívares is 1.25 x 36.5 = 45.625, shown as 45.63. With two copies, each label
    // ends in its own cut.
    if (name == "labels")
        return labels_job(
            {{"Harina PAN", Money::from_cents(125), *Rate::parse("36.5"), "759123456789"}}, 2,
            EscPosEncoder::Symbology::Ean13, s);
    if (name == "test") return test_page_job(s, clock);
    // Any name not matched above ends here, so a misspelt name in the table yields a drawer job
    // and fails on its events instead of reporting an unknown template.
    return drawer_job(s);
}

struct TemplateCase {
    // Must be one of the names job_named recognises, or "drawer".
    std::string name;
    int width_mm;
    // Compared whole and in order, so an extra, missing or moved event fails the case.
    Lines events;
};

// Every template, at both widths, decodes to exactly these events: the
// columns, the cut at the end, the letters in the code page, the QR.
TEST(ReceiptTemplatesTest, EachTemplateDecodesToItsEvents) {
    const test::FixedClock clock;  // 3 March 2025, 14:05:09
    // The paper holds 32 columns at 58 mm and 48 at 80 mm, and doubled text has half of that: 16
    // and 24. A title that does not fit doubled is printed at normal width. COMANDA DE COCINA has
    // 17 characters, so it is doubled only on 80 mm, while APERTURA DE CAJA has exactly 16 and is
    // doubled on both. Kitchen items stay doubled and wrap between words instead, with
    // continuation lines indented by three spaces to sit under the name. The drawer job has a
    // pulse but no cut.
    const std::vector<TemplateCase> cases = {
        {"ticket",
         58,
         {"init",
          "codepage 19",
          "C*2|Bodega Ñoño",
          "C|RIF: J-12345678-9",
          "C|Av. Bolívar, Local 3",
          "C|TEL: 0212-5551234",
          "L|",
          "L*|TICKET: V-20250303140509",
          "L|FECHA: 03/03/2025 14:05",
          "L|CAJERO: María Peña",
          "L|TIPO: Contado",
          "L|--------------------------------",
          "L*|CANT PRODUCTO              TOTAL",
          "L|2    Harina PAN preco      $3.00",
          "L|0.75 Queso llanero         $4.50",
          "L|1    Café                  $1.25",
          "L|3    Pan canilla           $1.50",
          "L|1    Jugo de naranja       $2.00",
          "L|--------------------------------",
          "L*|TOTAL USD:                $12.25",
          "L|TASA REF:             36.50 Bs/$",
          "L*|TOTAL BS:                 447.13",
          "L|",
          "qr V-20250303140509",
          "C|",
          "C|¡Gracias por su compra!",
          "cut partial"}},
        {"ticket",
         80,
         {"init",
          "codepage 19",
          "C*2|Bodega Ñoño",
          "C|RIF: J-12345678-9",
          "C|Av. Bolívar, Local 3",
          "C|TEL: 0212-5551234",
          "L|",
          "L*|TICKET: V-20250303140509",
          "L|FECHA: 03/03/2025 14:05",
          "L|CAJERO: María Peña",
          "L|TIPO: Contado",
          "L|------------------------------------------------",
          "L*|CANT PRODUCTO                              TOTAL",
          "L|2    Harina PAN precocida de maíz bla      $3.00",
          "L|0.75 Queso llanero                         $4.50",
          "L|1    Café                                  $1.25",
          "L|3    Pan canilla                           $1.50",
          "L|1    Jugo de naranja                       $2.00",
          "L|------------------------------------------------",
          "L*|TOTAL USD:                                $12.25",
          "L|TASA REF:                             36.50 Bs/$",
          "L*|TOTAL BS:                                 447.13",
          "L|",
          "qr V-20250303140509",
          "C|",
          "C|¡Gracias por su compra!",
          "cut partial"}},
        {"reprint",
         58,
         {"init",
          "codepage 19",
          "C*2|Bodega Ñoño",
          "C|RIF: J-12345678-9",
          "C|Av. Bolívar, Local 3",
          "C|TEL: 0212-5551234",
          "L|",
          "C*|*** REIMPRESIÓN ***",
          "L*|TICKET: V-20250303140509",
          "L|FECHA: 03/03/2025 14:05",
          "L|CAJERO: María Peña",
          "L|TIPO: Crédito",
          "L|--------------------------------",
          "L*|CANT PRODUCTO              TOTAL",
          "L|2    Harina PAN preco      $3.00",
          "L|0.75 Queso llanero         $4.50",
          "L|1    Café                  $1.25",
          "L|3    Pan canilla           $1.50",
          "L|1    Jugo de naranja       $2.00",
          "L|--------------------------------",
          "L*|TOTAL USD:                $12.25",
          "L|TASA REF:             36.50 Bs/$",
          "L*|TOTAL BS:                 447.13",
          "L|",
          "qr V-20250303140509",
          "C|",
          "C|¡Gracias por su compra!",
          "cut partial"}},
        {"reprint",
         80,
         {"init",
          "codepage 19",
          "C*2|Bodega Ñoño",
          "C|RIF: J-12345678-9",
          "C|Av. Bolívar, Local 3",
          "C|TEL: 0212-5551234",
          "L|",
          "C*|*** REIMPRESIÓN ***",
          "L*|TICKET: V-20250303140509",
          "L|FECHA: 03/03/2025 14:05",
          "L|CAJERO: María Peña",
          "L|TIPO: Crédito",
          "L|------------------------------------------------",
          "L*|CANT PRODUCTO                              TOTAL",
          "L|2    Harina PAN precocida de maíz bla      $3.00",
          "L|0.75 Queso llanero                         $4.50",
          "L|1    Café                                  $1.25",
          "L|3    Pan canilla                           $1.50",
          "L|1    Jugo de naranja                       $2.00",
          "L|------------------------------------------------",
          "L*|TOTAL USD:                                $12.25",
          "L|TASA REF:                             36.50 Bs/$",
          "L*|TOTAL BS:                                 447.13",
          "L|",
          "qr V-20250303140509",
          "C|",
          "C|¡Gracias por su compra!",
          "cut partial"}},
        {"comanda",
         58,
         {"init", "codepage 19", "C*|COMANDA DE COCINA", "C*2|MESA 4", "C|FECHA: 03/03/25 14:05",
          "L|--------------------------------", "L*2|2x Arepa reina", "L*2|   pepiada con",
          "L*2|   queso", "L*2|1x Jugo de", "L*2|   parchita", "L|--------------------------------",
          "L|", "C|Buen Provecho", "cut partial"}},
        {"comanda",
         80,
         {"init", "codepage 19", "C*2|COMANDA DE COCINA", "C*2|MESA 4", "C|FECHA: 03/03/25 14:05",
          "L|------------------------------------------------", "L*2|2x Arepa reina pepiada",
          "L*2|   con queso", "L*2|1x Jugo de parchita",
          "L|------------------------------------------------", "L|", "C|Buen Provecho",
          "cut partial"}},
        {"precuenta",
         58,
         {"init", "codepage 19", "C*2|QUENARO POS", "C*2|MESA 4", "C|FECHA: 03/03/25 14:05",
          "L|--------------------------------", "L|2x Arepa reina pepiada con $7.00",
          "L|1x Jugo de parchita        $1.25", "L|--------------------------------",
          "L*|TOTAL A PAGAR:             $8.25", "L|", "C|Documento no válido como factura",
          "cut partial"}},
        {"precuenta",
         80,
         {"init", "codepage 19", "C*2|QUENARO POS", "C*2|MESA 4", "C|FECHA: 03/03/25 14:05",
          "L|------------------------------------------------",
          "L|2x Arepa reina pepiada con queso           $7.00",
          "L|1x Jugo de parchita                        $1.25",
          "L|------------------------------------------------",
          "L*|TOTAL A PAGAR:                             $8.25", "L|",
          "C|Documento no válido como factura", "cut partial"}},
        {"apertura",
         58,
         {"init", "codepage 19", "C*2|APERTURA DE CAJA", "L|FECHA: 03/03/2025 14:05",
          "L|USUARIO: María Peña", "L|--------------------------------",
          "L*|MONTO INICIAL:           $150.00", "L|--------------------------------", "L|",
          "L|Firma: _________________________", "cut partial"}},
        {"apertura",
         80,
         {"init", "codepage 19", "C*2|APERTURA DE CAJA", "L|FECHA: 03/03/2025 14:05",
          "L|USUARIO: María Peña", "L|------------------------------------------------",
          "L*|MONTO INICIAL:                           $150.00",
          "L|------------------------------------------------", "L|",
          "L|Firma: _________________________________________", "cut partial"}},
        {"cierre",
         58,
         {"init", "codepage 19", "C*2|CIERRE DE CAJA", "L|FECHA: 03/03/2025 14:05",
          "L|USUARIO: María Peña", "L|--------------------------------",
          "L|ESPERADO:                $175.50", "L|REAL:                    $170.00",
          "L*|DIFERENCIA:               -$5.50", "L|--------------------------------", "L|",
          "L|Firma: _________________________", "cut partial"}},
        {"cierre",
         80,
         {"init", "codepage 19", "C*2|CIERRE DE CAJA", "L|FECHA: 03/03/2025 14:05",
          "L|USUARIO: María Peña", "L|------------------------------------------------",
          "L|ESPERADO:                                $175.50",
          "L|REAL:                                    $170.00",
          "L*|DIFERENCIA:                               -$5.50",
          "L|------------------------------------------------", "L|",
          "L|Firma: _________________________________________", "cut partial"}},
        {"labels",
         58,
         {"init", "codepage 19", "C*|Harina PAN", "C|$1.25  Bs 45.63",
          "barcode EAN-13 7591234567894", "C|", "cut partial", "C*|Harina PAN", "C|$1.25  Bs 45.63",
          "barcode EAN-13 7591234567894", "C|", "cut partial"}},
        {"labels",
         80,
         {"init", "codepage 19", "C*|Harina PAN", "C|$1.25  Bs 45.63",
          "barcode EAN-13 7591234567894", "C|", "cut partial", "C*|Harina PAN", "C|$1.25  Bs 45.63",
          "barcode EAN-13 7591234567894", "C|", "cut partial"}},
        {"test",
         58,
         {"init", "codepage 19", "C*|PRUEBA DE IMPRESIÓN", "L|FECHA: 03/03/2025 14:05",
          "L|la impresora de red", "L|127.0.0.1:9100", "L|Papel: 58 mm, 32 columnas",
          "L|Acentos: á é í ó ú ü ñ Ñ ¿ ¡ €", "L|--------------------------------",
          "barcode Code 128 VELMORA-POS", "C|", "qr Velmora POS", "C|", "cut partial"}},
        {"test",
         80,
         {"init", "codepage 19", "C*2|PRUEBA DE IMPRESIÓN", "L|FECHA: 03/03/2025 14:05",
          "L|la impresora de red 127.0.0.1:9100", "L|Papel: 80 mm, 48 columnas",
          "L|Acentos: á é í ó ú ü ñ Ñ ¿ ¡ €", "L|------------------------------------------------",
          "barcode Code 128 VELMORA-POS", "C|", "qr Velmora POS", "C|", "cut partial"}},
        {"drawer", 58, {"init", "codepage 19", "pulse pin 2 on 50 off 500"}},
        {"drawer", 80, {"init", "codepage 19", "pulse pin 2 on 50 off 500"}},
    };
    for (const auto& c : cases) {
        // Names repeat for the two widths, so the trace needs both to identify the failing row.
        SCOPED_TRACE(c.name + " " + std::to_string(c.width_mm) + " mm");
        EXPECT_EQ(event_strings(decode_escpos(job_named(c.name, at_width(c.width_mm), clock))),
                  c.events);
    }
}

// A sale kept offline prints as any other, with the mark above its
// provisional code and nothing else changed.
TEST(ReceiptTemplatesTest, AnOfflineSaleIsMarkedAboveItsCode) {
    const test::FixedClock clock;
    for (int mm : {58, 80}) {
        SCOPED_TRACE(std::to_string(mm) + " mm");
        TicketData pending = sample_ticket(false);
        pending.pendiente = true;
        // The expectation is the decoded ticket of the same sale without the flag, so the test
        // follows layout changes by itself and depends only on the line with the code.
        Lines want = event_strings(decode_escpos(
            sale_ticket_job(sample_ticket(false), TicketCopy::Original, at_width(mm), clock)));
        const auto code = std::find(want.begin(), want.end(), "L*|TICKET: V-20250303140509");
        // Stops the case if the code line is missing. Without it the mark would be inserted at the
        // end and the comparison would fail for a misleading reason.
        ASSERT_NE(code, want.end());
        want.insert(code, "C*|Pendiente de sincronizar");
        EXPECT_EQ(event_strings(decode_escpos(
                      sale_ticket_job(pending, TicketCopy::Original, at_width(mm), clock))),
                  want);
    }
}

// Without the printer's QR command the symbol goes as a raster image, and
// only as one.
TEST(ReceiptTemplatesTest, RasterModeDrawsTheQrInsteadOfTheCommand) {
    const test::FixedClock clock;
    for (int mm : {58, 80}) {
        const auto events =
            decode_escpos(sale_ticket_job(sample_ticket(false), TicketCopy::Original,
                                          at_width(mm, PrinterSettings::QrMode::Raster), clock));
        const auto kind_count = [&](test::PrinterEvent::Kind k) {
            return std::count_if(events.begin(), events.end(),
                                 [&](const auto& e) { return e.kind == k; });
        };
        EXPECT_EQ(kind_count(test::PrinterEvent::Kind::Qr), 0) << mm;
        // Has to be an ASSERT: it leaves the test when there is no raster event, so the iterator
        // found below is never dereferenced at the end of the list.
        ASSERT_EQ(kind_count(test::PrinterEvent::Kind::Raster), 1) << mm;
        const auto raster = std::find_if(events.begin(), events.end(), [](const auto& e) {
            return e.kind == test::PrinterEvent::Kind::Raster;
        });
        // The limit is the printable width in dots for this paper, checked at both sizes because a
        // symbol that fits 80 mm may be too wide for 58 mm.
        EXPECT_LE(raster->a, at_width(mm).dots()) << "wider than the paper";
        EXPECT_EQ(events.back().str(), "cut partial");
    }
}

// Two situations give different headers. Without a company record the whole placeholder company is
// printed; with a record whose fields are empty or absent, the name becomes "Mi Negocio" and each
// other field N/A.
TEST(ReceiptTemplatesTest, TicketWithoutCompanyPrintsThePlaceholder) {
    const test::FixedClock clock;
    TicketData t = sample_ticket(false);
    t.empresa = ticket_company(std::nullopt);
    const auto lines = test::text_lines(
        decode_escpos(sale_ticket_job(t, TicketCopy::Original, at_width(80), clock)));
    // The company header is the first four text lines; the printer setup events before it are not
    // text.
    EXPECT_EQ(
        Lines(lines.begin(), lines.begin() + 4),
        (Lines{"Mi Negocio POS", "RIF: J-00000000-0", "Calle Principal", "TEL: 0000-0000000"}));
    // Only the name is present, and it is empty; the other three keys are missing altogether, and
    // both kinds of gap get a fallback.
    t.empresa = ticket_company(RowRecord({{config_key::EMPRESA_NOMBRE, Value("")}}));
    const auto empty = test::text_lines(
        decode_escpos(sale_ticket_job(t, TicketCopy::Original, at_width(58), clock)));
    EXPECT_EQ(Lines(empty.begin(), empty.begin() + 4),
              (Lines{"Mi Negocio", "RIF: N/A", "N/A", "TEL: N/A"}));
}

// Widths count characters, not UTF-8 bytes; otherwise the accented letters would shift the right
// column.
TEST(ReceiptTemplatesTest, TwoColumnsKeepsTheRightSideWhole) {
    // The left side takes 10 and the right 6, so 4 spaces fill the line to 20.
    EXPECT_EQ(two_columns("TOTAL USD:", "$12.25", 20), "TOTAL USD:    $12.25");
    // The amount takes 5 and one space is reserved, which leaves 14 characters for the name:
    // exactly "Harina de maíz".
    EXPECT_EQ(two_columns("Harina de maíz precocida", "$3.00", 20), "Harina de maíz $3.00");
    // An amount wider than the line removes the left text completely but is not cut itself, so the
    // result is 14 characters long despite the width of 10.
    EXPECT_EQ(two_columns("Ñ", "$1,234,567.00", 10), " $1,234,567.00");
}

TEST(ReceiptTemplatesTest, OnlyCashTakenOpensTheDrawer) {
    // The sample has no payment lines, so the credit flag decides: a sale paid at once opens the
    // drawer, one on credit does not.
    EXPECT_TRUE(opens_drawer(sample_ticket(false)));
    EXPECT_FALSE(opens_drawer(sample_ticket(true)));
    // With the payment lines known, the lines decide.
    EXPECT_TRUE(opens_drawer(paid_ticket()));
    // Dropping the dollar notes leaves only the pago móvil. The sale is still not on credit, so
    // the false result shows that the lines outweigh the flag.
    TicketData no_cash = paid_ticket();
    no_cash.tender.lines.erase(no_cash.tender.lines.begin());
    EXPECT_FALSE(opens_drawer(no_cash));
}

}  // namespace
}  // namespace pos
