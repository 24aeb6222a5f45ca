/*
 * Turns text and clock readings into calendar dates and decides from which day, and until which
 * day, an exchange rate holds. Weekends and the listed holidays are the days without a
 * publication, and business_day is the one test the other date rules build on.
 * official_applies_from dates a fetched rate, valid_through gives its last day, and rate_state
 * compares that day with today. The calendar does not change after construction, so its queries
 * can run in any order.
 */
#include "core/base/rate_calendar.h"

#include <charconv>
#include <cstdio>

namespace pos {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::weekday;

std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits followed by anything else are refused too: "1a" stops before the end of the text.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Going through sys_days makes the sum cross month and year ends: 31 January plus 1 is 1 February.
Date day_after(Date date, int n = 1) { return Date{sys_days{date} + days{n}}; }

// Ten years of holidays and weekends is more than any calendar holds in a row.
constexpr int MAX_DAYS_APART = 3660;

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = number(text.substr(0, 4));
    const auto m = number(text.substr(5, 2));
    const auto d = number(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    const Date date{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                    std::chrono::day{static_cast<unsigned>(*d)}};
    // The pieces can be numbers and still name no day: 2023-02-29 ends here.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string date_text(Date date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buf;
}

Date date_of(const std::tm& local) {
    return Date{std::chrono::year{local.tm_year + 1900},
                std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

RateCalendar RateCalendar::from_text(std::string_view feriados) {
    std::set<Date> dates;
    std::size_t pos = 0;
    while (pos < feriados.size()) {
        const std::size_t end = feriados.find_first_of(", \t\r\n", pos);
        const std::string_view piece = feriados.substr(
            pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Two separators in a row, as in ", ", leave an empty piece, which parse_date refuses by
        // its length; a repeated date merges in the set.
        if (const auto date = parse_date(piece)) dates.insert(*date);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return RateCalendar(std::move(dates));
}

bool RateCalendar::business_day(Date date) const {
    const weekday wd{sys_days{date}};
    return wd != std::chrono::Saturday && wd != std::chrono::Sunday && !feriados_.count(date);
}

Date RateCalendar::next_business_day(Date date) const {
    Date next = day_after(date);
    for (int i = 0; i < MAX_DAYS_APART && !business_day(next); ++i) next = day_after(next);
    return next;
}

// With no holidays, Friday at 17:00 counts as Friday's publication and gives Monday. Monday at
// 10:00 steps back over the weekend to Friday and gives Monday itself.
Date RateCalendar::official_applies_from(const std::tm& now) const {
    Date published = date_of(now);
    if (!business_day(published) || now.tm_hour < PUBLICATION_HOUR) {
        published = day_after(published, -1);
        for (int i = 0; i < MAX_DAYS_APART && !business_day(published); ++i)
            published = day_after(published, -1);
    }
    return next_business_day(published);
}

// A rate from Friday gives Monday less one day, so Sunday; one from Monday gives Monday.
Date RateCalendar::valid_through(Date desde) const {
    return day_after(next_business_day(desde), -1);
}

RateState rate_state(Rate tasa, std::optional<Date> desde, Date today,
                     const RateCalendar& calendar) {
    if (!tasa.known()) return RateState::missing;
    if (!desde) return RateState::stale;
    return sys_days{today} > sys_days{calendar.valid_through(*desde)} ? RateState::stale
                                                                      : RateState::known;
}

}  // namespace pos
