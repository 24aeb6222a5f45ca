/*
 * Asks the server for its session list again and again on one non-blocking connection, and picks
 * out the session of a given user and client port. The caller drives it: each step either starts a
 * question once the interval has passed or polls the socket without waiting and hands the library
 * what is ready. A question goes from idle through querying and storing back to idle, and a
 * failure on the way ends in broken, which is final. The port to look for can be found from a
 * process id by matching its open sockets with the kernel's TCP tables.
 */
#include "core/db/server_probe.h"

#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "core/db/driver_connection.h"

namespace pos {

namespace {

// Every session the account may see; the one wanted is picked here, so the
// question needs no value spliced into it.
constexpr std::string_view SESSIONS_SQL =
    "SELECT USER, HOST, COMMAND, STATE, TIME FROM information_schema.PROCESSLIST";

// A NULL column gives an empty string; the length comes from the library, so a zero byte inside a
// value does not cut it.
std::string text_at(char** row, unsigned long* lengths, unsigned i) {
    return row[i] == nullptr ? std::string() : std::string(row[i], lengths[i]);
}

// The size test comes first, as the subtraction would wrap on a text shorter than the tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The clock starts at construction, so the first question goes out one full interval later.
ServerProbe::ServerProbe(std::unique_ptr<DriverConnection> conn, std::string user,
                         std::chrono::milliseconds every)
    : conn_(std::move(conn)),
      user_(std::move(user)),
      every_(every),
      last_answer_(std::chrono::steady_clock::now()) {}

ServerProbe::~ServerProbe() {
    if (phase_ != Phase::querying && phase_ != Phase::storing) return;
    // A question left open: cutting the socket makes the library's next step
    // fail at once instead of waiting for a server that may never answer.
    ::shutdown(mysql_get_socket(conn_->handle()), SHUT_RDWR);
    for (int rounds = 0; rounds < 100 && (phase_ == Phase::querying || phase_ == Phase::storing);
         ++rounds) {
        // The awaited bits are passed as if the socket were ready: after the shutdown there is
        // nothing to poll for. The round limit keeps the destructor finite.
        carry_on(waiting_for_ & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE));
    }
}

// A port once given is kept when later calls pass none.
void ServerProbe::step(std::optional<int> client_port) {
    if (client_port) port_ = client_port;
    if (phase_ == Phase::broken) return;
    if (phase_ == Phase::idle) {
        if (std::chrono::steady_clock::now() - last_answer_ >= every_) ask();
        return;
    }
    if (const int ready = ready_events(); ready != 0) carry_on(ready);
}

void ServerProbe::ask() {
    waiting_for_ = mysql_real_query_start(&query_failed_, conn_->handle(), SESSIONS_SQL.data(),
                                          SESSIONS_SQL.size());
    phase_ = Phase::querying;
    // Zero means the library finished without waiting, so the next stage starts at once.
    if (waiting_for_ == 0) carry_on(0);
}

// Whether the socket is ready for what the library waits on; 0 when not yet.
int ServerProbe::ready_events() const {
    pollfd p{mysql_get_socket(conn_->handle()), 0, 0};
    if (waiting_for_ & MYSQL_WAIT_READ) p.events |= POLLIN;
    if (waiting_for_ & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
    if (waiting_for_ & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
    if (p.events == 0 || ::poll(&p, 1, 0) <= 0) return 0;
    int ready = 0;
    // A hang-up or error counts as readable and writable, so the library runs into the failure
    // itself instead of waiting on.
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_READ;
    if (p.revents & (POLLOUT | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_WRITE;
    if (p.revents & POLLPRI) ready |= MYSQL_WAIT_EXCEPT;
    return ready & (waiting_for_ | MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
}

// One step of the library's work, `ready` saying what the socket allows.
void ServerProbe::carry_on(int ready) {
    MYSQL* m = conn_->handle();
    if (phase_ == Phase::querying) {
        // The continue call is allowed only while the start call is still pending; with nothing
        // awaited its result is already in.
        if (waiting_for_ != 0) waiting_for_ = mysql_real_query_cont(&query_failed_, m, ready);
        if (waiting_for_ != 0) return;
        if (query_failed_ != 0) {
            phase_ = Phase::broken;
            return;
        }
        phase_ = Phase::storing;
        waiting_for_ = mysql_store_result_start(&result_, m);
    } else if (phase_ == Phase::storing) {
        waiting_for_ = mysql_store_result_cont(&result_, m, ready);
    }
    // Also reached straight from the query stage when the result is there at once. The exchange
    // empties the member, so it never points at a freed result.
    if (phase_ == Phase::storing && waiting_for_ == 0) take_rows(std::exchange(result_, nullptr));
}

void ServerProbe::take_rows(MYSQL_RES* result) {
    // A SELECT that succeeds yields a result set even without rows, so null means failure.
    if (result == nullptr) {
        phase_ = Phase::broken;
        return;
    }
    last_answer_ = std::chrono::steady_clock::now();
    phase_ = Phase::idle;
    session_.reset();
    // The colon belongs to the tail: ":1234" does not match a host ending in ":51234".
    const std::string host_tail = port_ ? ":" + std::to_string(*port_) : std::string();
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        unsigned long* lengths = mysql_fetch_lengths(result);
        if (!port_ || text_at(row, lengths, 0) != user_ ||
            !ends_with(text_at(row, lengths, 1), host_tail)) {
            continue;
        }
        // The leading "0" lets an empty or NULL time read as 0, while "17" becomes "017", still 17
        // in base ten.
        session_ = Session{text_at(row, lengths, 2), text_at(row, lengths, 3),
                           std::stoll("0" + text_at(row, lengths, 4))};
    }
    mysql_free_result(result);
}

// ---------------------------------------------------------------------------

namespace {

// The inodes of the sockets `pid` holds open.
std::set<unsigned long> socket_inodes(pid_t pid) {
    std::set<unsigned long> out;
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        constexpr std::string_view PREFIX = "socket:[";
        if (!ec && target.rfind(PREFIX, 0) == 0) {
            // For "socket:[8123]" the number parser starts at 8 and stops at the bracket, giving
            // 8123.
            out.insert(std::stoul(target.substr(PREFIX.size())));
        }
    }
    return out;
}

}  // namespace

std::optional<int> tcp_client_port(pid_t pid) {
    const std::set<unsigned long> inodes = socket_inodes(pid);
    if (inodes.empty()) return std::nullopt;
    constexpr std::string_view ESTABLISHED = "01";
    for (const char* table : {"tcp", "tcp6"}) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                  uid >> timeout >> inode)) {
                continue;
            }
            if (state != ESTABLISHED || inodes.count(inode) == 0) continue;
            const auto colon = local.rfind(':');
            // The port is written in hexadecimal: "C822" is 51234.
            if (colon != std::string::npos) return std::stoi(local.substr(colon + 1), nullptr, 16);
        }
    }
    return std::nullopt;
}

}  // namespace pos
