#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <QObject>
#include <QPointer>

#include "platform/gui_post.h"

namespace pos {

// Runs `work` on a thread of its own and returns once it has finished. The
// GUI thread meanwhile keeps its event loop running, so windows repaint and
// timers fire; keyboard and mouse input waits in the queue and is delivered
// after the return (a scanner's digits then reach the next sale, not this
// one). An exception thrown by `work` is thrown again here.
//
// `work` must not touch widgets. Whatever it captures by reference must
// outlive the call, which it does: the thread is joined before returning.
void wait_in_background(const std::function<void()>& work);

// What work run off the GUI thread gave: its value, or the text of what it
// threw (for the log; the screen shows its own Spanish words).
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string error;
};

namespace detail {
// Counts run_then work still running, for wait_for_running_work.
void work_started();
void work_finished();
}  // namespace detail

// Returns once every run_then work has returned (its answer may still wait in
// the queue, to be dropped or delivered). Whoever owns what the work reads
// (the shell's store) calls it before that goes away.
void wait_for_running_work();

// Runs `work` on a thread of its own and returns at once; back on the GUI
// thread `done` receives the outcome, unless `context` (the widget that asked)
// is gone by then, in which case the answer is dropped. `work` must not touch
// widgets and must capture by value what it reads.
template <class T>
void run_then(QObject* context, std::function<T()> work,
              std::function<void(const Outcome<T>&)> done) {
    QPointer<QObject> alive(context);
    detail::work_started();
    std::thread([alive, work = std::move(work), done = std::move(done)] {
        Outcome<T> outcome;
        try {
            outcome.value = work();
        } catch (const std::exception& e) {
            outcome.error = e.what();
        } catch (...) {
            outcome.error = "unknown exception";
        }
        detail::work_finished();
        post_to_gui([alive, done, outcome = std::move(outcome)] {
            if (alive) done(outcome);
        });
    }).detach();
}

}  // namespace pos
