#pragma once

// The receipt printer's queue: every job is kept on disk in its own folder
// of the data folder until the printer has taken it, and printed by one
// thread of its own in the order the jobs came, so a sale never waits for
// the printer and a printer that is off, unplugged or out of paper only
// delays its tickets.
//
// On disk: NNNNNNNNNNNN.job (a header line of JSON, then the bytes), written
// whole under a temporary name, flushed and renamed; once the printer took
// it the file is renamed NNNNNNNNNNNN.printed, flushed too. A restart loads
// the .job files and prints them, never a .printed one. Only a process
// killed between the printer taking a job and that rename (no wait lies
// between the two) prints that one job again.
//
// A job may carry the drawer's pulse apart from its bytes: it goes out with
// them only while the job is fresh (PULSE_FRESH after it was made), so
// tickets printed late, when the printer comes back, do not open the drawer
// one after the other long after the cash was taken.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/documents/printer_settings.h"
#include "core/documents/printer_transport.h"

namespace spdlog {
class logger;
}

namespace pos {

struct PrintJob {
    std::uint64_t id = 0;
    std::string kind;             // "ticket", "reimpresion", "comanda", ...
    std::string label;            // what it is, for the log: the sale code, the table
    std::int64_t created_ms = 0;  // since the epoch, system clock
    std::string pulse;            // the drawer's pulse, sent first while fresh
    std::string bytes;
};

// What the cashier is shown before the next sale.
struct PrinterState {
    enum class Status { Disabled, Ready, Offline, PaperOut };
    Status status = Status::Disabled;
    std::size_t pending = 0;
    std::string message;  // Spanish; empty while ready
};

class PrintQueue {
  public:
    using TransportFactory =
        std::function<std::unique_ptr<PrinterTransport>(const PrinterSettings&)>;
    using SystemNow = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::milliseconds RETRY{1000};
    static constexpr std::chrono::milliseconds PULSE_FRESH{30000};
    static constexpr std::size_t PRINTED_KEPT = 200;

    // Loads the jobs left in `folder` (created when missing) and starts the
    // printing thread. Throws std::filesystem::filesystem_error when the
    // folder cannot be made or read.
    PrintQueue(std::filesystem::path folder, PrinterSettings settings,
               std::shared_ptr<spdlog::logger> logger, TransportFactory factory = make_transport,
               SystemNow now = &std::chrono::system_clock::now);
    ~PrintQueue();
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // Writes the job to disk (whole and flushed before this returns, so a
    // crash right after loses nothing) and wakes the printing thread; answers
    // its id. Throws std::runtime_error when the disk refuses it.
    std::uint64_t enqueue(std::string kind, std::string label, std::string bytes,
                          std::string pulse = {});

    // The printer for the next attempt (a change in the settings screen).
    void configure(const PrinterSettings& settings);
    PrinterSettings settings() const;
    PrinterState state() const;

    // Waits until no job is pending; false when the time ran out first.
    bool wait_drained(std::chrono::milliseconds timeout) const;
    // Ends the printing thread (a job being sent finishes first); the jobs
    // left stay on disk for the next start.
    void stop();

  private:
    void load();
    void run();
    void mark_printed(const PrintJob& job);
    void prune_printed();
    void set_state(PrinterState::Status status, std::string message, const std::string& detail);

    std::filesystem::path folder_;
    std::shared_ptr<spdlog::logger> logger_;
    TransportFactory factory_;
    SystemNow now_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PrinterSettings settings_;
    std::deque<PrintJob> jobs_;
    std::uint64_t next_id_ = 1;
    PrinterState::Status status_ = PrinterState::Status::Ready;
    std::string message_;
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;
};

}  // namespace pos
