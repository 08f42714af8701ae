/*
 * Checks how a command line is sorted into opening the window, showing the help, showing the
 * version or refusing. Each row goes to readCommandLine as a plain list of strings, and the
 * returned action and text are compared; no window is opened. A second test looks at the wording
 * of the help alone.
 */
#include "ui/startup.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace varianza::ui;
using Action = CommandLineRequest::Action;

// Options that belong to Qt pass with their values and leave the action as it is. One unknown
// option refuses the whole line, even next to --help.
TEST(StartupTest, ReadsItsOwnOptionsAndLetsQtsOwnPass)
{
    const struct {
        QStringList arguments;
        Action action;
        // A fragment the text must contain, not the whole of it, so several rows can each check a
        // different line of the same help.
        const char *textHolds;
    } cases[] = {
        {{}, Action::OpenWindow, ""},
        {{"-platform", "offscreen"}, Action::OpenWindow, ""},
        {{"--platform", "offscreen"}, Action::OpenWindow, ""},
        {{"-style=Fusion", "-reverse", "-display", ":1", "-qwindowtitle", "x"}, Action::OpenWindow, ""},
        {{"-qmljsdebugger=port:3768", "-name", "prova", "-session", "s1"}, Action::OpenWindow, ""},
        {{"--help"}, Action::ShowHelp, "Uso: "},
        {{"-h"}, Action::ShowHelp, "-h, --help     Mostra questo aiuto ed esce."},
        {{"-help"}, Action::ShowHelp, "-v, --version  Mostra il nome e la versione del programma ed esce."},
        {{"-platform", "offscreen", "--help"}, Action::ShowHelp, "Opzioni:"},
        {{"--version"}, Action::ShowVersion, "varianza " VARIANZA_VERSION "\n"},
        {{"-v"}, Action::ShowVersion, "varianza " VARIANZA_VERSION "\n"},
        // Help wins over a version asked for on the same line.
        {{"--version", "--help"}, Action::ShowHelp, "Uso: "},
        {{"--colore"}, Action::Refuse, "varianza: Opzione sconosciuta 'colore'.\n"},
        // Several one-letter options are not run together: "-hv" is one name.
        {{"-hv"}, Action::Refuse, "Opzione sconosciuta 'hv'."},
        {{"--colore", "-x"}, Action::Refuse, "Opzioni sconosciute: colore, x."},
        {{"--help", "--colore"}, Action::Refuse, "Opzione sconosciuta 'colore'."},
        {{"-platform"}, Action::Refuse, "Manca il valore dopo '-platform'."},
        {{"--help=si"}, Action::Refuse, "Valore inatteso dopo '--help'."},
        {{"0,3"}, Action::Refuse, "varianza: Argomento inatteso '0,3'.\n"},
    };
    for (const auto &c : cases) {
        // The program's name goes first, as in argv, so a row lists only what follows it.
        const QStringList arguments = QStringList {QStringLiteral("varianza")} + c.arguments;
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLineRequest request = readCommandLine(arguments);
        EXPECT_EQ(request.action, c.action);
        EXPECT_TRUE(request.text.contains(QString::fromUtf8(c.textHolds))) << request.text.toStdString();
        // Text comes with every action except opening the window, which has nothing to print.
        EXPECT_EQ(request.text.isEmpty(), c.action == Action::OpenWindow);
        // Checked in both directions: a refusal ends by pointing to --help, and the help and
        // version texts do not.
        EXPECT_EQ(request.text.endsWith(QStringLiteral("Per l'elenco delle opzioni: varianza --help\n")),
            c.action == Action::Refuse);
    }
}

TEST(StartupTest, HelpHidesQtsOptionsAndSaysWhatTheProgramDoes)
{
    const QString help = readCommandLine({QStringLiteral("varianza"), QStringLiteral("--help")}).text;
    EXPECT_TRUE(help.contains(QStringLiteral("evento di probabilità p"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("--platform"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("Usage"))) << help.toStdString();
}

} // namespace
