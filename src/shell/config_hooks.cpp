#include "shell/config_hooks.h"

#include <QPointer>

#include "core/net/service_endpoints.h"
#include "shell/app_pos.h"

namespace pos {

ConfigShell config_shell_for(AppPOS& app) {
    QPointer<AppPOS> shell(&app);
    ConfigShell hooks;
    hooks.change_tasa_preference = [shell](const QString& value) {
        if (shell) shell->change_tasa_preference(value);
    };
    hooks.load_settings = [shell] {
        return shell ? shell->_load_settings() : nlohmann::json::object();
    };
    hooks.save_settings = [shell](const nlohmann::json& settings) {
        if (shell) shell->_save_settings(settings);
    };
    hooks.save_mysql_config = [shell](const nlohmann::json& fields) {
        return shell && shell->save_mysql_config(fields);
    };
    hooks.quit_app = [shell] {
        if (shell) shell->quit_app_telling();
    };
    hooks.close_module_windows = [shell] {
        if (!shell) return;
        // Closing clears the shell's member through the window's closed signal.
        for (ModuleWindow* window : {shell->pos_window(), shell->inv_window()}) {
            if (window) window->close();
        }
    };
    hooks.end_process = [shell](int status) {
        if (shell) shell->end_process(status);
    };
    hooks.show_update_prompt = [shell](const VersionInfo& info) {
        if (shell) shell->show_update_prompt(info);
    };
    hooks.update_url = service_endpoints_from(app.settings()).update_url;
    hooks.data_dir = app.data_dir();
    return hooks;
}

}  // namespace pos
