/*
 * Gives services connections from the manager's pool through acquire_logged, and a logger that
 * falls back to spdlog's default when none is given.
 */
#include "core/services/base_service.h"

#include <utility>

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include "core/database_manager.h"
#include "core/repositories/base_repository.h"

namespace pos {

BaseService::BaseService(DatabaseManager& db, std::shared_ptr<spdlog::logger> logger)
    : db_(db), logger_(logger ? std::move(logger) : spdlog::default_logger()) {}

MySQLConnection BaseService::get_connection() { return acquire_logged(db_.pool(), logger_.get()); }

}  // namespace pos
