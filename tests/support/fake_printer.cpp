/*
 * Turns captured ESC/POS bytes into a list of printer events, and runs a loopback listener that
 * captures such bytes for tests. The decoder walks the buffer with one index, collects printable
 * characters into a pending line, and closes that line before it records another event or changes
 * the style. On the network side one background thread accepts connections, reads each to its end
 * and stores it as a job, while the test's thread switches the power, sets the paper or waits for
 * jobs. A mutex guards the state both threads touch, and a pipe wakes the background thread when
 * its listener changes or it must stop.
 */
#include "support/fake_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace pos::test {
namespace {

// PC858 bytes a Spanish ticket uses, as the printer's font draws them.
const std::map<unsigned char, std::string> SPANISH_LETTERS = {
    {0xA0, "á"}, {0x82, "é"}, {0xA1, "í"}, {0xA2, "ó"}, {0xA3, "ú"}, {0x81, "ü"},
    {0xA4, "ñ"}, {0xA5, "Ñ"}, {0xB5, "Á"}, {0x90, "É"}, {0xD6, "Í"}, {0xE0, "Ó"},
    {0xE9, "Ú"}, {0x9A, "Ü"}, {0xA8, "¿"}, {0xAD, "¡"}, {0xD5, "€"}, {0xF8, "°"},
};

// One use per buffer: the index, the current style and the pending line live in the object and
// carry over from one command to the next.
class Decoder {
  public:
    explicit Decoder(std::string_view b) : b_(b) {}

    // A last line without a line feed still counts, hence the flush after the loop. The index may
    // step past the end, so the loop tests with less-than.
    std::vector<PrinterEvent> run() {
        while (i_ < b_.size()) step();
        flush_text();
        return out_;
    }

  private:
    // A command that runs out of bytes ends the whole decoding here; decode_escpos catches the
    // exception.
    unsigned char at(std::size_t k) const {
        if (k >= b_.size()) throw std::runtime_error("orden cortada");
        return static_cast<unsigned char>(b_[k]);
    }
    PrinterEvent event(PrinterEvent::Kind kind) const {
        PrinterEvent e;
        e.kind = kind;
        return e;
    }
    // Pending text goes out first, so events keep the order of the bytes.
    void emit(PrinterEvent e) {
        flush_text();
        out_.push_back(std::move(e));
    }
    // The flag, not the string's length, says whether a line is pending: a bare line feed must
    // give an empty Text event. Without a line feed the text still becomes an event of its own, so
    // a style change in mid-line splits the line in two.
    void flush_text() {
        if (!has_text_) return;
        PrinterEvent e = event(PrinterEvent::Kind::Text);
        e.text = text_;
        e.align = align_;
        e.bold = bold_;
        e.double_size = double_;
        out_.push_back(std::move(e));
        text_.clear();
        has_text_ = false;
    }
    // Shows the bytes in hex, so ESC J reads "1B 4A ", then resumes right after them. Parameters
    // of an unknown command are not skipped: they are read as ordinary bytes.
    void unknown(std::size_t from, std::size_t length) {
        PrinterEvent e = event(PrinterEvent::Kind::Unknown);
        char buf[8];
        for (std::size_t k = from; k < from + length && k < b_.size(); ++k) {
            std::snprintf(buf, sizeof buf, "%02X ", at(k));
            e.text += buf;
        }
        emit(e);
        i_ = from + length;
    }

    void step() {
        const unsigned char c = at(i_);
        if (c == 0x1B) return esc();
        if (c == 0x1D) return gs();
        if (c == 0x10 && at(i_ + 1) == 0x04) {
            PrinterEvent e = event(PrinterEvent::Kind::Status);
            e.a = at(i_ + 2);
            emit(e);
            i_ += 3;
            return;
        }
        // Must come before the control-byte test below, which would otherwise report the line feed
        // as unknown.
        if (c == 0x0A) {
            has_text_ = true;
            flush_text();
            ++i_;
            return;
        }
        if (c < 0x20) return unknown(i_, 1);
        has_text_ = true;
        if (c < 0x80) {
            text_ += static_cast<char>(c);
        } else {
            // A high byte outside the table shows as U+FFFD, so a wrong code page is visible in
            // the text instead of vanishing.
            const auto it = SPANISH_LETTERS.find(c);
            text_ += it == SPANISH_LETTERS.end() ? "\xEF\xBF\xBD" : it->second;
        }
        ++i_;
    }

