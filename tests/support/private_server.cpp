/*
 * Runs a database server in a temporary folder through a shell script and controls it by signals.
 * The constructor starts it, reads its port and creates a TCP account, which settings() then hands
 * out; admin() goes through the Unix socket instead, so it works before that account exists.
 * paused_ tells the destructor whether the server must be woken before it is stopped.
 */
#include "support/private_server.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/db/driver_connection.h"
#include "support/test_database.h"

namespace pos::test {
namespace fs = std::filesystem;

namespace {

// Returns stdout and stderr together, so the script's own error text can end up in the exception
// when a start fails.
std::string run_script(const std::string& args) {
    const std::string cmd =
        std::string("bash '") + VELMORA_SOURCE_DIR + "/scripts/db_server.sh' " + args + " 2>&1";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(cmd.c_str(), "r"), &pclose);
    if (!pipe) throw std::runtime_error("cannot run db_server.sh");
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get()) != nullptr) out += buf;
    return out;
}

}  // namespace

PrivateServer::PrivateServer() {
    char pattern[] = "/tmp/velmora-private-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    const std::string out = run_script("start '" + (dir_ / "db").string() + "'");
    try {
        // Takes the last line as the port. For "ready\n3307\n" the search starts at index 9,
        // skipping the final newline, finds the one at 5 and parses "3307\n". With no earlier
        // newline, npos + 1 is 0 and the whole text is parsed; empty output makes stoi throw.
        port_ = std::stoi(out.substr(out.find_last_of('\n', out.size() - 2) + 1));
    } catch (const std::exception&) {
        throw std::runtime_error("private server did not start: " + out);
    }
    password_ = "pw_" + unique_suffix();
    admin("CREATE USER 'velmora_p'@'127.0.0.1' IDENTIFIED BY '" + password_ + "'");
    admin("GRANT ALL PRIVILEGES ON *.* TO 'velmora_p'@'127.0.0.1'");
}

PrivateServer::~PrivateServer() {
    // A process held by SIGSTOP cannot act on an orderly stop request, so it is continued first.
    if (paused_) resume();
    run_script("stop '" + (dir_ / "db").string() + "'");
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

ConnectionSettings PrivateServer::settings(const std::string& database) const {
    ConnectionSettings s;
    s.host = "127.0.0.1";
    s.port = port_;
    s.user = "velmora_p";
    s.password = password_;
    s.database = database;
    return s;
}

void PrivateServer::admin(std::string_view sql) const {
    MYSQL* m = mysql_init(nullptr);
    const passwd* me = getpwuid(getuid());
    const std::string socket = (dir_ / "db" / "mysqld.sock").string();
    if (mysql_real_connect(m, "localhost", me->pw_name, nullptr, nullptr, 0, socket.c_str(), 0) ==
        nullptr) {
        // Code and message live in the handle, so they are read before mysql_close frees it.
        DbError error(mysql_errno(m), mysql_error(m));
        mysql_close(m);
        throw error;
    }
    DriverConnection conn(m);
    MySQLCursor(conn).execute(sql);
}

int PrivateServer::pid() const {
    std::ifstream in(dir_ / "db" / "mysqld.pid");
    int pid = 0;
    in >> pid;
    // Also keeps 0 and negative numbers away from kill, which would signal whole process groups
    // instead of one server.
    if (pid <= 0) throw std::runtime_error("private server has no pid file");
    return pid;
}

void PrivateServer::pause() {
    ::kill(pid(), SIGSTOP);
    paused_ = true;
}

void PrivateServer::resume() {
    ::kill(pid(), SIGCONT);
    paused_ = false;
}

}  // namespace pos::test
