#pragma once

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace pos {

class AppPOS;
class AuthSystem;
class DatabaseManager;

// Every screen the shell can show, by the handler that shows it.
enum class ScreenKind {
    Dashboard,    // show_dashboard, content frame
    Pos,          // show_pos, window
    Caja,         // show_caja
    Inventory,    // show_inventory, window
    Restaurant,   // show_restaurant
    Bakery,       // show_bakery, window
    Clients,      // show_clients
    Cxc,          // show_cxc, window
    Reports,      // show_reports
    LiquorStore,  // show_liquor_store
    Categories,   // show_categories
    Users,        // show_users
    Config,       // show_config
    Welcome,      // show_welcome (the setup wizard)
};

// What a screen is built with. `on_complete` is the wizard's completion
// action; other screens ignore it.
struct ScreenContext {
    DatabaseManager& db;
    AuthSystem& auth;
    AppPOS& app;
    std::function<void()> on_complete;
};

// Builds the screen as a child of `parent` (the content frame, or the body
// of its module window).
using ScreenFactory = std::function<QWidget*(QWidget* parent, const ScreenContext& ctx)>;

// The screens that exist: one line per screen in screens.cpp. A menu entry
// whose screen is missing here is shown disabled.
const std::map<ScreenKind, ScreenFactory>& built_screens();

}  // namespace pos
