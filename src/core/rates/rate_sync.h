#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/base/money.h"
#include "core/base/result.h"

namespace spdlog {
class logger;
}

namespace pos {

class DatabaseManager;

// The four rates gathered at start; nothing where a source gave none.
struct RateCollection {
    std::optional<Rate> bcv;
    std::optional<Rate> euro;
    std::optional<Rate> usdt;
    std::optional<Rate> paralelo;
};

// Where the synchronisation gets its rates (the publishers in production,
// a fixed answer in tests).
class RateSource {
  public:
    virtual ~RateSource() = default;
    virtual RateCollection get_rates() = 0;
};

// The stored dollar rate, as the synchronisation sees it: the central
// bank's rate applies from the business day after its publication
// (`update_tasa_oficial`; `update_tasa_dolar` when not given), the parallel
// market's from today.
struct RateStore {
    std::function<Rate()> get_tasa_dolar;
    std::function<Result(Rate)> update_tasa_dolar;
    std::function<Result(Rate)> update_tasa_oficial;
};
RateStore rate_store_of(DatabaseManager& db);

// What a successful synchronisation hands to the GUI thread.
struct SyncOutcome {
    Rate tasa;
    std::optional<Rate> usdt;  // nothing: the shell keeps its value
    std::optional<Rate> euro;
};

// How the synchronisation reaches the GUI thread. `apply_rates` must post
// at once; `announce` must post the "Tasa Sincronizada" box 500 ms later.
struct SyncPoster {
    std::function<void(const SyncOutcome&)> apply_rates;
    std::function<void(const std::string& title, const std::string& text)> announce;
};

// The whole synchronisation; never throws (failures are logged).
void sync_tasa(const RateStore& store, RateSource& source, spdlog::logger& log,
               const SyncPoster& post);

// The rate the till converts with and its name ("BCV", "USDT", "EURO"); not
// known() when there is none to convert with.
struct SaleRate {
    Rate rate;
    std::string name = "BCV";
};
// `shell_found` false: the stored rate always.
SaleRate choose_sale_rate(const std::string& preferencia_tasa, Rate stored_rate, bool shell_found,
                          Rate usdt_val, Rate euro_val);

}  // namespace pos
