#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/base/money.h"

namespace pos {

using Date = std::chrono::year_month_day;

// "YYYY-MM-DD" and back; nothing for any other text or a day that does not exist.
std::optional<Date> parse_date(std::string_view text);
std::string date_text(Date date);
Date date_of(const std::tm& local);

// The days the central bank publishes: Monday to Friday but the shop's list
// of bank holidays.
class RateCalendar {
  public:
    // The hour (local) after which the day's official rate is out.
    static constexpr int PUBLICATION_HOUR = 16;

    RateCalendar() = default;
    explicit RateCalendar(std::set<Date> feriados) : feriados_(std::move(feriados)) {}
    // The holidays setting: dates separated by commas, blanks or line breaks;
    // anything that is not a date is left out.
    static RateCalendar from_text(std::string_view feriados);

    bool business_day(Date date) const;
    Date next_business_day(Date date) const;  // strictly after
    // The date an official rate fetched at `now` applies from: the day after
    // its publication's business day. Before the publication hour, or on a
    // day without one, the page still shows the last business day's rate.
    Date official_applies_from(const std::tm& now) const;
    // The last day a rate that applies from `desde` holds: up to the next
    // business day's rate (Friday's publication applies on Monday and holds
    // through it; the rate applying on Friday holds through the weekend).
    Date valid_through(Date desde) const;

  private:
    std::set<Date> feriados_;
};

// What the till may do with the rate in force.
enum class RateState {
    known,    // in force today
    stale,    // older than its validity, or of unknown date: convert, but say so
    missing,  // no rate: no bolívares at all
};

struct RateInForce {
    Rate tasa;                  // not known() when missing
    std::optional<Date> desde;  // the date it applies from, when known
    RateState estado = RateState::missing;
    friend bool operator==(const RateInForce&, const RateInForce&) = default;
};

RateState rate_state(Rate tasa, std::optional<Date> desde, Date today,
                     const RateCalendar& calendar);

}  // namespace pos
