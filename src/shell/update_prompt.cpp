/*
 * Asks the user whether to apply an update and, on yes, restarts the program, reporting a standard
 * exception in an error box.
 */
#include "shell/update_prompt.h"

#include <iostream>

#include "core/net/updater.h"
#include "shell/app_pos.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"

namespace pos {

void show_update_prompt(AppPOS* parent, const VersionInfo& info,
                        const std::function<void()>& restart) {
    const bool yes = Dialogs::instance().ask_yes_no(parent, QStringLiteral("Actualización Lista"),
                                                    qs(update_prompt_text(info)));
    if (yes) perform_silent_update(parent, restart);
}

// A null parent only skips the status line. The status call is inside the try as well, so its
// failure is also reported and prevents the restart.
void perform_silent_update(AppPOS* parent, const std::function<void()>& restart) {
    try {
        if (parent)
            parent->set_status(QStringLiteral("Descargando actualización..."),
                               QStringLiteral("info"));
        std::cout << "Instalando actualización silenciosa..." << std::endl;
        // An empty function selects the updater's own restart.
        if (restart)
            restart();
        else
            Updater::restart_application();
    } catch (const std::exception& e) {
        Dialogs::instance().error(
            parent, QStringLiteral("Error de Actualización"),
            QStringLiteral("No se pudo completar la actualización: ") + qs(e.what()));
    }
}

}  // namespace pos
