/*
 * Checks the elapsed-time text of SessionTimer, first as a plain function of seconds, then in a
 * live widget. The widget reads a FixedClock that the test moves by hand, so real time decides
 * only when the text is refreshed.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "support/test_database.h"
#include "ui/session_timer.h"

namespace pos::test {
namespace {

TEST(SessionTimerFormat, HoursMinutesSecondsWithoutWrapping) {
    // Hours are not cut at a day: 360000 s gives 100 hours. A negative count shows as zero.
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "00:00:00"},     {59, "00:00:59"},    {60, "00:01:00"},      {3661, "01:01:01"},
        {86399, "23:59:59"}, {86400, "24:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SessionTimer::format_elapsed(seconds), text) << seconds;
}

TEST(SessionTimerWidget, CountsFromItsStartMomentEverySecond) {
    FixedClock clock;
    const auto start = clock.now() - std::chrono::seconds(3725);
    SessionTimer timer(nullptr, start, clock);
    EXPECT_EQ(timer.time_text(), "01:02:05");
    clock.advance(std::chrono::seconds(10));
    // The clock has already jumped, but the text follows at the widget's next tick, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer.time_text() == "01:02:15"; }, 2500))
        << "the timer does not tick";

    SessionTimer now(nullptr, std::nullopt, clock);
    EXPECT_EQ(now.time_text(), "00:00:00");
    EXPECT_EQ(now.start(), clock.now());
}

}  // namespace
}  // namespace pos::test
