#include "ui/locale.h"

#include "core/numtext.h"

#include <array>
#include <cstdlib>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace varianza::ui {

char separatorFromLocaleText(std::string_view decimalPoint, const char *codeset)
{
    // No transliteration: a character Latin-1 lacks fails the conversion.
    iconv_t converter = iconv_open("ISO-8859-1", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return '.';
    std::string input(decimalPoint);
    char *in = input.data();
    std::size_t inLeft = input.size();
    // Room for two characters, to tell one from more than one.
    std::array<char, 2> output {};
    char *out = output.data();
    std::size_t outLeft = output.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)
        && iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0 || out - output.data() != 1 || !varianza::separatorIsUsable(output[0]))
        return '.';
    return output[0];
}

char localeDecimalSeparator(const char *localeName)
{
    // The locale's own character set, not the one of the program's locale,
    // says how its separator is written.
    const locale_t locale = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK, localeName, locale_t {});
    if (locale == locale_t {})
        return '.';
    const char separator = separatorFromLocaleText(nl_langinfo_l(RADIXCHAR, locale), nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return separator;
}

std::string userNumericLocale()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

char userDecimalSeparator()
{
    // The environment is read anew each time, so it does not matter that the
    // program keeps the C library's own numbers in the "C" locale.
    return localeDecimalSeparator(userNumericLocale().c_str());
}

void watchRegionalSettings()
{
    // Qt tells the windows itself.
}

} // namespace varianza::ui
