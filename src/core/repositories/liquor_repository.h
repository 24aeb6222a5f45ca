#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/liquor_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

class Clock;

// Goods paid for and kept in the shop for the customer. Never moves stock.
class LiquorRepository final : public BaseRepository {
  public:
    LiquorRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                     SimpleCache* cache, const Clock& clock);

    // Units never kept on deposit (loose goods, cards and the like).
    static const std::vector<std::string>& unidades_excluidas();

    // Matches the client's first name, the product name or the client's
    // document number.
    std::vector<DepositoRow> get_liquor_deposits(const std::string& search = "");
    // The quantity may be the typed text; it must be a number above zero.
    Result add_liquor_deposit(std::int64_t cliente_id, std::int64_t producto_id,
                              const Value& cantidad_total,
                              const std::optional<std::string>& venta_codigo = std::nullopt,
                              const std::string& notas = "");
    // The quantity must be a number above zero. The deposit row is locked
    // while what is left is worked out, so two tills together can never
    // hand out more than was deposited.
    Result dispatch_liquor(std::int64_t deposito_id, const Value& cantidad);
    // The client's latest sale lines of units that can be kept, newest first.
    std::vector<CompraRecienteRow> get_client_recent_purchases(std::int64_t cliente_id,
                                                               int limit = 50);

  private:
    const Clock& clock_;
};

}  // namespace pos
