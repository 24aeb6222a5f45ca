/*
 * Builds the shop's documents (sale tickets, sales reports, Excel exports, cash closings and
 * restaurant slips) as files, each on a detached thread. The PrintService generators move their
 * data into a lambda and hand it to launch, which takes the current logger and clock, runs the
 * build function and turns its outcome into a PrintResult. The build functions lay out the
 * document, save it and answer its path; they report trouble by throwing. A static Jobs record,
 * guarded by its mutex, holds the logger, the clock and the count of running threads that
 * wait_idle watches.
 */
#include "core/documents/printer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/base/clock.h"
#include "core/base/config_keys.h"
#include "core/base/constants.h"
#include "core/base/paths.h"
#include "core/documents/pdf_layout.h"
#include "core/documents/xlsx_writer.h"
#include "core/documents/z_report.h"

namespace pos {
namespace fs = std::filesystem;
namespace {

using Align = PdfLayout::Align;
using Move = PdfLayout::Move;

// Shared by every document thread: who is running, where lines go, which clock.
struct Jobs {
    // Held around every use of the other members, and released while a document is built.
    std::mutex mutex;
    // Notified whenever the count goes down, whether a thread ended or could not be started.
    std::condition_variable idle;
    // Raised before the thread starts and lowered as its last act.
    int running = 0;
    // Null stands for spdlog's default logger.
    std::shared_ptr<spdlog::logger> logger;
    // Null stands for Clock::system().
    std::shared_ptr<const Clock> clock;
};

// A function static is built on first use, and once only even when several threads arrive
// together.
Jobs& jobs() {
    static Jobs j;
    return j;
}

// One reading of the clock per document, so the time printed on it and the
// one in its file name never straddle a second.
class FrozenClock final : public Clock {
  public:
    explicit FrozenClock(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point now() const override { return t_; }

  private:
    std::chrono::system_clock::time_point t_;
};

// Quantity times price with one decimal, rounded once from the exact product.
std::string one_decimal(Quantity q, Money price) {
    const WideInt exact = static_cast<WideInt>(q.thousandths()) * price.cents();  // 1e-5 $
    // A tenth of a dollar is 10000 of these units. 1.723 at $2.00 is 1723 * 200 = 344600, or 34.46
    // tenths, and prints as 3.4; rounding to cents first would give 3.45 and then 3.5.
    const auto tenths = static_cast<long long>(divide_half_away(exact, 10000));
    // The sign is handled apart because -3 / 10 is 0 and would lose it: -3 tenths prints as -0.3.
    const long long a = tenths < 0 ? -tenths : tenths;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%lld", tenths < 0 ? "-" : "", a / 10, a % 10);
    return buf;
}

// A missing key reads as empty text, so callers need to test for empty alone.
std::string text_of(const RowRecord& config, std::string_view key) {
    const Value* v = config.find(key);
    return v ? v->to_string() : std::string();
}

// Replaces the conversion's own exception with one that names the field and quotes the offending
// text, as in: Precio inválido: 'abc'. launch puts that text into the result's message.
Money money_of(const Value& v, const char* what) {
    try {
        return v.to_money();
    } catch (const std::exception&) {
        throw std::runtime_error(std::string(what) + " inválido: '" + v.to_string() + "'");
    }
}

Quantity quantity_of(const Value& v) {
    try {
        return v.to_quantity();
    } catch (const std::exception&) {
        throw std::runtime_error("Cantidad inválida: '" + v.to_string() + "'");
    }
}

// A name piece safe inside one folder: no separators.
std::string file_piece(std::string s, bool blanks_too) {
    for (char& c : s) {
        // With blanks_too, "Mesa 4/A" becomes "Mesa_4_A"; without it the blank stays and the
        // result is "Mesa 4_A".
        if (c == '/' || c == '\\' || (blanks_too && c == ' ')) c = '_';
    }
    return s;
}

fs::path prepare_folder(const char* kind) {
    const fs::path dir = PrintService::output_root() / kind;
    // A folder that already exists is no error; a real failure throws and ends up as the
    // document's error result.
    fs::create_directories(dir);
    return dir;
}

// Runs `build` (which answers the file written) on a thread of its own.
template <class Build>
std::future<PrintResult> launch(Build build, std::string ok_prefix, std::string error_prefix,
                                PrintCallback on_done) {
    // Copied under the lock at launch: a later set_logger or set_clock does not touch a document
    // already on its way, and the shared pointers keep both objects alive until the thread is done
    // with them.
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<const Clock> clock;
    {
        std::lock_guard lock(jobs().mutex);
        logger = jobs().logger ? jobs().logger : spdlog::default_logger();
        clock = jobs().clock;
        // Counted here and not inside the thread, so that wait_idle called right after launch
        // cannot see zero while the thread has yet to start.
        ++jobs().running;
    }
    auto promise = std::make_shared<std::promise<PrintResult>>();
    auto future = promise->get_future();
    try {
        std::thread([build = std::move(build), ok_prefix = std::move(ok_prefix),
                     error_prefix = std::move(error_prefix), on_done = std::move(on_done), logger,
                     clock, promise]() mutable {
            PrintResult result;
            // A failed build becomes a result whose message carries the reason, so the future
            // hands over a value and does not rethrow.
            try {
                const FrozenClock now((clock ? *clock : Clock::system()).now());
                result.path = build(now);
                result.ok = true;
                result.message = ok_prefix + result.path.string();
            } catch (const std::exception& e) {
                result.path.clear();
                result.message = error_prefix + e.what();
            }
            if (logger) {
                if (result.ok)
                    logger->info(result.message);
                else
                    logger->error(result.message);
            }
            // Runs on the document's thread without the mutex held, so the callback may launch
            // another document. It must not wait in wait_idle, which would count this very thread
            // and run out its time.
            if (on_done) {
                // An exception leaving the thread function would end the program, so the
                // callback's is logged and the result still reaches the future.
                try {
                    on_done(result);
                } catch (const std::exception& e) {
                    if (logger) logger->error("Error al avisar del documento: {}", e.what());
                }
            }
            // The order matters: the callback has returned before the future is ready, and the
            // future is ready before the count goes down. When wait_idle answers true, both are
            // done.
            promise->set_value(std::move(result));
            std::lock_guard lock(jobs().mutex);
            --jobs().running;
            jobs().idle.notify_all();
        }).detach();
    } catch (...) {
        // std::thread throws when the system cannot start one. The count is taken back, or
        // wait_idle would wait for a document that never began.
        std::lock_guard lock(jobs().mutex);
        --jobs().running;
        jobs().idle.notify_all();
        throw;
    }
    return future;
}

// Ticket and restaurant slips: 80 mm wide, 10 mm margins, 5 mm at the bottom.
void start_slip(PdfLayout& pdf, double height_mm) {
    // The margins must come before add_page. They leave 60 mm of width, which the columns fill: 10
    // + 30 + 20 on the ticket, 10 + 35 + 15 on the pre-bill.
    pdf.set_margins(10, 10, 10);
    pdf.set_auto_page_break(true, 5);
    pdf.add_page(80, height_mm);
}

// A Bs figure needs the sale's rate; without one it is not made up.
std::string bs_text(Money usd, Rate tasa) {
    return tasa.known() ? (usd * tasa).to_string() : std::string("---");
}

// An amount as the ticket prints it: "$2.60", "Bs 94.90".
std::string ticket_amount(Money amount, Currency moneda) {
    return (moneda == Currency::bs ? "Bs " : "$") + amount.to_string();
}

// A label at the left of the 60 mm table and its amount at the right edge.
void ticket_pair(PdfLayout& pdf, double height, const std::string& label, const std::string& amount,
                 const char* border = "") {
    // Both cells get the same border, so "T" draws one line across the whole table.
    pdf.cell(40, height, label, border);
    pdf.cell(20, height, amount, border, Move::Right, Align::Right);
    pdf.ln(height);
}

void ticket_payments(PdfLayout& pdf, const TicketData& ticket) {
    const Tender& tender = ticket.tender;
    // A credit sale shows this notice in place of the payments, even if the tender has lines.
    if (ticket.credito) {
        pdf.set_font("B", 8);
        pdf.cell(0, 5, "VENTA A CRÉDITO", "", Move::NextLine);
        return;
    }
    // Without payment lines the whole block is left out, the change included.
    if (tender.lines.empty()) return;
    pdf.set_font("B", 8);
    pdf.cell(60, 5, "FORMA DE PAGO", "B", Move::NextLine);
    pdf.ln(1);
    for (const PaymentLine& line : tender.lines) {
        // Chosen again on each turn, because a line with a reference leaves the font in small
        // italics.
        pdf.set_font("", 8);
        ticket_pair(pdf, 5, cut_on_word(line.metodo_nombre, 24),
                    ticket_amount(line.monto, line.moneda));
        if (!line.referencia.empty()) {
            pdf.set_font("I", 7);
            pdf.cell(0, 4, "Ref: " + line.referencia, "", Move::NextLine);
        }
    }
    if (tender.cambio > Money()) {
        pdf.set_font("B", 9);
        ticket_pair(pdf, 6, "CAMBIO:", ticket_amount(tender.cambio, tender.cambio_moneda));
    }
}

fs::path build_ticket(const Clock& clock, const TicketData& ticket) {
    const TicketCompany& empresa = ticket.empresa;
    PdfLayout pdf;
    // The page is 200 mm tall whatever the number of products; a longer ticket goes on to another
    // page of the same size through the automatic break.
    start_slip(pdf, 200);
    pdf.set_font("B", 12);
    pdf.cell(0, 8, empresa.nombre, "", Move::NextLine, Align::Center);
    pdf.set_font("", 8);
    pdf.cell(0, 4, "RIF: " + empresa.rif, "", Move::NextLine, Align::Center);
    pdf.cell(0, 4, empresa.direccion, "", Move::NextLine, Align::Center);
    pdf.cell(0, 4, "TEL: " + empresa.telefono, "", Move::NextLine, Align::Center);
    pdf.ln(5);
    pdf.set_font("B", 9);
    pdf.cell(0, 5, "TICKET: " + ticket.codigo, "", Move::NextLine);
    if (ticket.pendiente) pdf.cell(0, 5, PENDIENTE_DE_SINCRONIZAR, "", Move::NextLine);
    pdf.set_font("", 8);
    pdf.cell(0, 5, "FECHA: " + clock.format_now("%d/%m/%Y %H:%M"), "", Move::NextLine);
    pdf.cell(0, 5, "CAJERO: " + ticket.cajero, "", Move::NextLine);
    pdf.cell(0, 5, std::string("TIPO: ") + (ticket.credito ? "Crédito" : "Contado"), "",
             Move::NextLine);
    if (!ticket.cliente.empty())
        pdf.cell(0, 5, "CLIENTE: " + cut_on_word(ticket.cliente, 30), "", Move::NextLine);
    pdf.ln(5);

    pdf.set_font("B", 8);
    pdf.cell(10, 5, "CANT", "B");
    pdf.cell(30, 5, "PRODUCTO", "B");
    pdf.cell(20, 5, "TOTAL", "B", Move::Right, Align::Right);
    pdf.ln(6);
    pdf.set_font("", 8);
    for (const TicketLine& item : ticket.lineas) {
        pdf.cell(10, 5, item.cantidad);
        // cell does not wrap as multi_cell does, so the name is shortened for its 30 mm column.
        pdf.cell(30, 5, cut_on_word(item.nombre, 18));
        pdf.cell(20, 5, "$" + item.total.to_string(), "", Move::Right, Align::Right);
        pdf.ln(5);
    }
    pdf.ln(5);
    pdf.set_font("B", 10);
    ticket_pair(pdf, 7, "TOTAL USD:", "$" + ticket.total.to_string(), "T");
    // A sale without IGTF skips both rows. With a total of 10.00 and an IGTF of 0.30 they show
    // $0.30 and $10.30; the percentage joins the label when the ticket carries it.
    if (ticket.tender.igtf_usd > Money()) {
        pdf.set_font("", 8);
        const std::string tasa_igtf = ticket.igtf ? " " + ticket.igtf->to_string() + "%" : "";
        ticket_pair(pdf, 5, "IGTF" + tasa_igtf + ":", "$" + ticket.tender.igtf_usd.to_string());
        pdf.set_font("B", 10);
        ticket_pair(pdf, 7,
                    "TOTAL CON IGTF:", "$" + (ticket.total + ticket.tender.igtf_usd).to_string());
    }
    pdf.set_font("I", 8);
    ticket_pair(pdf, 5, "TASA REF:",
                ticket.tasa.known() ? ticket.tasa.to_string(2) + " Bs/$" : std::string("---"));
    pdf.set_font("B", 10);
    ticket_pair(pdf, 7, "TOTAL BS:", bs_text(ticket.total, ticket.tasa));
    pdf.ln(3);
    ticket_payments(pdf, ticket);
    pdf.ln(5);
    pdf.set_font("I", 8);
    pdf.cell(0, 5, "¡Gracias por su compra!", "", Move::NextLine, Align::Center);

    // Called for the folder alone, since ticket_file works out the path without touching the disk.
    // The name rests on the sale's code, so generating the same ticket again replaces its file.
    prepare_folder(PrintService::TICKETS_DIR);
    const fs::path file = PrintService::ticket_file(ticket.codigo);
    pdf.save(file);
    return file;
}

// "2025-03-01" as "01/03/2025"; other text as it is.
std::string day_of(const std::string& iso) {
    // Only the length and the two dashes are checked, and what follows the tenth character is
    // dropped: "2025-03-01 14:22" gives "01/03/2025" too.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
    return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

// What a report row's method column cannot say: several lines, the
// references, the change and the IGTF; empty when the method says it all.
std::string payment_detail(const SaleSummary& v) {
    const Tender& t = v.tender;
    const bool referenced = std::any_of(t.lines.begin(), t.lines.end(),
                                        [](const PaymentLine& l) { return !l.referencia.empty(); });
    // One plain payment line gives an empty text, and so no detail row in the report; the same
    // line with a reference, or a second line, gives one.
    if (t.lines.size() < 2 && !referenced && t.cambio <= Money() && t.igtf_usd <= Money())
        return {};
    std::string text = "Pagos: " + payments_text(t);
    if (const std::string cambio = change_text(t); !cambio.empty()) text += " · Cambio: " + cambio;
    if (t.igtf_usd > Money()) text += " · IGTF: " + format_currency(t.igtf_usd);
    return text;
}

fs::path build_report(const Clock& clock, const std::vector<SaleSummary>& ventas,
                      const std::optional<RowRecord>& config_in, const ReportPeriod& periodo) {
    RowRecord config = config_in.value_or(RowRecord{});
    if (config.empty()) config = RowRecord({{config_key::EMPRESA_NOMBRE, Value("Sistema POS")}});
    std::string empresa = text_of(config, config_key::EMPRESA_NOMBRE);
    // Reached as well by a record that lacks the name or has it blank, so the heading always shows
    // one.
    if (empresa.empty()) empresa = "Sistema POS";

    PdfLayout pdf;
    pdf.set_margins(10, 10, 10);
    pdf.set_auto_page_break(true, 20);
    pdf.add_page(210, 297);
    report_heading(pdf, "REPORTE CONSOLIDADO DE VENTAS", empresa,
                   clock.format_now("%d/%m/%Y %H:%M:%S"));
    pdf.set_font("B", 10);
    pdf.cell(0, 6, PrintService::period_line(periodo, ventas), "", Move::NextLine, Align::Center);
    pdf.ln(10);

    struct Column {
        const char* title;
        double width;
    };
    // A4 less its margins leaves 190 mm, and the widths add up to that: 35 + 38 + 30 + 25 + 27 +
    // 35. The rows and the totals below repeat these numbers by hand, so a width changed here must
    // be changed there as well.
    static constexpr Column columns[] = {{"CÓDIGO", 35},    {"FECHA", 38},    {"CAJERO", 30},
                                         {"TOTAL USD", 25}, {"TOTAL BS", 27}, {"MÉTODO", 35}};
    pdf.set_font("B", 9);
    pdf.set_fill_color(200, 200, 200);
    for (const auto& c : columns)
        pdf.cell(c.width, 8, c.title, "1", Move::Right, Align::Center, true);
    pdf.ln(8);

    for (const SaleSummary& v : ventas) {
        // Set for each sale, because the detail row of the one before may have left italics on.
        pdf.set_font("", 8);
        pdf.cell(35, 7, v.venta_codigo, "1");
        pdf.cell(38, 7, v.fecha_completa, "1");
        pdf.cell(30, 7, utf8_prefix(v.usuario_nombre, 18), "1");
        pdf.cell(25, 7, "$" + v.venta_total.to_string(), "1", Move::Right, Align::Right);
        pdf.cell(27, 7, v.total_bs ? v.total_bs->to_string() : std::string("---"), "1", Move::Right,
                 Align::Right);
        pdf.cell(35, 7, cut_on_word(methods_text(v), 22), "1", Move::Right, Align::Center);
        pdf.ln(7);
        // A lower second row under the sale, of 35 + 155 = 190 mm. The borders "LB" and "RB" leave
        // out the side between the two cells, so they look like one box.
        if (const std::string detail = payment_detail(v); !detail.empty()) {
            pdf.set_font("I", 7);
            pdf.cell(35, 5, "", "LB");
            pdf.cell(155, 5, cut_on_word(detail, 120), "RB", Move::NextLine);
        }
    }
    const SaleTotals totals = running_totals(ventas);
    pdf.ln(5);
    pdf.set_font("B", 10);
    // The sums under their columns.
    pdf.cell(103, 8, "TOTAL GENERAL DEL REPORTE:", "", Move::Right, Align::Right);
    // The label's 103 mm are the first three columns, 35 + 38 + 30. The fill is still the grey
    // chosen for the heading row.
    pdf.cell(25, 8, "$" + totals.usd.to_string(), "1", Move::Right, Align::Right, true);
    pdf.cell(27, 8, "Bs " + totals.bs.to_string(), "1", Move::Right, Align::Right, true);
    pdf.ln(8);

    const std::vector<MethodTotal> by_method = method_totals(ventas);
    // With no method to list, the title is left out too.
    if (!by_method.empty()) {
        pdf.ln(5);
        pdf.set_font("B", 9);
        pdf.cell(0, 6, "TOTALES POR FORMA DE PAGO", "", Move::NextLine);
        pdf.set_font("", 8);
        for (const MethodTotal& m : by_method) {
            pdf.cell(60, 6, m.metodo, "B");
            pdf.cell(35, 6, format_amount(m.monto, m.moneda), "B", Move::Right, Align::Right);
            pdf.ln(6);
        }
    }

    const fs::path file = prepare_folder(PrintService::REPORTS_DIR) /
                          ("Reporte_Ventas_" + clock.format_now("%Y%m%d_%H%M%S") + ".pdf");
    pdf.save(file);
    return file;
}

fs::path build_excel(const Clock& clock, const std::vector<SaleSummary>& ventas) {
    const fs::path file = prepare_folder(PrintService::EXCEL_DIR) /
                          ("Ventas_" + clock.format_now("%Y%m%d_%H%M%S") + ".xlsx");
    XlsxWriter book(file);
    static constexpr const char* headers[] = {"CÓDIGO",   "FECHA/HORA",  "CAJERO", "TOTAL USD",
                                              "TOTAL BS", "MÉTODO PAGO", "TASA",   "PAGOS",
                                              "CAMBIO",   "IGTF"};
    // Row 0 holds the headings, so sales start at row 1. A new heading also needs its own write in
    // the loop over the sales and a width, as the ranges below cover columns 0 to 9.
    constexpr std::uint16_t COLUMNS = std::size(headers);
    for (std::uint16_t c = 0; c < COLUMNS; ++c) book.write_text(0, c, headers[c], true);
    book.set_column_width(0, 2, 20);
    book.set_column_width(3, 6, 14);
    book.set_column_width(7, 7, 50);
    book.set_column_width(8, 9, 14);
    std::uint32_t row = 1;
    for (const SaleSummary& v : ventas) {
        book.write_text(row, 0, v.venta_codigo);
        book.write_text(row, 1, v.fecha_completa);
        book.write_text(row, 2, v.usuario_nombre);
        book.write_value(row, 3, Value(v.venta_total));
        // No rate, no bolívares: the cell says so rather than showing 0.
        if (v.total_bs)
            book.write_value(row, 4, Value(*v.total_bs));
        else
            book.write_text(row, 4, "---");
        book.write_text(row, 5, methods_text(v));
        // The cell is left unwritten for a sale whose rate is unknown.
        if (v.tasa_cambio.known()) book.write_value(row, 6, Value(v.tasa_cambio));
        book.write_text(row, 7, payments_text(v.tender));
        book.write_text(row, 8, change_text(v.tender));
        book.write_value(row, 9, Value(v.tender.igtf_usd));
        ++row;
    }
    // Closed before the path is answered, so that an exception thrown here reaches launch and the
    // export is reported as failed.
    book.close();
    return file;
}

fs::path build_precuenta(const Clock& clock, const std::string& mesa, const std::vector<Row>& items,
                         Money total, bool es_comanda) {
    PdfLayout pdf;
    // Tall enough to stay on one page: a pre-bill needs 61 mm plus 5 for each item, and 5 more are
    // kept free at the bottom. Three items take 81 of the 130 mm.
    start_slip(pdf, 100.0 + 10.0 * static_cast<double>(items.size()));
    pdf.set_font("B", 12);
    pdf.cell(0, 8, es_comanda ? "COMANDA DE COCINA" : "QUENARO POS", "", Move::NextLine,
             Align::Center);
    pdf.set_font("B", 14);
    pdf.cell(0, 10, utf8_upper(mesa), "", Move::NextLine, Align::Center);
    pdf.set_font("", 8);
    pdf.cell(0, 5, "FECHA: " + clock.format_now("%d/%m/%y %H:%M"), "", Move::NextLine,
             Align::Center);
    pdf.ln(3);

    pdf.set_font("B", 8);
    pdf.cell(10, 5, "CANT", "B");
    pdf.cell(35, 5, "PRODUCTO", "B");
    if (!es_comanda) pdf.cell(15, 5, "SUBTOTAL", "B", Move::Right, Align::Right);
    pdf.ln(6);
    pdf.set_font("", 9);
    for (const auto& item : items) {
        // The name is read from position 1, the quantity from 2 and the price from 3, so the size
        // is checked before any of them is touched. A short row stops the document, which is saved
        // only at the end.
        if (item.size() < 4) throw std::runtime_error("Línea de la orden incompleta");
        // Parsed for a kitchen slip too, where no amount is worked out, so an invalid quantity
        // stops either document. What gets printed is the text as it came.
        const Quantity cantidad = quantity_of(item[2]);
        pdf.cell(10, 6, item[2].to_string() + "x");
        pdf.cell(35, 6, utf8_prefix(item[1].to_string(), 20));
        if (!es_comanda) {
            // This rounding is for show: the total further down is the caller's figure and not a
            // sum of these, so the printed lines need not add up to it.
            pdf.cell(15, 6, "$" + one_decimal(cantidad, money_of(item[3], "Precio")), "",
                     Move::Right, Align::Right);
        }
        pdf.ln(5);
    }
    if (!es_comanda) {
        pdf.ln(4);
        pdf.set_font("B", 11);
        pdf.cell(40, 8, "TOTAL A PAGAR:", "T");
        pdf.cell(20, 8, "$" + total.to_string(), "T", Move::Right, Align::Right);
    }
    pdf.ln(10);
    pdf.set_font("I", 8);
    pdf.cell(0, 5, es_comanda ? "Buen Provecho" : "Documento no válido como factura", "",
             Move::NextLine, Align::Center);

    // "Mesa 4" at 14:30:05 gives Precuenta_Mesa_4_143005.pdf.
    const std::string stem = std::string(es_comanda ? "Comanda_" : "Precuenta_") +
                             file_piece(mesa, true) + "_" + clock.format_now("%H%M%S") + ".pdf";
    const fs::path file =
        prepare_folder(es_comanda ? PrintService::COMANDAS_DIR : PrintService::PRECUENTAS_DIR) /
        stem;
    pdf.save(file);
    return file;
}

}  // namespace

fs::path PrintService::output_root() { return desktop_path() / "Sistema_POS_Data"; }

// Only works out a path, so it can be asked for before the ticket exists. Separators in the code
// are replaced, which keeps the result a single name inside the tickets folder; blanks stay.
fs::path PrintService::ticket_file(const std::string& codigo_venta) {
    return output_root() / TICKETS_DIR / ("Ticket_" + file_piece(codigo_venta, false) + ".pdf");
}

// The period asked for comes first; an end left blank is filled with the earliest or latest day
// among the sales listed.
std::string PrintService::period_line(const ReportPeriod& periodo,
                                      const std::vector<SaleSummary>& ventas) {
    std::string first, last;  // the days of the sales listed, YYYY-MM-DD
    for (const SaleSummary& v : ventas) {
        const std::string day = v.fecha_completa.substr(0, 10);
        // A sale with no date is passed over: empty text sorts before any day and would wipe out
        // the first one found.
        if (day.empty()) continue;
        // Days written year first compare correctly as text. Sales of 2025-03-05 and 2025-03-02
        // give the 2nd as first; with `hasta` set to 2025-03-31 and `desde` blank, the line reads
        // "Período: del 02/03/2025 al 31/03/2025".
        if (first.empty() || day < first) first = day;
        if (last.empty() || day > last) last = day;
    }
    const std::string desde = periodo.desde.empty() ? first : periodo.desde;
    const std::string hasta = periodo.hasta.empty() ? last : periodo.hasta;
    // From here on, a blank end is one that was not asked for and that no dated sale could fill.
    if (desde.empty() && hasta.empty()) return "Período: todas las ventas";
    if (hasta.empty()) return "Período: desde el " + day_of(desde);
    if (desde.empty()) return "Período: hasta el " + day_of(hasta);
    if (desde == hasta) return "Período: " + day_of(desde);
    return "Período: del " + day_of(desde) + " al " + day_of(hasta);
}

// The data is moved into the lambda, so the thread owns it and nothing of the caller's has to
// outlive this call. The other generators work the same way.
std::future<PrintResult> PrintService::generate_ticket(TicketData ticket, PrintCallback on_done) {
    return launch(
        [ticket = std::move(ticket)](const Clock& clock) { return build_ticket(clock, ticket); },
        "Ticket PDF generado: ", "Error PDF: ", std::move(on_done));
}

std::future<PrintResult> PrintService::generate_sales_report(std::vector<SaleSummary> ventas,
                                                             std::optional<RowRecord> config,
                                                             PrintCallback on_done,
                                                             ReportPeriod periodo) {
    return launch(
        [ventas = std::move(ventas), config = std::move(config), periodo = std::move(periodo)](
            const Clock& clock) { return build_report(clock, ventas, config, periodo); },
        "Reporte exportado: ", "Error exportando reporte: ", std::move(on_done));
}

std::future<PrintResult> PrintService::export_sales_to_excel(std::vector<SaleSummary> ventas,
                                                             PrintCallback on_done) {
    return launch(
        [ventas = std::move(ventas)](const Clock& clock) { return build_excel(clock, ventas); },
        "Reporte Excel exportado: ", "Error exportando Excel: ", std::move(on_done));
}

std::future<PrintResult> PrintService::generate_z_report(CajaResumen resumen,
                                                         std::optional<RowRecord> config,
                                                         PrintCallback on_done) {
    return launch(
        [resumen = std::move(resumen), config = std::move(config)](const Clock& clock) {
            std::string empresa = config ? text_of(*config, config_key::EMPRESA_NOMBRE) : "";
            // A missing configuration and a blank name end in the same default, as in the sales
            // report.
            if (empresa.empty()) empresa = "Sistema POS";
            const fs::path file = prepare_folder(PrintService::REPORTS_DIR) /
                                  ("Cierre_Z_" + std::to_string(resumen.sesion_id) + "_" +
                                   clock.format_now("%Y%m%d_%H%M%S") + ".pdf");
            // Given the same frozen clock that dated the file name.
            write_z_report(resumen, empresa, clock, file);
            return file;
        },
        "Cierre Z generado: ", "Error generando el cierre Z: ", std::move(on_done));
}

std::future<PrintResult> PrintService::generate_precuenta(std::string mesa, std::vector<Row> items,
                                                          Money total,
                                                          std::optional<RowRecord> /*config*/,
                                                          bool es_comanda, PrintCallback on_done) {
    // es_comanda picks the success message here; in build_precuenta it decides the title, whether
    // amounts are shown, the closing line, the file name and the folder.
    return launch(
        [mesa = std::move(mesa), items = std::move(items), total, es_comanda](const Clock& clock) {
            return build_precuenta(clock, mesa, items, total, es_comanda);
        },
        // The restaurant slips log their success as plain information.
        es_comanda ? "Comanda generada: " : "Precuenta generada: ", "Error Impresión Restaurante: ",
        std::move(on_done));
}

void PrintService::set_logger(std::shared_ptr<spdlog::logger> logger) {
    // Takes effect from the next launch; documents under way keep the logger they were started
    // with.
    std::lock_guard lock(jobs().mutex);
    jobs().logger = std::move(logger);
}

void PrintService::set_clock(std::shared_ptr<const Clock> clock) {
    // As with the logger, a document under way keeps its clock, of which it takes a single
    // reading.
    std::lock_guard lock(jobs().mutex);
    jobs().clock = std::move(clock);
}

bool PrintService::wait_idle(std::chrono::milliseconds timeout) {
    // Answers false when the time runs out first. The wait is for the count to reach zero, so a
    // document launched meanwhile, even from a callback, prolongs it.
    std::unique_lock lock(jobs().mutex);
    return jobs().idle.wait_for(lock, timeout, [] { return jobs().running == 0; });
}

}  // namespace pos
