#pragma once

#include "core/documents/printer_settings.h"
#include "core/documents/printer_transport.h"

namespace pos {

// Raw TCP to a network printer (port 9100): one connection per job, closed
// after the printer has read it.
class TcpTransport final : public PrinterTransport {
  public:
    explicit TcpTransport(PrinterSettings settings) : settings_(std::move(settings)) {}
    TransportAnswer send(std::string_view bytes, bool ask_paper) override;

  private:
    PrinterSettings settings_;
};

// The answer to DLE EOT 4 says the roll is out (bits 5 and 6).
inline bool paper_out(int status_byte) { return status_byte >= 0 && (status_byte & 0x60) != 0; }

}  // namespace pos
