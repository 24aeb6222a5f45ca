#include "core/documents/printer_transport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/documents/escpos_encoder.h"
#include "core/documents/printer_settings.h"
#include "core/documents/receipt_templates.h"
#include "support/fake_printer.h"
#include "support/private_cups.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Status = TransportAnswer::Status;

// Every byte value, twice, so nothing on the way may alter or drop one.
std::string all_bytes() {
    std::string s;
    // The second round puts 0x00 right after 0xFF and brings the string to 512 bytes. The NUL
    // bytes would also expose any step that treats the job as a C string.
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// Fills in only what the tests share. The port, device or queue is left for the caller to set, and
// the short time-outs keep failure cases quick.
PrinterSettings kind(PrinterSettings::Kind k) {
    PrinterSettings s;
    s.kind = k;
    s.host = "127.0.0.1";
    s.connect_timeout_ms = 300;
    s.io_timeout_ms = 1500;
    return s;
}

// Uses the steady clock so that a change of wall time can't distort the result. The cast
// truncates, so 1.9 ms counts as 1 ms. The callable's result is dropped, so callers assign their
// answer through a by-reference capture.
template <class F>
std::chrono::milliseconds timed(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t0);
}

TEST(PrinterTransportTest, NetworkPrinterGetsTheJobByteForByte) {
    test::FakePrinter fake;
    PrinterSettings s = kind(PrinterSettings::Kind::Network);
    s.port = fake.port();
    const TransportAnswer a = make_transport(s)->send(all_bytes(), false);
    EXPECT_TRUE(a.printed()) << a.message << " " << a.detail;
    // Must be an ASSERT: going on without a job would index an empty list on the next line.
    ASSERT_TRUE(fake.wait_for_jobs(1, 2s));
    EXPECT_EQ(fake.jobs()[0].bytes, all_bytes());
}

TEST(PrinterTransportTest, NetworkPrinterOffAnswersAtOnceInSpanish) {
    test::FakePrinter fake;
    fake.power_off();
    PrinterSettings s = kind(PrinterSettings::Kind::Network);
    s.port = fake.port();
    TransportAnswer a;
    EXPECT_LT(timed([&] { a = make_transport(s)->send("x", false); }), 1s);
    EXPECT_EQ(a.status, Status::Offline);
    EXPECT_EQ(a.message,
              "No hay conexión con la impresora de red 127.0.0.1:" + std::to_string(fake.port()) +
                  ": revise que esté encendida y conectada a la red.");
    EXPECT_FALSE(a.detail.empty());
}

// A printer that takes the connection and reads nothing: the send ends at
// the I/O time-out, not when the kernel gives up.
TEST(PrinterTransportTest, StuckNetworkPrinterTimesOut) {
    test::FakePrinter fake;
    fake.power_off();
    // The fake is switched off first so that this listener can take over its port number.
    const int stuck = test::listen_and_never_read(fake.port());
    PrinterSettings s = kind(PrinterSettings::Kind::Network);
    s.port = fake.port();
    s.io_timeout_ms = 400;
    TransportAnswer a;
    // 32 << 20 is 33,554,432 bytes, meant to overfill the socket buffers so that the send has to
    // block.
    const auto took =
        timed([&] { a = make_transport(s)->send(std::string(32 << 20, 'x'), false); });
    test::close_listener(stuck);
    EXPECT_EQ(a.status, Status::Offline);
    // With a 400 ms time-out, the lower bound shows that the send really waited, with 50 ms of
    // slack.
    EXPECT_GE(took, 350ms);
    EXPECT_LT(took, 2s);
    EXPECT_NE(a.detail.find("tiempo de espera"), std::string::npos) << a.detail;
}

TEST(PrinterTransportTest, UsbDeviceFileGetsTheJobAndAMissingOneIsNamed) {
    test::TempDir dir;
    PrinterSettings s = kind(PrinterSettings::Kind::Usb);
    s.device = (dir.path() / "lp0").string();
    {
        // The temporary stream creates an empty file and closes it at the end of the statement.
        std::ofstream(s.device).flush();  // the device node's stand-in
    }
    EXPECT_TRUE(make_transport(s)->send(all_bytes(), false).printed());
    EXPECT_EQ(test::read_file(s.device), all_bytes());

    s.device = (dir.path() / "lp9").string();
    const TransportAnswer missing = make_transport(s)->send("x", false);
    EXPECT_EQ(missing.status, Status::Offline);
    EXPECT_EQ(missing.message, "No se encontró la impresora USB " + s.device +
                                   ": revise el cable USB y que la impresora esté encendida.");
}

