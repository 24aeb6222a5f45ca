#pragma once

// A disk that is full, for real: a child process mounts a tiny tmpfs over a
// folder in a mount namespace of its own (gone with the child), fills it to
// the last byte and runs the body there. Needs the right to make namespaces,
// which the test machines have (they run as root).

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace pos::test {

namespace full_disk_detail {

inline void fill(const std::filesystem::path& dir) {
    const int fd = ::open((dir / "relleno").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

inline void send(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace full_disk_detail

// What `body` answered when run with `dir` full (after `before_full` wrote
// what the disk held before); the reason when the child could not make the
// full disk.
inline std::string on_a_full_disk(
    const std::filesystem::path& dir,
    const std::function<std::string(const std::filesystem::path&)>& body,
    const std::function<void(const std::filesystem::path&)>& before_full = {}) {
    std::filesystem::create_directories(dir);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string answer;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            answer = std::string("no full disk: ") + std::strerror(errno);
        } else {
            if (before_full) before_full(dir);
            full_disk_detail::fill(dir);
            answer = body(dir);
        }
        full_disk_detail::send(pipe_fds[1], answer);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

}  // namespace pos::test
