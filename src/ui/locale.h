#pragma once

// The decimal separator the user's locale gives the program's numbers.
//
// The calculation reads and writes numbers with one 8-bit (Latin-1)
// character as separator, which must mean nothing else in its number syntax.
// The locale's separator is taken when it is such a character; otherwise the
// program uses '.', as it does for a locale it cannot read.

#include <string>
#include <string_view>

namespace varianza::ui {

// On every system --------------------------------------------------------

// The separator of the user's regional settings for numbers, read anew each
// time: on Linux the numeric locale (below), on Windows the decimal symbol of
// the user's regional settings, under the same rule.
char userDecimalSeparator();

// Has the application's windows told of a change of the regional settings
// (QEvent::LocaleChange), where the system does not tell them itself: Qt
// does on Linux, not on Windows. Call once the application object exists.
void watchRegionalSettings();

// On Windows -------------------------------------------------------------

// The decimal separator from the regional settings' decimal symbol: its only
// character when that is one of Windows-1252 that the number syntax can take
// as separator; '.' otherwise.
//   L"," -> ','    L"\u00b7" -> '\xb7'    L"\u066b" -> '.'    L"" or L",," -> '.'
char separatorFromWindowsText(std::wstring_view decimalPoint);

// On Linux ---------------------------------------------------------------

// The decimal separator from the locale's text for it, written in the
// locale's character set: its only character when that is one of Latin-1
// that the number syntax can take as separator (varianza::separatorIsUsable);
// '.' otherwise, so that the separator is always one the calculation can
// read and write.
//   ("," UTF-8) -> ','    ("\xc2\xb7" UTF-8) -> '\xb7'    ("\xb7" ISO-8859-1) -> '\xb7'
//   ("\xd9\xab" UTF-8, the Arabic separator) -> '.'    ("" or ",,") -> '.'
//   ("E" UTF-8) -> '.'    ("5" UTF-8) -> '.'    (" " UTF-8) -> '.'
char separatorFromLocaleText(std::string_view decimalPoint, const char *codeset);

// The decimal separator of the named locale's numbers, as the C library
// knows them; '.' for a locale the system does not have.
//   "it_IT.UTF-8" -> ','     "ar_SA.UTF-8" -> '.'     "ps_AF.UTF-8" -> '.'
char localeDecimalSeparator(const char *localeName);

// The locale the user chose for numbers: LC_ALL, LC_NUMERIC or LANG, the
// first one set, else "C".
std::string userNumericLocale();

} // namespace varianza::ui