// A device nobody reads (a printer that is off behind its driver) answers
// at once instead of hanging the thread.
TEST(PrinterTransportTest, UsbDeviceWithoutReaderAnswersAtOnce) {
    test::TempDir dir;
    PrinterSettings s = kind(PrinterSettings::Kind::Usb);
    s.device = (dir.path() / "fifo").string();
    // Opening a FIFO for writing normally blocks until a reader appears. The ASSERT matters
    // because a missing path also answers Offline, which would let the test pass without a FIFO.
    ASSERT_EQ(::mkfifo(s.device.c_str(), 0600), 0);
    TransportAnswer a;
    EXPECT_LT(timed([&] { a = make_transport(s)->send("x", false); }), 1s);
    EXPECT_EQ(a.status, Status::Offline);
}

TEST(PrinterTransportTest, PaperSensorIsAskedOnlyWhenPollingIsOn) {
    test::FakePrinter fake;
    fake.set_paper(false);
    PrinterSettings s = kind(PrinterSettings::Kind::Network);
    s.port = fake.port();
    // Paper is already out here, so this send and the next differ in the polling flag, not in the
    // printer's state.
    EXPECT_EQ(make_transport(s)->send("sin preguntar\n", false).status, Status::Printed);
    EXPECT_EQ(make_transport(s)->send("preguntando\n", true).status, Status::PaperOut);
    fake.set_paper(true);
    EXPECT_EQ(make_transport(s)->send("con papel\n", true).status, Status::Printed);
}

// A raw job through a CUPS queue arrives byte for byte: a private cupsd on
// a loopback port, the queue's device writing what it gets into a file.
TEST(PrinterTransportTest, CupsRawJobArrivesByteForByte) {
    test::PrivateCups cups;
    PrinterSettings s = kind(PrinterSettings::Kind::Cups);
    s.queue = cups.queue();
    s.cups_server = cups.server();
    s.io_timeout_ms = 10000;
    const test::FixedClock clock;
    const std::string job = test_page_job(s, clock) + all_bytes();
    const TransportAnswer a = make_transport(s)->send(job, false);
    // Stops here on failure, rather than waiting up to 10 s for output that won't come.
    ASSERT_TRUE(a.printed()) << a.message << " / " << a.detail;
    EXPECT_EQ(cups.wait_for_output(10s), job);

    // Copies the working settings and changes just the queue name, so the refusal comes from a
    // server that has just accepted a job.
    PrinterSettings wrong = s;
    wrong.queue = "no_existe";
    const TransportAnswer refused = make_transport(wrong)->send("x", false);
    EXPECT_EQ(refused.status, Status::Offline);
    EXPECT_EQ(refused.message,
              "CUPS no aceptó el trabajo para la cola de CUPS «no_existe»: revise que la cola "
              "exista y acepte trabajos.");
}

TEST(PrinterSettingsTest, ReadsWhatTheFileHoldsAndMendsWhatAPrinterCannotTake) {
    const auto s = PrinterSettings::from_settings(nlohmann::json::parse(R"({"printer": {
        "kind": "cups", "queue": "TM20", "width_mm": 58, "drawer_pin": 5,
        "pulse_on_ms": 100, "pulse_off_ms": 9999, "status_polling": true, "qr_mode": "raster",
        "port": "9100"}})"));
    EXPECT_EQ(s.kind, PrinterSettings::Kind::Cups);
    EXPECT_EQ(s.queue, "TM20");
    EXPECT_EQ(s.columns(), 32);
    EXPECT_EQ(s.drawer_pin, 5);
    EXPECT_EQ(s.pulse_on_ms, 100);
    // 9999 is cut to 510, while the 100 above is kept as given.
    EXPECT_EQ(s.pulse_off_ms, 510);
    EXPECT_TRUE(s.status_polling);
    EXPECT_EQ(s.qr_mode, PrinterSettings::QrMode::Raster);
    EXPECT_EQ(s.port, 9100);  // a text where a number goes keeps the default
    // Round trip: the settings are merged into an object that holds an unrelated key, and reading
    // them back must give an equal value, including the mended 510.
    EXPECT_EQ(PrinterSettings::from_settings(s.merged_into({{"data_dir", "/x"}})), s);
    EXPECT_EQ(PrinterSettings::from_settings(nlohmann::json::object()).kind,
              PrinterSettings::Kind::None);
    // The nested braces build {"printer": {"width_mm": 76}}, and the width 76 is replaced by 80.
    EXPECT_EQ(PrinterSettings::from_settings({{"printer", {{"width_mm", 76}}}}).width_mm, 80);
}

}  // namespace
}  // namespace pos
