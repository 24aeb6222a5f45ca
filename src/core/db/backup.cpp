#include "core/db/backup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/connection_errors.h"
#include "core/db/database_connection.h"

extern char** environ;

namespace pos {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry means the current folder.
        const fs::path candidate = (dir.empty() ? fs::path(".") : fs::path(dir)) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::system_error sys_error(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Opens `path` and moves the descriptor above the standard three, so that the
// child's redirections can never overwrite one another.
UniqueFd open_high(const fs::path& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) throw sys_error("open " + path.string());
    if (fd > 2) return UniqueFd(fd);
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (high < 0) throw sys_error("fcntl");
    return UniqueFd(high);
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw sys_error("write");
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string read_all_from_start(int fd) {
    std::string out;
    char buf[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        offset += n;
    }
    return out;
}

std::string trim(std::string text) {
    const auto last = text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos) return {};
    text.erase(last + 1);
    return text.substr(text.find_first_not_of(" \t\r\n"));
}

// A value in an option file, between double quotes with the client's escapes.
std::string option_value(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

// A private folder (mode 0700) for the dump's option file and error output;
// removed with its contents on every path.
class DumpWorkDir {
  public:
    DumpWorkDir() {
        std::string pattern = (fs::temp_directory_path() / "velmora-dump-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw sys_error("mkdtemp");
        dir_ = pattern;
    }
    DumpWorkDir(const DumpWorkDir&) = delete;
    DumpWorkDir& operator=(const DumpWorkDir&) = delete;
    ~DumpWorkDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A new file readable only by the owner.
    UniqueFd create(const std::string& name, fs::path* path_out = nullptr) {
        const fs::path path = dir_ / name;
        UniqueFd fd = open_high(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (path_out != nullptr) *path_out = path;
        return fd;
    }

  private:
    fs::path dir_;
};

class SpawnActions {
  public:
    SpawnActions() {
        if (int rc = posix_spawn_file_actions_init(&actions_); rc != 0) {
            throw std::system_error(rc, std::generic_category(), "posix_spawn_file_actions_init");
        }
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttr {
  public:
    SpawnAttr() {
        if (int rc = posix_spawnattr_init(&attr_); rc != 0) {
            throw std::system_error(rc, std::generic_category(), "posix_spawnattr_init");
        }
    }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
    posix_spawnattr_t* get() { return &attr_; }

  private:
    posix_spawnattr_t attr_;
};

// Runs `program` with `args`, stdin from /dev/null, stdout into out_fd and
// stderr into err_fd, and waits for it. Returns the wait status.
off_t written(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

// Waits for the child; one whose output stops growing for `stall_limit` is
// waiting on a server that does not answer (the dump program has no time-out
// of its own) and is ended. Sets `stalled` then.
int wait_watching(pid_t pid, int out_fd, std::chrono::seconds stall_limit, bool& stalled) {
    using clock = std::chrono::steady_clock;
    off_t last_size = written(out_fd);
    auto last_growth = clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) throw sys_error("waitpid");
        const off_t size = written(out_fd);
        if (size != last_size) {
            last_size = size;
            last_growth = clock::now();
        } else if (!stalled && clock::now() - last_growth >= stall_limit) {
            stalled = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int run_and_wait(const fs::path& program, const std::vector<std::string>& args, int out_fd,
                 int err_fd, std::chrono::seconds stall_limit, bool& stalled) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_fd, STDERR_FILENO);

    // The child starts with no blocked signals and SIGPIPE at its default,
    // whatever the GUI process set for itself.
    SpawnAttr attr;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(attr.get(), &none);
    posix_spawnattr_setsigdefault(attr.get(), &defaults);
    posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (int rc =
            posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(), environ);
        rc != 0) {
        throw std::system_error(rc, std::generic_category(), "mysqldump");
    }
    return wait_watching(pid, out_fd, stall_limit, stalled);
}

}  // namespace

Result dump_database(const ConnectionSettings& settings, const fs::path& file) {
    const auto program = find_on_path("mysqldump");
    if (!program) return {false, "mysqldump no encontrado"};

    // The password goes through a private option file, never the command
    // line, where any local user could read it.
    DumpWorkDir work;
    fs::path option_path;
    {
        UniqueFd opt = work.create("client.cnf", &option_path);
        write_all(opt.get(), "[client]\npassword=" + option_value(settings.password) + "\n");
    }
    UniqueFd err = work.create("stderr.txt");
    UniqueFd out = open_high(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const std::vector<std::string> args = {
        "mysqldump",
        "--defaults-extra-file=" + option_path.string(),
        "--host=" + settings.host,
        "--user=" + settings.user,
        "--port=" + std::to_string(settings.port),
        settings.database,
    };
    bool stalled = false;
    const int status = run_and_wait(*program, args, out.get(), err.get(),
                                    std::chrono::seconds{settings.read_timeout_s}, stalled);
    if (stalled) {
        return {false, server_stalled_message(settings.read_timeout_s, server_address(settings))};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {true, "Backup en: " + file.string()};
    }
    std::string text = trim(read_all_from_start(err.get()));
    if (text.empty()) {
        text = WIFEXITED(status)
                   ? "mysqldump terminó con código " + std::to_string(WEXITSTATUS(status))
                   : "mysqldump terminó por la señal " + std::to_string(WTERMSIG(status));
    }
    return {false, text};
}

}  // namespace pos
