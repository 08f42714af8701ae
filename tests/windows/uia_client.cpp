// A small UI Automation client, as a Windows screen reader is one: it finds a
// top-level window by its title and either only asks it for its UI
// Automation root, as a screen reader does when it starts, or reads that
// root element as a screen reader reads a window that comes to the front.
//
//   uia_client root TITLE      sends WM_GETOBJECT for the root, and nothing else
//   uia_client element TITLE   one line: control type, keyboard focus (1 or 0),
//                              name, full description; tab-separated, in
//                              UTF-8, with '\' '\n' '\t' written as \\ \n \t
//
// Exit code 0 on success, 1 when the window or its element cannot be read.
//
// Only the window's own element: wine 8.0 reads a Qt window's root across
// processes, but a step to its children (UiaNavigate) never returns, since
// wine's provider thread then asks Qt's provider, which answers on the
// window's thread only, while that thread waits for it; and wine has no
// UiaNodeFromFocus. The client functions are looked up at run time:
// mingw-w64 has no import library for uiautomationcore and declares them
// only in part.
#include "record_text.h"
#include "uia_ids.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

namespace {

using varianza::test::escaped;
using varianza::test::utf8;

using Node = HANDLE;

constexpr LPARAM kRootObjectId = -25;
using varianza::test::kControlTypeProperty;
using varianza::test::kFullDescriptionProperty;
using varianza::test::kHasKeyboardFocusProperty;
using varianza::test::kNameProperty;

using NodeFromHandle = HRESULT(WINAPI *)(HWND, Node *);
using GetPropertyValue = HRESULT(WINAPI *)(Node, int, VARIANT *);
using NodeRelease = BOOL(WINAPI *)(Node);

struct Client {
    NodeFromHandle nodeFromHandle;
    GetPropertyValue getPropertyValue;
    NodeRelease nodeRelease;
};

template <typename Function>
bool resolve(HMODULE library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
    if (function == nullptr)
        std::fprintf(stderr, "uia_client: uiautomationcore has no %s\n", name);
    return function != nullptr;
}

// A property as text: a string as it is, a number in decimal, a truth as 1
// or 0, anything else (wine's "not supported") as "-".
std::string property(const Client &client, Node node, int id)
{
    VARIANT value;
    VariantInit(&value);
    std::string text = "-";
    if (SUCCEEDED(client.getPropertyValue(node, id, &value))) {
        if (value.vt == VT_BSTR && value.bstrVal != nullptr)
            text = utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
        else if (value.vt == VT_BSTR)
            text.clear();
        else if (value.vt == VT_I4)
            text = std::to_string(value.lVal);
        else if (value.vt == VT_BOOL)
            text = value.boolVal != VARIANT_FALSE ? "1" : "0";
    }
    VariantClear(&value);
    return escaped(text);
}

// The element's line.
void print(const Client &client, Node node)
{
    const std::string line = property(client, node, kControlTypeProperty) + '\t'
        + property(client, node, kHasKeyboardFocusProperty) + '\t' + property(client, node, kNameProperty) + '\t'
        + property(client, node, kFullDescriptionProperty) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) {
        std::fprintf(stderr, "usage: uia_client root|element TITLE\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"root") {
        HWND window = FindWindowW(nullptr, argv[2]);
        DWORD_PTR answer = 0;
        if (window == nullptr
            || SendMessageTimeoutW(window, WM_GETOBJECT, 0, kRootObjectId, SMTO_ABORTIFHUNG, 30000, &answer) == 0) {
            std::fprintf(stderr, "uia_client: no window of that title answered WM_GETOBJECT\n");
            return 1;
        }
        return 0;
    }
    if (command != L"element") {
        std::fprintf(stderr, "usage: uia_client root|element TITLE\n");
        return 2;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The system's, as a screen reader loads it; not the stand-in beside this
    // program.
    HMODULE library = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    Client client {};
    if (library == nullptr || !resolve(library, "UiaNodeFromHandle", client.nodeFromHandle)
        || !resolve(library, "UiaGetPropertyValue", client.getPropertyValue)
        || !resolve(library, "UiaNodeRelease", client.nodeRelease))
        return 1;
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) {
        std::fprintf(stderr, "uia_client: no window of that title\n");
        return 1;
    }
    Node root = nullptr;
    const HRESULT result = client.nodeFromHandle(window, &root);
    if (FAILED(result) || root == nullptr) {
        std::fprintf(stderr, "uia_client: UiaNodeFromHandle failed, 0x%08lx\n", static_cast<unsigned long>(result));
        return 1;
    }
    _setmode(_fileno(stdout), _O_BINARY); // the line ends in '\n' alone
    print(client, root);
    client.nodeRelease(root);
    CoUninitialize();
    return 0;
}
