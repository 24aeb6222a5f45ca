#pragma once

#include <optional>

#include "core/rates/monitor_client.h"
#include "core/rates/rate_sync.h"
#include "core/rates/usdt_api.h"

namespace pos {

struct ServiceEndpoints;

// The rate gathering: USDTService's three rates plus the parallel-market
// dollar of EnParaleloVzla, one request after the other.
class RateScraper final : public RateSource {
  public:
    RateScraper(USDTService usdt, MonitorClient monitors);
    explicit RateScraper(const ServiceEndpoints& endpoints);

    RateCollection get_rates() override;

    // `price` of the monitor "enparalelovzla"; nothing on any failure.
    std::optional<Rate> get_paralelo() const;

  private:
    USDTService usdt_;
    MonitorClient monitors_;
};

}  // namespace pos
