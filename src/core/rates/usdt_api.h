#pragma once

#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "core/rates/monitor_client.h"

namespace pos {

struct ServiceEndpoints;

// What USDTService::get_rates answers; `status` is always "success".
struct UsdtRates {
    std::optional<Rate> bcv;
    std::optional<Rate> euro;
    std::optional<Rate> usdt;
    std::string status = "success";
};

// The central bank's dollar and euro rates and the USDT rate. Every
// operation gives a rate or nothing and never throws.
class USDTService {
  public:
    // `dolar_api_url`: base of the JSON fallback (".../v1/dolares/paralelo"
    // is appended); `console`: where the central-bank failures are printed.
    USDTService(MonitorClient monitors, std::string dolar_api_url, long fallback_timeout_ms = 5000,
                std::ostream& console = std::cout);
    explicit USDTService(const ServiceEndpoints& endpoints);

    std::optional<Rate> get_bcv() const;
    std::optional<Rate> get_euro() const;
    // The first Binance/USDT monitor with a price of CriptoDolar,
    // ExchangeMonitor, AlCambio, Italcambio in that order; then the fallback.
    std::optional<Rate> get_usdt() const;
    UsdtRates get_rates() const;

    // The fallback alone: `promedio` of {dolar_api_url}/v1/dolares/paralelo.
    std::optional<Rate> get_usdt_fallback() const;

  private:
    std::optional<Rate> central_bank(const char* monitor, const char* what) const;

    MonitorClient monitors_;
    std::string dolar_api_url_;
    long fallback_timeout_ms_;
    std::ostream* console_;
};

// The monitor walk of get_usdt on one page's monitors: the first matching
// monitor (key or title mentions "binance", or key mentions "usdt") whose
// price is above 0; an empty price is passed over. Throws
// std::invalid_argument when a matching monitor reached on the way has a
// price that is not a number (get_usdt then tries the next publisher).
std::optional<Rate> first_usdt_price(const std::vector<MonitorRecord>& monitors);

}  // namespace pos
