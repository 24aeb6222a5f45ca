#pragma once

#include <functional>

namespace pos {

// Runs `task` on the GUI thread, `delay_ms` later (0: at the next turn of the
// event loop). Safe to call from any thread once the application exists;
// dropped when it is gone.
void post_to_gui(std::function<void()> task, int delay_ms = 0);

}  // namespace pos
