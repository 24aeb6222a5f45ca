/*
 * Hands a job to CUPS by running the lp program and feeding it the bytes through a pipe. One send
 * spawns lp, writes the job, closes its input, collects what it says and then waits for its exit.
 * A single deadline covers these steps, so each has only the time the earlier ones left. Success
 * needs both a complete write and exit status 0.
 */
#include "core/documents/cups_transport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "core/documents/fd_io.h"

extern char** environ;

namespace pos {
namespace {

// Owns both descriptors; -1 marks a closed end, so closing twice is harmless and early returns
// leak nothing. O_CLOEXEC keeps lp from inheriting the originals, where its own copy of the
// input's write end would hide the end of the job.
struct Pipe {
    int fds[2] = {-1, -1};
    bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
    void close_end(int i) {
        if (fds[i] >= 0) ::close(fds[i]);
        fds[i] = -1;
    }
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
};

// The exit status of `pid`, or -1 when it had to be killed at the deadline.
int wait_until(pid_t pid, fd_io::Deadline deadline) {
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Death by a signal has no exit status, so it counts as a failure too.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TransportAnswer CupsTransport::send(std::string_view bytes, bool /*ask_paper*/) {
    const std::string where = settings_.describe();
    std::vector<std::string> args = {"lp", "-d", settings_.queue, "-o", "raw"};
    if (!settings_.cups_server.empty())
        args.insert(args.begin() + 1, {"-h", settings_.cups_server});
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Pipe in, err;
    if (!in.open() || !err.open())
        return {TransportAnswer::Status::Offline, "No se pudo enviar el trabajo a " + where + ".",
                fd_io::error_text(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (spawned != 0) {
        return {TransportAnswer::Status::Offline,
                "No se encontró el programa lp de CUPS: instale el paquete cups-client.",
                fd_io::error_text(spawned)};
    }
    // While the parent held the write end of err, reading it would not reach end of file after lp
    // exits.
    in.close_end(0);
    err.close_end(1);
    ::fcntl(in.fds[1], F_SETFL, O_NONBLOCK);

    const auto deadline = fd_io::deadline_in(settings_.io_timeout_ms);
    std::string error;
    const bool written = fd_io::write_all(in.fds[1], bytes, deadline, error);
    // End of input tells lp the job is complete, so this must come before reading its output and
    // waiting.
    in.close_end(1);
    const std::string said = fd_io::read_all(err.fds[0], deadline);
    const int status = wait_until(pid, deadline);
    if (!written || status != 0) {
        return {TransportAnswer::Status::Offline,
                "CUPS no aceptó el trabajo para " + where +
                    ": revise que la cola exista y acepte trabajos.",
                written ? said : error};
    }
    return {TransportAnswer::Status::Printed, "Enviado a " + where + ".", said};
}

}  // namespace pos
