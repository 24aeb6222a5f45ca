#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pos {

QString install_spanish_translations() {
    static const QString missing = [] {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Kept for the life of the process: the application only borrows it.
        static QTranslator qtbase;
        if (!qtbase.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         folder))
            return folder;
        QCoreApplication::installTranslator(&qtbase);
        return QString();
    }();
    return missing;
}

}  // namespace pos
