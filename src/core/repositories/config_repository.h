#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/clock.h"
#include "core/base/payment.h"
#include "core/base/rate_calendar.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/config_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

class Clock;
class CredentialStore;

class ConfigRepository final : public BaseRepository {
  public:
    // `clock` says what today is for the rate in force.
    ConfigRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                     SimpleCache* cache, CredentialStore& credentials,
                     const Clock& clock = Clock::system());

    // The only keys update_config accepts, in the table's order.
    static const std::vector<std::string>& config_keys();

    RowRecord get_config();
    Result update_config(const std::string& key, const Value& value);
    // Several keys in one transaction, in the given order, as update_config
    // writes each: all of them are stored or, when one is refused, none.
    // Every key is checked first ("Campo no válido: {key}"); db_pass is not
    // accepted here, as the credential store cannot roll back with the table.
    // A refusal by the server answers "{key}: {error}".
    Result update_config_many(const std::vector<ConfigValue>& values);
    // The rate in force today rounded to two decimals (the newest that
    // applies by then; 1.0 when none is stored).
    Rate get_tasa_dolar();
    // The same with the date it applies from and whether it still holds;
    // not known() when none is stored.
    RateInForce get_tasa_vigente();
    // A rate typed at the till: it applies from today.
    Result update_tasa_dolar(Rate tasa);
    // The central bank's rate fetched now: it applies from the business day
    // after its publication.
    Result update_tasa_oficial(Rate tasa);
    // The rate's insert alone, on a transaction the caller holds and commits
    // (the demo shop); the caller drops the cached rate after the commit.
    static void insert_tasa(MySQLConnection& conn, Rate tasa, std::optional<Date> desde);
    void forget_cached_rate();

    std::vector<MetodoPagoRow> get_metodos_pago(bool solo_activos = false);
    // Every method as the tender checks it, read again at most once a minute.
    std::vector<PaymentMethod> payment_methods();
    Result add_metodo_pago(const std::string& nombre, int referencia, const std::string& estado,
                           const std::string& moneda = "USD", int efectivo = 0);
    // A currency or cash flag not given stays as it is.
    Result update_metodo_pago(std::int64_t id, const std::string& nombre, int referencia,
                              const std::string& estado,
                              const std::optional<std::string>& moneda = std::nullopt,
                              std::optional<int> efectivo = std::nullopt);
    Result delete_metodo_pago(std::int64_t id);

    // The IGTF in force: its percentage when turned on, 0 otherwise.
    Percent igtf();
    // The bank holidays of the settings.
    RateCalendar calendar();

    // Rate history, newest first (id, tasa).
    std::vector<std::pair<std::int64_t, Rate>> get_tasa_historial(int limit = 30);

    static std::string _hash_password(const std::string& password);

  private:
    // The writes behind update_config and update_config_many, before the
    // cached row is forgotten.
    Result write_config(const std::string& key, const Value& value);
    Result write_config_many(const std::vector<ConfigValue>& values);
    Result set_admin_password(const std::string& password);
    Result set_remote_password(const std::string& password);
    Result set_column(const std::string& column, const Value& value);

    Result store_rate(Rate tasa, Date desde);

    CredentialStore& credentials_;
    const Clock& clock_;
};

}  // namespace pos
