#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"

namespace pos {

// The open register as callers see it. The register keeps no opening amount
// nor date of its own, so the three amounts are all its current cash.
struct CajaAbiertaRow {
    std::int64_t caja_id = 1;     // callers pass it on as the open register's id
    std::int64_t usuario_id = 0;  // the user who asked
    std::string fecha_apertura = "Hoy";
    std::string fecha_cierre;  // always empty
    Money monto_inicial;
    Money monto_actual;
    Money total_efectivo;
    std::string estado = "abierta";
    friend bool operator==(const CajaAbiertaRow&, const CajaAbiertaRow&) = default;
};

}  // namespace pos
