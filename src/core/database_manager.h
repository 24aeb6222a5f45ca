#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/base/cache.h"
#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/base/till_settings.h"
#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"
#include "core/maintenance.h"
#include "core/offline/sale_journal.h"
#include "core/repositories/bakery_repository.h"
#include "core/repositories/caja_repository.h"
#include "core/repositories/client_repository.h"
#include "core/repositories/config_repository.h"
#include "core/repositories/liquor_repository.h"
#include "core/repositories/parked_cart_repository.h"
#include "core/repositories/product_repository.h"
#include "core/repositories/restaurant_repository.h"
#include "core/repositories/sale_repository.h"
#include "core/repositories/stats_repository.h"
#include "core/repositories/user_repository.h"
#include "core/services/inventory_service.h"
#include "core/services/sale_service.h"

namespace spdlog {
// A forward declaration is enough because the header only holds and passes a shared_ptr to the
// logger. Code that calls a method on it must include the spdlog header itself.
class logger;
}

namespace pos {

// Used here only as a reference parameter of create_schema, so callers need the full definition
// from elsewhere to build one.
struct FirstAdmin;

// Held and passed by reference only, which an incomplete type allows.
class CredentialStore;

// The one facade through which the whole system reaches the server.
// What a pass over the offline journal did.
struct OfflineSync {
    int synced = 0;   // the server holds them now
    int refused = 0;  // the server said no: kept in the journal with the reason
    int pending = 0;  // still to send (the server was lost again)
};

class DatabaseManager {
  public:
    // Normalises the settings, creates the database when missing and opens
    // the pool. Throws DbError (the driver's text) when the server cannot be
    // reached, refuses the credentials or cannot create the database.
    DatabaseManager(const nlohmann::json& mysql_settings, std::shared_ptr<spdlog::logger> logger,
                    std::filesystem::path data_dir, CredentialStore& credentials,
                    const Clock& clock = Clock::system(), PoolOptions pool_options = {});
    // Deleting the copy operations also keeps the compiler from supplying moves. The manager
    // therefore stays at one address, and references taken from its accessors cannot go stale
    // through a move.
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;
    // After the destructor body, members are destroyed in reverse order of declaration:
    // maintenance_ first, then stats_ back to users_, then pool_, cache_ and finally logger_.
    // Repositories and services thus end while the pool still exists.
    ~DatabaseManager();

    MySQLConnection _get_connection();
    // Told (from whichever thread found out) as the till changes server when
    // the one in use is lost; the notices are logged too.
    void on_server_change(ServerListener listener);

    // --- users (UserRepository) ---
    std::optional<LoginRow> login(const std::string& login_text, const std::string& password);
    std::vector<UserRow> get_users(const std::string& search = "");
    // Six string parameters in a row: swapping two of them, such as password and nombre, still
    // compiles. update_user keeps the same order after the id.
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
    // All the keys or none (ConfigRepository::update_config_many).
    Result update_config_many(const std::vector<ConfigValue>& values);
    Rate get_tasa_dolar();
    // The stored rate in force today, the date it applies from and whether it
    // is known, stale or missing ("Tasa no disponible").
    RateInForce get_tasa_vigente();
    // A rate typed at the till: it applies from today.
    Result update_tasa_dolar(Rate tasa);
    // The central bank's rate as fetched now: it applies from the business
    // day after its publication (weekends and the holidays setting).
    Result update_tasa_oficial(Rate tasa);
    std::vector<MetodoPagoRow> get_metodos_pago(bool solo_activos = false);
    // The methods as the tender checks them (cached for a minute).
    std::vector<PaymentMethod> payment_methods();
    Result add_metodo_pago(const std::string& nombre, int referencia, const std::string& estado,
                           const std::string& moneda = "USD", int efectivo = 0);
    // A currency or cash flag not given stays as it is.
    Result update_metodo_pago(std::int64_t id, const std::string& nombre, int referencia,
                              const std::string& estado,
                              const std::optional<std::string>& moneda = std::nullopt,
                              std::optional<int> efectivo = std::nullopt);
    Result delete_metodo_pago(std::int64_t id);
    // The IGTF on payments in foreign currency: 0 while turned off.
    Percent igtf();

