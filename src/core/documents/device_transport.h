#pragma once

#include "core/documents/printer_settings.h"
#include "core/documents/printer_transport.h"

namespace pos {

// The USB printer class device (/dev/usb/lp0): opened without blocking, so a
// printer that is off or unplugged answers at once instead of hanging.
class DeviceTransport final : public PrinterTransport {
  public:
    explicit DeviceTransport(PrinterSettings settings) : settings_(std::move(settings)) {}
    TransportAnswer send(std::string_view bytes, bool ask_paper) override;

  private:
    PrinterSettings settings_;
};

}  // namespace pos
