#pragma once

// Client of the exchange-rate monitor service: one JSON service that knows
// the Venezuelan rate publishers' pages. Requests and answers:
//
//   GET {base}/api/v1/dollar?page=<page>&monitor=<key>
//     200 {"title": "Dólar BCV", "price": 36.5, ...}
//     -> value of one monitor on one publisher's page
//
//   GET {base}/api/v1/dollar?page=<page>
//     200 {"monitors": {"<key>": {"title": "...", "price": ...}, ...}, ...}
//     -> every monitor of the page, in the document's order; an array
//        [{"key": "...", "title": "...", "price": ...}, ...] is read as well
//
// `price` is a number or numeric text ("36.50"); null or absent means the
// monitor has no price. Other keys are ignored. Anything else (no answer,
// time-out, a status other than 200, a body that is not such an object, a
// monitor that is not on the page) is a failure: the operation gives nothing
// and names the failure in `error` when asked.

#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"

namespace pos {

// Publishers' page names on the monitor service.
inline constexpr const char* PAGE_BCV = "bcv";
inline constexpr const char* PAGE_ENPARALELOVZLA = "enparalelovzla";
inline constexpr const char* PAGE_CRIPTODOLAR = "criptodolar";
inline constexpr const char* PAGE_EXCHANGEMONITOR = "exchangemonitor";
inline constexpr const char* PAGE_ALCAMBIO = "alcambio";
inline constexpr const char* PAGE_ITALCAMBIO = "italcambio";

struct MonitorRecord {
    std::string key;
    std::string title;
    // The price as the service wrote it (a number's text or the text given);
    // empty when the monitor carries none.
    std::string price;

    friend bool operator==(const MonitorRecord&, const MonitorRecord&) = default;
};

// `price` read as a number with "." as the point (an exponent allowed, as a
// JSON number's text may have one), at the rate's eight decimals; nothing
// for empty or non-numeric text or a number beyond what a rate holds.
std::optional<Rate> price_value(const std::string& price);

class MonitorClient {
  public:
    // `base_url`: the service's address without trailing slash;
    // `timeout_ms`: the whole request's limit.
    explicit MonitorClient(std::string base_url, long timeout_ms = 10000);

    // The named monitor of `page` ("usd" and "eur" on "bcv", ...).
    std::optional<MonitorRecord> get_value(const std::string& page, const std::string& monitor,
                                           std::string* error = nullptr) const;

    // All monitors of `page` in the service's order.
    std::optional<std::vector<MonitorRecord>> get_all_monitors(const std::string& page,
                                                               std::string* error = nullptr) const;

    const std::string& base_url() const { return base_url_; }

  private:
    std::string base_url_;
    long timeout_ms_;
};

}  // namespace pos
