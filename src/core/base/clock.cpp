/*
 * Turns a clock's current instant into local calendar time and formatted text; subclasses supply
 * only now().
 */
#include "core/base/clock.h"

#include <vector>

namespace pos {

std::tm Clock::local_now() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(now());
    std::tm tm{};
    // localtime_r fills the caller's struct, unlike localtime, whose shared buffer another thread
    // could overwrite.
    localtime_r(&t, &tm);
    return tm;
}

std::string Clock::format_now(const char* pattern) const {
    const std::tm tm = local_now();
    std::vector<char> buf(64);
    for (;;) {
        const std::size_t n = std::strftime(buf.data(), buf.size(), pattern, &tm);
        // strftime answers 0 both for "too small" and for an empty result.
        if (n > 0 || buf.size() > 4096 || pattern[0] == '\0') return std::string(buf.data(), n);
        // The buffer doubles from 64 up to 8192, where the size test ends the loop.
        buf.resize(buf.size() * 2);
    }
}

const Clock& Clock::system() {
    static const SystemClock clock;
    return clock;
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

}  // namespace pos
