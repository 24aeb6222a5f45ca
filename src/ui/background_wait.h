#pragma once

#include <functional>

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

}  // namespace pos
