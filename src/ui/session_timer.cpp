/*
 * Shows the time since a start moment in two labels side by side. A QTimer calls tick, which
 * measures the span afresh from the clock each time, so late ticks add no drift.
 */
#include "ui/session_timer.h"

#include <cstdio>

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

// The clock is kept by reference and read at each tick, so it must outlive the widget.
SessionTimer::SessionTimer(QWidget* parent,
                           std::optional<std::chrono::system_clock::time_point> start,
                           const Clock& clock)
    : QFrame(parent), clock_(clock), start_(start.value_or(clock.now())) {
    setObjectName("session_timer");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    prefix_ = make_label(this, QStringLiteral("En línea: "), StyleRole::muted_label, 12, false,
                         "lbl_session_prefix");
    time_ = make_label(this, QStringLiteral("00:00:00"), StyleRole::success_label, 12, true,
                       "lbl_session_time");
    layout->addWidget(prefix_);
    layout->addWidget(time_);
    // Shows the right time at once: with an earlier start moment the label would otherwise read
    // 00:00:00 for the first second.
    tick();
    // Owned by the widget: the ticking ends with it.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &SessionTimer::tick);
    timer_->start();
}

std::string SessionTimer::format_elapsed(long long seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
    return buf;
}

QString SessionTimer::time_text() const { return time_->text(); }

void SessionTimer::tick() {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - start_).count();
    time_->setText(qs(format_elapsed(elapsed)));
}

}  // namespace pos
