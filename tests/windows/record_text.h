#pragma once

// How the UI Automation client and the stand-in library write what they
// read or record: UTF-8 text, one record a line ending in '\n', fields split
// by tabs. A backslash, a line end ('\n' or '\r') or a tab inside a text is
// escaped, so a field is one field whatever it holds; installed_e2e.py
// splits the lines at '\n' alone and undoes the escapes.

#include <windows.h>

#include <string>

namespace varianza::test {

inline std::string utf8(const wchar_t *text, int length)
{
    if (text == nullptr || length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

inline std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

} // namespace varianza::test
