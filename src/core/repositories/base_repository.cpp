#include "core/repositories/base_repository.h"

#include <exception>
#include <utility>

#include <spdlog/logger.h>

#include "core/db/connection_pool.h"

namespace pos {

BaseRepository::BaseRepository(ConnectionPool& pool, std::shared_ptr<spdlog::logger> logger,
                               SimpleCache* cache)
    : pool_(pool), logger_(std::move(logger)), cache_(cache) {}

MySQLConnection acquire_logged(ConnectionPool& pool, spdlog::logger* logger) {
    try {
        return pool.acquire();
    } catch (const std::exception& e) {
        if (logger) logger->error("Error al obtener conexión del pool MySQL: {}", e.what());
        throw;
    }
}

}  // namespace pos