    void esc() {
        const unsigned char op = at(i_ + 1);
        switch (op) {
            case '@':
                // Emitting before the reset lets the pending text keep the style it was printed
                // with.
                emit(event(PrinterEvent::Kind::Init));
                align_ = 'L';
                bold_ = double_ = false;
                i_ += 2;
                return;
            case 't': {
                PrinterEvent e = event(PrinterEvent::Kind::CodePage);
                e.a = at(i_ + 2);
                emit(e);
                i_ += 3;
                return;
            }
            case 'a':
                flush_text();
                // The modulo accepts both the binary and the ASCII digit: 1 and '1' (49) both
                // leave 1, which is C.
                align_ = "LCR"[at(i_ + 2) % 3];
                i_ += 3;
                return;
            case 'E':
                flush_text();
                // Only the lowest bit counts, so 1 and '1' (49) turn bold on, 0 and '0' (48) turn
                // it off.
                bold_ = at(i_ + 2) & 1;
                i_ += 3;
                return;
            case 'd': {
                PrinterEvent e = event(PrinterEvent::Kind::Feed);
                e.a = at(i_ + 2);
                emit(e);
                i_ += 3;
                return;
            }
            case 'p': {
                PrinterEvent e = event(PrinterEvent::Kind::Pulse);
                // Zero or '0' selects pin 2, other values pin 5. Times travel in units of 2 ms:
                // bytes 25 and 250 become 50 on and 500 off.
                e.a = at(i_ + 2) == 0 || at(i_ + 2) == '0' ? 2 : 5;
                e.b = at(i_ + 3) * 2;
                e.c = at(i_ + 4) * 2;
                emit(e);
                i_ += 5;
                return;
            }
            default:
                return unknown(i_, 2);
        }
    }

    void gs() {
        const unsigned char op = at(i_ + 1);
        switch (op) {
            case '!':
                flush_text();
                // Any nonzero size counts as double; width and height are not told apart.
                double_ = at(i_ + 2) != 0;
                i_ += 3;
                return;
            case 'V': {
                const unsigned char m = at(i_ + 2);
                PrinterEvent e = event(PrinterEvent::Kind::Cut);
                e.partial = m == 1 || m == '1' || m == 66;
                emit(e);
                // From 65 up the cut carries one more byte, the feed distance, which has to be
                // skipped or it would be read as text.
                i_ += m >= 65 ? 4 : 3;
                return;
            }
            // Barcode height, width and caption position are skipped without an event, so tests
            // don't see them.
            case 'h':
            case 'w':
            case 'H':
                i_ += 3;
                return;
            case 'k':
                return barcode();
            case '(':
                return qr();
            case 'v':
                return raster();
            default:
                return unknown(i_, 2);
        }
    }

    void barcode() {
        const unsigned char m = at(i_ + 2);
        // Only the form with a length byte is decoded. Below 65 the data would end at a NUL
        // instead, and is left to be read as ordinary bytes.
        if (m < 65) return unknown(i_, 3);
        const std::size_t n = at(i_ + 3);
        PrinterEvent e = event(PrinterEvent::Kind::Barcode);
        // substr shortens silently at the end of the buffer; the check on the last data byte
        // further down is what rejects a truncated barcode.
        e.text = std::string(b_.substr(i_ + 4, n));
        if (m == 67) {
            e.symbology = "EAN-13";
        } else if (m == 73) {
            e.symbology = "Code 128";
            // Drops the code set B prefix, so the event holds the data as a scanner would give it.
            if (e.text.rfind("{B", 0) == 0) e.text.erase(0, 2);
        } else {
            e.symbology = "m=" + std::to_string(m);
        }
        (void)at(i_ + 3 + n);
        emit(e);
        i_ += 4 + n;
    }

