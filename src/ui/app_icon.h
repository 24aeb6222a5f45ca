#pragma once

#include <QIcon>
#include <QString>

namespace pos {

// Folder holding the program's own images (VELMORA_ASSETS_DIR overrides).
QString assets_dir();

// The window and tray icon (assets/velmora_pos.svg, or its PNG); a null icon
// when neither file is found.
QIcon app_icon();

}  // namespace pos
