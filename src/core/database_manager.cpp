/*
 * Gives the program one object over the shop's database. The constructor creates the database if
 * needed, builds a connection pool and a cache, and hands them to the repositories and services to
 * which the facade methods pass their arguments. Some methods add work of their own: a sale that
 * cannot reach the server is kept in a local journal and sent again by a later pass, and drawer
 * operations such as opening and closing use this till's place, looked up on first use and shared
 * under a mutex. Build order matters, because later parts take references to earlier ones.
 */
#include "core/database_manager.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "core/base/config_keys.h"
#include "core/base/disk_errors.h"
#include "core/db/backup.h"
#include "core/db/connection_errors.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "core/db/sql_helpers.h"
#include "core/repositories/bakery_repository.h"
#include "core/repositories/client_repository.h"
#include "core/repositories/liquor_repository.h"
#include "core/repositories/product_repository.h"
#include "core/repositories/restaurant_repository.h"
#include "core/services/inventory_service.h"

namespace pos {

namespace fs = std::filesystem;

namespace {

// The database name is the one piece of text ever spliced into a statement,
// and only into CREATE DATABASE.
using sql::quote_identifier;

// The first of the servers that answers, as the pool will take it.
std::unique_ptr<DriverConnection> open_first_reachable(const ConnectionSettings& settings,
                                                       const ConnectOptions& options) {
    // The loop has no bound of its own: it ends by returning a connection or by rethrowing. With
    // two servers, a node failure at index 0 moves on to index 1, and a failure there is rethrown
    // because 1 + 1 >= 2.
    for (std::size_t i = 0;; ++i) {
        try {
            return open_connection(settings.on_server(i), options);
        } catch (const DbError& e) {
            // Only a node failure leads to the next server; another error ends the search at once,
            // even with servers left. The caller sees the last error, and those of the servers
            // passed over are dropped here.
            if (i + 1 >= settings.servers.size() || !is_node_failure(e.code())) throw;
        }
    }
}

// Runs the creation statement through the text protocol: the cursor's query
// normalisation would turn a "%s" inside the name into "?".
void ensure_database(const ConnectionSettings& settings) {
    // No database is selected, since the one named in the settings may not exist yet and the
    // server refuses a connection that selects an unknown one.
    ConnectOptions options;
    options.select_database = false;
    options.autocommit = true;
    auto conn = open_first_reachable(settings, options);
    // On a database that already exists the statement changes nothing: it keeps the character set
    // and collation it has, and only a new one gets these.
    const std::string sql = "CREATE DATABASE IF NOT EXISTS " + quote_identifier(settings.database) +
                            " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci";
    MYSQL* m = conn->handle();
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) {
        throw readable_error(DbError(mysql_errno(m), mysql_error(m)), {}, {}, conn->server(),
                             settings.database);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

DatabaseManager::DatabaseManager(const nlohmann::json& mysql_settings,
                                 std::shared_ptr<spdlog::logger> logger,
                                 std::filesystem::path data_dir, CredentialStore& credentials,
                                 const Clock& clock, PoolOptions pool_options)
    : logger_(logger ? std::move(logger) : spdlog::default_logger()),
      db_config_(ConnectionSettings::normalize(mysql_settings)),
      db_path_(db_config_.host + "/" + db_config_.database),
      data_dir_(std::move(data_dir)),
      credentials_(credentials),
      clock_(clock) {
    // The database has to exist before the parts below are set up to work in it. A failure is
    // logged and rethrown, so none of them is built.
    try {
        ensure_database(db_config_);
    } catch (const DbError& e) {
        logger_->error("Error al verificar/crear la base de datos: {}", error_for_log(e));
        throw;
    }
    // Pool and cache come before the repositories, which receive the pool by reference and, for
    // most of them, the cache as a raw pointer. Sharing a single cache lets create_schema drop an
    // entry that the repositories would otherwise go on reading.
    cache_ = std::make_unique<SimpleCache>(600);
    pool_ = std::make_unique<ConnectionPool>(db_config_, pool_options);
    users_ = std::make_unique<UserRepository>(*pool_, logger_, cache_.get());
    config_ =
        std::make_unique<ConfigRepository>(*pool_, logger_, cache_.get(), credentials_, clock_);
    products_ = std::make_unique<ProductRepository>(*pool_, logger_, cache_.get());
    // Needs only the product repository, built just above.
    inventory_service_ = std::make_unique<InventoryService>(*this, logger_);
    clients_ = std::make_unique<ClientRepository>(*pool_, logger_, cache_.get(), clock_);
    sales_ = std::make_unique<SaleRepository>(*pool_, logger_, cache_.get(), clock_, *clients_,
                                              *config_);
    // Receives the manager while its constructor is still running. The repositories assigned above
    // can be used, but caja_, restaurant_ and the others assigned below are still null, so the
    // service's constructor must not call facade methods that need them.
    sale_service_ = std::make_unique<SaleService>(*this, logger_);
    caja_ = std::make_unique<CajaRepository>(*pool_, logger_, cache_.get(), clock_);
    // Until set_till is called, the till goes by the default place's terminal name and has no
    // drawer of its own. No place is looked up here; till_place does that on first use.
    till_ = TillSettings{default_till_place().terminal, false};
    restaurant_ = std::make_unique<RestaurantRepository>(*pool_, logger_, cache_.get());
    bakery_ = std::make_unique<BakeryRepository>(*pool_, logger_, cache_.get());
    liquor_ = std::make_unique<LiquorRepository>(*pool_, logger_, cache_.get(), clock_);
    stats_ = std::make_unique<StatsRepository>(*pool_, logger_, cache_.get(), clock_);
    parked_carts_ = std::make_unique<ParkedCartRepository>(*pool_, logger_);
    maintenance_ = std::make_unique<Maintenance>(*pool_, logger_, data_dir_, clock_, *stats_);
}

// Defaulted here, where the headers included above complete the repository types: a unique_ptr
// needs the complete type to delete what it holds.
DatabaseManager::~DatabaseManager() = default;

MySQLConnection DatabaseManager::_get_connection() { return acquire_logged(*pool_, logger_.get()); }

void DatabaseManager::on_server_change(ServerListener listener) {
    // The closure copies the shared logger instead of capturing this, so it keeps the logger alive
    // and does not touch the manager. The log line comes first, so a notice is on record even if
    // the listener throws; an empty listener is skipped.
    pool_->on_server_change([log = logger_, listener = std::move(listener)](const ServerNotice& n) {
        if (n.kind == ServerNotice::Kind::connected) {
            log->info("{}", n.message);
        } else {
            log->warn("{}", n.message);
        }
        if (listener) listener(n);
    });
}

// ---------------------------------------------------------------------------
// Facade

std::optional<LoginRow> DatabaseManager::login(const std::string& login_text,
                                               const std::string& password) {
    return users_->login(login_text, password);
}

std::vector<UserRow> DatabaseManager::get_users(const std::string& search) {
    return users_->get_users(search);
}

Result DatabaseManager::add_user(const std::string& usuario, const std::string& password,
                                 const std::string& nombre, const std::string& apellido,
                                 const std::string& email, const std::string& rol) {
    return users_->add_user(usuario, password, nombre, apellido, email, rol);
}

Result DatabaseManager::update_user(std::int64_t user_id, const std::string& usuario,
                                    const std::string& password, const std::string& nombre,
                                    const std::string& apellido, const std::string& email,
                                    const std::string& rol) {
    return users_->update_user(user_id, usuario, password, nombre, apellido, email, rol);
}

Result DatabaseManager::delete_user(std::int64_t user_id) { return users_->delete_user(user_id); }

RowRecord DatabaseManager::get_config() { return config_->get_config(); }

Result DatabaseManager::update_config(const std::string& key, const Value& value) {
    return config_->update_config(key, value);
}

Result DatabaseManager::update_config_many(const std::vector<ConfigValue>& values) {
    return config_->update_config_many(values);
}

Rate DatabaseManager::get_tasa_dolar() { return config_->get_tasa_dolar(); }

RateInForce DatabaseManager::get_tasa_vigente() { return config_->get_tasa_vigente(); }

Result DatabaseManager::update_tasa_dolar(Rate tasa) { return config_->update_tasa_dolar(tasa); }

Result DatabaseManager::update_tasa_oficial(Rate tasa) {
    return config_->update_tasa_oficial(tasa);
}

std::vector<PaymentMethod> DatabaseManager::payment_methods() { return config_->payment_methods(); }

Percent DatabaseManager::igtf() { return config_->igtf(); }

std::vector<MetodoPagoRow> DatabaseManager::get_metodos_pago(bool solo_activos) {
    return config_->get_metodos_pago(solo_activos);
}

Result DatabaseManager::add_metodo_pago(const std::string& nombre, int referencia,
                                        const std::string& estado, const std::string& moneda,
                                        int efectivo) {
    return config_->add_metodo_pago(nombre, referencia, estado, moneda, efectivo);
}

Result DatabaseManager::update_metodo_pago(std::int64_t id, const std::string& nombre,
                                           int referencia, const std::string& estado,
                                           const std::optional<std::string>& moneda,
                                           std::optional<int> efectivo) {
    return config_->update_metodo_pago(id, nombre, referencia, estado, moneda, efectivo);
}

Result DatabaseManager::delete_metodo_pago(std::int64_t id) {
    return config_->delete_metodo_pago(id);
}

Result DatabaseManager::save_temp_cart(std::int64_t user_id, std::int64_t tab_id,
                                       const std::string& data) {
    return parked_carts_->save_temp_cart(user_id, tab_id, data);
}

ParkedCarts DatabaseManager::get_temp_carts(std::int64_t user_id) {
    return parked_carts_->get_temp_carts(user_id);
}

Result DatabaseManager::delete_temp_cart(std::int64_t user_id, std::int64_t tab_id) {
    return parked_carts_->delete_temp_cart(user_id, tab_id);
}

Result DatabaseManager::clear_temp_carts(std::int64_t user_id) {
    return parked_carts_->clear_temp_carts(user_id);
}

// ---------------------------------------------------------------------------
// Connection test, backup, setup reset

namespace {

// Within the connect time-out the settings give (their default when they
// give none).
Result try_connect(const nlohmann::json& settings, bool select_database) {
    // Normalising happens inside the try, so settings it rejects come back as a failed Result too.
    // There is one attempt, without the walk through the servers that open_first_reachable makes.
    try {
        ConnectOptions options;
        options.select_database = select_database;
        // Opening is the whole test, so the connection is dropped at once. No statement is run:
        // success shows that the login and, if selected, the database were accepted, not that the
        // tables exist.
        open_connection(ConnectionSettings::normalize(settings), options).reset();
        return {true, "Conexión exitosa"};
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "Error desconocido"};
    }
}

}  // namespace

Result DatabaseManager::test_mysql_connection(const nlohmann::json& settings) {
    // A server typed on a form is tried as long as this shop's own is.
    nlohmann::json tried = settings;
    // The type check matters: on a JSON null the subscript would turn the value into an object,
    // and on an array or a text it would throw outside the try in try_connect. Non-objects are
    // passed on untouched, and a connect_timeout already given wins.
    if (tried.is_object() && !tried.contains("connect_timeout"))
        tried["connect_timeout"] = db_config_.connect_timeout_s;
    return try_connect(tried, true);
}

// Leaves the database unselected, so it can succeed before the database exists, where
// test_mysql_connection would fail.
Result DatabaseManager::test_server(const nlohmann::json& settings) {
    return try_connect(settings, false);
}

bool DatabaseManager::is_schema_empty() {
    auto conn = pool_->open_on_current();
    return SchemaInitializer::is_empty(*conn);
}

// The order is fixed: the tables must exist before the first admin can be stored in them. The
// cached trigger entry is removed between the two steps, so it is gone even if creating the admin
// throws. The password is hashed here and only the hash is passed on.
void DatabaseManager::create_schema(const FirstAdmin& admin, const std::string& nombre) {
    auto conn = pool_->open_on_current();
    SchemaInitializer::create(*conn);
    cache_->remove(BaseRepository::TRIGGERS_KEY);
    SchemaInitializer::create_first_admin(*conn, admin.login,
                                          UserRepository::_hash_password(admin.password), nombre);
}

void DatabaseManager::add_missing_tables() {
    auto conn = pool_->open_on_current();
    // An empty schema is left alone: filling it is the work of create_schema, which also makes the
    // first admin, and tables added here would come without one.
    if (!SchemaInitializer::is_empty(*conn)) SchemaInitializer::add_missing_tables(*conn);
    cache_->remove(BaseRepository::TRIGGERS_KEY);  // its triggers may be new
}

Result DatabaseManager::backup_database(const std::optional<std::filesystem::path>& folder) {
    try {
        const fs::path dir = folder && !folder->empty() ? *folder : default_backup_dir();
        fs::create_directories(dir);
        // The database's name tells one shop's dumps from another's in a
        // shared folder; MariaDB allows no "/" in it.
        const fs::path file = fs::absolute(dir / ("backup_" + db_config_.database + "_" +
                                                  clock_.format_now("%Y%m%d_%H%M%S") + ".sql"));
        // The dump goes by the pool's current settings and not by db_config_, because the pool can
        // change servers. For a database called tienda the file is backup_tienda_, eight digits of
        // date, an underscore, six digits of time and .sql.
        const Result r = dump_database(pool_->current_settings(), file, logger_.get());
        if (r.ok) {
            logger_->info("Copia de seguridad: {}", r.message);
        } else {
            logger_->error("Copia de seguridad fallida: {}", r.message);
        }
        return r;
    } catch (const std::exception& e) {
        // The log gets the exception's own text, while the caller gets the wording of
        // file_failure_text and backup_failed.
        logger_->error("Copia de seguridad fallida: {}", e.what());
        return {false, backup_failed(file_failure_text(e))};
    } catch (...) {
        return {false, "Error desconocido"};
    }
}

Result DatabaseManager::reset_system_config() {
    return update_config(config_key::SETUP_COMPLETADO, 0);
}

std::vector<ProductRow> DatabaseManager::get_products(const std::string& search,
                                                      std::optional<std::int64_t> categoria_id,
                                                      std::optional<std::int64_t> limit) {
    return products_->get_products(search, categoria_id, limit);
}

std::vector<ProductRow> DatabaseManager::get_products_by_code(const std::string& codigo) {
    return products_->get_products_by_code(codigo);
}

std::vector<ProductRow> DatabaseManager::get_products_by_ids(const std::vector<std::int64_t>& ids) {
    return products_->get_products_by_ids(ids);
}

ProductsAsOf DatabaseManager::get_products_as_of() { return products_->get_products_as_of(); }

ProductSearchUpdate DatabaseManager::get_products_among(const std::string& search,
                                                        std::optional<std::int64_t> categoria_id,
                                                        const std::vector<std::int64_t>& ids,
                                                        std::int64_t newer_than,
                                                        const std::string& changed_since) {
    return products_->get_products_among(search, categoria_id, ids, newer_than, changed_since);
}

Result DatabaseManager::add_product(const std::string& codigo, const std::string& nombre,
                                    const Value& precio_compra, const Value& precio_venta,
                                    const Value& stock, const std::string& unidad,
                                    std::int64_t categoria_id) {
    return products_->add_product(codigo, nombre, precio_compra, precio_venta, stock, unidad,
                                  categoria_id);
}

Result DatabaseManager::update_product(std::int64_t producto_id, const std::string& codigo,
                                       const std::string& nombre, const Value& precio_compra,
                                       const Value& precio_venta, const Value& stock,
                                       const std::string& unidad, std::int64_t categoria_id) {
    return products_->update_product(producto_id, codigo, nombre, precio_compra, precio_venta,
                                     stock, unidad, categoria_id);
}

// Hands the new stock straight to the product repository; adjust_stock goes through the inventory
// service instead and takes a reason.
Result DatabaseManager::update_product_stock_only(std::int64_t producto_id, const Value& stock) {
    return products_->update_stock(producto_id, stock);
}

Result DatabaseManager::update_selling_price(std::int64_t producto_id, const Value& precio) {
    return products_->update_selling_price(producto_id, precio);
}

Result DatabaseManager::delete_product(std::int64_t producto_id) {
    return products_->delete_product(producto_id);
}

std::optional<RowRecord> DatabaseManager::get_product_by_id(std::int64_t producto_id) {
    return products_->get_product_by_id(producto_id);
}

std::vector<CategoryRow> DatabaseManager::get_categories(const std::string& search) {
    return products_->get_categories(search);
}

Result DatabaseManager::add_category(const std::string& nombre, const std::string& ubicacion) {
    return products_->add_category(nombre, ubicacion);
}

Result DatabaseManager::update_category(std::int64_t categoria_id, const std::string& nombre,
                                        const std::string& ubicacion) {
    return products_->update_category(categoria_id, nombre, ubicacion);
}

Result DatabaseManager::delete_category(std::int64_t categoria_id) {
    return products_->delete_category(categoria_id);
}

InventoryKpis DatabaseManager::get_inventory_kpis() {
    return inventory_service_->get_inventory_kpis();
}

InventoryTotals DatabaseManager::get_inventory_totals() {
    return inventory_service_->get_inventory_totals();
}

Result DatabaseManager::adjust_stock(std::int64_t producto_id, const Value& cantidad,
                                     const std::string& razon) {
    return inventory_service_->adjust_stock(producto_id, cantidad, razon);
}

std::vector<ClientRow> DatabaseManager::get_clients(const std::string& search) {
    return clients_->get_clients(search);
}

Result DatabaseManager::add_client(const std::string& nombre, const std::string& documento,
                                   const std::string& telefono, const Value& limite_credito,
                                   int dias_credito) {
    return clients_->add_client(nombre, documento, telefono, limite_credito, dias_credito);
}

Result DatabaseManager::update_client(std::int64_t cliente_id, const std::string& nombre,
                                      const std::string& documento, const std::string& telefono,
                                      const Value& limite_credito, int dias_credito,
                                      const std::string& estado) {
    return clients_->update_client(cliente_id, nombre, documento, telefono, limite_credito,
                                   dias_credito, estado);
}

Result DatabaseManager::delete_client(std::int64_t cliente_id) {
    return clients_->delete_client(cliente_id);
}

// Today comes from clock_ as year-month-day text, so the day is the program's and not the database
// server's. get_cartera does the same, which keeps both on one clock.
std::vector<VencimientoRow> DatabaseManager::get_vencimientos_hoy() {
    return clients_->get_vencimientos_hoy(clock_.format_now("%Y-%m-%d"));
}

Result DatabaseManager::verificar_cupo_credito(std::int64_t cliente_id, const Value& monto) {
    return clients_->verificar_cupo_credito(cliente_id, monto);
}

CarteraResumen DatabaseManager::get_cartera() {
    return clients_->get_cartera(clock_.format_now("%Y-%m-%d"));
}

std::vector<CuentaPendienteRow> DatabaseManager::get_cuentas_pendientes(std::int64_t cliente_id) {
    return clients_->get_cuentas_pendientes(cliente_id);
}

Result DatabaseManager::registrar_abono(std::int64_t cuenta_id, const Value& monto,
                                        std::int64_t usuario_id,
                                        const std::string& metodo_pago_nombre, std::int64_t caja_id,
                                        std::int64_t metodo_pago_id) {
    // The rate and the till's place are fetched inside the lambda, so an exception from either
    // reaches result_or_failure like one from the payment itself. The rate is the one in force at
    // this moment; the caller cannot supply another.
    return result_or_failure(logger_.get(), "Error registrando abono", [&] {
        return clients_->registrar_abono(cuenta_id, monto, usuario_id, metodo_pago_nombre, caja_id,
                                         metodo_pago_id, config_->get_tasa_vigente().tasa,
                                         till_place());
    });
}

// Drops the sale's fate and identity. A sale kept offline comes back as ok with its provisional
// code as the message, so a caller that must tell it from a registered one needs
// process_sale_answer.
Result DatabaseManager::process_sale(const SaleRecord& venta) {
    return process_sale_answer(venta).result;
}
// The server is tried first. An answer goes back unchanged unless the sale failed, the server was
// unreachable and a journal is set; only with all three is the sale refused, if it is on credit,
// or else appended to the journal.
SaleAnswer DatabaseManager::process_sale_answer(const SaleRecord& venta) {
    SaleAnswer answer = sale_service_->process_sale_answer(venta);
    if (answer.fate != SaleFate::failed || !answer.unreachable || journal_ == nullptr)
        return answer;
    // The credit limit is the server's to check.
    if (venta.tipo_pago == "Crédito")
        return {{false,
                 "Sin conexión con el servidor: las ventas a crédito no se pueden "
                 "registrar hasta que vuelva."},
                SaleFate::refused,
                answer.venta_uuid};
    // The journaled copy must carry the identity of the failed attempt. A connection can drop
    // after the server has stored the sale but before its answer arrives; with the same venta_uuid
    // the later pass gets the stored code back instead of registering the sale twice.
    SaleRecord kept = venta;
    kept.venta_uuid = answer.venta_uuid;
    try {
        const JournalEntry entry =
            journal_->append(kept, clock_.format_now("%Y-%m-%d %H:%M:%S"), false);
        logger_->warn("Venta {} guardada sin conexión: {}", entry.codigo_provisional,
                      answer.result.message);
        // The result is ok although the server has not confirmed the sale: the provisional code
        // stands in for the final one, and only the journaled fate tells the difference.
        return {{true, entry.codigo_provisional}, SaleFate::journaled, answer.venta_uuid};
    } catch (const std::exception& e) {
        // Neither the server nor the journal has confirmed the sale, so the text tells the cashier
        // not to charge it. The line logged here carries the journal's error.
        logger_->error("Error guardando la venta sin conexión: {}", e.what());
        return {{false,
                 "Sin conexión con el servidor y la venta no se pudo guardar en esta "
                 "caja: no la cobre y avise al encargado."},
                SaleFate::failed,
                answer.venta_uuid,
                true};
    }
}

// The manager keeps the bare pointer without owning it, so the journal must outlive its use here.
// Null turns offline selling off: an unreachable server is then a plain failure, offline_pending
// gives 0 and a sync does nothing. No lock is taken, so set it before other threads sell or sync.
void DatabaseManager::set_offline_journal(SaleJournal* journal) { journal_ = journal; }

int DatabaseManager::offline_pending() {
    return journal_ == nullptr ? 0 : journal_->pending_count();
}

// Sends the journaled sales in the order pending gives them. Exceptions are not caught here: one
// from the journal or the service ends the pass, and the entries already marked stay marked.
OfflineSync DatabaseManager::sync_offline_sales() {
    OfflineSync done;
    if (journal_ == nullptr) return done;
    // Two passes at once would read the same pending entries and send each of them twice; the
    // second waits here and then reads the list afresh.
    std::lock_guard one_pass(sync_mutex_);
    const std::vector<JournalEntry> entries = journal_->pending();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        // The entry's own identity, time and provisional code replace what the copied sale holds.
        // The copy goes to the sale service and not to this class's process_sale_answer, which on
        // an unreachable server would append the same sale to the journal again.
        SaleRecord venta = entry.venta;
        venta.venta_uuid = entry.venta_uuid;
        venta.hecha = entry.creada;
        venta.codigo_offline = entry.codigo_provisional;
        // A stored identity answers with its stored code: marked, not written again.
        const SaleAnswer answer = sale_service_->process_sale_answer(venta);
        if (answer.fate == SaleFate::registered) {
            // Marking comes after the server's answer. If the program stops in between, the entry
            // is sent again in a later pass and its identity brings back the code already stored.
            journal_->mark_synced(entry.orden, answer.result.message);
            ++done.synced;
        } else if (answer.fate == SaleFate::refused) {
            // A refusal is an answer and not an outage: the entry is marked with its reason and
            // the pass goes on, so one refused sale does not hold up the rest.
            logger_->warn("Venta {} rechazada al sincronizar: {}", entry.codigo_provisional,
                          answer.result.message);
            journal_->mark_refused(entry.orden, answer.result.message);
            ++done.refused;
        } else {
            // The entry that failed counts as pending together with those after it: with five
            // entries and a failure at index 2, 5 - 2 = 3. Nothing behind it is tried, and it
            // stays unmarked for the next pass.
            done.pending = static_cast<int>(entries.size() - i);
            break;
        }
    }
    return done;
}
// Goes to the sale repository directly, without the fallback of process_sale_answer, so a sale
// that cannot reach the server is not journaled here.
Result DatabaseManager::registrar_venta(std::int64_t usuario_id, Money total,
                                        const std::vector<SaleLine>& items, std::int64_t cliente_id,
                                        const std::string& tipo, Rate tasa,
                                        std::optional<std::int64_t> caja_id,
                                        std::optional<std::int64_t> metodo_pago_id,
                                        std::optional<std::int64_t> restaurante_orden_id,
                                        std::optional<std::string> codigo) {
    // The braces fill SaleOrder by position, so these values must follow its field order;
    // metodo_pago_id and lugar are set by name afterwards.
    SaleOrder order{usuario_id,         total, items, cliente_id, tipo, tasa, restaurante_orden_id,
                    codigo.value_or("")};
    order.metodo_pago_id = metodo_pago_id;
    static_cast<void>(caja_id);  // the drawer is this till's
    return result_or_failure(logger_.get(), "Error registrando venta", [&] {
        // Looked up inside the lambda because the first use may fail; outside it, the exception
        // would bypass result_or_failure.
        order.lugar = till_place();
        return sales_->register_sale(order).result;
    });
}
std::vector<RowRecord> DatabaseManager::get_sales(const std::optional<std::string>& desde,
                                                  const std::optional<std::string>& hasta) {
    return sales_->get_sales(desde, hasta);
}
std::optional<RowRecord> DatabaseManager::get_sale_by_code(const std::string& codigo) {
    return sales_->get_sale_by_code(codigo);
}
std::vector<RowRecord> DatabaseManager::get_sale_items(std::int64_t venta_id) {
    return sales_->get_sale_items(venta_id);
}
std::vector<PaymentLine> DatabaseManager::get_sale_payments(const std::string& codigo) {
    return sales_->get_sale_payments(codigo);
}
std::vector<std::pair<std::string, PaymentLine>> DatabaseManager::get_sales_payments(
    const std::optional<std::string>& desde, const std::optional<std::string>& hasta) {
    return sales_->get_sales_payments(desde, hasta);
}
Result DatabaseManager::delete_sale(std::int64_t venta_id, std::optional<std::int64_t> usuario_id) {
    return result_or_failure(logger_.get(), "Error anulando venta", [&] {
        return sales_->delete_sale(venta_id, till_place(), usuario_id);
    });
}
// Forgets the resolved place without looking up the new one, so an error in that lookup shows at
// the next till_place and not here. Both changes share one lock, so no caller can get the old
// place once the new settings are in.
void DatabaseManager::set_till(const TillSettings& till) {
    std::lock_guard lock(till_mutex_);
    till_ = till;
    place_.reset();
}
// Resolves the place once and returns copies of it until set_till clears it. If place_of throws,
// place_ stays empty and the next call tries again.
TillPlace DatabaseManager::till_place() {
    std::lock_guard lock(till_mutex_);
    // The lock is held during the lookup, so callers arriving together wait and share one result,
    // and set_till cannot change the till before that result is stored.
    if (!place_) place_ = caja_->place_of(till_);
    return *place_;
}
// Not wrapped in result_or_failure, unlike opening and closing: an exception goes to the caller
// instead of passing for an empty answer.
std::optional<CajaAbiertaRow> DatabaseManager::get_caja_abierta(std::int64_t usuario_id) {
    return caja_->get_caja_abierta(usuario_id, till_place());
}
Result DatabaseManager::abrir_caja(std::int64_t usuario_id, const Value& monto,
                                   const Value& monto_bs) {
    return result_or_failure(logger_.get(), "Error abriendo la caja", [&] {
        return caja_->abrir_caja(usuario_id, monto, monto_bs, till_place());
    });
}
Result DatabaseManager::cerrar_caja(std::int64_t caja_id, const Value& monto,
                                    const std::optional<Value>& monto_bs,
                                    std::optional<std::int64_t> usuario_id) {
    return result_or_failure(logger_.get(), "Error cerrando la caja", [&] {
        return caja_->cerrar_caja(caja_id, monto, monto_bs, usuario_id, till_place());
    });
}
// The argument is ignored and the answer is for this till's drawer: if its place has caja_id 3, a
// caller asking for 7 still gets the total of 3.
Money DatabaseManager::get_caja_total(std::int64_t /*caja_id*/) {
    return caja_->get_caja_total(till_place().caja_id);
}
// Goes by the session id it is given, without consulting this till's place.
std::optional<CajaResumen> DatabaseManager::get_resumen_caja(std::int64_t sesion_id) {
    return caja_->get_resumen(sesion_id);
}
std::vector<MesaRow> DatabaseManager::get_mesas(const std::string& search) {
    return restaurant_->get_mesas(search);
}
Result DatabaseManager::add_mesa(const std::string& numero, const std::string& ubicacion,
                                 const std::optional<std::string>& reserva_nombre) {
    return restaurant_->add_mesa(numero, ubicacion, reserva_nombre);
}
Result DatabaseManager::update_mesa(std::int64_t mesa_id, const std::string& numero,
                                    const std::string& ubicacion, const std::string& estado,
                                    const std::optional<std::string>& reserva_nombre) {
    return restaurant_->update_mesa(mesa_id, numero, ubicacion, estado, reserva_nombre);
}
Result DatabaseManager::delete_mesa(std::int64_t mesa_id) {
    return restaurant_->delete_mesa(mesa_id);
}
std::optional<RowRecord> DatabaseManager::get_mesa_orden_activa(std::int64_t mesa_id) {
    return restaurant_->get_mesa_orden_activa(mesa_id);
}
CrearOrdenResult DatabaseManager::crear_orden_mesa(std::int64_t mesa_id, std::int64_t usuario_id,
                                                   std::int64_t cliente_id) {
    return restaurant_->crear_orden_mesa(mesa_id, usuario_id, cliente_id);
}
Result DatabaseManager::save_orden_detalle(std::int64_t orden_id,
                                           const std::vector<RowRecord>& items) {
    return restaurant_->save_orden_detalle(orden_id, items);
}
std::vector<OrdenDetalleRow> DatabaseManager::get_orden_detalle(std::int64_t orden_id) {
    return restaurant_->get_orden_detalle(orden_id);
}
std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>>
DatabaseManager::get_detalles_ordenes(const std::vector<std::int64_t>& orden_ids) {
    return restaurant_->get_detalles_ordenes(orden_ids);
}
std::vector<RowRecord> DatabaseManager::get_ordenes_por_estado(
    const std::vector<std::string>& estados) {
    return restaurant_->get_ordenes_por_estado(estados);
}
Result DatabaseManager::liberar_mesa(std::int64_t mesa_id) {
    return restaurant_->liberar_mesa(mesa_id);
}
Result DatabaseManager::update_mesa_reserva(std::int64_t mesa_id,
                                            const std::optional<std::string>& reserva_nombre) {
    return restaurant_->update_mesa_reserva(mesa_id, reserva_nombre);
}
Result DatabaseManager::actualizar_estado_orden(std::int64_t orden_id, const std::string& estado,
                                                const std::optional<std::string>& desde) {
    return restaurant_->actualizar_estado_orden(orden_id, estado, desde);
}
Result DatabaseManager::save_receta(std::int64_t producto_id, const std::string& nombre,
                                    const std::vector<RowRecord>& ingredientes) {
    return bakery_->save_receta(producto_id, nombre, ingredientes);
}
std::vector<RecetaIngrediente> DatabaseManager::get_receta(std::int64_t producto_id) {
    return bakery_->get_receta(producto_id);
}
std::vector<RecetaResumen> DatabaseManager::get_all_recetas() { return bakery_->get_all_recetas(); }
Result DatabaseManager::producir_producto(std::int64_t producto_id, const Value& cantidad) {
    return bakery_->producir_producto(producto_id, cantidad);
}
Result DatabaseManager::delete_receta(std::int64_t receta_id) {
    return bakery_->delete_receta(receta_id);
}
Result DatabaseManager::add_liquor_deposit(std::int64_t cliente_id, std::int64_t producto_id,
                                           const Value& cantidad_total,
                                           const std::optional<std::string>& venta_codigo,
                                           const std::string& notas) {
    return liquor_->add_liquor_deposit(cliente_id, producto_id, cantidad_total, venta_codigo,
                                       notas);
}
std::vector<DepositoRow> DatabaseManager::get_liquor_deposits(const std::string& search) {
    return liquor_->get_liquor_deposits(search);
}
Result DatabaseManager::dispatch_liquor(std::int64_t deposito_id, const Value& cantidad) {
    return liquor_->dispatch_liquor(deposito_id, cantidad);
}
std::vector<CompraRecienteRow> DatabaseManager::get_client_recent_purchases(
    std::int64_t cliente_id) {
    return liquor_->get_client_recent_purchases(cliente_id);
}
// The stats repository is not given the config repository, so the dollar rate is read on each call
// and passed in. It comes from get_tasa_dolar, whereas registrar_abono uses get_tasa_vigente.
DailyStats DatabaseManager::get_daily_stats() { return stats_->get_daily_stats(get_tasa_dolar()); }

std::vector<DaySalesRow> DatabaseManager::get_sales_last_7_days() {
    return stats_->get_sales_last_7_days();
}

std::vector<PaymentCountRow> DatabaseManager::get_payment_methods_dist() {
    return stats_->get_payment_methods_dist();
}
// Passes no date, unlike get_vencimientos_hoy: the day is left to the stats repository, which
// received clock_ when it was built.
std::int64_t DatabaseManager::count_vencimientos_hoy() { return stats_->count_vencimientos_hoy(); }

// The query text goes on as it is, with its values in params. export_query_to_csv takes no params,
// so its query must be complete in itself.
std::vector<RowRecord> DatabaseManager::get_raw_data(const std::string& query,
                                                     const Params& params) {
    return maintenance_->get_raw_data(query, params);
}

Result DatabaseManager::export_query_to_csv(const std::string& query,
                                            const std::filesystem::path& file) {
    return maintenance_->export_query_to_csv(query, file);
}

// The target's settings go on as raw JSON, without normalising them here. This method replaces
// neither db_config_ nor pool_, so the facade goes on using the pool it was built with.
Result DatabaseManager::migrate_to_remote(const nlohmann::json& settings) {
    return maintenance_->migrate_to_remote(settings);
}

Result DatabaseManager::factory_reset() { return maintenance_->factory_reset(); }

bool DatabaseManager::schedule_table_optimization() {
    return maintenance_->schedule_table_optimization();
}

void DatabaseManager::wait_for_table_optimization() { maintenance_->wait_for_table_optimization(); }

}  // namespace pos
