#include "core/base/rate_calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace pos {
namespace {

Date day(const char* text) { return *parse_date(text); }

std::tm at(const char* date, int hour) {
    const Date d = day(date);
    std::tm t{};
    t.tm_year = static_cast<int>(d.year()) - 1900;
    t.tm_mon = static_cast<int>(static_cast<unsigned>(d.month())) - 1;
    t.tm_mday = static_cast<int>(static_cast<unsigned>(d.day()));
    t.tm_hour = hour;
    return t;
}

TEST(RateCalendar, DatesReadOnlyAsDaysThatExist) {
    EXPECT_EQ(date_text(day("2025-03-07")), "2025-03-07");
    for (const char* bad :
         {"2025-02-29", "2025-13-01", "2025-3-07", "07/03/2025", "", "2025-03-07x"})
        EXPECT_FALSE(parse_date(bad)) << bad;
    EXPECT_TRUE(parse_date("2024-02-29"));
}

// Published on a business day after 4 pm, the rate applies from the next
// business day; before then, or on a day without publication, the page still
// shows the last business day's rate. Holidays count as weekends.
TEST(RateCalendar, TheOfficialRateAppliesFromTheBusinessDayAfterItsPublication) {
    const RateCalendar calendar = RateCalendar::from_text("2025-03-03,2025-03-04\n2025-12-25 x");
    struct Case {
        const char* fetched;
        int hour;
        const char* applies_from;
    };
    const Case cases[] = {
        {"2025-02-26", 10, "2025-02-26"},  // Wednesday morning: Tuesday's rate, for today
        {"2025-02-26", 16, "2025-02-27"},  // Wednesday after the publication
        {"2025-02-28", 17, "2025-03-05"},  // Friday's: Monday and Tuesday are holidays
        {"2025-03-01", 12, "2025-03-05"},  // Saturday: still Friday's publication
        {"2025-03-03", 9, "2025-03-05"},   // a holiday morning: Friday's as well
        {"2025-03-05", 15, "2025-03-05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(date_text(calendar.official_applies_from(at(c.fetched, c.hour))), c.applies_from)
            << c.fetched << " " << c.hour;
    }
    EXPECT_FALSE(calendar.business_day(day("2025-12-25")));
    EXPECT_TRUE(calendar.business_day(day("2025-12-26")));
}

// A rate holds until the next business day's: Friday's through Sunday,
// Monday's through Monday.
TEST(RateCalendar, ARateHoldsUntilTheNextBusinessDay) {
    const RateCalendar calendar;
    struct Case {
        const char* desde;
        const char* today;
        RateState state;
    };
    const Case cases[] = {
        {"2025-03-07", "2025-03-07", RateState::known},
        {"2025-03-07", "2025-03-09", RateState::known},
        {"2025-03-07", "2025-03-10", RateState::stale},
        {"2025-03-10", "2025-03-10", RateState::known},
        {"2025-03-10", "2025-03-11", RateState::stale},
        {"2025-03-11", "2025-03-10", RateState::known},  // published ahead
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            rate_state(Rate::from_units(36 * Rate::SCALE), day(c.desde), day(c.today), calendar),
            c.state)
            << c.desde << " on " << c.today;
    EXPECT_EQ(rate_state(Rate{}, day("2025-03-07"), day("2025-03-07"), calendar),
              RateState::missing);
    EXPECT_EQ(rate_state(Rate::from_units(1), std::nullopt, day("2025-03-07"), calendar),
              RateState::stale);
}

}  // namespace
}  // namespace pos
