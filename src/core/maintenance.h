#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/base/result.h"
#include "core/db/db_value.h"

namespace spdlog {
class logger;
}

namespace pos {

class Clock;
class ConnectionPool;
class StatsRepository;

// The manager's maintenance work: ad-hoc reads, CSV export, copying the
// database to another server, the factory reset and the daily table
// optimisation on a thread of its own.
class Maintenance {
  public:
    Maintenance(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                std::filesystem::path data_dir, const Clock& clock, StatsRepository& stats);
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;
    // Waits for a running optimisation.
    ~Maintenance();

    // Runs one read-only SELECT with bound parameters. Anything else, and any
    // database failure, gives an empty list and a log line.
    std::vector<RowRecord> get_raw_data(const std::string& query, const Params& params = {});

    // Writes the SELECT's rows to `file` as RFC 4180 CSV (UTF-8, comma, CRLF,
    // header row). Password columns are never written.
    Result export_query_to_csv(const std::string& query, const std::filesystem::path& file);

    // Copies every table with its rows to the server named by `settings`
    // (host, port, user, password, database); tables of the same name there
    // are replaced. The database is created there when missing.
    Result migrate_to_remote(const nlohmann::json& settings);

    // Empties products, categories, clients (but the walk-in client 1),
    // sales, receivables, deposits, recipes, restaurant tables and orders and
    // parked carts, and closes the register with no cash. Users, roles,
    // company configuration, payment methods and rates stay.
    Result factory_reset();

    // Starts the table optimisation in the background unless it already ran
    // today (the date is kept in Config/ultima_optimizacion.txt of the data
    // folder) or is running. True when a run was started.
    bool schedule_table_optimization();
    // Blocks until a started optimisation has finished.
    void wait_for_table_optimization();

    // Null when `query` is one read-only SELECT; otherwise why not.
    static std::optional<std::string> reject_reason(std::string_view query);
    // One CSV field, quoted when it holds a comma, quote, CR or LF.
    static std::string csv_field(std::string_view text);
    // Result-column labels that hold secrets and are left out of exports.
    static bool is_secret_column(std::string_view label);

  private:
    std::optional<std::string> last_optimization_date();
    void remember_optimization_date(const std::string& date);
    std::filesystem::path optimization_stamp() const;

    ConnectionPool& pool_;
    std::shared_ptr<spdlog::logger> logger_;
    std::filesystem::path data_dir_;
    const Clock& clock_;
    StatsRepository& stats_;

    std::mutex optimizer_mutex_;
    std::optional<std::string> last_date_;
    std::atomic<bool> optimizing_{false};
    std::thread optimizer_;
};

}  // namespace pos
