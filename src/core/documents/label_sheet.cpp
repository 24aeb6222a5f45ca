/*
 * Makes an A4 PDF of barcode labels in two steps. check_labels() separates the products whose code
 * does not suit the symbology and puts the others' codes into printable form. write_label_sheet()
 * then places the copies in a grid, with libzint working out the bars and PdfLayout drawing them.
 * The second step does not repeat the code check, and a code that libzint refuses ends the whole
 * sheet with an exception, so give it labels checked for the same symbology.
 */
#include "core/documents/label_sheet.h"

#include <zint.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/base/clock.h"
#include "core/documents/barcode_rules.h"
#include "core/documents/pdf_layout.h"
#include "core/documents/printer.h"

namespace pos {
namespace {

using Symbology = EscPosEncoder::Symbology;
using Align = PdfLayout::Align;
using Move = PdfLayout::Move;

constexpr double PAGE_W = 210, PAGE_H = 297, MARGIN = 8;

// The bars of `code` drawn into the box (x, y, w, h) in mm, from libzint's
// modules; the code's digits are printed by the caller.
void draw_bars(PdfLayout& pdf, Symbology symbology, const std::string& code, double x, double y,
               double w, double h) {
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    symbol->symbology = symbology == Symbology::Ean13 ? BARCODE_EANX : BARCODE_CODE128B;
    symbol->show_hrt = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(code.data());
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), data, static_cast<int>(code.size()), 0) >=
            ZINT_ERROR ||
        !symbol->vector) {
        throw std::runtime_error("no se pudo dibujar el código " + code + ": " + symbol->errtxt);
    }
    // Each axis is stretched on its own to fill the box: a symbol 200 units wide in a 52 mm box
    // gets 0.26 mm a unit.
    const double scale_x = w / symbol->vector->width;
    const double scale_y = h / symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        pdf.fill_rect(x + r->x * scale_x, y + r->y * scale_y, r->width * scale_x,
                      r->height * scale_y);
}

}  // namespace

LabelBatch check_labels(const std::vector<LabelData>& products, Symbology symbology) {
    LabelBatch batch;
    for (const LabelData& p : products) {
        if (const auto problem = barcode_problem(symbology, p.codigo)) {
            batch.problems.push_back(p.nombre + " (" + p.codigo + "): " + *problem);
            continue;
        }
        LabelData ok = p;
        // The bars and the text under them both come from this converted code, so they agree.
        ok.codigo = printable_code(symbology, p.codigo);
        batch.labels.push_back(std::move(ok));
    }
    return batch;
}

std::filesystem::path write_label_sheet(const std::vector<LabelData>& labels, int copies,
                                        Symbology symbology, SheetLayout layout,
                                        const Clock& clock) {
    // The 20 in the message is SheetLayout::MAX written out; change both together.
    if (layout.rows < 1 || layout.columns < 1 || layout.rows > SheetLayout::MAX ||
        layout.columns > SheetLayout::MAX)
        throw std::runtime_error("Filas y columnas van de 1 a 20");
    if (copies < 1) throw std::runtime_error("La cantidad de etiquetas debe ser al menos 1");
    // The default 8 rows by 3 columns give cells of about 64.7 by 35.1 mm.
    const double cell_w = (PAGE_W - 2 * MARGIN) / layout.columns;
    const double cell_h = (PAGE_H - 2 * MARGIN) / layout.rows;
    PdfLayout pdf;
    pdf.set_margins(MARGIN, MARGIN, MARGIN);
    // Pages are changed by count below; an automatic break could split a label between two pages.
    pdf.set_auto_page_break(false, 0);
    const int per_page = layout.rows * layout.columns;
    // Runs on through copies and products, so a new product continues on the same page.
    int n = 0;
    for (const LabelData& label : labels) {
        for (int c = 0; c < copies; ++c, ++n) {
            if (n % per_page == 0) pdf.add_page(PAGE_W, PAGE_H);
            // With 3 columns, slot 7 is column 1 of row 2, counting from 0.
            const int slot = n % per_page;
            const double x = MARGIN + (slot % layout.columns) * cell_w;
            const double y = MARGIN + (slot / layout.columns) * cell_h;
            // A sixth of the cell, at most 5 mm. The font sizes follow it, so text shrinks with
            // small cells.
            const double line = std::min(cell_h / 6, 5.0);
            pdf.set_xy(x, y + 1);
            pdf.set_font("B", std::min(9.0, line * 2));
            pdf.cell(cell_w, line, utf8_prefix(label.nombre, 28), "", Move::Right, Align::Center);
            pdf.set_xy(x, y + 1 + line);
            pdf.set_font("", std::min(8.0, line * 1.8));
            pdf.cell(
                cell_w, line,
                "$" + label.precio.to_string() + "   Bs " + (label.precio * label.tasa).to_string(),
                "", Move::Right, Align::Center);
            // Four text lines and 2 mm are set aside: a 35.1 mm cell leaves 13.1 mm for bars. At
            // 20 rows only about 2.7 mm would be left, so the 3 mm minimum applies.
            const double bars_h = cell_h - 4 * line - 2;
            draw_bars(pdf, symbology, label.codigo, x + cell_w * 0.1, y + 1 + 2 * line + 0.5,
                      cell_w * 0.8, std::max(bars_h, 3.0));
            pdf.set_xy(x, y + cell_h - 1.5 * line - 0.5);
            pdf.cell(cell_w, line, label.codigo, "", Move::Right, Align::Center);
        }
    }
    // Since copies is at least 1, this means an empty list; it is caught before any folder or file
    // is made.
    if (n == 0) throw std::runtime_error("No hay etiquetas que imprimir");
    const std::filesystem::path dir = PrintService::output_root() / LABELS_DIR;
    std::filesystem::create_directories(dir);
    const auto file = dir / ("Etiquetas_" + clock.format_now("%Y%m%d_%H%M%S") + ".pdf");
    pdf.save(file);
    return file;
}

}  // namespace pos
