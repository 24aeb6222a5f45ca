#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/client_rows.h"
#include "core/repositories/base_repository.h"
#include "core/repositories/caja_ledger.h"

namespace pos {

class ClientRepository final : public BaseRepository {
  public:
    ClientRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                     SimpleCache* cache = nullptr, const Clock& clock = Clock::system());

    static constexpr const char* ESTADO_ACTIVO = "Activo";
    static constexpr const char* ESTADO_BLOQUEADO = "Bloqueado";
    // The word a receivable takes when its balance reaches zero.
    static constexpr const char* CUENTA_PAGADA = "pagada";

    // Name or document contains `search` (case and accents ignored); by id.
    std::vector<ClientRow> get_clients(const std::string& search = "");

    // The credit limit may be typed text; the term is accepted and dropped.
    Result add_client(const std::string& nombre, const std::string& documento,
                      const std::string& telefono, const Value& limite_credito = Value(0),
                      int dias_credito = 15);
    // The insertion of add_client, answering the new client's id; throws on
    // a database failure. Used for the walk-in client.
    std::int64_t insert_client(const std::string& nombre, const std::string& documento,
                               const std::string& telefono, Money limite_credito = Money{});
    // Surname, document type, address fields and e-mail stay as they are.
    Result update_client(std::int64_t cliente_id, const std::string& nombre,
                         const std::string& documento, const std::string& telefono,
                         const Value& limite_credito, int dias_credito, const std::string& estado);
    // Throws on a database failure.
    Result delete_client(std::int64_t cliente_id);

    // "pendiente" receivables due on or before `fecha` (YYYY-MM-DD).
    std::vector<VencimientoRow> get_vencimientos_hoy(const std::string& fecha);

    // Debtors (pending balances above 0, by client) and the pending balance
    // due before `hoy` (YYYY-MM-DD). Throws on a database failure.
    CarteraResumen get_cartera(const std::string& hoy);
    // The client's "pendiente" receivables, earliest due date first. Throws
    // on a database failure.
    std::vector<CuentaPendienteRow> get_cuentas_pendientes(std::int64_t cliente_id);

    // Approved when the client's limit is at least the amount (a missing
    // client has limit 0); debts and status play no part. Never throws.
    Result verificar_cupo_credito(std::int64_t cliente_id, const Value& monto);
    // The same check on the caller's connection and transaction.
    Result verificar_cupo_credito(MySQLConnection& conn, std::int64_t cliente_id,
                                  const Value& monto);

    // The walk-in client "Publico" (the plain spelling, any letter case): the
    // one last seen while its row still says so, a primary-key read; else
    // the first the search for "Publico" lists, else a new one. Runs on the
    // caller's transaction and remembers the id.
    std::int64_t walk_in_client(MySQLConnection& conn);
    // As walk_in_client, in a transaction of its own.
    std::int64_t ensure_walk_in_client();
    // The walk-in client's id as last seen, for a sale that checks it as it
    // writes its row; none until one was found.
    std::optional<std::int64_t> known_walk_in() const;
    // The remembered id named a client that is no longer the walk-in one.
    void forget_walk_in(std::int64_t cliente_id);

    // A payment of `monto` dollars on a receivable, in one transaction that
    // locks the receivable and the drawer of `lugar`: refused for a
    // non-numeric, zero, negative or too large amount, a receivable that is
    // not pending, a closed drawer, or a method in bolívares without a rate.
    // Books it in the drawer's ledger by its method (in bolívares at `tasa`
    // for a method in bolívares), lowers the balance and, at zero, marks the
    // receivable paid. `caja_id` is not used: the drawer is the till's.
    Result registrar_abono(std::int64_t cuenta_id, const Value& monto, std::int64_t usuario_id,
                           const std::string& metodo_pago_nombre, std::int64_t caja_id,
                           std::int64_t metodo_pago_id, Rate tasa = Rate{},
                           const TillPlace& lugar = default_till_place());

  private:
    const Clock& clock_;
    std::atomic<std::int64_t> walk_in_{0};  // 0: not known yet
};

}  // namespace pos
