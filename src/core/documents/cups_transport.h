#pragma once

#include "core/documents/printer_settings.h"
#include "core/documents/printer_transport.h"

namespace pos {

// A raw job to a CUPS queue through the lp program (`lp -d QUEUE -o raw`,
// with `-h SERVER` when one is set): CUPS passes the bytes on unfiltered.
// The program is stopped when it does not finish within the time-out.
class CupsTransport final : public PrinterTransport {
  public:
    explicit CupsTransport(PrinterSettings settings) : settings_(std::move(settings)) {}
    TransportAnswer send(std::string_view bytes, bool ask_paper) override;

  private:
    PrinterSettings settings_;
};

}  // namespace pos
