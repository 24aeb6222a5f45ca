#pragma once

#include <string>
#include <vector>

namespace pos::app {

// The program's entry: no argument runs the start-up; otherwise one of the
// maintenance sub-commands the run command uses. Returns the exit status.
int run(const std::vector<std::string>& args);

}  // namespace pos::app
