#pragma once

#include <spdlog/logger.h>
#include <filesystem>
#include <memory>
#include <string>

#include "core/base/clock.h"

namespace pos {

// The process-wide log: one file per start date in the logs folder plus the
// console's error output, INFO and above, lines like
// "2025-01-31 09:15:02,417 [INFO] POS_App: Iniciando aplicación Sistema POS Modular".
class AppLogger {
  public:
    // Creates the folder, opens Logs/app_YYYYMMDD.log (date of `clock` now,
    // fixed for the life of the logger) for appending, and installs "POS_App"
    // as spdlog's default logger. Calling it again replaces the set-up.
    // Throws when the folder or file cannot be created.
    static std::shared_ptr<spdlog::logger> setup_logger(const std::filesystem::path& logs_dir,
                                                        const Clock& clock = Clock::system());

    // "app_YYYYMMDD.log" for the clock's local date.
    static std::filesystem::path log_file_name(const Clock& clock);

    // A logger with its own name writing to the same file and console as
    // "POS_App" (only the console before setup_logger ran).
    static std::shared_ptr<spdlog::logger> component_logger(const std::string& name);

    static constexpr const char* APP_LOGGER_NAME = "POS_App";
};

}  // namespace pos
