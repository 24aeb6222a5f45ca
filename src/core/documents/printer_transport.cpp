/*
 * Picks the transport class for the configured printer kind and hands the caller sole ownership of
 * it.
 */
#include "core/documents/printer_transport.h"

#include "core/documents/cups_transport.h"
#include "core/documents/device_transport.h"
#include "core/documents/printer_settings.h"
#include "core/documents/tcp_transport.h"

namespace pos {

std::unique_ptr<PrinterTransport> make_transport(const PrinterSettings& settings) {
    switch (settings.kind) {
        case PrinterSettings::Kind::Network:
            return std::make_unique<TcpTransport>(settings);
        case PrinterSettings::Kind::Usb:
            return std::make_unique<DeviceTransport>(settings);
        case PrinterSettings::Kind::Cups:
            return std::make_unique<CupsTransport>(settings);
        case PrinterSettings::Kind::None:
            // With no printer configured the result is null, so callers must check it before
            // calling send.
            break;
    }
    return nullptr;
}

}  // namespace pos
