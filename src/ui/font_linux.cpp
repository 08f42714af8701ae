/*
 * Registers the Liberation Sans files found at fixed Debian paths with Qt, for this application
 * only.
 */
#include "ui/font.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace varianza::ui {

void addWindowFontFiles()
{
    // Where Debian's fonts-liberation2 (and the older fonts-liberation) put
    // it, for systems where fontconfig does not list it.
    static const QStringList kFontFiles {
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf"),
    };
    // With both packages installed, the files of both directories are added; with neither, nothing
    // is. No failure is reported from here: loadWindowFont looks the family up again afterwards
    // and warns if it is still absent.
    for (const QString &file : kFontFiles) {
        if (QFileInfo::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
}

} // namespace varianza::ui
