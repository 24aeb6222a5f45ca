#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/base/till_settings.h"
#include "core/db/db_value.h"
#include "core/records/caja_rows.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/caja_ledger.h"

namespace pos {

class Clock;

// The drawers and their sessions. Every figure of a session is a sum over
// its rows of the register's ledger (caja_movimiento); caja_estado and
// caja_efectivo are kept for tills of earlier versions.
class CajaRepository final : public BaseRepository {
  public:
    CajaRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger, SimpleCache* cache,
                   const Clock& clock);

    // The drawer a till counts in: the shared register (1), or its own row,
    // made the first time it is asked for.
    TillPlace place_of(const TillSettings& till);

    std::optional<CajaAbiertaRow> get_caja_abierta(std::int64_t usuario_id,
                                                   const TillPlace& lugar = default_till_place());
    // Opens a session with the amounts counted in, each as typed (text
    // that is not an amount is refused); refused when one is open already.
    Result abrir_caja(std::int64_t usuario_id, const Value& monto, const Value& monto_bs = Value(0),
                      const TillPlace& lugar = default_till_place());
    // Closes the open session with the cash counted out per currency;
    // bolívares not given count as what the drawer should hold. `caja_id`
    // is not used: the drawer is the till's.
    Result cerrar_caja(std::int64_t caja_id, const Value& monto,
                       const std::optional<Value>& monto_bs = std::nullopt,
                       std::optional<std::int64_t> usuario_id = std::nullopt,
                       const TillPlace& lugar = default_till_place());
    // The dollars in cash the drawer should hold: its open session's, or the
    // last count when closed; throws when the drawer's row is missing.
    Money get_caja_total(std::int64_t caja_id = 1);
    // The summary of one session (X while open, Z once closed).
    std::optional<CajaResumen> get_resumen(std::int64_t sesion_id);

  private:
    const Clock& clock_;
};

}  // namespace pos
