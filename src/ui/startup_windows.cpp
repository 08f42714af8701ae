#include "ui/startup.h"

#include <windows.h>

namespace varianza::ui {

namespace {

// Writes text to a standard handle that leads somewhere: a console, a pipe
// or a file. A program with a window started from the desktop has none.
bool writeTo(DWORD which, const QString &text)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR
        && WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
        return true;
    // A pipe or a file takes the text in UTF-8.
    const QByteArray bytes = text.toUtf8();
    return WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
}

} // namespace

void showCommandLineAnswer(const QString &text, bool refused)
{
    const DWORD which = refused ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (writeTo(which, text))
        return;
    // Started from a console: the answer goes there, after the prompt the
    // console has already printed again.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const bool written = writeTo(which, QLatin1Char('\n') + text);
        FreeConsole();
        if (written)
            return;
    }
    const std::wstring wide = text.trimmed().toStdWString();
    const UINT icon = refused ? static_cast<UINT>(MB_ICONERROR) : static_cast<UINT>(MB_ICONINFORMATION);
    MessageBoxW(nullptr, wide.c_str(), L"varianza", MB_OK | icon);
}

DisplayConnection::DisplayConnection() = default;

DisplayConnection::~DisplayConnection() = default;

void DisplayConnection::reached()
{
    m_watching = false;
}

} // namespace varianza::ui
