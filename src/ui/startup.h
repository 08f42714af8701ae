#pragma once

// What happens before the application object exists.
//
// The command line is read first, without a display, so that --help,
// --version and a wrong option answer on a terminal over ssh or in a script
// and never open a window. Qt's own options (-platform, -style, -display, ...)
// pass through to the application object.
//
// Then the application object connects to the display. When none can be
// reached, Qt would abort the process with a message that blames the
// installation; the program ends instead with one line that names the
// variables it looked at, and exit code 1.

#include <QString>
#include <QStringList>

#include <optional>

namespace varianza::ui {

// The name the program's messages begin with.
inline const QString kProgramName = QStringLiteral("varianza");

// The program's name and version as --version prints them.
QString versionText();

// What a command line asks for, and the text to print for it.
struct CommandLineRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::OpenWindow;
    // The help on stdout, the version on stdout or the refusal on stderr,
    // each ending with a newline; empty for the window.
    QString text;
};

// Reads the arguments, the program's path first. Long options may be given
// with one dash, as Qt's own are. With an application object the texts are
// Italian; without one they are only good for telling the actions apart.
//   {"varianza"}                            -> OpenWindow
//   {"varianza", "-platform", "offscreen"}  -> OpenWindow
//   {"varianza", "-h"}, {..., "--help"}     -> ShowHelp     "Uso: varianza [opzioni]..."
//   {"varianza", "--version"}               -> ShowVersion  "varianza 1.0.0"
//   {"varianza", "--colore"}                -> Refuse       "varianza: Opzione sconosciuta 'colore'...."
//   {"varianza", "0,3"}                     -> Refuse       "varianza: Argomento inatteso '0,3'...."
CommandLineRequest readCommandLine(const QStringList &arguments);

// Answers help, version and a wrong command line on the terminal, with no
// display involved. Returns the exit code (0, or 2 for a wrong command
// line), or nothing when the window is to open.
std::optional<int> answerCommandLine(int argc, char **argv);

// Shows the answer to --help, --version or a wrong command line where the
// user gave it: on Linux on the terminal (stdout, or stderr for a refusal);
// on Windows there too when the program was started from a console or with
// its output redirected, in a message box when it was started otherwise, as
// a Windows program with a window does.
void showCommandLineAnswer(const QString &text, bool refused);

// The line printed when no display can be reached, naming DISPLAY and
// WAYLAND_DISPLAY (and QT_QPA_PLATFORM when it is set) with their values.
//   neither set -> "varianza: nessun display grafico raggiungibile
//                  (DISPLAY non impostata, WAYLAND_DISPLAY non impostata)"
QString noDisplayLine();

// Watches the construction of the application object. Qt's messages on the
// way are held back and passed on once the display is reached; if the
// platform fails instead, the process ends there with noDisplayLine() on
// stderr and exit code 1. On Windows there is always a display to reach,
// and it watches nothing.
//
//   DisplayConnection display;
//   QApplication app(argc, argv);
//   display.reached();
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    // The application object exists: Qt's messages flow as before.
    void reached();

private:
    bool m_watching = true;
};

} // namespace varianza::ui
