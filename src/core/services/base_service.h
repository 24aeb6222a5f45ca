#pragma once

#include <memory>

#include "core/db/database_connection.h"

namespace spdlog {
class logger;
}

namespace pos {

class DatabaseManager;

// Shared by the services: they reach the repositories through the manager
// and log through the application log.
class BaseService {
  public:
    BaseService(DatabaseManager& db, std::shared_ptr<spdlog::logger> logger);
    virtual ~BaseService() = default;
    BaseService(const BaseService&) = delete;
    BaseService& operator=(const BaseService&) = delete;

    DatabaseManager& db() { return db_; }

  protected:
    // A pooled connection of the manager's pool (failures logged, thrown on).
    MySQLConnection get_connection();

    DatabaseManager& db_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace pos
