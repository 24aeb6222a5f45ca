#pragma once

// The shop every run starts from, made on the first node: products (some
// with little stock, so tills on different nodes race for the last units),
// clients with credit limits, the stored rate, one drawer per till opened
// with the same float; and the settings a till or the checker connects with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/payment.h"

namespace spdlog {
class logger;
}

namespace pos::cluster {

// "host:port" of every node, and what the tills log in with.
struct Servers {
    std::vector<std::string> hosts;
    std::string user;
    std::string password;
    std::string database;
    bool made_database = false;  // on the plain test server: dropped again after the run

    // The `mysql` section of the checker on `host`, with short bounded
    // waits so a paused node cannot hold it for long.
    nlohmann::json settings_for(const std::string& host) const;
    // A till's: every node in `db_servers`, from `home` on (the first is
    // written to, the others are its stand-bys).
    nlohmann::json till_settings(std::size_t home) const;
};

// From VELMORA_CLUSTER_DIR/env (VELMORA_CLUSTER_HOSTS, _USER, _PASSWORD,
// _DB) when `cluster`; else the plain test server of VELMORA_TEST_DB_* with
// a database of the run's own. Throws std::runtime_error naming what is missing.
Servers servers_from_environment(bool cluster);

struct ShopProduct {
    std::int64_t id = 0;
    std::string name;
    std::int64_t price = 0;  // cents
    std::int64_t stock = 0;  // units at the start
};

struct ShopClient {
    std::int64_t id = 0;
    std::int64_t limit = 0;  // cents
};

// Cash each drawer is opened with.
inline constexpr std::int64_t FLOAT_USD = 10'000;
inline constexpr std::int64_t FLOAT_BS = 500'000;

struct Shop {
    std::vector<ShopProduct> products;
    std::vector<ShopClient> clients;
    std::vector<PaymentMethod> metodos;  // the active ones
    std::int64_t rate_units = 0;         // stored rate, for payments
    std::vector<std::int64_t> drawers;   // caja_id of till 0..n-1
};

std::string till_name(std::size_t till);

// A fresh database on the first node with the shop in it, every drawer open.
Shop make_shop(const Servers& servers, std::size_t tills,
               const std::shared_ptr<spdlog::logger>& logger);

// Drops the run's database when the run made it.
void drop_run_database(const Servers& servers);

}  // namespace pos::cluster
