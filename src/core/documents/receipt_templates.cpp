/*
 * Builds the bytes of each slip as a chain of calls on one EscPosEncoder, which take() hands over
 * at the end. Text is laid out by counting characters against the paper's columns: fit and
 * two_columns cut what is too long, wrap breaks it over several lines. Alignment, bold and size
 * stay in force until changed, so the order of the helpers matters: title and qr_of leave the text
 * centred, and finish returns it to the left before cutting.
 */
#include "core/documents/receipt_templates.h"

#include <algorithm>

#include "core/base/clock.h"
#include "core/base/config_keys.h"
#include "core/documents/barcode_rules.h"
#include "core/documents/code_page_858.h"
#include "core/documents/pdf_layout.h"
#include "core/documents/qr_raster.h"

namespace pos {
namespace {

using Align = EscPosEncoder::Align;

// With 32 columns the name keeps 32 - 5 - 11 = 16; the 11 for the amount hold up to 10 characters
// and the blank that two_columns puts before them.
constexpr int QTY_COLUMNS = 5;
constexpr int AMOUNT_COLUMNS = 11;

// Counts characters, not bytes, so an accented letter takes one column. A negative width becomes
// 0; cast unchecked it would turn into a huge size and cut nothing.
std::string fit(const std::string& text, int columns) {
    return utf8_prefix(text, static_cast<std::size_t>(std::max(columns, 0)));
}

// Needs columns of 0 or more; fit has already cut the text to that width, so the subtraction
// cannot go below zero. "12" in 5 columns gets three blanks.
std::string padded(const std::string& text, int columns) {
    std::string out = fit(text, columns);
    out.append(static_cast<std::size_t>(columns) - utf8_length(out), ' ');
    return out;
}

std::string rule_of(int columns) { return std::string(static_cast<std::size_t>(columns), '-'); }
std::string rule(const PrinterSettings& s) { return rule_of(s.columns()); }

// A job's start: the printer reset, the code page chosen.
EscPosEncoder start_job() {
    EscPosEncoder e;
    e.init();
    return e;
}

// Lines of at most `columns` characters broken at blanks (a longer word is
// split), each after the first indented by `indent` blanks.
std::vector<std::string> wrap(const std::string& text, int columns, int indent = 0) {
    // Takes the text word by word and closes a line when the next word does not fit. wrap("2x
    // Arroz con pollo", 16, 3) gives "2x Arroz con" (12 wide, "pollo" would make it 18) and then
    // "pollo" behind three blanks. columns must be greater than indent, or a fresh line has no
    // room to take anything from a long word.
    const std::string margin(static_cast<std::size_t>(indent), ' ');
    std::vector<std::string> lines;
    std::string current;
    const auto width = [](const std::string& t) { return static_cast<int>(utf8_length(t)); };
    std::size_t from = 0;
    // For the last word blank is text.size(), so from passes the end and the loop stops. Repeated
    // blanks give empty words, which add nothing.
    while (from <= text.size()) {
        std::size_t blank = text.find(' ', from);
        if (blank == std::string::npos) blank = text.size();
        std::string word = text.substr(from, blank - from);
        from = blank + 1;
        while (!word.empty()) {
            const bool fresh = current.empty() || current == margin;
            const std::string sep = fresh ? "" : " ";
            if (width(current) + width(sep) + width(word) <= columns) {
                current += sep + word;
                break;
            }
            if (fresh) {  // a word wider than the line: as much as fits
                const std::string head =
                    utf8_prefix(word, static_cast<std::size_t>(columns - width(current)));
                current += head;
                // size() is in bytes, as substr needs; the widths above are in characters.
                word = word.substr(head.size());
            }
            lines.push_back(current);
            current = margin;
        }
    }
    if (!current.empty() && current != margin) lines.push_back(current);
    return lines;
}

// A title across the paper: double size when it fits in half the columns,
// else bold in the normal size (never cut).
void title(EscPosEncoder& e, const PrinterSettings& s, const std::string& text) {
    // Double size takes two columns a character, so on 32 columns the limit is 16: "CIERRE DE
    // CAJA" (14) is doubled, "COMANDA DE COCINA" (17) stays in the normal size.
    const bool fits_double = utf8_length(text) <= static_cast<std::size_t>(s.columns() / 2);
    e.align(Align::Center).bold(true).double_size(fits_double);
    for (const auto& l : wrap(text, fits_double ? s.columns() / 2 : s.columns())) e.line(l);
    e.double_size(false).bold(false);
}

void bold_line(EscPosEncoder& e, const std::string& text) { e.bold(true).line(text).bold(false); }

// The sale code as a QR, by the printer's command or drawn as dots.
void qr_of(EscPosEncoder& e, const PrinterSettings& s, const std::string& data) {
    e.align(Align::Center);
    // The drawn symbol grows with the dots per module: a 21-module code with its quiet zone is (21
    // + 8) x 4 = 116 dots wide on 58 mm paper, and 174 at 6 dots.
    if (s.qr_mode == PrinterSettings::QrMode::Raster)
        e.raster(qr_bitmap(data, s.width_mm == 58 ? 4 : 6));
    else
        e.qr(data, s.width_mm == 58 ? 5 : 6);
    e.line();
}

void finish(EscPosEncoder& e) { e.align(Align::Left).cut(EscPosEncoder::Cut::Partial); }

// The company as the PDF ticket prints it.
void company_header(EscPosEncoder& e, const PrinterSettings& s, const TicketCompany& empresa) {
    title(e, s, empresa.nombre);
    const int c = s.columns();
    e.line(fit("RIF: " + empresa.rif, c));
    e.line(fit(empresa.direccion, c));
    e.line(fit("TEL: " + empresa.telefono, c));
    e.align(Align::Left).line();
}

std::string dollars(Money m) {
    // The sign goes before the symbol: -250 cents is "-$2.50", not "$-2.50".
    return m.cents() < 0 ? "-$" + Money::from_cents(-m.cents()).to_string() : "$" + m.to_string();
}

// How it was paid, when the sale says: one line a payment (its reference
// under it), the IGTF, the change.
void payment_lines(EscPosEncoder& e, const Tender& pago, int c) {
    // Without payment lines nothing is printed, not even the IGTF or the change.
    if (pago.lines.empty()) return;
    e.line(rule_of(c));
    for (const PaymentLine& l : pago.lines) {
        e.line(two_columns(l.metodo_nombre, format_amount(l.monto, l.moneda), c));
        if (!l.referencia.empty()) e.line(fit("  Ref: " + l.referencia, c));
    }
    if (pago.igtf_usd.cents() != 0)
        e.line(two_columns("IGTF:", format_amount(pago.igtf_usd, Currency::usd), c));
    if (pago.cambio.cents() != 0)
        bold_line(e, two_columns("CAMBIO:", format_amount(pago.cambio, pago.cambio_moneda), c));
}

}  // namespace

std::string two_columns(const std::string& left, const std::string& right, int columns) {
    const int right_len = static_cast<int>(utf8_length(right));
    // One column is kept for the blank between the texts. With 32 columns and "$12.50" on the
    // right, the left one gets 32 - 6 - 1 = 25. The right text is never cut, so an amount keeps
    // its digits; when it leaves no room the left text vanishes.
    const int room = std::max(columns - right_len - 1, 0);
    std::string l = fit(left, room);
    const int gap = columns - static_cast<int>(utf8_length(l)) - right_len;
    return l + std::string(static_cast<std::size_t>(std::max(gap, 1)), ' ') + right;
}

bool opens_drawer(const TicketData& ticket) {
    if (ticket.credito) return false;
    // With its payment lines known: only when one of them is cash.
    if (!ticket.tender.lines.empty()) {
        return std::any_of(ticket.tender.lines.begin(), ticket.tender.lines.end(),
                           [](const PaymentLine& l) { return l.efectivo && l.monto.cents() > 0; });
    }
    // A sale that is not on credit and carries no payment lines counts as paid in cash.
    return true;
}

std::string sale_ticket_job(const TicketData& ticket, TicketCopy copy, const PrinterSettings& s,
                            const Clock& clock) {
    EscPosEncoder e = start_job();
    company_header(e, s, ticket.empresa);
    const int c = s.columns();
    // Bold stays on after either banner; the ticket line below switches it off.
    if (copy == TicketCopy::Reprint) e.align(Align::Center).bold(true).line("*** REIMPRESIÓN ***");
    if (ticket.pendiente) e.align(Align::Center).bold(true).line(PENDIENTE_DE_SINCRONIZAR);
    e.align(Align::Left).bold(true).line(fit("TICKET: " + ticket.codigo, c)).bold(false);
    // The time of rendering, so a job that waits on disk still shows when it was made.
    e.line("FECHA: " + clock.format_now("%d/%m/%Y %H:%M"));
    e.line(fit("CAJERO: " + ticket.cajero, c));
    e.line(std::string("TIPO: ") + (ticket.credito ? "Crédito" : "Contado"));
    if (!ticket.cliente.empty()) e.line(fit("CLIENTE: " + ticket.cliente, c));
    e.line(rule(s));
    const int name_columns = c - QTY_COLUMNS - AMOUNT_COLUMNS;
    bold_line(e, padded("CANT", QTY_COLUMNS) + two_columns("PRODUCTO", "TOTAL", c - QTY_COLUMNS));
    for (const TicketLine& line : ticket.lineas) {
        e.line(padded(line.cantidad, QTY_COLUMNS) +
               two_columns(fit(line.nombre, name_columns), dollars(line.total), c - QTY_COLUMNS));
    }
    e.line(rule(s));
    bold_line(e, two_columns("TOTAL USD:", dollars(ticket.total), c));
    // Without the sale's rate no bolivar figure is made up.
    const bool priced = ticket.tasa.known();
    e.line(two_columns("TASA REF:", priced ? ticket.tasa.to_string(2) + " Bs/$" : "---", c));
    bold_line(
        e, two_columns("TOTAL BS:", priced ? (ticket.total * ticket.tasa).to_string() : "---", c));
    payment_lines(e, ticket.tender, c);
    e.line();
    qr_of(e, s, ticket.codigo);
    e.line("¡Gracias por su compra!");
    finish(e);
    return e.take();
}

std::string order_slip_job(const OrderSlip& slip, const PrinterSettings& s, const Clock& clock) {
    EscPosEncoder e = start_job();
    const int c = s.columns();
    title(e, s, slip.es_comanda ? "COMANDA DE COCINA" : "QUENARO POS");
    title(e, s, utf8_upper(slip.mesa));
    e.align(Align::Center).line("FECHA: " + clock.format_now("%d/%m/%y %H:%M"));
    e.align(Align::Left).line(rule(s));
    for (const SlipLine& line : slip.lineas) {
        const std::string qty = line.cantidad.to_plain_string() + "x ";
        if (slip.es_comanda) {
            // Read from across the kitchen: double size, whole names.
            e.bold(true).double_size(true);
            // Continuation lines start under the name: "2x " indents them by 3. The width is
            // halved below because the letters are double.
            const int indent = static_cast<int>(utf8_length(qty));
            for (const auto& l : wrap(qty + line.nombre, c / 2, indent)) e.line(l);
            e.double_size(false).bold(false);
        } else {
            e.line(two_columns(qty + line.nombre, dollars(line.cantidad * line.precio), c));
        }
    }
    e.line(rule(s));
    // The total is the one the slip carries, not a sum of the lines printed above.
    if (!slip.es_comanda) bold_line(e, two_columns("TOTAL A PAGAR:", dollars(slip.total), c));
    e.line();
    e.align(Align::Center)
        .line(slip.es_comanda ? "Buen Provecho" : "Documento no válido como factura");
    finish(e);
    return e.take();
}

std::string register_summary_job(const RegisterSummary& r, const PrinterSettings& s,
                                 const Clock& clock) {
    EscPosEncoder e = start_job();
    const int c = s.columns();
    title(e, s, r.cierre ? "CIERRE DE CAJA" : "APERTURA DE CAJA");
    e.align(Align::Left).line("FECHA: " + clock.format_now("%d/%m/%Y %H:%M"));
    e.line(fit("USUARIO: " + r.usuario, c));
    e.line(rule(s));
    if (r.cierre) {
        e.line(two_columns("ESPERADO:", dollars(r.esperado), c));
        e.line(two_columns("REAL:", dollars(r.real), c));
        // Counted less expected: 95 against 100 prints "-$5.00", a shortage.
        bold_line(e, two_columns("DIFERENCIA:", dollars(r.real - r.esperado), c));
    } else {
        bold_line(e, two_columns("MONTO INICIAL:", dollars(r.monto_inicial), c));
    }
    e.line(rule(s));
    e.line();
    // 7 is the length of "Firma: ", so the line fills the paper: 25 underscores on 32 columns.
    e.line("Firma: " + std::string(static_cast<std::size_t>(c - 7), '_'));
    finish(e);
    return e.take();
}

std::string labels_job(const std::vector<LabelData>& labels, int copies,
                       EscPosEncoder::Symbology symbology, const PrinterSettings& s) {
    EscPosEncoder e = start_job();
    const int c = s.columns();
    for (const LabelData& label : labels) {
        for (int i = 0; i < copies; ++i) {
            e.align(Align::Center).bold(true).line(fit(label.nombre, c)).bold(false);
            e.line(dollars(label.precio) + "  Bs " + (label.precio * label.tasa).to_string());
            e.barcode(symbology, printable_code(symbology, label.codigo));
            e.line();
            // Inside the inner loop, so each copy is cut off; the next one centres itself again.
            // Without labels, or with copies at 0, the job is only the initialisation.
            finish(e);
        }
    }
    return e.take();
}

std::string test_page_job(const PrinterSettings& s, const Clock& clock) {
    EscPosEncoder e = start_job();
    title(e, s, "PRUEBA DE IMPRESIÓN");
    e.align(Align::Left).line("FECHA: " + clock.format_now("%d/%m/%Y %H:%M"));
    for (const auto& l : wrap(s.describe(), s.columns())) e.line(l);
    e.line("Papel: " + std::to_string(s.width_mm) + " mm, " + std::to_string(s.columns()) +
           " columnas");
    e.line("Acentos: á é í ó ú ü ñ Ñ ¿ ¡ €");
    e.line(rule(s));
    e.align(Align::Center).barcode(EscPosEncoder::Symbology::Code128, "VELMORA-POS");
    e.line();
    qr_of(e, s, "Velmora POS");
    finish(e);
    return e.take();
}

std::string drawer_pulse(const PrinterSettings& s) {
    // No initialisation here: these are the bare bytes that queue_job passes beside a ticket.
    // drawer_job puts the initialisation before them.
    return EscPosEncoder().pulse(s.drawer_pin, s.pulse_on_ms, s.pulse_off_ms).take();
}

std::string drawer_job(const PrinterSettings& s) { return start_job().raw(drawer_pulse(s)).take(); }

}  // namespace pos
