/*
 * Lays out the closing summary of a register session as a PDF: a heading, a table per payment
 * method and a table comparing expected with counted cash. The row builders turn money into text
 * first, and write_z_report passes their rows to one shared table routine. Nothing reaches the
 * disk before the final save.
 */
#include "core/documents/z_report.h"

#include "core/base/clock.h"
#include "core/documents/pdf_layout.h"

namespace pos {
namespace {

using Align = PdfLayout::Align;
using Move = PdfLayout::Move;

std::string amount(Money m) { return m.to_string(); }

// Register 1 is the shared one; any other is named after the terminal that opened the session.
std::string caja_name(const CajaResumen& r) {
    return r.caja_id == 1 ? "Compartida" : "Propia de " + r.terminal_apertura;
}

void header(PdfLayout& pdf, const CajaResumen& r, const std::string& empresa, const Clock& clock) {
    report_heading(pdf, "CIERRE DE CAJA (Z)", empresa, clock.format_now("%d/%m/%Y %H:%M:%S"));
    pdf.ln(4);
    pdf.set_font("", 10);
    const std::string lines[] = {
        "Sesión N° " + std::to_string(r.sesion_id) + "  -  Caja: " + caja_name(r),
        "Apertura: " + r.apertura + "  " + r.usuario_apertura + " (" + r.terminal_apertura + ")",
        "Cierre: " + r.cierre + "  " + r.usuario_cierre + " (" + r.terminal_cierre + ")",
        "Ventas: " + std::to_string(r.ventas) + "   Anuladas: " + std::to_string(r.anuladas) +
            "   IGTF: $" + amount(r.igtf),
    };
    for (const std::string& line : lines) pdf.cell(0, 6, line, "", Move::NextLine);
    pdf.ln(4);
}

// N is taken from both arrays, so a title without a width does not compile. The rows are not
// checked: each must hold at least N texts, because row[c] is read without a bounds test.
template <std::size_t N>
void table(PdfLayout& pdf, const char* const (&titles)[N], const double (&widths)[N],
           const std::vector<std::vector<std::string>>& rows) {
    pdf.set_font("B", 9);
    pdf.set_fill_color(200, 200, 200);
    for (std::size_t c = 0; c < N; ++c)
        pdf.cell(widths[c], 8, titles[c], "1", Move::Right, Align::Center, true);
    // The cells above only move to the right, so the line is ended by hand, by the same 8 the
    // cells are high; the body rows do the same with 7.
    pdf.ln(8);
    pdf.set_font("", 9);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < N; ++c)
            pdf.cell(widths[c], 7, row[c], "1", Move::Right, c < 2 ? Align::Left : Align::Right);
        pdf.ln(7);
    }
    pdf.ln(5);
}

}  // namespace

std::vector<ResumenFila> resumen_filas(const CajaResumen& resumen) {
    std::vector<ResumenFila> out;
    for (const CajaMetodoResumen& m : resumen.metodos) {
        out.push_back(ResumenFila{m.metodo, std::string(currency_code(m.moneda)),
                                  amount(m.apertura), amount(m.ventas), amount(m.cambio),
                                  amount(m.abonos), amount(m.anulaciones), amount(m.neto())});
    }
    return out;
}

std::vector<EfectivoFila> efectivo_filas(const CajaResumen& r) {
    // The difference is counted minus expected, so missing cash is negative: 95 counted against
    // 100 expected gives -5. Without a count both texts stay empty, which is not the same as a
    // count of zero.
    const auto fila = [&](const char* moneda, Money inicial, Money esperado,
                          const std::optional<Money>& contado) {
        return EfectivoFila{moneda, amount(inicial), amount(esperado),
                            contado ? amount(*contado) : "",
                            contado ? amount(*contado - esperado) : ""};
    };
    return {fila("USD", r.inicial_usd, r.esperado_usd, r.contado_usd),
            fila("Bs", r.inicial_bs, r.esperado_bs, r.contado_bs)};
}

void write_z_report(const CajaResumen& resumen, const std::string& empresa, const Clock& clock,
                    const std::filesystem::path& file) {
    PdfLayout pdf;
    pdf.set_margins(10, 10, 10);
    pdf.set_auto_page_break(true, 20);
    pdf.add_page(210, 297);
    header(pdf, resumen, empresa, clock);

    static constexpr const char* METODOS[] = {"MÉTODO", "MONEDA", "INICIAL",     "VENTAS",
                                              "CAMBIO", "ABONOS", "ANULACIONES", "NETO"};
    // The widths add up to 190, the 210 of the page less a margin of 10 on each side. A wider
    // column has to take its space from another one; the cash table below adds up to 190 too.
    static constexpr double METODO_WIDTHS[] = {38, 18, 22, 22, 22, 22, 24, 22};
    std::vector<std::vector<std::string>> rows;
    for (const ResumenFila& f : resumen_filas(resumen)) {
        rows.push_back(
            {f.metodo, f.moneda, f.inicial, f.ventas, f.cambio, f.abonos, f.anulaciones, f.neto});
    }
    table(pdf, METODOS, METODO_WIDTHS, rows);

    static constexpr const char* EFECTIVO[] = {"EFECTIVO", "INICIAL", "ESPERADO", "CONTADO",
                                               "DIFERENCIA"};
    static constexpr double EFECTIVO_WIDTHS[] = {30, 40, 40, 40, 40};
    // The vector is used again for the second table; without this the method rows would be printed
    // in it too.
    rows.clear();
    for (const EfectivoFila& f : efectivo_filas(resumen))
        rows.push_back({f.moneda, f.inicial, f.esperado, f.contado, f.diferencia});
    table(pdf, EFECTIVO, EFECTIVO_WIDTHS, rows);
    pdf.save(file);
}

}  // namespace pos
