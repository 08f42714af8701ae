#pragma once

// The application title: the caption of the error box and the name the
// desktop shows for the program. It comes from the executable's file name.

#include <QString>

namespace varianza::ui {

// The application title from the executable's path: the file name up to
// its first ".", every character after the first in lower case.
//   "C:\\BIN\\CALC.EXE" -> "Calc"     "my.prog.exe" -> "my"     "varianza" -> "varianza"
QString titleFromExecutablePath(const QString &path);

// The title the program uses: the same with its first letter in upper case.
// A Linux executable is named in lower case, where the Windows program's file
// carried its module's capital: "/usr/bin/varianza" -> "Varianza".
QString applicationTitleFor(const QString &executablePath);

// The title set at start-up; empty before.
QString applicationTitle();
void setApplicationTitle(const QString &title);

} // namespace varianza::ui
