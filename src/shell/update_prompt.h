#pragma once

#include <functional>

namespace pos {

class AppPOS;
struct VersionInfo;

// "Actualización Lista": asks whether to apply the published version; yes
// runs perform_silent_update with the same parent and restart.
void show_update_prompt(AppPOS* parent, const VersionInfo& info,
                        const std::function<void()>& restart);

// Announces the update in the parent's status line, says so on the console
// and restarts the program. A failure shows "Error de Actualización" and the
// program goes on.
void perform_silent_update(AppPOS* parent, const std::function<void()>& restart);

}  // namespace pos
