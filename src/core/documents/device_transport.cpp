/*
 * Opens the printer's device node, writes the whole job against a deadline and closes it again,
 * turning each outcome into a Spanish message for the user with the system's own error text beside
 * it.
 */
#include "core/documents/device_transport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/documents/fd_io.h"

namespace pos {

TransportAnswer DeviceTransport::send(std::string_view bytes, bool /*ask_paper*/) {
    const std::string where = settings_.describe();
    const int fd = ::open(settings_.device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because building the strings below may change errno.
        const int err = errno;
        const std::string what =
            err == EACCES
                ? "No hay permiso para usar " + where + ": el usuario debe estar en el grupo lp."
                : "No se encontró " + where +
                      ": revise el cable USB y que la impresora esté encendida.";
        return {TransportAnswer::Status::Offline, what, fd_io::error_text(err)};
    }
    std::string error;
    // The deadline starts after the open and covers the whole job, not each write.
    const bool ok = fd_io::write_all(fd, bytes, fd_io::deadline_in(settings_.io_timeout_ms), error);
    ::close(fd);
    if (!ok) {
        return {TransportAnswer::Status::Offline,
                where + " dejó de responder: revise que esté encendida y tenga papel.", error};
    }
    return {TransportAnswer::Status::Printed, "Impreso en " + where + ".", {}};
}

}  // namespace pos