    // --- products and stock (ProductRepository, InventoryService) ---
    std::vector<ProductRow> get_products(const std::string& search = "",
                                         std::optional<std::int64_t> categoria_id = std::nullopt,
                                         std::optional<std::int64_t> limit = std::nullopt);
    std::vector<ProductRow> get_products_by_code(const std::string& codigo);
    std::vector<ProductRow> get_products_by_ids(const std::vector<std::int64_t>& ids);
    ProductsAsOf get_products_as_of();
    // Neither cut-off has a default, and they differ in type: newer_than is a number,
    // changed_since a text. The caller must hold both before the first call.
    ProductSearchUpdate get_products_among(const std::string& search,
                                           std::optional<std::int64_t> categoria_id,
                                           const std::vector<std::int64_t>& ids,
                                           std::int64_t newer_than,
                                           const std::string& changed_since);
    Result add_product(const std::string& codigo, const std::string& nombre,
                       const Value& precio_compra, const Value& precio_venta, const Value& stock,
                       const std::string& unidad, std::int64_t categoria_id = 1);
    // The default for categoria_id is the fixed value 1, not the product's present category. For a
    // product in category 4, leaving the argument out sends 1, so an edit that should keep the
    // category must pass 4 explicitly.
    Result update_product(std::int64_t producto_id, const std::string& codigo,
                          const std::string& nombre, const Value& precio_compra,
                          const Value& precio_venta, const Value& stock, const std::string& unidad,
                          std::int64_t categoria_id = 1);
    // Takes the stock figure alone, so a caller need not resend the name, prices and category that
    // update_product requires.
    Result update_product_stock_only(std::int64_t producto_id, const Value& stock);
    Result update_selling_price(std::int64_t producto_id, const Value& precio);
    Result delete_product(std::int64_t producto_id);
    std::optional<RowRecord> get_product_by_id(std::int64_t producto_id);
    std::vector<CategoryRow> get_categories(const std::string& search = "");
    Result add_category(const std::string& nombre, const std::string& ubicacion);
    Result update_category(std::int64_t categoria_id, const std::string& nombre,
                           const std::string& ubicacion);
    Result delete_category(std::int64_t categoria_id);
    InventoryKpis get_inventory_kpis();
    InventoryTotals get_inventory_totals();
    Result adjust_stock(std::int64_t producto_id, const Value& cantidad,
                        const std::string& razon = "Ajuste manual");

    // --- clients and credit (ClientRepository) ---
    std::vector<ClientRow> get_clients(const std::string& search = "");
    // With only the first three arguments, a client is added with a credit limit of 0 and 15
    // credit days. update_client has no such defaults, so an edit must send both values again.
    Result add_client(const std::string& nombre, const std::string& documento,
                      const std::string& telefono, const Value& limite_credito = Value(0),
                      int dias_credito = 15);
    Result update_client(std::int64_t cliente_id, const std::string& nombre,
                         const std::string& documento, const std::string& telefono,
                         const Value& limite_credito, int dias_credito, const std::string& estado);
    Result delete_client(std::int64_t cliente_id);
    // Due on or before today's local date.
    std::vector<VencimientoRow> get_vencimientos_hoy();
    Result verificar_cupo_credito(std::int64_t cliente_id, const Value& monto);
    // Debtors and the balance overdue before today's local date.
    CarteraResumen get_cartera();
    std::vector<CuentaPendienteRow> get_cuentas_pendientes(std::int64_t cliente_id);
    // usuario_id, caja_id and metodo_pago_id share one integer type, and the last two are
    // adjacent, so the compiler does not notice a swap. The payment method is given twice, by name
    // and by id; the caller must keep the two in step.
    Result registrar_abono(std::int64_t cuenta_id, const Value& monto, std::int64_t usuario_id,
                           const std::string& metodo_pago_nombre, std::int64_t caja_id,
                           std::int64_t metodo_pago_id);