    void qr() {
        if (at(i_ + 2) != 'k') return unknown(i_, 3);
        // The length is little-endian and counts everything after itself. Storing "V-1" has length
        // 6: three bytes before the data and three of data, so the command takes 5 + 6 = 11 bytes.
        const std::size_t size = at(i_ + 3) | (at(i_ + 4) << 8);
        const unsigned char fn = at(i_ + 6);
        if (fn == 'C') qr_size_ = at(i_ + 7);
        if (fn == 'P') qr_data_ = std::string(b_.substr(i_ + 8, size - 3));
        // Size and data come in earlier commands and are only remembered; the print command makes
        // the event. Printing again without storing repeats the same data.
        if (fn == 'Q') {
            PrinterEvent e = event(PrinterEvent::Kind::Qr);
            e.text = qr_data_;
            e.a = qr_size_;
            emit(e);
        }
        (void)at(i_ + 4 + size);
        i_ += 5 + size;
    }

    void raster() {
        if (at(i_ + 2) != '0') return unknown(i_, 3);
        // Width comes in bytes, height in dots, both little-endian. The event's width is thus a
        // multiple of 8: 22 bytes per row give 176 dots.
        const int row_bytes = at(i_ + 4) | (at(i_ + 5) << 8);
        const int rows = at(i_ + 6) | (at(i_ + 7) << 8);
        PrinterEvent e = event(PrinterEvent::Kind::Raster);
        e.a = row_bytes * 8;
        e.b = rows;
        const std::size_t start = i_ + 8;
        (void)at(start + static_cast<std::size_t>(row_bytes * rows) - 1);
        // The highest bit is the leftmost dot: x = 10 lies in byte 1 of its row, shifted right by
        // 5.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < row_bytes * 8; ++x)
                e.dots.push_back((at(start + y * row_bytes + x / 8) >> (7 - x % 8)) & 1);
        emit(e);
        i_ = start + static_cast<std::size_t>(row_bytes * rows);
    }

    std::string_view b_;
    std::size_t i_ = 0;
    std::vector<PrinterEvent> out_;
    std::string text_;
    bool has_text_ = false;
    char align_ = 'L';
    bool bold_ = false;
    bool double_ = false;
    int qr_size_ = 0;
    std::string qr_data_;
};

}  // namespace

std::string PrinterEvent::str() const {
    using K = Kind;
    switch (kind) {
        case K::Init:
            return "init";
        case K::CodePage:
            return "codepage " + std::to_string(a);
        case K::Text:
            // Style marks come before the bar, so a left-aligned plain line reads "L|text".
            return std::string(1, align) + (bold ? "*" : "") + (double_size ? "2" : "") + "|" +
                   text;
        case K::Feed:
            return "feed " + std::to_string(a);
        case K::Cut:
            return partial ? "cut partial" : "cut full";
        case K::Pulse:
            return "pulse pin " + std::to_string(a) + " on " + std::to_string(b) + " off " +
                   std::to_string(c);
        case K::Barcode:
            return "barcode " + symbology + " " + text;
        case K::Qr:
            return "qr " + text;
        case K::Raster:
            return "raster " + std::to_string(a) + "x" + std::to_string(b);
        case K::Status:
            return "status " + std::to_string(a);
        case K::Unknown:
            break;
    }
    return "unknown " + text;
}

// Never throws for a truncated command: the result is then a single Unknown event, and what was
// decoded before the cut is dropped.
std::vector<PrinterEvent> decode_escpos(std::string_view bytes) {
    try {
        return Decoder(bytes).run();
    } catch (const std::exception&) {
        PrinterEvent e;
        e.text = "orden cortada";
        return {e};
    }
}

std::vector<std::string> event_strings(const std::vector<PrinterEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.str());
    return out;
}

