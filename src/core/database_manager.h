#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/cache.h"
#include "core/clock.h"
#include "core/connection_pool.h"
#include "core/database_connection.h"
#include "core/repositories/config_repository.h"
#include "core/repositories/user_repository.h"
#include "core/result.h"
// @includes products
// @includes clients
// @includes sales
// @includes caja
// @includes restaurant
// @includes bakery
// @includes liquor
// @includes stats
// @includes maintenance

namespace spdlog {
class logger;
}

namespace pos {

class CredentialStore;

struct TempCartRow {
    std::int64_t tab_id = 0;
    std::string carrito_data;
    friend bool operator==(const TempCartRow&, const TempCartRow&) = default;
};

// The one facade through which the whole system reaches the server.
class DatabaseManager {
public:
    // Normalises the settings, creates the database when missing and opens
    // the pool. Throws DbError (the driver's text) when the server cannot be
    // reached, refuses the credentials or cannot create the database.
    DatabaseManager(const nlohmann::json& mysql_settings, std::shared_ptr<spdlog::logger> logger,
                    std::filesystem::path data_dir, CredentialStore& credentials,
                    const Clock& clock = Clock::system(), PoolOptions pool_options = {});
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;
    ~DatabaseManager();

    MySQLConnection _get_connection();

    // --- users (UserRepository) ---
    std::optional<LoginRow> login(const std::string& login_text, const std::string& password);
    std::vector<UserRow> get_users(const std::string& search = "");
    Result add_user(const std::string& usuario, const std::string& password,
                    const std::string& nombre, const std::string& apellido,
                    const std::string& email, const std::string& rol);
    Result update_user(std::int64_t user_id, const std::string& usuario,
                       const std::string& password, const std::string& nombre,
                       const std::string& apellido, const std::string& email,
                       const std::string& rol);
    Result delete_user(std::int64_t user_id);

    // --- configuration (ConfigRepository) ---
    RowRecord get_config();
    Result update_config(const std::string& key, const Value& value);
    double get_tasa_dolar();
    Result update_tasa_dolar(double tasa);
    std::vector<MetodoPagoRow> get_metodos_pago(bool solo_activos = false);
    Result add_metodo_pago(const std::string& nombre, int referencia, const std::string& estado);
    Result update_metodo_pago(std::int64_t id, const std::string& nombre, int referencia,
                              const std::string& estado);
    Result delete_metodo_pago(std::int64_t id);

    // --- products and stock (ProductRepository, InventoryService) ---
    // @end products

    // --- clients and credit (ClientRepository) ---
    // @end clients

    // --- sales (SaleService, SaleRepository) ---
    // @end sales

    // --- cash register (CajaRepository) ---
    // @end caja

    // --- restaurant (RestaurantRepository) ---
    // @end restaurant

    // --- bakery (BakeryRepository) ---
    // @end bakery

    // --- liquor store (LiquorRepository) ---
    // @end liquor

    // --- statistics (StatsRepository) ---
    // @end stats

    // --- maintenance ---
    // @end maintenance

    // --- the manager's own operations ---
    bool save_temp_cart(std::int64_t user_id, std::int64_t tab_id, const std::string& data);
    std::vector<TempCartRow> get_temp_carts(std::int64_t user_id);
    bool delete_temp_cart(std::int64_t user_id, std::int64_t tab_id);
    bool clear_temp_carts(std::int64_t user_id);
    Result test_mysql_connection(const nlohmann::json& settings);
    Result backup_database(const std::optional<std::filesystem::path>& folder = std::nullopt);
    Result reset_system_config();

    const ConnectionSettings& db_config() const { return db_config_; }
    const std::string& db_path() const { return db_path_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    ConnectionPool& pool() { return *pool_; }
    SimpleCache& cache() { return *cache_; }
    const Clock& clock() const { return clock_; }

    // Repositories, for the services.
    UserRepository& users() { return *users_; }
    ConfigRepository& config() { return *config_; }
    // @accessors products
    // @accessors clients
    // @accessors sales
    // @accessors caja
    // @accessors restaurant
    // @accessors bakery
    // @accessors liquor
    // @accessors stats
    // @accessors maintenance

private:
    std::shared_ptr<spdlog::logger> logger_;
    ConnectionSettings db_config_;
    std::string db_path_;
    std::filesystem::path data_dir_;
    CredentialStore& credentials_;
    const Clock& clock_;
    std::unique_ptr<SimpleCache> cache_;
    std::unique_ptr<ConnectionPool> pool_;
    std::unique_ptr<UserRepository> users_;
    std::unique_ptr<ConfigRepository> config_;
    // @members products
    // @members clients
    // @members sales
    // @members caja
    // @members restaurant
    // @members bakery
    // @members liquor
    // @members stats
    // @members maintenance
};

}  // namespace pos
