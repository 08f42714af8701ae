#pragma once

// The application around the window: start-up in its fixed order, the event
// loop, the error box and the guard that every event handler runs in.
//
// Start-up: floating-point mode, decimal separator from the system locale,
// the application object (style, palette, fonts, title, icon), the window
// Form1 at its stored place and size, then the event loop until "Esci" or
// the window's close ends it with exit code 0.

#include <QFont>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QApplication;

namespace varianza::ui {

// The application title from the executable's path: the file name up to
// its first ".", every character after the first in lower case.
//   "C:\\BIN\\CALC.EXE" -> "Calc"     "my.prog.exe" -> "my"     "varianza" -> "varianza"
QString titleFromExecutablePath(const QString &path);

// The title the program uses: the same with its first letter in upper case.
// A Linux executable is named in lower case, where the Windows program's file
// carried its module's capital: "/usr/bin/varianza" -> "Varianza".
QString applicationTitleFor(const QString &executablePath);

QString applicationTitle();
void setApplicationTitle(const QString &title);

// The decimal separator from the locale's text for it, written in the
// locale's character set: its only character when that is one of Latin-1,
// the 8-bit code page every text of the calculation is in; '.' otherwise,
// so that the separator is always one the calculation can read and write.
//   ("," UTF-8) -> ','    ("\xc2\xb7" UTF-8) -> '\xb7'    ("\xb7" ISO-8859-1) -> '\xb7'
//   ("\xd9\xab" UTF-8, the Arabic separator) -> '.'    ("" or ",,") -> '.'
char separatorFromLocaleText(std::string_view decimalPoint, const char *codeset);

// The decimal separator of the named locale's numbers, as the C library
// knows them; '.' for a locale the system does not have.
//   "it_IT.UTF-8" -> ','     "ar_SA.UTF-8" -> '.'     "ps_AF.UTF-8" -> '.'
char localeDecimalSeparator(const char *localeName);

// The locale the user chose for numbers: LC_ALL, LC_NUMERIC or LANG, the
// first one set, else "C".
std::string userNumericLocale();

// Reads the separator of the user's numeric locale into the calculation's
// setting. The environment is read anew each time, so it does not matter
// that the program keeps the C library's own numbers in the "C" locale.
void loadDecimalSeparator();

// The font the window draws with in place of the stored one, at a character
// height in pixels.
QFont windowFont(int pixelHeight);

// Everything the application object needs before the window is created:
// style, palette, fonts, the C library's numeric locale, title, icon and the
// watch for regional-settings changes.
void configureApplication(QApplication &app);

// Shows the error box: the text, the application title as caption, the stop
// icon and one OK button; modal over the whole application.
void showErrorBox(const QString &text);

// Runs an event handler so that no exception leaves it: an error ends the
// handler, any mouse grab is released and the error box shows the message
// with a period appended; the silent EAbort shows nothing.
void runGuarded(const std::function<void()> &handler) noexcept;

// The whole program; returns the exit code.
int run(int &argc, char **argv);

} // namespace varianza::ui
