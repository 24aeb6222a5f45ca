#pragma once

// The till's receipt printer, process-wide: the shell starts it with the
// data folder and settings.json's printer, the screens hand it their slips.
// Every print_* call renders the slip at once (with the time it happened)
// and puts it on the on-disk queue, which prints it off the caller's
// thread; while no printer is set each one does nothing and answers false,
// the PDF documents being the till's only copy then. A failure to queue is
// logged, never thrown: the sale or the order it belongs to stands.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/documents/escpos_encoder.h"
#include "core/documents/print_queue.h"
#include "core/documents/receipt_templates.h"

namespace spdlog {
class logger;
}

namespace pos {

class Clock;

class ReceiptPrinter {
  public:
    ReceiptPrinter() = delete;

    // Starts the queue in `folder` (replacing a running one). Throws
    // std::filesystem::filesystem_error when the folder is unusable.
    static void start(const std::filesystem::path& folder, const PrinterSettings& settings,
                      std::shared_ptr<spdlog::logger> logger,
                      PrintQueue::TransportFactory factory = make_transport);
    // Stops the queue; its pending jobs stay on disk for the next start.
    static void stop();

    static void configure(const PrinterSettings& settings);
    static PrinterSettings settings();
    static PrinterState state();
    // Waits until every queued job has printed (tests, the benchmark).
    static bool wait_drained(std::chrono::milliseconds timeout);

    // The sale ticket; the drawer opens with it when cash was taken.
    static bool print_sale(const TicketData& ticket);
    // A copy from the sales history: marked as such, the drawer stays shut.
    static bool print_reprint(const TicketData& ticket);
    static bool print_order_slip(const OrderSlip& slip);
    static bool print_register_summary(const RegisterSummary& summary);
    static bool print_labels(const std::vector<LabelData>& labels, int copies,
                             EscPosEncoder::Symbology symbology);

    // Sent straight to the printer `settings` names, not queued, for the
    // settings screen's "Imprimir prueba" and "Abrir gaveta": the answer says
    // at once what happened. Blocks for at most the settings' time-outs.
    static TransportAnswer send_now(const PrinterSettings& settings, const std::string& bytes);

    // The time printed on the slips; nullptr restores the system clock.
    static void set_clock(std::shared_ptr<const Clock> clock);
    static const Clock& clock();
};

}  // namespace pos
