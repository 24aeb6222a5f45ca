/*
 * Converts the receipt printer's settings between the JSON of the settings file and a
 * PrinterSettings value, and words the target for messages. Reading starts from the defaults,
 * overwrites only what has the expected JSON type, then forces the numbers into usable ranges.
 * Writing uses the same keys and the same kind words, so settings already in range read back
 * equal.
 */
#include "core/documents/printer_settings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/base/config_keys.h"

namespace pos {
namespace {

using Kind = PrinterSettings::Kind;
namespace key = printer_key;

constexpr std::array<std::pair<Kind, const char*>, 4> KIND_WORDS = {
    {{Kind::None, "none"}, {Kind::Network, "network"}, {Kind::Usb, "usb"}, {Kind::Cups, "cups"}}};

// Leaves `into` untouched when the key is absent or its JSON type differs, so the caller's default
// survives. A width given as the string "58" is ignored and stays 80.
template <class T>
void read(const nlohmann::json& from, const char* name, T& into) {
    const auto it = from.find(name);
    if (it == from.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) into = it->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (it->is_number_integer()) into = it->get<int>();
    } else {
        if (it->is_string()) into = it->get<std::string>();
    }
}

const char* kind_word(Kind kind) {
    for (const auto& [k, word] : KIND_WORDS)
        if (k == kind) return word;
    return "none";
}

}  // namespace

std::string PrinterSettings::describe() const {
    switch (kind) {
        case Kind::Network:
            return "la impresora de red " + host + ":" + std::to_string(port);
        case Kind::Usb:
            return "la impresora USB " + device;
        case Kind::Cups:
            return "la cola de CUPS «" + queue + "»";
        case Kind::None:
            break;
    }
    return "ninguna impresora";
}

PrinterSettings PrinterSettings::from_settings(const nlohmann::json& settings) {
    PrinterSettings s;
    const auto it = settings.find(key::PRINTER);
    if (it == settings.end() || !it->is_object()) return s;
    const nlohmann::json& p = *it;
    std::string word;
    read(p, key::KIND, word);
    // An absent or unknown word matches no entry, so the kind stays None and printing is off.
    for (const auto& [k, w] : KIND_WORDS)
        if (word == w) s.kind = k;
    read(p, key::HOST, s.host);
    read(p, key::PORT, s.port);
    read(p, key::DEVICE, s.device);
    read(p, key::QUEUE, s.queue);
    read(p, key::CUPS_SERVER, s.cups_server);
    read(p, key::WIDTH_MM, s.width_mm);
    read(p, key::DRAWER_PIN, s.drawer_pin);
    read(p, key::PULSE_ON_MS, s.pulse_on_ms);
    read(p, key::PULSE_OFF_MS, s.pulse_off_ms);
    read(p, key::STATUS_POLLING, s.status_polling);
    std::string qr;
    read(p, key::QR_MODE, qr);
    // Anything but "raster", including an absent key, selects the native mode.
    s.qr_mode = qr == "raster" ? QrMode::Raster : QrMode::Native;
    read(p, key::CONNECT_TIMEOUT_MS, s.connect_timeout_ms);
    read(p, key::IO_TIMEOUT_MS, s.io_timeout_ms);
    // Values a printer cannot take fall back to what it can.
    if (s.width_mm != 58) s.width_mm = 80;
    if (s.drawer_pin != 5) s.drawer_pin = 2;
    // A port out of range returns to the default instead of the nearest limit: 70000 becomes 9100,
    // not 65535.
    if (s.port <= 0 || s.port > 65535) s.port = 9100;
    // Times move to the nearest limit instead: a pulse of 0 becomes 2, and 900 becomes 510.
    s.pulse_on_ms = std::clamp(s.pulse_on_ms, 2, 510);
    s.pulse_off_ms = std::clamp(s.pulse_off_ms, 2, 510);
    s.connect_timeout_ms = std::clamp(s.connect_timeout_ms, 100, 10000);
    s.io_timeout_ms = std::clamp(s.io_timeout_ms, 100, 30000);
    return s;
}

nlohmann::json PrinterSettings::to_json() const {
    return {{key::KIND, kind_word(kind)},
            {key::HOST, host},
            {key::PORT, port},
            {key::DEVICE, device},
            {key::QUEUE, queue},
            {key::CUPS_SERVER, cups_server},
            {key::WIDTH_MM, width_mm},
            {key::DRAWER_PIN, drawer_pin},
            {key::PULSE_ON_MS, pulse_on_ms},
            {key::PULSE_OFF_MS, pulse_off_ms},
            {key::STATUS_POLLING, status_polling},
            {key::QR_MODE, qr_mode == QrMode::Raster ? "raster" : "native"},
            {key::CONNECT_TIMEOUT_MS, connect_timeout_ms},
            {key::IO_TIMEOUT_MS, io_timeout_ms}};
}

// Works on its own copy and replaces the whole "printer" object, leaving the other settings as
// they were. Input that is not an object is discarded first, since indexing an array or a string
// by key would throw.
nlohmann::json PrinterSettings::merged_into(nlohmann::json settings) const {
    if (!settings.is_object()) settings = nlohmann::json::object();
    settings[key::PRINTER] = to_json();
    return settings;
}

}  // namespace pos
