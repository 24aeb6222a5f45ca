#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/db/db_value.h"

namespace pos {

struct MetodoPagoRow {
    std::int64_t metodo_pago_id = 0;
    std::string metodo_pago_nombre;
    int metodo_pago_referencia = 0;
    std::string estado;          // "Activo" or "Inactivo"
    std::string moneda = "USD";  // "USD" or "Bs"
    int efectivo = 0;            // 1: notes in the drawer, the only change given
    friend bool operator==(const MetodoPagoRow&, const MetodoPagoRow&) = default;
};

// One key and its value, for update_config_many.
using ConfigValue = std::pair<std::string, Value>;

}  // namespace pos
