/*
 * Runs a throwaway print scheduler and collects what it prints. The constructor does all of the
 * setup in order: folder tree and permissions, backend script, two configuration files, spawning
 * cupsd, polling until it answers, then adding the queue. Afterwards a job travels through the
 * file system: the backend writes out/job.bin and wait_for_output polls for that path. The port is
 * picked once and shared by the configuration and server(), which the polling and lpadmin both
 * use. stop() ends the process after a failed start and in the destructor alike.
 */
#include "support/private_cups.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace pos::test {
namespace fs = std::filesystem;
namespace {

// The address leaves the port at 0, so bind lets the kernel pick an unused one and getsockname
// reads back which. The socket is closed so that cupsd can bind the port itself.
int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

void write_text(const fs::path& file, const std::string& text, fs::perms perms) {
    // The stream is a temporary, so the text is flushed and the file closed before its permissions
    // change.
    std::ofstream(file) << text;
    fs::permissions(file, perms);
}

// Returns the program's exit code, or -1 when it could not be spawned or was ended by a signal.
// The first argument is the program name and must be there.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto a : args) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // The child has its own copy of the arguments by now. The closing null pointer is in the list
    // too, and free accepts it.
    for (char* a : argv) std::free(a);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// lpstat -r exits 0 either way: its words tell whether the scheduler answers.
bool scheduler_running(const std::string& server) {
    const std::string cmd = "lpstat -h '" + server + "' -r 2>&1";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(cmd.c_str(), "r"), &pclose);
    if (!pipe) return false;
    std::string out;
    char buf[128];
    while (std::fgets(buf, sizeof buf, pipe.get()) != nullptr) out += buf;
    // The negative answer, "scheduler is not running", does not contain this phrase, so a plain
    // search tells the two apart.
    return out.find("scheduler is running") != std::string::npos;
}

// A file that cannot be opened gives an empty string, so the constructor can build its error
// message even when cupsd wrote no log.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

PrivateCups::PrivateCups(std::string queue) : dir_("velmora-cups"), queue_(std::move(queue)) {
    const fs::path root = dir_.path();
    const auto rwx_all = fs::perms::all;
    const auto r_x_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root, r_x_all);
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "out"}) {
        fs::create_directories(root / sub);
        // Set separately because the mode of a new folder is cut down by the umask. The backend
        // runs as lp and must be able to write to out.
        fs::permissions(root / sub, rwx_all);
    }
    // The loop above opened conf to everyone; this takes write access back from group and others.
    fs::permissions(root / "conf", r_x_all);
    // The programs cupsd runs: the system's, and the capture backend.
    fs::create_directories(root / "bin" / "backend");
    fs::permissions(root / "bin", r_x_all);
    fs::permissions(root / "bin" / "backend", r_x_all);
    // ServerBin points at this bin folder, so cupsd looks here for its helpers too. The links lead
    // to the installed ones, and a folder the system lacks is skipped.
    for (const char* sub : {"daemon", "filter", "notifier"})
        if (fs::exists(fs::path("/usr/lib/cups") / sub))
            fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, root / "bin" / sub);
    // Called without arguments, a backend lists its devices. Otherwise the job is the sixth
    // argument or standard input. It is written to job.bin.part and then renamed within the same
    // folder, so job.bin appears only when complete.
    write_text(root / "bin" / "backend" / "capture",
               "#!/bin/sh\n"
               "# argv: job user title copies options [file]; DEVICE_URI=capture:/path\n"
               "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
               "out=\"${DEVICE_URI#capture:}\"\n"
               "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
               "mv \"$out.part\" \"$out\"\n",
               r_x_all);

    port_ = free_loopback_port();
    const std::string r = root.string();
    // The policy asks for no user or password, which lets lpadmin add the queue unattended.
    write_text(root / "conf" / "cupsd.conf",
               "Listen 127.0.0.1:" + std::to_string(port_) +
                   "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                   "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                   "<Location /admin>\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                   fs::perms::others_read);
    write_text(root / "conf" / "cups-files.conf",
               "FileDevice Yes\nServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nCacheDir " +
                   r + "/cache\nStateDir " + r + "/state\nTempDir " + r + "/spool\nErrorLog " + r +
                   "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                   "/log/page_log\nServerBin " + r +
                   "/bin\nDataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup root\n",
               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                   fs::perms::others_read);

    // Named variables, because argv keeps pointers into both strings until the spawn.
    const std::string conf = r + "/conf/cupsd.conf";
    const std::string files = r + "/conf/cups-files.conf";
    // With -f cupsd stays in the foreground, so the spawned pid is the daemon itself and stop()
    // can signal and reap it.
    char* argv[] = {const_cast<char*>("cupsd"),
                    const_cast<char*>("-f"),
                    const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()),
                    const_cast<char*>("-s"),
                    const_cast<char*>(files.c_str()),
                    nullptr};
    // Its output goes nowhere: a daemon left behind must never hold the test
    // runner's pipes open (ctest waits for them to close).
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "cupsd", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) throw std::runtime_error("cupsd no se pudo iniciar (¿falta cups-daemon?)");
    pid_ = pid;
    // A loaded machine takes its time; the wait is bounded and a scheduler
    // that never answers ends the fixture with its log.
    bool running = false;
    // 400 pauses of 50 ms make the 20 s in the error message; the lpstat calls add their own time.
    for (int i = 0; i < 400 && !running; ++i) {
        running = scheduler_running(server());
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After -p, -E enables the queue and makes it accept jobs. No model is given, which leaves it
    // raw.
    const bool added = running && run({"lpadmin", "-h", server(), "-p", queue_, "-E", "-v",
                                       "capture:" + (root / "out" / "job.bin").string()}) == 0;
    if (!added) {
        // A constructor that throws gets no destructor call, so the daemon has to be ended here.
        stop();
        throw std::runtime_error(
            std::string(running ? "lpadmin falló: " : "cupsd no respondió en 20 s: ") +
            read_all(root / "log" / "error_log"));
    }
}

void PrivateCups::stop() noexcept {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Makes a second call return at once, without signalling a pid that may since belong to
    // another process.
    pid_ = -1;
}

PrivateCups::~PrivateCups() { stop(); }

std::string PrivateCups::server() const { return "127.0.0.1:" + std::to_string(port_); }

std::string PrivateCups::wait_for_output(std::chrono::milliseconds timeout) const {
    const fs::path out = dir_.path() / "out" / "job.bin";
    const auto end = std::chrono::steady_clock::now() + timeout;
    // A timeout of zero returns empty without looking for the file.
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(out)) return read_all(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

}  // namespace pos::test
