#pragma once

// What each printed slip looks like on the receipt printer, at 58 mm (32
// columns) or 80 mm (48 columns): the sale ticket and its reprint (with the
// same data as the PDF ticket), the restaurant's kitchen order and pre-bill,
// the register's opening and closing summaries, barcode labels, the test
// page and the drawer's own pulse. Each answers the whole job's bytes,
// starting with the printer's initialisation and ending with a cut.

#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/documents/escpos_encoder.h"
#include "core/documents/printer.h"
#include "core/documents/printer_settings.h"

namespace pos {

class Clock;

enum class TicketCopy { Original, Reprint };

// The drawer opens when cash was taken: a cash sale, never a credit sale
// and never a reprint.
bool opens_drawer(const TicketData& ticket);

// The ticket without the drawer's pulse: the queue sends that apart (see
// print_queue.h), and only with an original.
std::string sale_ticket_job(const TicketData& ticket, TicketCopy copy,
                            const PrinterSettings& settings, const Clock& clock);

struct SlipLine {
    Quantity cantidad;
    std::string nombre;
    Money precio;  // unit price
};

// The kitchen order (quantities and names) or the pre-bill (with prices and
// the total) of a table.
struct OrderSlip {
    std::string mesa;
    std::vector<SlipLine> lineas;
    Money total;
    bool es_comanda = false;
};

std::string order_slip_job(const OrderSlip& slip, const PrinterSettings& settings,
                           const Clock& clock);

// The register opened with an amount, or closed with the expected and the
// counted cash.
struct RegisterSummary {
    bool cierre = false;
    std::string usuario;
    Money monto_inicial;  // opening
    Money esperado;       // closing
    Money real;           // closing
};

std::string register_summary_job(const RegisterSummary& summary, const PrinterSettings& settings,
                                 const Clock& clock);

// One label: name, price in dollars and bolívares, the barcode of the code
// (already checked for the symbology, see barcode_rules.h).
struct LabelData {
    std::string nombre;
    Money precio;
    Rate tasa;
    std::string codigo;
};

// `copies` of each label, one after the other, each cut off.
std::string labels_job(const std::vector<LabelData>& labels, int copies,
                       EscPosEncoder::Symbology symbology, const PrinterSettings& settings);

// The test page: the settings in use, the Spanish letters, a barcode and a
// QR, so one look says whether the code page and the commands are right.
std::string test_page_job(const PrinterSettings& settings, const Clock& clock);

// The drawer's pulse command alone, and as a job of its own ("Abrir gaveta").
std::string drawer_pulse(const PrinterSettings& settings);
std::string drawer_job(const PrinterSettings& settings);

// A left text and a right text on one line of `columns`, the left one cut
// when both do not fit.
std::string two_columns(const std::string& left, const std::string& right, int columns);

}  // namespace pos
