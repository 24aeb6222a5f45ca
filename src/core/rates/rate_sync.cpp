/*
 * Fetches the current rates, stores one as the dollar rate and tells the GUI through the poster's
 * callbacks; a separate function picks the rate a sale converts with. sync_tasa prefers the
 * central bank's rate, falls back to the parallel one, and stores nothing when neither is usable.
 * The order is read previous, fetch, store, apply, announce, so the GUI hears of a rate only after
 * it was stored.
 */
#include "core/rates/rate_sync.h"

#include <spdlog/logger.h>

#include <exception>
#include <stdexcept>

#include "core/database_manager.h"
#include "core/rates/monitor_client.h"

namespace pos {

namespace {

constexpr const char* SOURCE_BCV = "BCV (Oficial)";
constexpr const char* SOURCE_PARALELO = "Monitor Paralelo (Respaldo)";
// Written in the log line when this run fetched no USDT rate.
constexpr const char* NO_USDT = "N/A";
// A new rate is announced when it lies more than 0.01 Bs from the previous.
constexpr std::int64_t ANNOUNCE_STEP = Rate::SCALE / 100;

bool usable(const std::optional<Rate>& rate) { return rate && rate->known(); }

// Compared in whole units, and strictly: going from 36.50 to 36.51 is exactly one step and stays
// quiet, while 36.50 to 36.52 is announced, in either direction.
bool worth_announcing(Rate previous, Rate tasa) {
    const std::int64_t apart = tasa.units() - previous.units();
    return (apart < 0 ? -apart : apart) > ANNOUNCE_STEP;
}

// Half away from zero, as the stored rate is read back: 38.125 shows 38.13
// in the box and in the sidebar alike.
std::string two_decimals(Rate r) { return r.to_string(2); }

std::string announcement(const std::string& source, Rate previous, Rate tasa,
                         const std::optional<Rate>& usdt) {
    std::string text = "Se ha detectado una nueva tasa de cambio.\n\n";
    text += "Fuente: " + source + "\n";
    text += "BCV anterior: " + two_decimals(previous) + " Bs/$\n";
    text += "BCV nueva: " + two_decimals(tasa) + " Bs/$\n";
    if (usdt && *usdt != Rate{}) text += "USDT Binance: " + two_decimals(*usdt) + " Bs/$\n";
    return text;
}

}  // namespace

RateStore rate_store_of(DatabaseManager& db) {
    // The callbacks hold a reference to `db`, so the store must not be used after the database
    // manager is gone.
    return RateStore{
        [&db] { return db.get_tasa_dolar(); },
        [&db](Rate tasa) { return db.update_tasa_dolar(tasa); },
        [&db](Rate tasa) { return db.update_tasa_oficial(tasa); },
    };
}

void sync_tasa(const RateStore& store, RateSource& source, spdlog::logger& log,
               const SyncPoster& post) {
    try {
        // Read before the update below, which would otherwise leave nothing to compare the new
        // rate with.
        const Rate previous = store.get_tasa_dolar();
        const RateCollection rates = source.get_rates();

        Rate tasa;
        std::string label;
        bool oficial = false;
        if (usable(rates.bcv)) {
            tasa = *rates.bcv;
            label = SOURCE_BCV;
            oficial = true;
        } else if (usable(rates.paralelo)) {
            tasa = *rates.paralelo;
            label = SOURCE_PARALELO;
        } else {
            log.warn("No se pudo obtener la tasa de ninguna fuente.");
            return;
        }

        // The official path needs both a central bank rate and a store that offers
        // update_tasa_oficial; otherwise update_tasa_dolar is used.
        const auto& update = oficial && store.update_tasa_oficial ? store.update_tasa_oficial
                                                                  : store.update_tasa_dolar;
        const Result stored = update(tasa);
        // Thrown to reach the handler below, so a rate that was not stored is neither applied nor
        // announced.
        if (!stored.ok) throw std::runtime_error(stored.message);

        if (post.apply_rates) post.apply_rates(SyncOutcome{tasa, rates.usdt, rates.euro});

        if (worth_announcing(previous, tasa) && post.announce) {
            post.announce("Tasa Sincronizada", announcement(label, previous, tasa, rates.usdt));
        }

        // The rates as stored, to the eighth decimal, "40.0" style when whole.
        const std::string usdt_text = rates.usdt ? rates.usdt->to_short_string() : NO_USDT;
        log.info("Tasa sincronizada mediante {}: {} Bs/$ (USDT: {})", label, tasa.to_short_string(),
                 usdt_text);
    } catch (const std::exception& e) {
        // An exception from a poster callback is logged here as well, although the rate is already
        // stored by then.
        log.error("Error de sincronización: {}", e.what());
    } catch (...) {
        log.error("Error de sincronización: error desconocido");
    }
}

SaleRate choose_sale_rate(const std::string& preferencia_tasa, Rate stored_rate, bool shell_found,
                          Rate usdt_val, Rate euro_val) {
    // The stored rate is the answer whenever the preferred one cannot be used: "USDT" with an
    // unknown usdt_val gives the stored rate under the name "BCV", as does an unrecognised
    // preference. It is not checked here, so the caller must still ask known().
    SaleRate out{stored_rate, "BCV"};
    if (!shell_found) return out;
    const std::string pref = preferencia_tasa.empty() ? "BCV" : preferencia_tasa;
    if (pref == "USDT" && usdt_val.known()) return {usdt_val, "USDT"};
    if (pref == "EURO" && euro_val.known()) return {euro_val, "EURO"};
    return out;
}

}  // namespace pos
