#pragma once

// A receipt printer for the tests: a real TCP listener on the loopback
// (port 9100's part played on a free port) that takes one job per
// connection, answers the paper sensor (DLE EOT), and decodes what it got
// into events: text lines with their alignment, bold and size, cuts, drawer
// pulses with pin and times, barcodes, QR symbols and raster images.
//
// The decoder reads the Spanish letters with a table of its own (PC858's
// bytes as a printer's font draws them), so a letter the program sends to
// the wrong byte reads back as another letter.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pos::test {

struct PrinterEvent {
    enum class Kind {
        Init,
        CodePage,
        Text,
        Feed,
        Cut,
        Pulse,
        Barcode,
        Qr,
        Raster,
        Status,
        Unknown
    };
    Kind kind = Kind::Unknown;
    std::string text;  // the line (UTF-8), the barcode's or QR's data
    char align = 'L';  // L, C, R
    bool bold = false;
    bool double_size = false;
    int a = 0, b = 0, c = 0;  // code page; feed lines; pulse pin, on ms, off ms; raster w, h
    bool partial = false;     // a cut
    std::string symbology;    // "EAN-13", "Code 128"
    std::vector<bool> dots;   // a raster image, row by row

    // One line that says it all: "C*2|MI NEGOCIO", "cut partial",
    // "pulse pin 2 on 50 off 500", "barcode EAN-13 7591234567890",
    // "qr V-1", "raster 174x174".
    std::string str() const;
};

std::vector<PrinterEvent> decode_escpos(std::string_view bytes);
std::vector<std::string> event_strings(const std::vector<PrinterEvent>& events);
// The lines of text only.
std::vector<std::string> text_lines(const std::vector<PrinterEvent>& events);

class FakePrinter {
  public:
    struct Job {
        std::string bytes;
        std::chrono::steady_clock::time_point received;  // when the sender hung up
        std::vector<PrinterEvent> events() const { return decode_escpos(bytes); }
    };

    FakePrinter();  // listening, with paper
    ~FakePrinter();
    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;

    int port() const { return port_; }
    // Off: the port refuses connections. On again: the same port listens.
    void power_off();
    void power_on();
    // Without paper the sensor answers "paper end" (and the bytes still come
    // in, as a printer buffers them).
    void set_paper(bool present);

    std::vector<Job> jobs() const;
    std::size_t job_count() const;
    bool wait_for_jobs(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

  private:
    void listen_on(int port);
    void serve();
    void take(int client);

    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    bool paper_ = true;
    bool stopping_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Job> jobs_;
    std::thread thread_;
};

// A loopback listener on `port` that never accepts: connections complete in
// the kernel and their bytes pile up unread, as with a printer that hangs.
int listen_and_never_read(int port);
void close_listener(int fd);

}  // namespace pos::test
