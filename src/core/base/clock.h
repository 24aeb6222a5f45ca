#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace pos {

// Local time source, replaceable in tests (sale codes, backup file names,
// log file names, due dates).
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;

    // Broken-down local time of now().
    std::tm local_now() const;
    // strftime-style formatting of now() in local time, e.g. "%Y%m%d_%H%M%S".
    std::string format_now(const char* pattern) const;

    // The process-wide system clock.
    static const Clock& system();
};

class SystemClock final : public Clock {
  public:
    std::chrono::system_clock::time_point now() const override;
};

}  // namespace pos