    // --- sales (SaleService, SaleRepository) ---
    Result process_sale(const SaleRecord& venta);
    // The same with what became of the sale: `fate` tells registered (the
    // message is its code), refused (a check said no), failed (nothing was
    // kept) and unconfirmed (its COMMIT went unanswered and no look-up of its
    // identity settled it); `venta_uuid` is the identity it was written under.
    // With a journal set, a cash or exact-method sale that no server could
    // take is kept in it (fate `journaled`, the message its provisional
    // code); a credit sale is refused then.
    SaleAnswer process_sale_answer(const SaleRecord& venta);
    // The till's journal of offline sales (owned by the caller; none: a
    // sale that cannot reach a server fails as before).
    void set_offline_journal(SaleJournal* journal);
    // Sends the journal in order through the sale path under each sale's
    // own identity, time, rate and session; stops at the first sale no
    // server could take (to be sent again, never twice: the identity).
    OfflineSync sync_offline_sales();
    // Sales kept offline and not yet sent (0 without a journal).
    int offline_pending();
    Result registrar_venta(std::int64_t usuario_id, Money total, const std::vector<SaleLine>& items,
                           std::int64_t cliente_id, const std::string& tipo = "Contado",
                           Rate tasa = ONE_TO_ONE_RATE,
                           std::optional<std::int64_t> caja_id = std::nullopt,
                           std::optional<std::int64_t> metodo_pago_id = std::nullopt,
                           std::optional<std::int64_t> restaurante_orden_id = std::nullopt,
                           std::optional<std::string> codigo = std::nullopt);
    std::vector<RowRecord> get_sales(const std::optional<std::string>& desde = std::nullopt,
                                     const std::optional<std::string>& hasta = std::nullopt);
    std::optional<RowRecord> get_sale_by_code(const std::string& codigo);
    std::vector<RowRecord> get_sale_items(std::int64_t venta_id);
    // A sale's payment lines in the order they were given.
    std::vector<PaymentLine> get_sale_payments(const std::string& codigo);
    // The payment lines of the sales get_sales lists, by sale code.
    std::vector<std::pair<std::string, PaymentLine>> get_sales_payments(
        const std::optional<std::string>& desde = std::nullopt,
        const std::optional<std::string>& hasta = std::nullopt);
    // The money goes back out of this till's drawer (SaleRepository::delete_sale).
    Result delete_sale(std::int64_t venta_id,
                       std::optional<std::int64_t> usuario_id = std::nullopt);

    // --- cash register (CajaRepository), at this till's drawer ---
    // Which till this machine is (settings.json); until told, its host name
    // at the shared register.
    void set_till(const TillSettings& till);
    // This till and the drawer it counts in (its own made on first use).
    TillPlace till_place();
    std::optional<CajaAbiertaRow> get_caja_abierta(std::int64_t usuario_id);
    Result abrir_caja(std::int64_t usuario_id, const Value& monto,
                      const Value& monto_bs = Value(0));
    Result cerrar_caja(std::int64_t caja_id, const Value& monto,
                       const std::optional<Value>& monto_bs = std::nullopt,
                       std::optional<std::int64_t> usuario_id = std::nullopt);
    // The dollars in cash this till's drawer should hold (`caja_id` is not used).
    Money get_caja_total(std::int64_t caja_id = 1);
    std::optional<CajaResumen> get_resumen_caja(std::int64_t sesion_id);

