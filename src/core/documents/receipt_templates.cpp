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

constexpr int QTY_COLUMNS = 5;
constexpr int AMOUNT_COLUMNS = 11;

std::string fit(const std::string& text, int columns) {
    return utf8_prefix(text, static_cast<std::size_t>(std::max(columns, 0)));
}

std::string padded(const std::string& text, int columns) {
    std::string out = fit(text, columns);
    out.append(static_cast<std::size_t>(columns) - utf8_length(out), ' ');
    return out;
}

std::string rule(const PrinterSettings& s) { return std::string(s.columns(), '-'); }

// A job's start: the printer reset, the code page chosen.
EscPosEncoder start_job() {
    EscPosEncoder e;
    e.init();
    return e;
}

// A title across the paper in double size (half as many columns).
void title(EscPosEncoder& e, const PrinterSettings& s, const std::string& text) {
    e.align(Align::Center).bold(true).double_size(true).line(fit(text, s.columns() / 2));
    e.double_size(false).bold(false);
}

void bold_line(EscPosEncoder& e, const std::string& text) { e.bold(true).line(text).bold(false); }

// The sale code as a QR, by the printer's command or drawn as dots.
void qr_of(EscPosEncoder& e, const PrinterSettings& s, const std::string& data) {
    e.align(Align::Center);
    if (s.qr_mode == PrinterSettings::QrMode::Raster)
        e.raster(qr_bitmap(data, s.width_mm == 58 ? 4 : 6));
    else
        e.qr(data, s.width_mm == 58 ? 5 : 6);
    e.line();
}

void finish(EscPosEncoder& e) { e.align(Align::Left).cut(EscPosEncoder::Cut::Partial); }

// The company as on the PDF ticket: the placeholder company without a
// configuration, "Mi Negocio" and "N/A" for the empty fields of one.
void company_header(EscPosEncoder& e, const PrinterSettings& s,
                    const std::optional<RowRecord>& config) {
    const RowRecord company =
        config && !config->empty()
            ? *config
            : RowRecord({{config_key::EMPRESA_NOMBRE, Value("Mi Negocio POS")},
                         {config_key::EMPRESA_RIF, Value("J-00000000-0")},
                         {config_key::EMPRESA_DIRECCION, Value("Calle Principal")},
                         {config_key::EMPRESA_TELEFONO, Value("0000-0000000")}});
    const auto field = [&](const char* key, const char* fallback) {
        const Value* v = company.find(key);
        const std::string text = v ? v->to_string() : std::string();
        return text.empty() ? std::string(fallback) : text;
    };
    title(e, s, field(config_key::EMPRESA_NOMBRE, "Mi Negocio"));
    const int c = s.columns();
    e.line(fit("RIF: " + field(config_key::EMPRESA_RIF, "N/A"), c));
    e.line(fit(field(config_key::EMPRESA_DIRECCION, "N/A"), c));
    e.line(fit("TEL: " + field(config_key::EMPRESA_TELEFONO, "N/A"), c));
    e.align(Align::Left).line();
}

std::string dollars(Money m) { return "$" + m.to_string(); }

}  // namespace

std::string two_columns(const std::string& left, const std::string& right, int columns) {
    const int right_len = static_cast<int>(utf8_length(right));
    const int room = std::max(columns - right_len - 1, 0);
    std::string l = fit(left, room);
    const int gap = columns - static_cast<int>(utf8_length(l)) - right_len;
    return l + std::string(static_cast<std::size_t>(std::max(gap, 1)), ' ') + right;
}

bool opens_drawer(const TicketData& ticket) { return ticket.tipo_venta == "Contado"; }

std::string sale_ticket_job(const TicketData& ticket, TicketCopy copy, const PrinterSettings& s,
                            const Clock& clock) {
    EscPosEncoder e = start_job();
    // The drawer opens while the ticket prints, so the change is ready.
    if (copy == TicketCopy::Original && opens_drawer(ticket))
        e.pulse(s.drawer_pin, s.pulse_on_ms, s.pulse_off_ms);
    company_header(e, s, ticket.config);
    const int c = s.columns();
    if (copy == TicketCopy::Reprint) e.align(Align::Center).bold(true).line("*** REIMPRESIÓN ***");
    e.align(Align::Left).bold(true).line(fit("TICKET: " + ticket.codigo, c)).bold(false);
    e.line("FECHA: " + clock.format_now("%d/%m/%Y %H:%M"));
    e.line(fit("CAJERO: " + ticket.cajero, c));
    if (!ticket.tipo_venta.empty()) e.line("TIPO: " + ticket.tipo_venta);
    e.line(rule(s));
    const int name_columns = c - QTY_COLUMNS - AMOUNT_COLUMNS;
    bold_line(e, padded("CANT", QTY_COLUMNS) + two_columns("PRODUCTO", "TOTAL", c - QTY_COLUMNS));
    for (const TicketLine& line : ticket.lineas) {
        e.line(padded(line.cantidad, QTY_COLUMNS) +
               two_columns(fit(line.nombre, name_columns), dollars(line.total), c - QTY_COLUMNS));
    }
    e.line(rule(s));
    bold_line(e, two_columns("TOTAL USD:", dollars(ticket.total), c));
    e.line(two_columns("TASA REF:", ticket.tasa.to_string(2) + " Bs/$", c));
    bold_line(e, two_columns("TOTAL BS:", (ticket.total * ticket.tasa).to_string(), c));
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
            e.bold(true).double_size(true).line(fit(qty + line.nombre, c / 2));
            e.double_size(false).bold(false);
        } else {
            e.line(two_columns(qty + line.nombre, dollars(line.cantidad * line.precio), c));
        }
    }
    e.line(rule(s));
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
        bold_line(e, two_columns("DIFERENCIA:", dollars(r.real - r.esperado), c));
    } else {
        bold_line(e, two_columns("MONTO INICIAL:", dollars(r.monto_inicial), c));
    }
    e.line(rule(s));
    e.line();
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
            finish(e);
        }
    }
    return e.take();
}

std::string test_page_job(const PrinterSettings& s, const Clock& clock) {
    EscPosEncoder e = start_job();
    title(e, s, "PRUEBA DE IMPRESIÓN");
    e.align(Align::Left).line("FECHA: " + clock.format_now("%d/%m/%Y %H:%M"));
    e.line(fit(s.describe(), s.columns()));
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

std::string drawer_job(const PrinterSettings& s) {
    return start_job().pulse(s.drawer_pin, s.pulse_on_ms, s.pulse_off_ms).take();
}

}  // namespace pos
