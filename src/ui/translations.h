#pragma once

#include <QString>

namespace pos {

// Puts Qt's own Spanish texts (Debian's qt6-translations-l10n) under the
// standard dialogs and menus: the folder chooser, an entry's context menu.
// Installed once per process; later calls only answer again. Empty when
// they are in place, else the folder they were missing from (for the log).
QString install_spanish_translations();

}  // namespace pos
