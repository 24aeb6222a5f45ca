#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/config_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

class CredentialStore;

class ConfigRepository final : public BaseRepository {
  public:
    ConfigRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                     SimpleCache* cache, CredentialStore& credentials);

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
    Rate get_tasa_dolar();
    Result update_tasa_dolar(Rate tasa);
    // The rate's insert alone, on a transaction the caller holds and commits
    // (the demo shop); the caller drops the cached rate after the commit.
    static void insert_tasa(MySQLConnection& conn, Rate tasa);

    std::vector<MetodoPagoRow> get_metodos_pago(bool solo_activos = false);
    Result add_metodo_pago(const std::string& nombre, int referencia, const std::string& estado);
    Result update_metodo_pago(std::int64_t id, const std::string& nombre, int referencia,
                              const std::string& estado);
    Result delete_metodo_pago(std::int64_t id);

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

    CredentialStore& credentials_;
};

}  // namespace pos
