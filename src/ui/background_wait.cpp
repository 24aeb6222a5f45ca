#include "ui/background_wait.h"

#include <exception>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QPointer>

#include "platform/gui_post.h"

namespace pos {

void wait_in_background(const std::function<void()>& work) {
    QEventLoop loop;
    // The worker's message may arrive after the loop has gone (quitting the
    // application ends every loop early), hence the guarded pointer.
    auto waiting = std::make_shared<QPointer<QEventLoop>>(&loop);
    std::exception_ptr failure;
    std::thread worker([&work, &failure, waiting] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        post_to_gui([waiting] {
            if (*waiting) (*waiting)->quit();
        });
    });
    // The message cannot be handled before exec() runs: it waits in this
    // thread's queue.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pos
