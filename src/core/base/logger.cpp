#include "core/base/logger.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <mutex>
#include <vector>

namespace pos {
namespace {

// spdlog names levels "warning", "critical", ...; the log reads INFO, WARNING,
// ERROR, CRITICAL.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
  public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        const std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

  private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace:
                return "TRACE";
            case spdlog::level::debug:
                return "DEBUG";
            case spdlog::level::info:
                return "INFO";
            case spdlog::level::warn:
                return "WARNING";
            case spdlog::level::err:
                return "ERROR";
            case spdlog::level::critical:
                return "CRITICAL";
            default:
                return "NOTSET";
        }
    }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto f = std::make_unique<spdlog::pattern_formatter>();
    f->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e [%*] %n: %v");
    return f;
}

std::shared_ptr<spdlog::logger> make_logger(const std::string& name,
                                            const std::vector<spdlog::sink_ptr>& sinks) {
    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    // Every record reaches the disk at once, so a crash loses nothing.
    logger->flush_on(spdlog::level::info);
    return logger;
}

std::mutex g_mutex;
std::vector<spdlog::sink_ptr> g_sinks;  // those of the last setup_logger

}  // namespace

std::filesystem::path AppLogger::log_file_name(const Clock& clock) {
    return "app_" + clock.format_now("%Y%m%d") + ".log";
}

std::shared_ptr<spdlog::logger> AppLogger::setup_logger(const std::filesystem::path& logs_dir,
                                                        const Clock& clock) {
    std::filesystem::create_directories(logs_dir);
    // The name is fixed here: a program running past midnight keeps the file
    // of its start date.
    const std::filesystem::path file = logs_dir / log_file_name(clock);
    auto file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(),
                                                                         /*truncate=*/false);
    // The log names users and servers: the owner's only.
    std::error_code ec;
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    auto console_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    std::vector<spdlog::sink_ptr> sinks{file_sink, console_sink};
    for (auto& sink : sinks) sink->set_formatter(make_formatter());

    auto logger = make_logger(APP_LOGGER_NAME, sinks);
    std::lock_guard lock(g_mutex);
    g_sinks = sinks;
    // Replaces any earlier "POS_App" in the registry in one step; dropping it
    // first would leave a moment without a default logger.
    spdlog::set_default_logger(logger);
    return logger;
}

std::shared_ptr<spdlog::logger> AppLogger::component_logger(const std::string& name) {
    std::lock_guard lock(g_mutex);
    if (g_sinks.empty()) {
        auto console_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        console_sink->set_formatter(make_formatter());
        return make_logger(name, {console_sink});
    }
    return make_logger(name, g_sinks);
}

}  // namespace pos
