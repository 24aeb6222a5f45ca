/*
 * Gathers the rates in sequence, the USDT service's three first and the parallel dollar last, and
 * each of them can come back empty on its own.
 */
#include "core/rates/scraper.h"

#include "core/net/service_endpoints.h"

namespace pos {

RateScraper::RateScraper(USDTService usdt, MonitorClient monitors)
    : usdt_(std::move(usdt)), monitors_(std::move(monitors)) {}

RateScraper::RateScraper(const ServiceEndpoints& endpoints)
    : RateScraper(USDTService(endpoints), MonitorClient(endpoints.monitor_url)) {}

std::optional<Rate> RateScraper::get_paralelo() const {
    try {
        const auto rec = monitors_.get_value(PAGE_ENPARALELOVZLA, "enparalelovzla");
        // A price that is no number also comes out empty, so callers cannot tell it from a failed
        // read.
        if (!rec) return std::nullopt;
        return price_value(rec->price);
    } catch (...) {
        return std::nullopt;
    }
}

RateCollection RateScraper::get_rates() {
    RateCollection out;
    // The service's status text is not carried over.
    const UsdtRates rates = usdt_.get_rates();
    out.bcv = rates.bcv;
    out.euro = rates.euro;
    out.usdt = rates.usdt;
    out.paralelo = get_paralelo();
    return out;
}

}  // namespace pos
