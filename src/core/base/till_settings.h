#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace pos {

// Which till this machine is, as its settings.json says: its name in the
// register's ledger (the host name unless set) and whether it counts a
// drawer of its own instead of the shop's shared register.
struct TillSettings {
    std::string terminal;
    bool caja_propia = false;
    friend bool operator==(const TillSettings&, const TillSettings&) = default;
};

// The machine's host name; "Caja" when it has none.
std::string host_name();

// From the settings' "terminal" (a non-blank text) and "caja_propia" (true).
TillSettings till_settings_from(const nlohmann::json& settings);

}  // namespace pos
