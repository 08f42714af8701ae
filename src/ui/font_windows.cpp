#include "ui/font.h"

#include <QDir>
#include <QFontDatabase>

namespace varianza::ui {

void addWindowFontFiles()
{
    // Windows has Arial, Liberation Sans's metric twin, but not the same
    // glyphs, and a fresh wine has neither: the program carries its own
    // copy of the font (SIL Open Font License), so that its captions look
    // the same everywhere.
    const QDir fonts(QStringLiteral(":/varianza/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

} // namespace varianza::ui
