/*
 * Asks the rate service for one monitor or a whole page and turns its JSON into MonitorRecord
 * values. Both requests go through fetch, which lets only a 200 answer with a JSON object through,
 * and then through to_record, which checks a single entry. Prices stay text in the records;
 * price_value is the separate step that makes a Rate of them. Failures, exceptions included, come
 * back as an empty optional with the reason in `error`.
 */
#include "core/rates/monitor_client.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/net/http_client.h"

namespace pos {

namespace {

// The monitors' order carries meaning (the first match wins), so keep it.
using Json = nlohmann::ordered_json;

// Called on failures only: a success leaves `error` as it was, so the returned optional has to be
// checked first.
void fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Keeps two cases apart: an empty string means the monitor has no price, which is a valid answer,
// while nullopt means the price has an unusable type (a boolean too) and makes to_record reject
// the entry. Text is passed on without checking that it is numeric.
std::optional<std::string> price_text(const Json& record) {
    const auto it = record.find("price");
    if (it == record.end() || it->is_null()) return std::string{};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return std::nullopt;  // an object or list where a price belongs
}

std::optional<MonitorRecord> to_record(const std::string& key, const Json& obj) {
    if (!obj.is_object()) return std::nullopt;
    MonitorRecord rec;
    rec.key = key;
    // A missing or non-text title is tolerated and stays empty; only a bad price spoils the
    // record.
    if (const auto t = obj.find("title"); t != obj.end() && t->is_string()) {
        rec.title = t->get<std::string>();
    }
    auto price = price_text(obj);
    if (!price) return std::nullopt;
    rec.price = std::move(*price);
    return rec;
}

// GET and parse; nothing (with the reason) unless a 200 with a JSON object.
std::optional<Json> fetch(const std::string& url, long timeout_ms, std::string* error) {
    const HttpResponse res = http_get(url, timeout_ms);
    if (!res.answered()) {
        fail(error, res.error);
        return std::nullopt;
    }
    if (res.status != 200) {
        fail(error, "HTTP " + std::to_string(res.status));
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the test below.
    Json doc = Json::parse(res.body, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        fail(error, "respuesta no válida del monitor");
        return std::nullopt;
    }
    return doc;
}

}  // namespace

std::optional<Rate> price_value(const std::string& price) {
    std::string_view s = price;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // from_chars accepts no leading plus sign, so it is removed here: " +36.50 " is read as
    // "36.50".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    const char c = s.front();
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
    // Decimal text is taken exactly; only an exponent form passes through a
    // double (from_chars alone would also take "inf").
    if (auto exact = Rate::parse(s)) return exact;
    // Reached by forms such as "3.65e1", which gives 36.5 and is then brought to the rate's
    // decimals.
    double v = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end-pointer test refuses text with anything left after the number. "-inf" passes the
    // first-character test above because of its minus sign, so isfinite has to stop it, and
    // "1e999" fails through `ec`.
    if (res.ec != std::errc{} || res.ptr != s.data() + s.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    try {
        return Rate::from_double(v);
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // beyond what a rate holds
    }
}

MonitorClient::MonitorClient(std::string base_url, long timeout_ms)
    : base_url_(std::move(base_url)), timeout_ms_(timeout_ms) {
    while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
}

std::optional<MonitorRecord> MonitorClient::get_value(const std::string& page,
                                                      const std::string& monitor,
                                                      std::string* error) const {
    try {
        // Both names are encoded so that a space or "&" in them cannot break up the query.
        const std::string url = base_url_ + "/api/v1/dollar?page=" + url_encode(page) +
                                "&monitor=" + url_encode(monitor);
        const auto doc = fetch(url, timeout_ms_, error);
        if (!doc) return std::nullopt;
        // Some services wrap the one monitor like the full page does.
        if (const auto m = doc->find("monitors"); m != doc->end() && m->is_object()) {
            const auto it = m->find(monitor);
            if (it == m->end()) {
                fail(error, "monitor no encontrado: " + monitor);
                return std::nullopt;
            }
            auto rec = to_record(monitor, *it);
            if (!rec) fail(error, "respuesta no válida del monitor");
            return rec;
        }
        // Without a "monitors" object the document itself is taken as the record. Either key is
        // enough: a title alone gives a record with an empty price.
        if (!doc->contains("price") && !doc->contains("title")) {
            fail(error, "monitor no encontrado: " + monitor);
            return std::nullopt;
        }
        auto rec = to_record(monitor, *doc);
        if (!rec) fail(error, "respuesta no válida del monitor");
        return rec;
    } catch (const std::exception& e) {
        fail(error, e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<MonitorRecord>> MonitorClient::get_all_monitors(
    const std::string& page, std::string* error) const {
    try {
        const auto doc =
            fetch(base_url_ + "/api/v1/dollar?page=" + url_encode(page), timeout_ms_, error);
        if (!doc) return std::nullopt;
        const auto m = doc->find("monitors");
        // A page without the key is a failure, whereas an empty "monitors" object or array
        // succeeds with an empty list.
        if (m == doc->end()) {
            fail(error, "la página no trae monitores");
            return std::nullopt;
        }
        std::vector<MonitorRecord> out;
        if (m->is_object()) {
            for (const auto& [key, value] : m->items()) {
                // One odd entry is skipped; the rest of the page stays usable.
                if (auto rec = to_record(key, value)) out.push_back(std::move(*rec));
            }
        } else if (m->is_array()) {
            for (const auto& value : *m) {
                if (!value.is_object()) continue;
                const auto k = value.find("key");
                // An array entry without a text key is still kept, under an empty key.
                const std::string key =
                    k != value.end() && k->is_string() ? k->get<std::string>() : std::string{};
                if (auto rec = to_record(key, value)) out.push_back(std::move(*rec));
            }
        } else {
            fail(error, "respuesta no válida del monitor");
            return std::nullopt;
        }
        return out;
    } catch (const std::exception& e) {
        fail(error, e.what());
        return std::nullopt;
    }
}

}  // namespace pos
