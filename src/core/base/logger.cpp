#include "core/base/logger.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/disk_errors.h"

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

// The log's write failures: the first one since set-up, and who is told.
struct FailureState {
    std::mutex mutex;
    std::optional<std::string> first;
    std::function<void(const std::string&)> report;
};

FailureState& failures() {
    static FailureState state;
    return state;
}

void note_failure(const std::filesystem::path& file, int error) {
    std::function<void(const std::string&)> report;
    std::string message;
    {
        FailureState& state = failures();
        std::lock_guard lock(state.mutex);
        if (state.first) return;
        message = "No se puede escribir el registro del programa en " + file.string() + ": " +
                  disk_error_text(std::error_code(error, std::generic_category())) +
                  ". El programa sigue funcionando, pero lo que pase no queda registrado: libere "
                  "espacio en el disco o avise al administrador del sistema.";
        state.first = message;
        report = std::exchange(state.report, nullptr);
    }
    if (report) report(message);
}

// The log file, each record written and flushed at once, so a crash loses
// nothing. A record the file does not take (the disk is full) is told once;
// the console still shows it, and later records try the file again.
class CheckedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit CheckedFileSink(std::filesystem::path file) : file_(std::move(file)) {
        out_ = std::fopen(file_.c_str(), "ab");
        if (out_ == nullptr) note_failure(file_, errno);
    }
    CheckedFileSink(const CheckedFileSink&) = delete;
    CheckedFileSink& operator=(const CheckedFileSink&) = delete;
    ~CheckedFileSink() override {
        if (out_ != nullptr) std::fclose(out_);
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (out_ == nullptr) return;
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() ||
            std::fflush(out_) != 0) {
            note_failure(file_, errno);
            std::clearerr(out_);
        }
    }
    void flush_() override {
        if (out_ != nullptr) std::fflush(out_);
    }

  private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
};

}  // namespace

std::filesystem::path AppLogger::log_file_name(const Clock& clock) {
    return "app_" + clock.format_now("%Y%m%d") + ".log";
}

std::shared_ptr<spdlog::logger> AppLogger::setup_logger(const std::filesystem::path& logs_dir,
                                                        const Clock& clock) {
    {
        FailureState& state = failures();
        std::lock_guard lock(state.mutex);
        state.first.reset();
        state.report = nullptr;
    }
    // The name is fixed here: a program running past midnight keeps the file
    // of its start date.
    const std::filesystem::path file = logs_dir / log_file_name(clock);
    std::error_code ec;
    std::filesystem::create_directories(logs_dir, ec);
    auto file_sink = std::make_shared<CheckedFileSink>(file);
    // The log names users and servers: the owner's only.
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

std::optional<std::string> AppLogger::write_failure() {
    FailureState& state = failures();
    std::lock_guard lock(state.mutex);
    return state.first;
}

void AppLogger::on_write_failure(std::function<void(const std::string& message)> report) {
    FailureState& state = failures();
    std::lock_guard lock(state.mutex);
    if (!state.first) state.report = std::move(report);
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
