#pragma once

// The ways a job reaches the receipt printer: raw TCP (port 9100), the USB
// printer class device file, or a raw CUPS job. Each waits a short,
// bounded time (the settings' connect and I/O time-outs) and answers what
// happened in words the cashier can act on; the system's own error text
// goes into `detail` for the log.

#include <memory>
#include <string>
#include <string_view>

namespace pos {

struct PrinterSettings;

struct TransportAnswer {
    enum class Status { Printed, Offline, PaperOut };
    Status status = Status::Offline;
    std::string message;  // Spanish, says what to do
    std::string detail;   // for the log

    bool printed() const { return status == Status::Printed; }
};

class PrinterTransport {
  public:
    virtual ~PrinterTransport() = default;
    // Sends the whole job. With `ask_paper`, a transport that can read the
    // printer's answer asks the paper sensor first (DLE EOT 4) and sends
    // nothing when the roll is out; a printer that does not answer in time
    // is printed to all the same.
    virtual TransportAnswer send(std::string_view bytes, bool ask_paper) = 0;
};

// The transport the settings name; nullptr for Kind::None.
std::unique_ptr<PrinterTransport> make_transport(const PrinterSettings& settings);

}  // namespace pos
