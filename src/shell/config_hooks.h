#pragma once

#include "modules/config/config_shell.h"

namespace pos {

class AppPOS;

// The settings screen's hooks into this shell. They hold the shell weakly:
// a hook called after the shell is gone does nothing.
ConfigShell config_shell_for(AppPOS& app);

}  // namespace pos
