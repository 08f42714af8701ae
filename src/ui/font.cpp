#include "ui/font.h"

#include "ui/scaling.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace varianza::ui {

namespace {

const QString kFontFamily = QStringLiteral("Liberation Sans");
// Where Debian's fonts-liberation2 (and the older fonts-liberation) put it,
// for systems where fontconfig does not list it.
const QStringList kFontFiles {
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf"),
};

} // namespace

void loadWindowFont()
{
    if (QFontDatabase::families().contains(kFontFamily))
        return;
    for (const QString &file : kFontFiles) {
        if (QFileInfo::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
    if (!QFontDatabase::families().contains(kFontFamily)) {
        qWarning("varianza: the font \"Liberation Sans\" is missing (Debian package fonts-liberation2); "
                 "the window's captions are drawn in \"%s\" and may not fit their places",
            qPrintable(QFontInfo(windowFont(kDefaultFontHeight)).family()));
    }
}

QFont windowFont(int pixelHeight)
{
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace varianza::ui
