/*
 * Checks AppLogger by writing real log files into a temporary folder and reading them back. A
 * FixedClock chooses the date that names the file; setup_logger then opens it and makes the new
 * logger spdlog's process-wide default. Later tests add component loggers, a full disk and a file
 * that cannot be opened, where the failure must reach the caller as a message instead of an
 * exception. Because spdlog's registry outlives a single test, the fixture saves the default
 * logger beforehand and restores it afterwards.
 */
#include "core/base/logger.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/full_disk.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::FixedClock;
using test::read_file;

// root_ must stay declared before logs_, whose initializer calls root_.path(). The Logs folder is
// only named here, not created, so the tests also show that setup_logger creates it.
class LoggerTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_default_ = spdlog::default_logger(); }
    void TearDown() override {
        // Loggers are registered process-wide: leave the registry as found.
        spdlog::drop(AppLogger::APP_LOGGER_NAME);
        // Dropping the logger that is also the default leaves spdlog without one, so the saved
        // default goes back only after the drop.
        if (previous_default_) spdlog::set_default_logger(previous_default_);
    }

    std::vector<std::string> lines(const fs::path& file) const {
        return test::lines_of(read_file(file));
    }
    // Directory order is unspecified, so comparing this list directly works only while a single
    // file is expected, as in the tests below.
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(logs_)) out.push_back(e.path().filename());
        return out;
    }

    std::shared_ptr<spdlog::logger> previous_default_;
    test::TempDir root_{"velmora-log"};
    fs::path logs_ = root_.path() / "Logs";
};

// Month and day are padded to two digits: 31 January gives 0131. Hours 23 and 0 lie beside a day
// boundary, where a UTC date could differ from the local one.
TEST(LogFileName, IsTheClocksLocalDate) {
    struct Case {
        int y, m, d, hour;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {2025, 1, 31, 9, "app_20250131.log"},
        {2024, 12, 5, 23, "app_20241205.log"},
        {2026, 2, 28, 0, "app_20260228.log"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppLogger::log_file_name(FixedClock(FixedClock::local(c.y, c.m, c.d, c.hour))),
                  fs::path(c.expected));
    }
}

TEST_F(LoggerTest, WritesTheExactLineLayout) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 9, 15));
    auto logger = AppLogger::setup_logger(logs_, clock);
    ASSERT_TRUE(fs::is_directory(logs_));
    EXPECT_EQ(logger->name(), "POS_App");
    EXPECT_EQ(spdlog::default_logger(), logger);

    logger->info("Iniciando aplicación Sistema POS Modular");
    const auto got = lines(logs_ / "app_20250131.log");
    ASSERT_EQ(got.size(), 1u);
    // Only the owner may read or write the log. The mask drops special bits such as set-user-id
    // before comparing.
    EXPECT_EQ(fs::status(logs_ / "app_20250131.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Written at once (no flush call needed), UTF-8 untouched.
    const std::regex layout(
        R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} \[INFO\] POS_App: Iniciando aplicación Sistema POS Modular$)");
    // The timestamp is checked for shape only, while the level, logger name and message must match
    // exactly.
    EXPECT_TRUE(std::regex_match(got[0], layout)) << got[0];
}

TEST_F(LoggerTest, LevelNamesAreUpperCaseAndInfoIsTheFloor) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 12));
    auto logger = AppLogger::setup_logger(logs_, clock);
    logger->debug("not written");
    logger->info("uno");
    logger->warn("dos");
    logger->error("tres");
    logger->critical("Error fatal al iniciar bases de datos: {}", "sin servidor");
    const auto got = lines(logs_ / AppLogger::log_file_name(clock));
    const std::vector<std::string> expected_tail = {
        "[INFO] POS_App: uno", "[WARNING] POS_App: dos", "[ERROR] POS_App: tres",
        "[CRITICAL] POS_App: Error fatal al iniciar bases de datos: sin servidor"};
    // Five calls leave four lines because debug is below the floor. Stopping on a wrong count also
    // keeps the loop from indexing past expected_tail.
    ASSERT_EQ(got.size(), expected_tail.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // "YYYY-MM-DD HH:MM:SS,mmm " is 24 characters.
        ASSERT_GT(got[i].size(), 24u);
        // The prefix is 10 characters of date, a space, 8 of time, a comma, 3 of milliseconds and
        // a space: 24 in all.
        EXPECT_EQ(got[i].substr(24), expected_tail[i]);
    }
}

TEST_F(LoggerTest, TwoStartsOnTheSameDayAppendToOneFile) {
    FixedClock morning(FixedClock::local(2025, 3, 10, 8));
    AppLogger::setup_logger(logs_, morning)->info("primer inicio");
    // Removing the name stands in for the first run ending, so the second set-up finds no logger
    // registered under it.
    spdlog::drop(AppLogger::APP_LOGGER_NAME);

    FixedClock evening(FixedClock::local(2025, 3, 10, 20));
    AppLogger::setup_logger(logs_, evening)->info("segundo inicio");

    EXPECT_EQ(files(), std::vector<fs::path>{"app_20250310.log"});
    const auto got = lines(logs_ / "app_20250310.log");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find("primer inicio"), std::string::npos);
    EXPECT_NE(got[1].find("segundo inicio"), std::string::npos);
}