std::vector<std::string> text_lines(const std::vector<PrinterEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == PrinterEvent::Kind::Text) out.push_back(e.text);
    return out;
}

namespace {

// Port 0 lets the kernel choose. SO_REUSEADDR allows the same port to be bound again soon after
// earlier connections closed. The caller owns the returned descriptor.
int bound_listener(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        throw std::runtime_error("la impresora de prueba no pudo escuchar");
    }
    return fd;
}

}  // namespace

// The caller must hand the descriptor to close_listener.
int listen_and_never_read(int port) { return bound_listener(port); }

void close_listener(int fd) { ::close(fd); }

// The thread starts last because it polls both the pipe and the listener.
FakePrinter::FakePrinter() {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    listen_on(0);
    thread_ = std::thread([this] { serve(); });
}

// The byte ends the poll early. A job being received is finished first, so the join can wait until
// its sender hangs up or falls quiet.
FakePrinter::~FakePrinter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    (void)::write(wake_[1], "x", 1);
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void FakePrinter::listen_on(int port) {
    const int fd = bound_listener(port);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::lock_guard lock(mutex_);
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
}

// The shutdown stops new connections, but the serving thread does the closing, since it may be
// polling this very descriptor.
void FakePrinter::power_off() {
    std::lock_guard lock(mutex_);
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    (void)::write(wake_[1], "o", 1);
}

void FakePrinter::power_on() {
    {
        std::lock_guard lock(mutex_);
        if (listener_ >= 0) return;
    }
    // Called with the mutex released, because listen_on locks it itself.
    listen_on(port_);
    (void)::write(wake_[1], "n", 1);
}

void FakePrinter::set_paper(bool present) {
    std::lock_guard lock(mutex_);
    paper_ = present;
}

std::vector<FakePrinter::Job> FakePrinter::jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

std::size_t FakePrinter::job_count() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

bool FakePrinter::wait_for_jobs(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Jobs that arrived before the call count too; false means the time ran out with fewer than
    // count.
    return changed_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
}

void FakePrinter::clear() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

// Connections are served one after another. The listener is copied afresh on each pass, as the
// other thread may replace it.
void FakePrinter::serve() {
    for (;;) {
        int listener;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            listener = listener_;
        }
        pollfd p[2] = {{wake_[0], POLLIN, 0}, {listener, POLLIN, 0}};
        ::poll(p, listener >= 0 ? 2 : 1, 1000);
        if (p[0].revents & POLLIN) {
            char c = 0;
            (void)::read(wake_[0], &c, 1);
            if (c == 'o') {
                std::lock_guard lock(mutex_);
                ::close(listener_);
                listener_ = -1;
            }
            // The copied descriptor may just have been closed, so start over before looking at it.
            continue;
        }
        if (listener >= 0 && (p[1].revents & POLLIN)) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) take(client);
        }
    }
}

// One job: everything until the sender hangs up (or goes quiet for 5 s).
void FakePrinter::take(int client) {
    std::string bytes;
    // First byte not yet examined. A request needs three bytes; one split across two reads is
    // recognised when the rest arrives.
    std::size_t scanned = 0;
    char buf[4096];
    for (;;) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::read(client, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // A status request gets its byte at once, as the real-time command does.
        while (scanned + 2 < bytes.size()) {
            if (bytes[scanned] != 0x10 || bytes[scanned + 1] != 0x04) {
                ++scanned;
                continue;
            }
            bool paper;
            {
                std::lock_guard lock(mutex_);
                paper = paper_;
            }
            const unsigned char status = paper ? 0x12 : 0x72;
            (void)::send(client, &status, 1, MSG_NOSIGNAL);
            scanned += 3;
        }
    }
    ::close(client);
    std::lock_guard lock(mutex_);
    // A connection that sent nothing is stored as well, with empty bytes.
    jobs_.push_back({std::move(bytes), std::chrono::steady_clock::now()});
    changed_.notify_all();
}

}  // namespace pos::test
