#include "platform/gui_post.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace pos {

void post_to_gui(std::function<void()> task, int delay_ms) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // The queued call hops to the GUI thread; the timer is then started
    // there, where it has an event loop.
    QMetaObject::invokeMethod(
        app,
        [app, task = std::move(task), delay_ms]() mutable {
            if (delay_ms <= 0) {
                task();
            } else {
                QTimer::singleShot(delay_ms, app, std::move(task));
            }
        },
        Qt::QueuedConnection);
}

}  // namespace pos
