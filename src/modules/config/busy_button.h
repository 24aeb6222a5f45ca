#pragma once

#include <functional>
#include <utility>

#include <QPointer>
#include <QPushButton>
#include <QString>

#include "ui/background_wait.h"

namespace pos {

// run_then with `button` busy meanwhile: disabled and saying `busy` until the
// answer is back, then enabled with its own text again (when it still
// exists) before `done` hears the outcome. As with run_then, the answer is
// dropped when `context` is gone by then.
template <class T>
void run_with_busy_button(QObject* context, QPushButton* button, const QString& busy,
                          std::function<T()> work, std::function<void(const Outcome<T>&)> done) {
    const QString idle = button->text();
    button->setEnabled(false);
    button->setText(busy);
    QPointer<QPushButton> guard(button);
    run_then<T>(context, std::move(work),
                [guard, idle, done = std::move(done)](const Outcome<T>& outcome) {
                    if (guard) {
                        guard->setText(idle);
                        guard->setEnabled(true);
                    }
                    done(outcome);
                });
}

}  // namespace pos
