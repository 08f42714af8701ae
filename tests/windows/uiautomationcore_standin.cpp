// A stand-in for Windows' uiautomationcore.dll, for one program run under
// wine: it says that UI Automation clients are listening and writes down
// every event the program raises, so that a test can read what a Windows
// screen reader would be handed.
//
// It exists because wine 8.0 cannot show this by itself: its
// UiaClientsAreListening always says no (so Qt raises nothing at all), it
// has no UiaRaiseNotificationEvent, and no client can register for events.
// The program finds it in the system directory, where Qt looks for the
// library, when wine is told to prefer the native one
// (WINEDLLOVERRIDES="uiautomationcore=n") for that program alone; every
// other process of the prefix keeps wine's own.
//
// The record is the file named by the environment variable
// UIA_STANDIN_RECORD, one line per call, in UTF-8, appended and closed at
// once so that a test reads each line as soon as it is raised:
//   notification <kind> <processing> <source's control type> <source's name> <text>
//   event <event id> <source's control type> <source's name>
//   property <property id> <source's control type> <source's name>
// tab-separated, with '\' '\n' '\t' written as \\ \n \t.
//
// The program is given no provider back for its windows: the stand-in
// records, it serves no client. Wine's own library also reads its type
// library from the file in the system directory, so the stand-in lies there
// only while a test needs it, and windows are read in runs without it.
#include "record_text.h"
#include "uia_ids.h"

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <string>

namespace {

using varianza::test::kControlTypeProperty;
using varianza::test::kNameProperty;

std::string utf8(BSTR text)
{
    return varianza::test::utf8(text, text == nullptr ? 0 : static_cast<int>(SysStringLen(text)));
}

// A field of a record: a tab, then the text.
std::string field(const std::string &text)
{
    return "\t" + varianza::test::escaped(text);
}

// The control type and the name of the element an event comes from, as
// its provider gives them.
std::string source(IRawElementProviderSimple *provider)
{
    std::string type = "-";
    std::string name = "-";
    if (provider != nullptr) {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(provider->GetPropertyValue(kControlTypeProperty, &value)) && value.vt == VT_I4)
            type = std::to_string(value.lVal);
        VariantClear(&value);
        if (SUCCEEDED(provider->GetPropertyValue(kNameProperty, &value)) && value.vt == VT_BSTR)
            name = utf8(value.bstrVal);
        VariantClear(&value);
    }
    return field(type) + field(name);
}

void record(const std::string &line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"UIA_STANDIN_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string whole = line + '\n';
    DWORD written = 0;
    WriteFile(file, whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI UiaReturnRawElementProvider(HWND, WPARAM, LPARAM, IRawElementProviderSimple *)
{
    return 0;
}

__declspec(dllexport) HRESULT WINAPI UiaHostProviderFromHwnd(HWND, IRawElementProviderSimple **provider)
{
    if (provider != nullptr)
        *provider = nullptr;
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple *provider, EVENTID id)
{
    record("event" + field(std::to_string(id)) + source(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple *provider, PROPERTYID id, VARIANT, VARIANT)
{
    record("property" + field(std::to_string(id)) + source(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseNotificationEvent(IRawElementProviderSimple *provider, int kind, int processing, BSTR text, BSTR)
{
    record("notification" + field(std::to_string(kind)) + field(std::to_string(processing)) + source(provider)
        + field(utf8(text)));
    return S_OK;
}

} // extern "C"
