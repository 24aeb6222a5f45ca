#pragma once

// Writing and reading a file descriptor against a deadline, for the printer
// transports: a printer that stops taking bytes must never hold a job (or
// the thread that prints it) for longer than its time-out.

#include <chrono>
#include <string>
#include <string_view>

namespace pos::fd_io {

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadline_in(int ms);

// Writes every byte (the descriptor may be non-blocking). False when the
// deadline passed or the descriptor failed; `error` then says which.
bool write_all(int fd, std::string_view bytes, Deadline deadline, std::string& error);

// Waits for one byte; nothing read (-1) when none came before the deadline.
int read_byte(int fd, Deadline deadline);

// Reads until end of file or the deadline, discarding what comes.
void drain(int fd, Deadline deadline);

// Everything readable until end of file or the deadline.
std::string read_all(int fd, Deadline deadline);

// "Connection refused" and the like: strerror of errno's value.
std::string error_text(int err);

}  // namespace pos::fd_io
