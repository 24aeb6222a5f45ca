#include "ui/background_wait.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <QEventLoop>
#include <QPointer>

#include "platform/gui_post.h"

namespace pos {

namespace {
std::mutex running_mutex;
std::condition_variable running_changed;
int running = 0;
}  // namespace

namespace detail {
void work_started() {
    const std::lock_guard lock(running_mutex);
    ++running;
}
void work_finished() {
    {
        const std::lock_guard lock(running_mutex);
        --running;
    }
    running_changed.notify_all();
}
}  // namespace detail

void wait_for_running_work() {
    std::unique_lock lock(running_mutex);
    running_changed.wait(lock, [] { return running == 0; });
}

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
