/*
 * Keeps one print queue, with its logger, clock and transport factory, in a single block with one
 * mutex, and turns each slip into a job on that queue. The print_* methods differ in label and
 * template: each hands queue_job a callback that gets the queue's current settings and answers the
 * job's bytes. The calls that may wait (stop, wait_drained, send_now) take what they need out of
 * the block and let go of the mutex first. Before start, and again after stop, there is no queue
 * and the print_* calls answer false.
 */
#include "core/documents/receipt_printer.h"

#include <mutex>

#include <spdlog/logger.h>

#include "core/base/clock.h"

namespace pos {
namespace {

struct Shared {
    std::mutex mutex;
    std::shared_ptr<PrintQueue> queue;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<const Clock> clock;
    PrintQueue::TransportFactory factory = make_transport;
};

Shared& shared() {
    static Shared s;
    return s;
}

// Renders with the printer's settings and queues; false when no printer is
// set or the job could not be kept.
template <class Render>
bool queue_job(const char* kind, const std::string& label, Render render, bool with_pulse = false) {
    Shared& s = shared();
    // Held while the slip is rendered, so set_clock and configure cannot change anything halfway
    // through. The mutex is not recursive: a render callback may call clock(), which takes no
    // lock, but not settings() or state().
    std::lock_guard lock(s.mutex);
    if (!s.queue) return false;
    const PrinterSettings settings = s.queue->settings();
    if (!settings.enabled()) return false;
    // Rendering is inside the try as well, so a QR that cannot be encoded is logged and answered
    // with false, like a failed enqueue.
    try {
        s.queue->enqueue(kind, label, render(settings),
                         with_pulse ? drawer_pulse(settings) : std::string());
        return true;
    } catch (const std::exception& e) {
        if (s.logger) s.logger->error("No se pudo poner en cola {} {}: {}", kind, label, e.what());
        return false;
    }
}

}  // namespace

void ReceiptPrinter::start(const std::filesystem::path& folder, const PrinterSettings& settings,
                           std::shared_ptr<spdlog::logger> logger,
                           PrintQueue::TransportFactory factory) {
    // The old queue is finished before the new one is built, as both may use the same folder. If
    // the constructor throws, no queue is left and printing stays off until the next start.
    stop();
    auto queue = std::make_shared<PrintQueue>(folder, settings, logger, factory);
    std::lock_guard lock(shared().mutex);
    shared().queue = std::move(queue);
    shared().logger = std::move(logger);
    shared().factory = std::move(factory);
}

void ReceiptPrinter::stop() {
    std::shared_ptr<PrintQueue> queue;
    {
        std::lock_guard lock(shared().mutex);
        // Moving leaves the shared pointer null, so slips sent from here on are refused while the
        // old queue winds down.
        queue = std::move(shared().queue);
    }
    if (queue) queue->stop();  // joins its thread outside the lock
}

void ReceiptPrinter::configure(const PrinterSettings& settings) {
    std::lock_guard lock(shared().mutex);
    if (shared().queue) shared().queue->configure(settings);
}

PrinterSettings ReceiptPrinter::settings() {
    std::lock_guard lock(shared().mutex);
    return shared().queue ? shared().queue->settings() : PrinterSettings{};
}

PrinterState ReceiptPrinter::state() {
    std::lock_guard lock(shared().mutex);
    return shared().queue ? shared().queue->state() : PrinterState{};
}

bool ReceiptPrinter::wait_drained(std::chrono::milliseconds timeout) {
    std::shared_ptr<PrintQueue> queue;
    {
        std::lock_guard lock(shared().mutex);
        queue = shared().queue;
    }
    // The copy keeps the queue alive if stop() runs during the wait; with no queue there is
    // nothing to wait for and the answer is true.
    return !queue || queue->wait_drained(timeout);
}

bool ReceiptPrinter::print_sale(const TicketData& ticket) {
    return queue_job(
        "ticket", ticket.codigo,
        [&](const PrinterSettings& s) {
            return sale_ticket_job(ticket, TicketCopy::Original, s, clock());
        },
        opens_drawer(ticket));
}

bool ReceiptPrinter::print_reprint(const TicketData& ticket) {
    return queue_job("reimpresion", ticket.codigo, [&](const PrinterSettings& s) {
        return sale_ticket_job(ticket, TicketCopy::Reprint, s, clock());
    });
}

bool ReceiptPrinter::print_order_slip(const OrderSlip& slip) {
    return queue_job(slip.es_comanda ? "comanda" : "precuenta", slip.mesa,
                     [&](const PrinterSettings& s) { return order_slip_job(slip, s, clock()); });
}

bool ReceiptPrinter::print_register_summary(const RegisterSummary& summary) {
    return queue_job(
        summary.cierre ? "cierre" : "apertura", summary.usuario,
        [&](const PrinterSettings& s) { return register_summary_job(summary, s, clock()); });
}

bool ReceiptPrinter::print_labels(const std::vector<LabelData>& labels, int copies,
                                  EscPosEncoder::Symbology symbology) {
    return queue_job(
        "etiquetas", std::to_string(labels.size()) + " productos",
        [&](const PrinterSettings& s) { return labels_job(labels, copies, symbology, s); });
}

TransportAnswer ReceiptPrinter::send_now(const PrinterSettings& settings,
                                         const std::string& bytes) {
    PrintQueue::TransportFactory factory;
    {
        std::lock_guard lock(shared().mutex);
        // A copy, so a slow printer does not hold up the print_* calls during the send.
        factory = shared().factory;
    }
    auto transport = factory(settings);
    if (!transport) {
        return {TransportAnswer::Status::Offline,
                "No hay impresora configurada: elija el tipo de conexión y guarde.",
                {}};
    }
    return transport->send(bytes, settings.status_polling);
}

void ReceiptPrinter::set_clock(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(shared().mutex);
    shared().clock = std::move(clock);
}

const Clock& ReceiptPrinter::clock() {
    // Read under the caller's lock or on its own: the pointer lives in the
    // shared block for as long as it is set.
    const auto& c = shared().clock;
    return c ? *c : Clock::system();
}

}  // namespace pos