    // --- restaurant (RestaurantRepository) ---
    std::vector<MesaRow> get_mesas(const std::string& search = "");
    Result add_mesa(const std::string& numero, const std::string& ubicacion,
                    const std::optional<std::string>& reserva_nombre = std::nullopt);
    // Leaving out reserva_nombre passes std::nullopt, which is a different value from an empty
    // string. A caller that means a particular name must give it.
    Result update_mesa(std::int64_t mesa_id, const std::string& numero,
                       const std::string& ubicacion, const std::string& estado,
                       const std::optional<std::string>& reserva_nombre = std::nullopt);
    Result delete_mesa(std::int64_t mesa_id);
    std::optional<RowRecord> get_mesa_orden_activa(std::int64_t mesa_id);
    // cliente_id falls back to client 1 when omitted, so an order for a known client has to name
    // that client.
    CrearOrdenResult crear_orden_mesa(std::int64_t mesa_id, std::int64_t usuario_id,
                                      std::int64_t cliente_id = 1);
    // Works on the order's id, as get_orden_detalle does, while liberar_mesa and
    // get_mesa_orden_activa take the table's id. Both are plain integers, so mixing them up
    // compiles.
    Result save_orden_detalle(std::int64_t orden_id, const std::vector<RowRecord>& items);
    std::vector<OrdenDetalleRow> get_orden_detalle(std::int64_t orden_id);
    // Keyed by order id and without a defined iteration order. Look orders up with find(), since
    // operator[] inserts an empty list for an id that is absent.
    std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>> get_detalles_ordenes(
        const std::vector<std::int64_t>& orden_ids);
    std::vector<RowRecord> get_ordenes_por_estado(const std::vector<std::string>& estados);
    Result liberar_mesa(std::int64_t mesa_id);
    Result update_mesa_reserva(std::int64_t mesa_id,
                               const std::optional<std::string>& reserva_nombre);
    Result actualizar_estado_orden(std::int64_t orden_id, const std::string& estado,
                                   const std::optional<std::string>& desde = std::nullopt);

    // --- bakery (BakeryRepository) ---
    Result save_receta(std::int64_t producto_id, const std::string& nombre,
                       const std::vector<RowRecord>& ingredientes);
    std::vector<RecetaIngrediente> get_receta(std::int64_t producto_id);
    std::vector<RecetaResumen> get_all_recetas();
    Result producir_producto(std::int64_t producto_id, const Value& cantidad);
    // Expects the recipe's own id, unlike save_receta, get_receta and producir_producto, which
    // take the product's id. Passing a product id here compiles but names a different record.
    Result delete_receta(std::int64_t receta_id);

    // --- liquor store (LiquorRepository) ---
    Result add_liquor_deposit(std::int64_t cliente_id, std::int64_t producto_id,
                              const Value& cantidad_total,
                              const std::optional<std::string>& venta_codigo = std::nullopt,
                              const std::string& notas = "");
    std::vector<DepositoRow> get_liquor_deposits(const std::string& search = "");
    // Identified by the deposit, not by client or product, so one client's several deposits of the
    // same product stay distinct.
    Result dispatch_liquor(std::int64_t deposito_id, const Value& cantidad);
    std::vector<CompraRecienteRow> get_client_recent_purchases(std::int64_t cliente_id);

    // --- statistics (StatsRepository) ---
    // Today's figures at the current stored rate.
    DailyStats get_daily_stats();
    std::vector<DaySalesRow> get_sales_last_7_days();
    std::vector<PaymentCountRow> get_payment_methods_dist();
    // Pending receivables due on or before today's local date.
    std::int64_t count_vencimientos_hoy();

    // --- maintenance ---
    // One read-only SELECT with bound parameters; empty list when refused or failed.
    std::vector<RowRecord> get_raw_data(const std::string& query, const Params& params = {});
    // Reports failure through the Result, which get_raw_data cannot do: its empty list may equally
    // mean that no row matched.
    Result export_query_to_csv(const std::string& query, const std::filesystem::path& file);
    // Copies all tables and rows to another server; tables there are replaced.
    Result migrate_to_remote(const nlohmann::json& settings);
    Result factory_reset();
    // Table optimisation on a background thread, at most once a day; call it
    // after the first screen shows. True when a run was started.
    bool schedule_table_optimization();
    void wait_for_table_optimization();

