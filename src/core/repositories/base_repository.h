#pragma once

#include <memory>

#include "core/db/database_connection.h"

namespace spdlog {
class logger;
}

namespace pos {

class ConnectionPool;
class SimpleCache;

// A pooled connection; a failure is logged ("Error al obtener conexión del
// pool MySQL: {e}") and thrown on. The repositories and the manager use it.
MySQLConnection acquire_logged(ConnectionPool& pool, spdlog::logger* logger);

// Shared by every repository: the pool, the log and the (optional) cache.
class BaseRepository {
public:
    BaseRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                   SimpleCache* cache = nullptr);
    virtual ~BaseRepository() = default;

    MySQLConnection get_connection() { return acquire_logged(pool_, logger_.get()); }

protected:
    ConnectionPool& pool_;
    std::shared_ptr<spdlog::logger> logger_;
    SimpleCache* cache_;
};

}  // namespace pos
