#pragma once

// The documents the system hands to the user as files on the desktop, under
// Sistema_POS_Data: sale tickets, restaurant pre-bills and kitchen orders,
// sales reports (PDF) and the sales spreadsheet (XLSX).
//
// Every operation copies its arguments, starts one background thread that
// builds and writes the file, and returns at once. The thread touches no
// widget and no database. Its outcome is written to the log ("Ticket PDF
// generado: ..." or "Error PDF: ...") and handed to the caller twice: through
// the returned future (which may simply be dropped; it never blocks) and,
// when given, through `on_done`, which runs on the background thread (the
// shell wraps it with post_to_gui). Starting the thread may throw
// std::system_error; building the document never throws to the caller.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/base/sale_tab.h"
#include "core/db/db_value.h"
#include "core/documents/sale_summary.h"
#include "core/documents/ticket_data.h"
#include "core/records/caja_rows.h"

namespace spdlog {
class logger;
}

namespace pos {

class Clock;

struct PrintResult {
    bool ok = false;
    // The log line: "Ticket PDF generado: /…/Ticket_V-….pdf", "Error PDF: …".
    std::string message;
    // The file written; empty on failure.
    std::filesystem::path path;
};

using PrintCallback = std::function<void(const PrintResult&)>;

// The dates a sales report covers, YYYY-MM-DD; an empty end is open, and the
// report gives the date of its first (or last) sale there instead.
struct ReportPeriod {
    std::string desde;
    std::string hasta;
};

class PrintService {
  public:
    PrintService() = delete;

    // The sale ticket of `ticket`: the shop, the lines, the totals in USD and
    // in Bs at the sale's own rate (none without a known rate), the payment
    // lines with their references, the IGTF and the change.
    static std::future<PrintResult> generate_ticket(TicketData ticket, PrintCallback on_done = {});

    // The consolidated report of `ventas` for `periodo`: one row per sale
    // (its methods, and under it the payment lines, references, change and
    // IGTF when the method alone does not tell them), the totals, and what
    // each payment method brought in.
    static std::future<PrintResult> generate_sales_report(
        std::vector<SaleSummary> ventas, std::optional<RowRecord> config = std::nullopt,
        PrintCallback on_done = {}, ReportPeriod periodo = {});
    // The period line a report prints: "Período: del 01/03/2025 al
    // 03/03/2025" ("todas las ventas" when neither end is known).
    static std::string period_line(const ReportPeriod& periodo,
                                   const std::vector<SaleSummary>& ventas);

    // One row per sale: code, date and time, cashier, total USD, total Bs
    // ("---" without a known rate), methods, rate, the payment lines, the
    // change, the IGTF.
    static std::future<PrintResult> export_sales_to_excel(std::vector<SaleSummary> ventas,
                                                          PrintCallback on_done = {});

    // The Z summary of a closed register session, beside the sales reports
    // ("Cierre_Z_{session}_{date}.pdf").
    static std::future<PrintResult> generate_z_report(
        CajaResumen resumen, std::optional<RowRecord> config = std::nullopt,
        PrintCallback on_done = {});

    // Order lines: (product id, name, quantity, price, unit). The
    // configuration is accepted for symmetry and not printed.
    static std::future<PrintResult> generate_precuenta(
        std::string mesa, std::vector<Row> items, Money total,
        std::optional<RowRecord> config = std::nullopt, bool es_comanda = false,
        PrintCallback on_done = {});

    // Output folders: desktop_path()/Sistema_POS_Data/<kind>.
    static std::filesystem::path output_root();
    // The file a sale's PDF ticket is written to.
    static std::filesystem::path ticket_file(const std::string& codigo_venta);
    static constexpr const char* TICKETS_DIR = "Tickets_PDF";
    static constexpr const char* REPORTS_DIR = "Reportes_Exportados";
    static constexpr const char* EXCEL_DIR = "Reportes_Excel";
    static constexpr const char* PRECUENTAS_DIR = "Precuentas";
    static constexpr const char* COMANDAS_DIR = "Comandas";

    // Where the outcome lines go; nullptr restores spdlog's default logger.
    static void set_logger(std::shared_ptr<spdlog::logger> logger);
    // The time printed on documents and in file names; nullptr restores the
    // system clock. Each document reads the clock when its thread starts.
    static void set_clock(std::shared_ptr<const Clock> clock);

    // Waits until no document thread is running (shutdown, tests). False
    // when the time ran out first.
    static bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(30));
};

}  // namespace pos
