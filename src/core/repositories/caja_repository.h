#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/caja_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

// The shop's one register, row 1 of `caja`, shared by every till.
class CajaRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    std::optional<CajaAbiertaRow> get_caja_abierta(std::int64_t usuario_id);
    // The amount may be the text typed on the screen; non-numeric text is refused.
    Result abrir_caja(std::int64_t usuario_id, const Value& monto);
    Result cerrar_caja(std::int64_t caja_id, const Value& monto);
    // Cash of register 1, open or closed; throws when the row is missing.
    Money get_caja_total(std::int64_t caja_id = 1);

  private:
    Result set_state(const char* estado, const Value& monto, const char* invalid_message,
                     const char* ok_message);
};

}  // namespace pos
