#include "ui/startup.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QTranslator>

namespace varianza::ui {

namespace {

// QCommandLineParser writes its usage lines and errors in English; the
// program speaks Italian, and these are all of its texts that it shows.
class ParserTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static constexpr struct {
            const char *english;
            const char *italian;
        } kTexts[] = {
            {"Usage: %1", "Uso: %1"},
            {"[options]", "[opzioni]"},
            {"Options:", "Opzioni:"},
            {"Arguments:", "Argomenti:"},
            {"Unknown option '%1'.", "Opzione sconosciuta '%1'."},
            {"Unknown options: %1.", "Opzioni sconosciute: %1."},
            {"Missing value after '%1'.", "Manca il valore dopo '%1'."},
            {"Unexpected value after '%1'.", "Valore inatteso dopo '%1'."},
        };
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        for (const auto &text : kTexts) {
            if (qstrcmp(sourceText, text.english) == 0)
                return QString::fromUtf8(text.italian);
        }
        return {};
    }
};

// The options that QGuiApplication, QApplication and the X11 platform take
// from the command line themselves (qt6options(7)); the parser must know
// them to skip them, and which of them take a value.
const QStringList kQtOptionsWithValue {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qmljsdebugger"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("title"),
    QStringLiteral("icon"),
    QStringLiteral("name"),
};
const QStringList kQtSwitches {
    QStringLiteral("reverse"),
    QStringLiteral("widgetcount"),
    QStringLiteral("testability"),
    QStringLiteral("nograb"),
    QStringLiteral("dograb"),
    QStringLiteral("sync"),
};

} // namespace

QString versionText()
{
    return kProgramName + QLatin1Char(' ') + QStringLiteral(VARIANZA_VERSION);
}

CommandLineRequest readCommandLine(const QStringList &arguments)
{
    // Only for the length of this call, and only when there is an
    // application object to ask for translations.
    ParserTexts texts;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::installTranslator(&texts);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Speranza matematica e varianza: quante prove indipendenti servono in media\n"
                       "perché si verifichi un evento di probabilità p. Senza opzioni apre la finestra;\n"
                       "accetta anche le opzioni comuni dei programmi Qt, come -platform. Vedere varianza(1)."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto ed esce."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Mostra il nome e la versione del programma ed esce."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QString &name : kQtOptionsWithValue) {
        QCommandLineOption option(name, QString(), QStringLiteral("valore"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : kQtSwitches) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString refusalEnd = QStringLiteral("\nPer l'elenco delle opzioni: %1 --help\n").arg(kProgramName);
    if (!parser.parse(arguments)) {
        return {
            CommandLineRequest::Action::Refuse, kProgramName + QStringLiteral(": ") + parser.errorText() + refusalEnd};
    }
    if (parser.isSet(help))
        return {CommandLineRequest::Action::ShowHelp, parser.helpText()};
    if (parser.isSet(version))
        return {CommandLineRequest::Action::ShowVersion, versionText() + QLatin1Char('\n')};
    // The program reads p in its window, never from the command line.
    if (!parser.positionalArguments().isEmpty()) {
        return {CommandLineRequest::Action::Refuse,
            kProgramName + QStringLiteral(": Argomento inatteso '%1'.").arg(parser.positionalArguments().constFirst())
                + refusalEnd};
    }
    return {};
}

std::optional<int> answerCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (readCommandLine(arguments).action == CommandLineRequest::Action::OpenWindow)
        return std::nullopt;

    // No window from here on, so no display: a core application is enough
    // for the parser's texts.
    const QCoreApplication core(argc, argv);
    const CommandLineRequest request = readCommandLine(arguments);
    const bool refused = request.action == CommandLineRequest::Action::Refuse;
    showCommandLineAnswer(request.text, refused);
    return refused ? 2 : 0;
}

} // namespace varianza::ui
