/*
 * Moves bytes through a file descriptor until the work is done, the descriptor fails or a deadline
 * passes. The deadline is a fixed point on the steady clock, so retries after signals or partial
 * writes do not extend it, and setting the system's clock does not shift it. Waiting is done in
 * wait_for(), which the read and write loops share. The descriptor is left open for the caller to
 * close.
 */
#include "core/documents/fd_io.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pos::fd_io {
namespace {

// Milliseconds left, at least 0.
int left_ms(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The floor of 0 matters: poll() takes a negative time-out as "wait for ever".
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// True when `fd` became ready for `events` before the deadline.
bool wait_for(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left_ms(deadline));
        // poll() also answers here for a hang-up or an error; the read or write that follows then
        // reports it.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// One write that never raises SIGPIPE: a printer that hangs up (or an lp
// that died) must end the job with an error, not the program.
ssize_t write_some(int fd, const char* data, std::size_t size) {
    // Sockets can suppress the signal for each call. Pipes and devices answer ENOTSOCK and take
    // the longer way below.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0 || errno != ENOTSOCK) return sent;
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    // SIGPIPE is blocked for this thread only. One raised by the write stays pending and must be
    // collected before the old mask returns, or it would be delivered then.
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    const ssize_t n = ::write(fd, data, size);
    const int err = errno;
    if (n < 0 && err == EPIPE) {
        const timespec now{0, 0};
        sigtimedwait(&pipe_only, nullptr, &now);  // the pending SIGPIPE goes
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // The caller decides from errno, which the signal calls may have changed.
    errno = err;
    return n;
}

}  // namespace

Deadline deadline_in(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

std::string error_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view bytes, Deadline deadline, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write_some(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = error_text(errno);
            return false;
        }
        if (!wait_for(fd, POLLOUT, deadline)) {
            error = "tiempo de espera agotado tras " + std::to_string(done) + " de " +
                    std::to_string(bytes.size()) + " bytes";
            return false;
        }
    }
    return true;
}

// A byte comes back as 0 to 255, so -1 cannot be mistaken for data.
int read_byte(int fd, Deadline deadline) {
    while (wait_for(fd, POLLIN, deadline)) {
        unsigned char b = 0;
        const ssize_t n = ::read(fd, &b, 1);
        if (n == 1) return b;
        if (n == 0) return -1;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
    return -1;
}

std::string read_all(int fd, Deadline deadline) {
    std::string out;
    char buf[1024];
    while (wait_for(fd, POLLIN, deadline)) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    // What arrived before a failure or the deadline is still returned.
    return out;
}

void drain(int fd, Deadline deadline) { (void)read_all(fd, deadline); }

}  // namespace pos::fd_io
