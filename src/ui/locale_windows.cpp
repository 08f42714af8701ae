#include "ui/locale.h"

#include "core/numtext.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <array>

#include <windows.h>

namespace varianza::ui {

namespace {

// Windows announces a change of the regional settings to every top-level
// window with WM_SETTINGCHANGE and the section "intl"; Qt passes it on to no
// widget. The windows hear it as the change of locale it is (once for each
// of them that got the message: each reads the separator again, no harm).
class RegionalSettingsWatcher : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0
            || lstrcmpW(reinterpret_cast<LPCWSTR>(msg->lParam), L"intl") != 0)
            return false;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            QEvent change(QEvent::LocaleChange);
            QCoreApplication::sendEvent(window, &change);
        }
        return false;
    }
};

} // namespace

char separatorFromWindowsText(std::wstring_view decimalPoint)
{
    if (decimalPoint.empty())
        return '.';
    // Room for two characters, to tell one from more than one; no best-fit
    // mapping, so a character Windows-1252 lacks fails the conversion.
    std::array<char, 2> output {};
    BOOL lossy = FALSE;
    const int written = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, decimalPoint.data(),
        static_cast<int>(decimalPoint.size()), output.data(), static_cast<int>(output.size()), nullptr, &lossy);
    if (written != 1 || lossy || !varianza::separatorIsUsable(output[0]))
        return '.';
    return output[0];
}

char userDecimalSeparator()
{
    // The user's regional settings, which Windows keeps apart from the
    // language of its menus.
    std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> text {};
    const int length
        = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text.data(), static_cast<int>(text.size()));
    if (length <= 1)
        return '.';
    return separatorFromWindowsText(std::wstring_view(text.data(), static_cast<std::size_t>(length - 1)));
}

void watchRegionalSettings()
{
    static RegionalSettingsWatcher watcher;
    QCoreApplication::instance()->installNativeEventFilter(&watcher);
}

} // namespace varianza::ui
