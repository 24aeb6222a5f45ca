#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pos {

// The published version document.
struct VersionInfo {
    std::string version;
    std::vector<std::string> changelog;
};

// Dotted numbers compared part by part (1.0.10 is newer than 1.0.9; a
// missing part counts as 0).
bool is_newer_version(const std::string& published, const std::string& current);

// The prompt's text, line by line as the user sees it.
std::string update_prompt_text(const VersionInfo& info);

class Updater {
  public:
    // `url`: the update address (a setting); `timeout_ms`: 10 s by default.
    explicit Updater(std::string url, long timeout_ms = 10000);

    // True when a newer version than `current` is published; then `on_newer`
    // (when given) receives the document. False on every failure, silently.
    bool check_for_updates(const std::string& current,
                           const std::function<void(const VersionInfo&)>& on_newer = {}) const;

    // Replaces the running program by a new run of the same file with the
    // same arguments; returns only on failure (throws std::system_error).
    static void restart_application();

    // The running program's command line as it was started (argv[0] first),
    // read from /proc/self/cmdline; empty when that cannot be read.
    static std::vector<std::string> current_command_line();

  private:
    std::string url_;
    long timeout_ms_;
};

}  // namespace pos
