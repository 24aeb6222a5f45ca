#include "core/db/backup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include "core/base/disk_errors.h"
#include "core/db/connection_errors.h"
#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "core/db/server_probe.h"

extern char** environ;

namespace pos {

namespace fs = std::filesystem;

namespace {

// Tries the PATH folders from left to right and returns the first regular file this process may
// execute. With "/usr/bin:/opt/bin" the loop tests /usr/bin first, cuts that entry off together
// with its colon, tests /opt/bin, and stops because no colon is left. An unset PATH gives an empty
// answer.
std::optional<fs::path> find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry means the current folder.
        const fs::path candidate = (dir.empty() ? fs::path(".") : fs::path(dir)) / program;
        // With an error code, a folder that is missing or unreadable simply fails the test and the
        // search goes on; the other overload would throw.
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Reads errno at the moment of the call, so it has to follow the failed system call before
// anything else can change errno.
std::system_error sys_error(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

// A failure on `path`, which the user's message names.
fs::filesystem_error path_error(const std::string& what, const fs::path& path) {
    return fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Sole owner of a descriptor, with -1 meaning none. A move leaves -1 in the source, so the
// descriptor is closed once, and with assignment deleted an object keeps what it holds until it is
// moved from or destroyed.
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
    if (fd < 0) throw path_error("open", path);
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
        // write may take only part of the data: of 10 bytes it may accept 4, and the next pass
        // then sends the other 6. An interrupted call is repeated with nothing removed.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw sys_error("write");
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The child writes through a duplicate that shares this descriptor's file position, so a plain
// read would start at the end. pread uses its own offset and begins at 0. A read error ends the
// loop and returns what was gathered so far.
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
    // Text made only of blanks becomes empty, which dump_database takes as "no message". Past this
    // point a non-blank character exists, so the search for the first one cannot fail.
    if (last == std::string::npos) return {};
    text.erase(last + 1);
    return text.substr(text.find_first_not_of(" \t\r\n"));
}

// A value in an option file, between double quotes with the client's escapes.
std::string option_value(const std::string& text) {
    std::string out = "\"";
    // Turns a"b\c into "a\"b\\c". Line breaks become two-character escapes, so a value stays on
    // its own line and cannot start another option.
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
        // TMPDIR as given: mkdtemp then names the folder that failed.
        const char* tmpdir = std::getenv("TMPDIR");
        const fs::path base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
        std::string pattern = (base / "velmora-dump-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw path_error("mkdtemp", pattern);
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
        // O_EXCL makes the open fail if the name already exists, so a name can be used once per
        // folder.
        UniqueFd fd = open_high(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (path_out != nullptr) *path_out = path;
        return fd;
    }

  private:
    fs::path dir_;
};

// Ties the init and destroy calls of the spawn actions to a scope. The posix_spawn family returns
// its error number instead of setting errno, which is why rc goes into the exception.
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
    // A failed fstat reads as size 0, and the watcher treats that like any other size.
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

// Starts `program` with `args`, stdin from /dev/null, stdout into out_fd and
// stderr into err_fd. 0, or the error number when it could not start.
int spawn(const fs::path& program, const std::vector<std::string>& args, int out_fd, int err_fd,
          pid_t& pid) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_fd, STDERR_FILENO);
    // Nothing else of this process: not its database sockets, which would
    // also hide which socket is the dump's own.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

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

    return posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(), environ);
}

// How often the watch asks the server about the dump.
constexpr std::chrono::milliseconds PROBE_EVERY{250};

// How a watched dump ended.
enum class Ending { exited, server_silent, lock_wait, no_progress };

struct Watched {
    int status = 0;
    Ending ending = Ending::exited;
    std::optional<ServerProbe::Session> session;  // the dump's, as last seen
};

bool is_lock_wait(const std::string& state) {
    return state.rfind("Waiting for", 0) == 0 && state.find("lock") != std::string::npos;
}

// The moment to end a dump that has written nothing for `quiet`, if it has
// come; how long the dump alone may stay silent is no measure of the server.
std::optional<Ending> verdict(std::chrono::steady_clock::duration quiet, const ServerProbe& probe,
                              std::chrono::seconds limit) {
    if (quiet < limit) return std::nullopt;
    if (std::chrono::steady_clock::now() - probe.last_answer() >= limit) {
        return Ending::server_silent;
    }
    if (probe.session() && is_lock_wait(probe.session()->state)) return Ending::lock_wait;
    if (quiet >= 2 * limit) return Ending::no_progress;
    return std::nullopt;
}

// Waits for the dump while asking the server how it and the dump's session
// fare; ends the dump when verdict() says so.
Watched watch(pid_t pid, int out_fd, int err_fd, ServerProbe& probe, std::chrono::seconds limit) {
    using clock = std::chrono::steady_clock;
    off_t last_size = -1;
    auto last_progress = clock::now();
    std::optional<int> port;
    auto next_port_look = clock::now();
    Watched out;
    for (;;) {
        const pid_t done = ::waitpid(pid, &out.status, WNOHANG);
        if (done == pid) return out;
        if (done < 0 && errno != EINTR) throw sys_error("waitpid");
        const off_t size = written(out_fd) + written(err_fd);
        if (size != last_size) {
            last_size = size;
            last_progress = clock::now();
        }
        // The kernel's socket table is long on a busy machine: looked at now
        // and then until the dump has connected.
        if (!port && clock::now() >= next_port_look) {
            port = tcp_client_port(pid);
            next_port_look = clock::now() + PROBE_EVERY;
        }
        probe.step(port);
        out.session = probe.session();
        if (const auto ending = verdict(clock::now() - last_progress, probe, limit)) {
            out.ending = *ending;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
            }
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The dump program writes this line last; a file without it was cut short.
bool ends_complete(int fd) {
    constexpr std::string_view CLOSING = "-- Dump completed";
    constexpr off_t TAIL = 256;
    const off_t size = written(fd);
    std::string tail(static_cast<std::size_t>(std::min(size, TAIL)), '\0');
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size()));
    return n == static_cast<ssize_t>(tail.size()) && tail.find(CLOSING) != std::string::npos;
}

// The file the dump is written into; removed unless kept.
class PartialFile {
  public:
    explicit PartialFile(fs::path path)
        : path_(std::move(path)), fd_(open_high(path_, O_RDWR | O_CREAT | O_TRUNC, 0600)) {}
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (kept_) return;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    int fd() const { return fd_.get(); }

