#include "ui/startup.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace varianza::ui {

namespace {

QString variableState(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return QString::fromLatin1(name) + QStringLiteral(" non impostata");
    return QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
}

// What the application object says while it connects, held back until it
// is known whether a display was reached.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex g_heldMutex;
QList<HeldMessage> g_heldMessages;
QtMessageHandler g_previousHandler = nullptr;

void holdMessageOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // The only fatal message on the way to the display is the platform's
        // failure to reach one. Returning would abort the process.
        std::fputs(qPrintable(noDisplayLine() + QLatin1Char('\n')), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(g_heldMutex);
    g_heldMessages.append({type, QByteArray(context.category), message});
}

} // namespace

void showCommandLineAnswer(const QString &text, bool refused)
{
    std::fputs(text.toLocal8Bit().constData(), refused ? stderr : stdout);
}

QString noDisplayLine()
{
    QString line = kProgramName + QStringLiteral(": nessun display grafico raggiungibile (") + variableState("DISPLAY")
        + QStringLiteral(", ") + variableState("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        line += QStringLiteral(", ") + variableState("QT_QPA_PLATFORM");
    return line + QLatin1Char(')');
}

DisplayConnection::DisplayConnection()
{
    g_previousHandler = qInstallMessageHandler(holdMessageOrEnd);
}

DisplayConnection::~DisplayConnection()
{
    reached();
}

void DisplayConnection::reached()
{
    if (!m_watching)
        return;
    m_watching = false;
    qInstallMessageHandler(g_previousHandler);
    QList<HeldMessage> held;
    {
        const std::lock_guard lock(g_heldMutex);
        held.swap(g_heldMessages);
    }
    for (const HeldMessage &message : held)
        g_previousHandler(
            message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()), message.text);
}

} // namespace varianza::ui
