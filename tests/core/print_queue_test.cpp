#include "core/documents/print_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/documents/receipt_printer.h"
#include "support/fake_printer.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakePrinter;

PrinterSettings printer_at(const FakePrinter& fake) {
    PrinterSettings s;
    s.kind = PrinterSettings::Kind::Network;
    s.host = "127.0.0.1";
    s.port = fake.port();
    s.connect_timeout_ms = 300;
    s.io_timeout_ms = 1000;
    return s;
}

std::vector<std::string> received(const FakePrinter& fake) {
    std::vector<std::string> out;
    for (const auto& job : fake.jobs()) out.push_back(job.bytes);
    return out;
}

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t files_with(const fs::path& folder, const std::string& ext) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ext;
    return n;
}

class PrintQueueTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::LogCapture log;
    FakePrinter fake;
    fs::path folder() const { return dir.path() / "PrintQueue"; }
};

// The printer is off for twenty jobs and the program restarts in between;
// when it comes back every job prints once, in the order it came, within
// 5 s, and the next start prints none of them again.
TEST_F(PrintQueueTest, PrinterOffThenBackPrintsEachJobOnceInOrderAcrossARestart) {
    fake.power_off();
    {
        PrintQueue first(folder(), printer_at(fake), log.logger());
        for (int i = 1; i <= 10; ++i)
            first.enqueue("ticket", std::to_string(i), "job " + std::to_string(i) + "\n");
        EXPECT_EQ(first.state().pending, 10u);
    }  // the restart
    PrintQueue second(folder(), printer_at(fake), log.logger());
    for (int i = 11; i <= 20; ++i)
        second.enqueue("ticket", std::to_string(i), "job " + std::to_string(i) + "\n");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(second.state().status, PrinterState::Status::Offline);
    EXPECT_EQ(second.state().pending, 20u);
    EXPECT_EQ(fake.job_count(), 0u);

    fake.power_on();
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(second.wait_drained(5s)) << "not all printed within 5 s";
    EXPECT_LT(std::chrono::steady_clock::now() - back, 5s);
    std::vector<std::string> want;
    for (int i = 1; i <= 20; ++i) want.push_back("job " + std::to_string(i) + "\n");
    EXPECT_EQ(received(fake), want);
    EXPECT_EQ(second.state().status, PrinterState::Status::Ready);
    second.stop();

    PrintQueue third(folder(), printer_at(fake), log.logger());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(fake.job_count(), 20u) << "a printed job came out again after a restart";
    EXPECT_EQ(files_with(folder(), ".job"), 0u);
    EXPECT_EQ(files_with(folder(), ".printed"), 20u);
    // Ids go on after the printed ones, so a new job never takes an old name.
    EXPECT_GT(third.enqueue("ticket", "21", "job 21\n"), 20u);
}

// A job file cut short (a crash in the middle of writing it) never prints;
// the others do.
TEST_F(PrintQueueTest, AHalfWrittenJobIsNeverPrinted) {
    fake.power_off();
    {
        PrintQueue q(folder(), printer_at(fake), log.logger());
        q.enqueue("ticket", "a", "first\n");
        q.enqueue("ticket", "b", "second\n");
    }
    // What a crash leaves: a temporary file and a job missing its tail.
    write_file(folder() / "000000000003.job.tmp", "{\"id\":3}\npartial");
    const std::string whole = test::read_file(folder() / "000000000002.job");
    write_file(folder() / "000000000002.job", whole.substr(0, whole.size() - 3));
    fake.power_on();
    PrintQueue q(folder(), printer_at(fake), log.logger());
    ASSERT_TRUE(q.wait_drained(5s));
    EXPECT_EQ(received(fake), (std::vector<std::string>{"first\n"}));
    EXPECT_FALSE(fs::exists(folder() / "000000000003.job.tmp"));
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "000000000002.job"));
}

TEST_F(PrintQueueTest, PaperOutHoldsTheJobsUntilTheRollIsChanged) {
    PrinterSettings s = printer_at(fake);
    s.status_polling = true;
    fake.set_paper(false);
    PrintQueue q(folder(), s, log.logger());
    q.enqueue("ticket", "V-1", "ticket\n");
    std::this_thread::sleep_for(400ms);
    const PrinterState state = q.state();
    EXPECT_EQ(state.status, PrinterState::Status::PaperOut);
    EXPECT_EQ(state.pending, 1u);
    EXPECT_EQ(state.message, "A la impresora de red 127.0.0.1:" + std::to_string(fake.port()) +
                                 " se le acabó el papel: cambie el rollo.");
    fake.set_paper(true);
    ASSERT_TRUE(q.wait_drained(5s));
    // The printed job: the paper question, then the ticket.
    const auto jobs = fake.jobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().bytes, std::string("\x10\x04\x04", 3) + "ticket\n");
}

// A ticket printed long after its sale (the printer was off) leaves the
// drawer shut; a fresh one opens it.
TEST_F(PrintQueueTest, TheDrawerPulseGoesOnlyWithAFreshJob) {
    auto now = std::chrono::system_clock::now();
    auto later = now;
    fake.power_off();
    PrintQueue q(folder(), printer_at(fake), log.logger(), make_transport, [&] { return later; });
    q.enqueue("ticket", "old", "old\n", "PULSE");
    later = now + PrintQueue::PULSE_FRESH + 1s;
    q.enqueue("ticket", "new", "new\n", "PULSE");
    fake.power_on();
    ASSERT_TRUE(q.wait_drained(5s));
    // Both were made before the printer came back, but "new" only now.
    EXPECT_EQ(received(fake), (std::vector<std::string>{"old\n", "PULSEnew\n"}));
    EXPECT_TRUE(log.contains_fragment(spdlog::level::warn, "Gaveta no abierta: el ticket old"));
}

// A printer that takes the connection and then reads nothing holds the
// printing thread for its time-out only, never the one that queues.
TEST_F(PrintQueueTest, AStuckPrinterNeverHoldsTheCaller) {
    FakePrinter stuck;
    stuck.power_off();
    // A listener that accepts and never reads: the kernel's buffers fill.
    const int listener = test::listen_and_never_read(stuck.port());
    PrinterSettings s = printer_at(stuck);
    s.io_timeout_ms = 300;
    PrintQueue q(folder(), s, log.logger());
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) q.enqueue("ticket", std::to_string(i), std::string(16 << 20, 'x'));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(q.state().status, PrinterState::Status::Offline);
    EXPECT_EQ(q.state().pending, 2u);
    test::close_listener(listener);
}

}  // namespace
}  // namespace pos