    // On disk and under `final_name`; a crash leaves the old name or the new
    // one, never a half-renamed file.
    void keep_as(const fs::path& final_name) {
        if (::fsync(fd_.get()) != 0) throw path_error("fsync", path_);
        fs::rename(path_, final_name);
        kept_ = true;
        UniqueFd dir(::open(final_name.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) ::fsync(dir.get());
    }

  private:
    fs::path path_;
    UniqueFd fd_;
    bool kept_ = false;
};

// The base tables the InnoDB snapshot does not cover, by name.
std::vector<std::string> tables_outside_snapshot(DriverConnection& conn) {
    std::vector<std::string> out;
    for (const Row& r : MySQLCursor(conn)
                            .execute("SELECT TABLE_NAME FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = ? "
                                     "AND COALESCE(ENGINE, '') <> ? ORDER BY TABLE_NAME",
                                     {Value("BASE TABLE"), Value("InnoDB")})
                            .fetchall()) {
        out.push_back(r.at(0).to_string());
    }
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The code in the dump program's "Got error: 1045: ..." line, if any.
std::optional<unsigned> reported_code(const std::string& text) {
    constexpr std::string_view MARK = "Got error: ";
    const auto at = text.find(MARK);
    if (at == std::string::npos) return std::nullopt;
    unsigned code = 0;
    const char* begin = text.data() + at + MARK.size();
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), code);
    if (ec != std::errc() || end == begin) return std::nullopt;
    return code;
}

// Why the dump program failed on its own, in Spanish.
std::string program_failure(int status, const std::string& error_text,
                            const ConnectionSettings& settings) {
    if (const auto code = reported_code(error_text)) {
        if (auto text = connection_failure_text(*code, server_address(settings), settings.database))
            return *text;
    }
    const std::string how = WIFEXITED(status)
                                ? "terminó con el código " + std::to_string(WEXITSTATUS(status))
                                : "terminó por la señal " + std::to_string(WTERMSIG(status));
    return "El programa mysqldump " + how + "; el detalle quedó en el registro";
}

// What the watch found, in Spanish.
std::string watch_failure(const Watched& w, const ConnectionSettings& settings) {
    const std::string server = server_address(settings);
    const unsigned limit = settings.read_timeout_s;
    const std::string state =
        w.session && !w.session->state.empty() ? " (\"" + w.session->state + "\")" : std::string();
    switch (w.ending) {
        case Ending::server_silent:
            return server_stalled_message(limit, server);
        case Ending::lock_wait:
            return "El servidor de base de datos " + server + " responde, pero la copia esperó " +
                   std::to_string(limit) + " s un bloqueo de tabla que tiene otra conexión" +
                   state + ": vuelva a intentarlo cuando termine esa operación";
        case Ending::no_progress:
            return "El servidor de base de datos " + server +
                   " responde, pero la copia no avanzó en " + std::to_string(2 * limit) + " s" +
                   state + ": vuelva a intentarlo más tarde";
        case Ending::exited:
            break;
    }
    return {};
}

std::vector<std::string> dump_arguments(const ConnectionSettings& settings,
                                        const fs::path& option_file) {
    return {
        "mysqldump",
        "--defaults-extra-file=" + option_file.string(),
        "--host=" + settings.host,
        "--user=" + settings.user,
        "--port=" + std::to_string(settings.port),
        // One consistent snapshot of the InnoDB tables and no LOCK TABLES,
        // which would wait on every till's open sale and stop the shop.
        "--single-transaction",
        // The closing line tells a complete file, whatever an option file says.
        "--comments",
        settings.database,
    };
}

Result dump_with(const fs::path& program, const ConnectionSettings& settings, const fs::path& file,
                 spdlog::logger* log) {
    // The server must answer before anything is written; the same link then
    // watches the dump.
    ConnectOptions probe_options;
    probe_options.autocommit = true;
    probe_options.nonblocking = true;
    std::unique_ptr<DriverConnection> link;
    try {
        link = open_connection(settings, probe_options);
    } catch (const DbError& e) {
        if (log) log->error("Copia de seguridad: {}", error_for_log(e));
        return {false, backup_failed(e.what())};
    }
    const std::vector<std::string> outside = tables_outside_snapshot(*link);
    ServerProbe probe(std::move(link), settings.user, PROBE_EVERY);

    // The password goes through a private option file, never the command
    // line, where any local user could read it.
    DumpWorkDir work;
    fs::path option_path;
    {
        UniqueFd opt = work.create("client.cnf", &option_path);
        write_all(opt.get(), "[client]\npassword=" + option_value(settings.password) + "\n");
    }
    UniqueFd err = work.create("stderr.txt");
    fs::path partial_path = file;
    partial_path += ".part";
    PartialFile partial(partial_path);

    pid_t pid = 0;
    if (const int rc =
            spawn(program, dump_arguments(settings, option_path), partial.fd(), err.get(), pid);
        rc != 0) {
        if (log) log->error("No se pudo iniciar {}: {}", program.string(), std::strerror(rc));
        return {false, backup_failed("No se pudo iniciar el programa " + program.string() +
                                     "; el detalle quedó en el registro")};
    }
    const Watched w =
        watch(pid, partial.fd(), err.get(), probe, std::chrono::seconds{settings.read_timeout_s});
    const std::string error_text = trim(read_all_from_start(err.get()));
    if (log && !error_text.empty()) log->warn("mysqldump: {}", error_text);
    if (w.ending != Ending::exited) return {false, backup_failed(watch_failure(w, settings))};
    if (!WIFEXITED(w.status) || WEXITSTATUS(w.status) != 0) {
        return {false, backup_failed(program_failure(w.status, error_text, settings))};
    }
    if (!ends_complete(partial.fd())) {
        return {false,
                backup_failed("El archivo quedó incompleto: mysqldump terminó sin escribir su "
                              "línea de cierre (\"-- Dump completed\")")};
    }
    partial.keep_as(file);
    std::string message = "Backup en: " + file.string();
    if (outside.size() == 1) {
        message += "\nAviso: la tabla " + outside.front() +
                   " no es InnoDB: se copió fuera de la foto común de las demás y puede no "
                   "coincidir con ellas";
    } else if (!outside.empty()) {
        message += "\nAviso: las tablas " + joined(outside) +
                   " no son InnoDB: se copiaron fuera de la foto común de las demás y pueden no "
                   "coincidir con ellas";
    }
    return {true, message};
}

}  // namespace

std::string backup_failed(const std::string& reason) {
    return "No se pudo hacer la copia de seguridad (no se guardó ningún archivo). " + reason;
}

Result dump_database(const ConnectionSettings& settings, const fs::path& file,
                     spdlog::logger* log) {
    const auto program = find_on_path("mysqldump");
    if (!program) return {false, "mysqldump no encontrado"};
    try {
        return dump_with(*program, settings, file, log);
    } catch (const std::exception& e) {
        if (log) log->error("Copia de seguridad: {}", error_for_log(e));
        return {false, backup_failed(file_failure_text(e))};
    }
}

}  // namespace pos
