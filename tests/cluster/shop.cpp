/*
 * Builds the database a run starts from and the connection settings used to reach it. The servers
 * come either from the cluster's environment variables or from the plain test server with a
 * uniquely named database. Setup then recreates that database on the first host, installs the
 * schema and first administrator, and fills in rate, products, clients and open drawers through
 * the application's own DatabaseManager. A setup step that reports failure throws, so a run does
 * not begin on a half-filled shop. The host list must not be empty, since the first host is used
 * unchecked and the tills' rotation divides by its size.
 */
#include "cluster/shop.h"

#include <cstdlib>
#include <stdexcept>

#include <spdlog/logger.h>

#include "core/database_manager.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "support/test_database.h"

namespace pos::cluster {
namespace {

std::string env_or_throw(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable is treated like an unset one, so a blank setting fails here by name and
    // not later as a connection error.
    if (v == nullptr || *v == '\0') throw std::runtime_error(std::string(name) + " is not set");
    return v;
}

std::vector<std::string> split_hosts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no comma left, find returns npos and min turns it into the end of the text, which
        // yields the last piece and ends the loop. Empty pieces are dropped: "a:1,,b:2" gives two
        // hosts.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Autocommit, no database selected: for the run's CREATE and DROP.
void admin_statement(const Servers& servers, const std::string& sql) {
    ConnectOptions options;
    // The database may not exist yet, or is about to be dropped, so the connection must not select
    // it.
    options.select_database = false;
    options.autocommit = true;
    const auto conn = open_connection(
        ConnectionSettings::normalize(servers.settings_for(servers.hosts.front())), options);
    MYSQL* m = conn->handle();
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(sql + ": " + mysql_error(m));
}

// Most products plentiful, two with a few hundred units that run out.
std::vector<ShopProduct> add_products(DatabaseManager& shop) {
    std::vector<ShopProduct> out;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "Producto " + std::to_string(i + 1);
        const std::int64_t price = 150 + 275 * i;
        // i = 1 and i = 5 get 300 units, so "Producto 2" and "Producto 6" are the ones that can
        // run out. Prices go from 150 to 2075 cents.
        const std::int64_t stock = i % 4 == 1 ? 300 : 1'000'000;
        const Result r = shop.add_product("CF" + std::to_string(i + 1), name,
                                          Money::from_cents(price / 2).to_string(),
                                          Money::from_cents(price).to_string(), stock, "Unidad");
        if (!r.ok) throw std::runtime_error("add_product: " + r.message);
        // The product is read back by its code to learn the id the database gave it.
        const auto rows = shop.get_products_by_code("CF" + std::to_string(i + 1));
        out.push_back({rows.at(0).id, name, price, stock});
    }
    return out;
}

std::vector<ShopClient> add_clients(DatabaseManager& shop) {
    std::vector<ShopClient> out;
    for (int i = 0; i < 10; ++i) {
        const std::int64_t limit = 20'000 + 5'000 * i;
        const std::string name = "Cliente Cluster " + std::to_string(i + 1);
        const Result r = shop.add_client(name, "V-" + std::to_string(9'000'000 + i), "0414",
                                         Money::from_cents(limit).to_string());
        if (!r.ok) throw std::runtime_error("add_client: " + r.message);
        // Looked up straight after the insert: "Cliente Cluster 1" is also the beginning of
        // "Cliente Cluster 10", which does not exist yet at that point.
        out.push_back({shop.get_clients(name).at(0).cliente_id, limit});
    }
    return out;
}

}  // namespace

nlohmann::json Servers::settings_for(const std::string& host) const {
    // Splits at the last colon: "db2:3307" gives host "db2" and port "3307". Without a colon,
    // substr takes the whole text and the port falls back to 3306.
    const std::size_t colon = host.rfind(':');
    return {{"host", host.substr(0, colon)},
            {"port", colon == std::string::npos ? "3306" : host.substr(colon + 1)},
            {"user", user},
            {"password", password},
            {"database", database},
            {"connect_timeout", 2},
            {"read_timeout", 6},
            {"write_timeout", 6}};
}

