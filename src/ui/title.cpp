#include "ui/title.h"

#include <algorithm>

namespace varianza::ui {

namespace {

// Kept here rather than as Qt's application display name, which Qt would
// append to every window title on X11 and Wayland.
QString &titleStorage()
{
    static QString title;
    return title;
}

} // namespace

QString titleFromExecutablePath(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitleFor(const QString &executablePath)
{
    const QString title = titleFromExecutablePath(executablePath);
    return title.left(1).toUpper() + title.mid(1);
}

QString applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString &title)
{
    titleStorage() = title;
}

} // namespace varianza::ui
