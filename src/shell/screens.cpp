#include "shell/screens.h"

// Each screen registers here with one line, e.g.
//   {ScreenKind::Reports, [](QWidget* p, const ScreenContext& c) { return new ReportsModule(p,
//   c.db); }},
// plus its include.

namespace pos {

const std::map<ScreenKind, ScreenFactory>& built_screens() {
    static const std::map<ScreenKind, ScreenFactory> table = {};
    return table;
}

}  // namespace pos
