/*
 * Brings the stored dollar rate up to date from outside sources, and chooses or parses rates for
 * other uses. sync_tasa reads the old rate, collects new ones, stores the first usable one and
 * then calls the poster's callbacks, so they are not told of a rate that failed to store. Store,
 * source and poster are handed in, and rate_store_of builds the store over a DatabaseManager.
 * choose_sale_rate and parse_manual_rate depend on nothing but their arguments.
 */
#include "core/rates/rate_sync.h"

#include <spdlog/logger.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/base/money.h"
#include "core/database_manager.h"

namespace pos {

namespace {

constexpr const char* SOURCE_BCV = "BCV (Oficial)";
constexpr const char* SOURCE_PARALELO = "Monitor Paralelo (Respaldo)";
// Written in the log line when this run fetched no USDT rate.
constexpr const char* NO_USDT = "N/A";
// "More than 0.01" must not fire on binary noise such as 36.51 - 36.50.
constexpr double ANNOUNCE_THRESHOLD = 0.01 + 1e-9;

// Zero, negative, infinite and NaN rates count as absent, so the next source gets its turn.
bool usable(const std::optional<double>& rate) {
    return rate && std::isfinite(*rate) && *rate > 0.0;
}

// Half away from zero, as the stored rate is read back: 38.125 shows 38.13
// in the box and in the sidebar alike.
std::string two_decimals(double v) { return Money::from_double(v).to_string(); }

// The value as the shortest text that reads back to it, "40.0" style for
// whole numbers, so the log keeps every decimal that was fetched.
std::string unrounded(double v) {
    // The shortest text of a double takes far fewer than 64 characters, so to_chars cannot run out
    // of room here.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, res.ptr);
    // 40 becomes "40.0", but 100000 comes out as "1e+05" and is left alone; the "n" does the same
    // for "inf" and "nan".
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

std::string announcement(const std::string& source, double previous, double tasa,
                         const std::optional<double>& usdt) {
    std::string text = "Se ha detectado una nueva tasa de cambio.\n\n";
    text += "Fuente: " + source + "\n";
    text += "BCV anterior: " + two_decimals(previous) + " Bs/$\n";
    text += "BCV nueva: " + two_decimals(tasa) + " Bs/$\n";
    if (usdt && *usdt != 0.0) text += "USDT Binance: " + two_decimals(*usdt) + " Bs/$\n";
    return text;
}

}  // namespace

// Both lambdas hold a reference to db, which must outlive the returned store.
RateStore rate_store_of(DatabaseManager& db) {
    return RateStore{
        [&db] { return db.get_tasa_dolar(); },
        [&db](double tasa) { return db.update_tasa_dolar(tasa); },
    };
}

void sync_tasa(const RateStore& store, RateSource& source, spdlog::logger& log,
               const SyncPoster& post) {
    try {
        // Must be read before the update below, or the old rate would be lost for the comparison
        // and the announcement.
        const double previous = store.get_tasa_dolar();
        const RateCollection rates = source.get_rates();

        double tasa = 0.0;
        std::string label;
        if (usable(rates.bcv)) {
            tasa = *rates.bcv;
            label = SOURCE_BCV;
        } else if (usable(rates.paralelo)) {
            tasa = *rates.paralelo;
            label = SOURCE_PARALELO;
        } else {
            log.warn("No se pudo obtener la tasa de ninguna fuente.");
            // With no usable rate nothing is stored and no callback runs, so the old rate stays.
            return;
        }

        const Result stored = store.update_tasa_dolar(tasa);
        // Throwing takes a refused update to the handler below, which logs the message; both
        // callbacks are skipped.
        if (!stored.ok) throw std::runtime_error(stored.message);

        // Runs after each successful store, even when the rate did not change. The USDT and euro
        // values go along as fetched, without the usable test.
        if (post.apply_rates) post.apply_rates(SyncOutcome{tasa, rates.usdt, rates.euro});

        // Moves in both directions count: 36.50 to 36.51 stays quiet, 36.50 to 36.52 is announced.
        if (std::fabs(tasa - previous) > ANNOUNCE_THRESHOLD && post.announce) {
            post.announce("Tasa Sincronizada", announcement(label, previous, tasa, rates.usdt));
        }

        const std::string usdt_text = rates.usdt ? unrounded(*rates.usdt) : NO_USDT;
        log.info("Tasa sincronizada mediante {}: {} Bs/$ (USDT: {})", label, unrounded(tasa),
                 usdt_text);
    } catch (const std::exception& e) {
        // An exception from a callback ends here too, and by then the new rate is already stored.
        log.error("Error de sincronización: {}", e.what());
    } catch (...) {
        log.error("Error de sincronización: error desconocido");
    }
}

// Falls back to the stored rate, labelled "BCV", whenever the preferred one cannot be used: "USDT"
// with usdt_val 0 gives stored_rate. Names must match exactly, so "usdt" falls back as well. The
// stored rate itself is returned unchecked.
SaleRate choose_sale_rate(const std::string& preferencia_tasa, double stored_rate, bool shell_found,
                          double usdt_val, double euro_val) {
    SaleRate out{stored_rate, "BCV"};
    if (!shell_found) return out;
    const std::string pref = preferencia_tasa.empty() ? "BCV" : preferencia_tasa;
    if (pref == "USDT" && usdt_val > 0.0) return {usdt_val, "USDT"};
    if (pref == "EURO" && euro_val > 0.0) return {euro_val, "EURO"};
    return out;
}

std::optional<double> parse_manual_rate(const std::string& text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    std::string_view s = text;
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // For "  36.5 " first is 2 and the last non-blank is at 5, so the length is 5 - 2 + 1 = 4.
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);

    bool negative = false;
    // from_chars takes no plus sign, so the sign is removed by hand. A second one, as in "+-5",
    // fails the digit test that follows.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Only digits, one "." and an exponent; from_chars alone would take "inf".
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto res =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Left-over characters refuse the whole text: "36,5" stops at the comma and "36.5 Bs" at the
    // space. A number too large for a double, such as 1e999, comes back as an error code.
    if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) return std::nullopt;
    if (negative) value = -value;
    // Zero is refused along with negative input, so a returned rate can be divided by.
    if (!std::isfinite(value) || value <= 0.0) return std::nullopt;
    return value;
}

}  // namespace pos