TEST_F(LoggerTest, NameIsFixedAtSetupPastMidnight) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 23, 59));
    auto logger = AppLogger::setup_logger(logs_, clock);
    // The clock passes midnight after set-up. A name worked out per line would create
    // app_20250201.log, which the file list below would reveal.
    clock.set(FixedClock::local(2025, 2, 1, 0, 30));
    logger->info("después de medianoche");
    EXPECT_EQ(files(), std::vector<fs::path>{"app_20250131.log"});
    EXPECT_NE(read_file(logs_ / "app_20250131.log").find("después de medianoche"),
              std::string::npos);
}

TEST_F(LoggerTest, ComponentLoggersShareTheFileUnderTheirOwnNames) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 12));
    auto app = AppLogger::setup_logger(logs_, clock);
    // Made after setup_logger, this logger takes over its file and INFO floor, so three calls
    // leave two lines.
    auto db = AppLogger::component_logger("mysql.connector");
    EXPECT_EQ(db->name(), "mysql.connector");
    app->info("desde la aplicación");
    db->warn("desde el cliente");
    db->debug("below INFO");
    const auto got = lines(logs_ / "app_20250131.log");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].substr(24), "[INFO] POS_App: desde la aplicación");
    EXPECT_EQ(got[1].substr(24), "[WARNING] mysql.connector: desde el cliente");
}

TEST_F(LoggerTest, DefaultLoggerCallsLandInTheFile) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 12));
    AppLogger::setup_logger(logs_, clock);
    // spdlog's free functions write to the default logger, which setup_logger has just replaced.
    spdlog::error("por el registro global");
    const auto got = lines(logs_ / "app_20250131.log");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].substr(24), "[ERROR] POS_App: por el registro global");
}

// A disk that takes no more lines: the first failing line is told once, in
// Spanish with the file, to whoever asked; the program goes on.
TEST_F(LoggerTest, AFullDiskIsToldOnceAndLoggingGoesOn) {
    const fs::path full = root_.path() / "lleno";
    const std::string answer = test::on_a_full_disk(
        full,
        [](const fs::path& folder) {
            FixedClock clock(FixedClock::local(2025, 1, 31, 9));
            auto logger = AppLogger::setup_logger(folder / "Logs", clock);
            // The helper hands back a single string, so the number of reports, the text told and
            // the stored failure are joined with bars. Two failing lines must still give a count
            // of 1.
            int reports = 0;
            std::string told;
            AppLogger::on_write_failure([&](const std::string& message) {
                ++reports;
                told = message;
            });
            logger->info("uno");
            logger->info("dos");
            return std::to_string(reports) + "|" + told + "|" +
                   AppLogger::write_failure().value_or("nada");
        },
        [](const fs::path& folder) { fs::create_directories(folder / "Logs"); });
    const std::string message = "No se puede escribir el registro del programa en " +
                                (full / "Logs" / "app_20250131.log").string() +
                                ": el disco está lleno. El programa sigue funcionando, pero lo "
                                "que pase no queda registrado: libere espacio en el disco o "
                                "avise al administrador del sistema.";
    EXPECT_EQ(answer, "1|" + message + "|" + message);
}

// A log file that cannot even be opened (a folder stands in its place) is
// known at once; asking to be told later then tells nothing more.
TEST_F(LoggerTest, ALogFileThatCannotBeOpenedIsKnownAtSetUp) {
    FixedClock clock(FixedClock::local(2025, 1, 31, 9));
    // A folder under the log's own name makes opening fail even for an administrator, whom file
    // permissions might not stop.
    fs::create_directories(logs_ / "app_20250131.log");
    std::shared_ptr<spdlog::logger> logger;
    ASSERT_NO_THROW(logger = AppLogger::setup_logger(logs_, clock));
    const auto failure = AppLogger::write_failure();
    ASSERT_TRUE(failure);
    // Searching backwards from position 0 is a starts-with test; whatever follows this sentence in
    // the message is left unchecked.
    EXPECT_EQ(failure->rfind("No se puede escribir el registro del programa en " +
                                 (logs_ / "app_20250131.log").string() +
                                 ": es una carpeta, no un archivo.",
                             0),
              0u)
        << *failure;
    int reports = 0;
    AppLogger::on_write_failure([&](const std::string&) { ++reports; });
    logger->info("uno");
    // The failure was already available from write_failure at set-up, so another failing line does
    // not report it again.
    EXPECT_EQ(reports, 0);

    // A fresh set-up that writes forgets the old failure.
    fs::remove_all(logs_);
    // Removing the tree also removes the obstructing folder. This set-up follows another without a
    // drop in between, and it must clear the stored failure.
    AppLogger::setup_logger(logs_, clock)->info("dos");
    EXPECT_EQ(AppLogger::write_failure(), std::nullopt);
}

}  // namespace
}  // namespace pos
