#include "ui/app_icon.h"

#include <QFileInfo>

#include "ui/theme.h"

namespace pos {

QString assets_dir() {
    const QByteArray env = qgetenv("VELMORA_ASSETS_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return find_resource_folder(QStringLiteral("assets"));
}

QIcon app_icon() {
    const QString dir = assets_dir();
    if (dir.isEmpty()) return QIcon();
    QIcon icon;
    // The PNG serves where the SVG image plug-in is missing; the SVG keeps
    // small tray sizes sharp.
    for (const char* file : {"velmora_pos.svg", "velmora_pos.png"}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        if (QFileInfo::exists(path)) icon.addFile(path);
    }
    return icon;
}

}  // namespace pos