nlohmann::json Servers::till_settings(std::size_t home) const {
    nlohmann::json out = settings_for(hosts[home % hosts.size()]);
    nlohmann::json list = nlohmann::json::array();
    // Rotates the list so that tills start on different nodes: with three hosts, home 1 gives the
    // order 1, 2, 0, and home 4 wraps round to the same.
    for (std::size_t i = 0; i < hosts.size(); ++i) list.push_back(hosts[(home + i) % hosts.size()]);
    out["db_servers"] = list;
    return out;
}

Servers servers_from_environment(bool cluster) {
    Servers s;
    if (cluster) {
        s.hosts = split_hosts(env_or_throw("VELMORA_CLUSTER_HOSTS"));
        s.user = env_or_throw("VELMORA_CLUSTER_USER");
        s.password = env_or_throw("VELMORA_CLUSTER_PASSWORD");
        s.database = env_or_throw("VELMORA_CLUSTER_DB");
        return s;
    }
    const ConnectionSettings test = test::server_settings();
    s.hosts = {test.host + ":" + std::to_string(test.port)};
    s.user = test.user;
    s.password = test.password;
    s.database = "velmora_faults_" + test::unique_suffix();
    // Marks the database as the run's own; a cluster database keeps the default false and is left
    // in place by drop_run_database.
    s.made_database = true;
    return s;
}

std::string till_name(std::size_t till) { return "Caja " + std::to_string(till + 1); }

Shop make_shop(const Servers& servers, std::size_t tills,
               const std::shared_ptr<spdlog::logger>& logger) {
    // Runs for a cluster database as well, so anything already stored under the configured name is
    // lost.
    admin_statement(servers, "DROP DATABASE IF EXISTS " + test::quote_identifier(servers.database));
    admin_statement(servers, "CREATE DATABASE " + test::quote_identifier(servers.database) +
                                 " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    {
        ConnectOptions options;
        options.autocommit = true;
        const auto conn = open_connection(
            ConnectionSettings::normalize(servers.settings_for(servers.hosts.front())), options);
        SchemaInitializer::create(*conn);
        SchemaInitializer::create_first_admin(*conn, test::TestDatabase::admin_login(),
                                              test::admin_password_hash(), "Administrador");
    }
    test::MemoryCredentialStore credentials;
    DatabaseManager shop(servers.settings_for(servers.hosts.front()), logger, "/tmp", credentials);
    Shop out;
    // One bolívar per dollar is 100'000'000 units, so 36.5 becomes 3'650'000'000; rate_units below
    // must be kept at the same figure.
    const Rate rate = Rate::from_units(3'650'000'000);  // 36.5 Bs/$
    if (!shop.update_tasa_dolar(rate).ok) throw std::runtime_error("update_tasa_dolar");
    out.rate_units = 3'650'000'000;
    out.products = add_products(shop);
    out.clients = add_clients(shop);
    for (const PaymentMethod& m : shop.payment_methods())
        if (m.activo) out.metodos.push_back(m);
    for (std::size_t t = 0; t < tills; ++t) {
        // The till is set first because till_place() and abrir_caja then refer to it. Drawers are
        // pushed in till order, so drawers[t] belongs to till_name(t).
        shop.set_till({till_name(t), true});
        out.drawers.push_back(shop.till_place().caja_id);
        const Result opened = shop.abrir_caja(1, Money::from_cents(FLOAT_USD).to_string(),
                                              Money::from_cents(FLOAT_BS).to_string());
        if (!opened.ok) throw std::runtime_error("abrir_caja: " + opened.message);
    }
    return out;
}

void drop_run_database(const Servers& servers) {
    if (servers.made_database)
        admin_statement(servers,
                        "DROP DATABASE IF EXISTS " + test::quote_identifier(servers.database));
}

}  // namespace pos::cluster
