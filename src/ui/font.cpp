/*
 * Finds the window's font family in Qt's font database, adding the font files only when it is
 * absent, and builds fonts of that family by pixel height.
 */
#include "ui/font.h"

#include "ui/scaling.h"
#include "window_look.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace varianza::ui {

namespace {

const QString kFontFamily = QString::fromUtf8(kWindowFontFamily);

} // namespace

void loadWindowFont()
{
    if (QFontDatabase::families().contains(kFontFamily))
        return;
    addWindowFontFiles();
    if (!QFontDatabase::families().contains(kFontFamily)) {
        qWarning("varianza: the font \"%s\" is missing (Debian package fonts-liberation2); "
                 "the window's captions are drawn in \"%s\" and may not fit their places",
            kWindowFontFamily, qPrintable(QFontInfo(windowFont(kDefaultFontHeight)).family()));
    }
}

QFont windowFont(int pixelHeight)
{
    QFont font(kFontFamily);
    // If the family is missing, the hint steers Qt's substitute towards a sans-serif.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace varianza::ui
