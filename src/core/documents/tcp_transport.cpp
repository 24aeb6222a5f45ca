#include "core/documents/tcp_transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/documents/escpos_encoder.h"
#include "core/documents/fd_io.h"

namespace pos {
namespace {

// A printer that keeps the connection open after our half-close is given
// this long to read the last bytes before the socket goes.
constexpr int LINGER_MS = 300;
// The paper sensor answers at once when it answers at all.
constexpr int STATUS_WAIT_MS = 500;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A connected non-blocking socket, or -1 with `error` set.
int connect_before(const std::string& host, int port, int timeout_ms, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); r != 0) {
        error = gai_strerror(r);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, timeout_ms) == 1) {
                int so_error = 0;
                socklen_t len = sizeof so_error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
                if (so_error == 0) return fd;
                error = fd_io::error_text(so_error);
            } else {
                error = "sin respuesta en " + std::to_string(timeout_ms) + " ms";
            }
        } else {
            error = fd_io::error_text(errno);
        }
        ::close(fd);
    }
    return -1;
}

}  // namespace

TransportAnswer TcpTransport::send(std::string_view bytes, bool ask_paper) {
    const std::string where = settings_.describe();
    std::string error;
    Fd sock{connect_before(settings_.host, settings_.port, settings_.connect_timeout_ms, error)};
    if (sock.fd < 0) {
        return {
            TransportAnswer::Status::Offline,
            "No hay conexión con " + where + ": revise que esté encendida y conectada a la red.",
            error};
    }
    const int one = 1;
    ::setsockopt(sock.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto deadline = fd_io::deadline_in(settings_.io_timeout_ms);
    if (ask_paper) {
        std::string ask = EscPosEncoder().status_request(4).take();
        if (fd_io::write_all(sock.fd, ask, deadline, error) &&
            paper_out(fd_io::read_byte(sock.fd, fd_io::deadline_in(STATUS_WAIT_MS)))) {
            return {TransportAnswer::Status::PaperOut,
                    "A " + where + " se le acabó el papel: cambie el rollo.", "sensor de papel"};
        }
    }
    if (!fd_io::write_all(sock.fd, bytes, deadline, error)) {
        return {TransportAnswer::Status::Offline,
                where + " dejó de responder: revise que esté encendida y tenga papel.", error};
    }
    // Half-close, then let the printer read to the end: closing a socket with
    // unread answers in it resets the connection and loses the tail.
    ::shutdown(sock.fd, SHUT_WR);
    fd_io::drain(sock.fd, fd_io::deadline_in(LINGER_MS));
    return {TransportAnswer::Status::Printed, "Impreso en " + where + ".", {}};
}

}  // namespace pos
