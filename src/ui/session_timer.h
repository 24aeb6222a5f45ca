#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <QFrame>

#include "core/base/clock.h"

class QLabel;
class QTimer;

namespace pos {

// "En línea: HH:MM:SS" since a start moment, ticking every second. Every
// session clock of a run counts from the shell's login_time.
class SessionTimer final : public QFrame {
    Q_OBJECT
  public:
    // No start moment: now. The clock is the one the start moment came from.
    explicit SessionTimer(QWidget* parent,
                          std::optional<std::chrono::system_clock::time_point> start = std::nullopt,
                          const Clock& clock = Clock::system());

    // Whole seconds as HH:MM:SS; hours do not wrap (100:00:00). Negative
    // spans (a clock set back) show as 00:00:00.
    static std::string format_elapsed(long long seconds);

    QString time_text() const;
    std::chrono::system_clock::time_point start() const { return start_; }

    // Brings the shown time up to date (the timer calls it every 1000 ms).
    void tick();

  private:
    const Clock& clock_;
    std::chrono::system_clock::time_point start_;
    QLabel* prefix_ = nullptr;
    QLabel* time_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace pos
