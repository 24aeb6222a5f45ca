#pragma once

// What the benchmark programs share: timing, percentiles, the one-line
// report of a figure against its goal, the resident memory.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace pos::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest-rank percentile.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// "<name> median=<ms> p90=<ms> n=<samples> goal=<goal>"
inline void report(const std::string& name, const std::vector<double>& samples,
                   const std::string& goal) {
    if (samples.empty()) {
        std::printf("%s n=0 (not measured) goal=%s\n", name.c_str(), goal.c_str());
    } else {
        std::printf("%s median=%.2f p90=%.2f n=%zu goal=%s\n", name.c_str(),
                    percentile(samples, 50), percentile(samples, 90), samples.size(), goal.c_str());
    }
    std::fflush(stdout);
}

// VmRSS of this process in MB.
inline double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return -1;
}

// Every box is counted and written to stderr; questions are answered no.
class CountingDialogs final : public Dialogs {
  public:
    int shown = 0;
    QString last_text;
    void info(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    void warning(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    void error(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    bool ask_yes_no(QWidget*, const QString& t, const QString& x) override {
        note(t, x);
        return false;
    }
    std::optional<QString> ask_text(QWidget*, const QString& t, const QString& x,
                                    const QString&) override {
        note(t, x);
        return std::nullopt;
    }
    std::optional<QString> choose_folder(QWidget*, const QString& t) override {
        note(t, {});
        return std::nullopt;
    }

  private:
    void note(const QString& t, const QString& x) {
        ++shown;
        last_text = x;
        std::fprintf(stderr, "box: %s / %s\n", t.toStdString().c_str(), x.toStdString().c_str());
    }
};

}  // namespace pos::bench
