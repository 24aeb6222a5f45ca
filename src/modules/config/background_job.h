#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <QPointer>
#include <QPushButton>
#include <QString>

#include "platform/gui_post.h"

namespace pos {

// What a background job gave: its value, or the text of what it threw.
template <class T>
struct JobOutcome {
    std::optional<T> value;
    std::string error;
};

// Runs `work` on a thread of its own while `button` shows `busy` and is
// disabled, so the window keeps answering. Back on the GUI thread the button
// gets `idle` and is enabled again, then `done` receives the outcome. The
// thread touches no widget; a button gone by then is left alone, and `done`
// must itself check any widget it uses.
template <class T>
void run_in_background(QPushButton* button, const QString& busy, const QString& idle,
                       std::function<T()> work, std::function<void(const JobOutcome<T>&)> done) {
    button->setEnabled(false);
    button->setText(busy);
    QPointer<QPushButton> guard(button);
    std::thread([guard, idle, work = std::move(work), done = std::move(done)] {
        JobOutcome<T> outcome;
        try {
            outcome.value = work();
        } catch (const std::exception& e) {
            outcome.error = e.what();
        } catch (...) {
            outcome.error = "Error desconocido";
        }
        post_to_gui([guard, idle, done, outcome] {
            if (guard) {
                guard->setText(idle);
                guard->setEnabled(true);
            }
            done(outcome);
        });
    }).detach();
}

}  // namespace pos
