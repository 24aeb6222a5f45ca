#pragma once

#include <spdlog/logger.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    // as spdlog's default logger. Calling it again replaces the set-up. A
    // folder or file that cannot be made or written (a full disk) does not
    // stop the program: the console keeps every line, and write_failure()
    // says what happened.
    static std::shared_ptr<spdlog::logger> setup_logger(const std::filesystem::path& logs_dir,
                                                        const Clock& clock = Clock::system());

    // The first failure to write the log file since setup_logger, as the
    // user reads it ("No se puede escribir el registro del programa en ...:
    // el disco está lleno. ..."); nothing while the file takes every line.
    static std::optional<std::string> write_failure();
    // `report` is called once, on the thread that was logging, with that
    // text at the first failure after this call (none if one came before:
    // write_failure() has it). It must not block: the log waits for it.
    static void on_write_failure(std::function<void(const std::string& message)> report);

    // "app_YYYYMMDD.log" for the clock's local date.
    static std::filesystem::path log_file_name(const Clock& clock);

    // A logger with its own name writing to the same file and console as
    // "POS_App" (only the console before setup_logger ran).
    static std::shared_ptr<spdlog::logger> component_logger(const std::string& name);

    static constexpr const char* APP_LOGGER_NAME = "POS_App";
};

}  // namespace pos