    // --- parked terminal tabs (ParkedCartRepository) ---
    Result save_temp_cart(std::int64_t user_id, std::int64_t tab_id, const std::string& data);
    ParkedCarts get_temp_carts(std::int64_t user_id);
    Result delete_temp_cart(std::int64_t user_id, std::int64_t tab_id);
    Result clear_temp_carts(std::int64_t user_id);

    // --- the manager's own operations ---
    Result test_mysql_connection(const nlohmann::json& settings);
    // Whether the server of `settings` answers, without selecting the
    // database (it may not exist yet); the driver's error text otherwise.
    static Result test_server(const nlohmann::json& settings);
    // True while the database holds no table (a new installation).
    bool is_schema_empty();
    // Creates the tables and seed rows, then the first administrator with
    // the password hashed; throws DbError with the server's text.
    void create_schema(const FirstAdmin& admin, const std::string& nombre);
    // In a database that has tables, creates those a newer version added
    // (an empty one is left for create_schema); throws DbError.
    void add_missing_tables();
    // A dump "backup_<database>_YYYYMMDD_HHMMSS.sql" in `folder`, or in
    // default_backup_dir() when none (or an empty one) is given; the answer
    // says where it went.
    Result backup_database(const std::optional<std::filesystem::path>& folder = std::nullopt);
    // "Backups" in the data folder, whatever the working folder.
    std::filesystem::path default_backup_dir() const { return data_dir_ / "Backups"; }
    Result reset_system_config();

    // Through a const manager, callers reach just this getter, db_path, data_dir, clock and
    // logger, besides the static test_server. The reference is valid only while the manager lives.
    const ConnectionSettings& db_config() const { return db_config_; }
    const std::string& db_path() const { return db_path_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    // Dereferences without a null check, as do cache() and the repository and service accessors
    // below. Code that runs while the constructor is still building the members may ask only for
    // those already created.
    ConnectionPool& pool() { return *pool_; }
    SimpleCache& cache() { return *cache_; }
    const Clock& clock() const { return clock_; }
    // The program's log ("POS_App"): where screens write their console lines.
    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }

    // Repositories, for the services.
    UserRepository& users() { return *users_; }
    ConfigRepository& config() { return *config_; }
    ProductRepository& products() { return *products_; }
    InventoryService& inventory_service() { return *inventory_service_; }
    ClientRepository& clients() { return *clients_; }
    SaleRepository& sales() { return *sales_; }
    SaleService& sale_service() { return *sale_service_; }
    CajaRepository& caja() { return *caja_; }
    RestaurantRepository& restaurant() { return *restaurant_; }
    BakeryRepository& bakery() { return *bakery_; }
    LiquorRepository& liquor() { return *liquor_; }
    StatsRepository& stats() { return *stats_; }
    Maintenance& maintenance() { return *maintenance_; }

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
    std::unique_ptr<ProductRepository> products_;
    std::unique_ptr<InventoryService> inventory_service_;
    std::unique_ptr<ClientRepository> clients_;
    std::unique_ptr<SaleRepository> sales_;
    std::unique_ptr<SaleService> sale_service_;
    std::unique_ptr<CajaRepository> caja_;
    std::unique_ptr<RestaurantRepository> restaurant_;
    std::unique_ptr<BakeryRepository> bakery_;
    std::unique_ptr<LiquorRepository> liquor_;
    std::unique_ptr<StatsRepository> stats_;
    std::unique_ptr<ParkedCartRepository> parked_carts_;
    std::mutex till_mutex_;
    TillSettings till_;
    std::optional<TillPlace> place_;  // resolved on first use
    SaleJournal* journal_ = nullptr;
    std::mutex sync_mutex_;  // one pass over the journal at a time
    // Declared after the repositories: destroyed first, so its thread is
    // joined while they still exist.
    std::unique_ptr<Maintenance> maintenance_;
};

}  // namespace pos
