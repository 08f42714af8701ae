#pragma once

// The program's own conversions between text and extended numbers, and the
// rounding of a result to five decimals. They depend on nothing but their
// arguments: the decimal separator is passed in, and the C library's
// locale-dependent conversions are never used.
//
// Texts are 8-bit strings in the program's code page (Latin-1).
//
// parseExtended, with separator ',':
//   "0,5"      -> 0.5              ",5"  -> 0.5      ","  -> 0     "5," -> 5
//   "  -2,5e1  " -> -25            "0,5e" -> 0.5     "-0" -> -0
//   "0.5", "", "e5", "1 e5", "\t1", "1e5000", "01e4933" -> no value
//
// formatGeneral, 15 significant digits, separator ',':
//   2 -> "2"     0.5 -> "0,5"     10000 -> "10000"     0.0001 -> "0,0001"
//   0.00005 -> "5E-5"     1234567890123456 -> "1,23456789012346E15"
//   1e15 -> "1E15"        -1234.5 -> "-1234,5"         -0 -> "0"
//
// RoundTo5:
//   3.3333332697 -> 3.33333 (nearest to it)    -0.390625 -> -0.39062 (ties to even)

#include "extended.h"

#include <optional>
#include <string>
#include <string_view>

namespace varianza {

// Text to extended by the program's number syntax: leading and trailing
// spaces (code 32 only), one optional sign, digits with at most one
// separator, an optional exponent. Every digit goes into one extended
// accumulator, which is then scaled by the power of ten. Any overflow of the
// extended range gives no value. Leaves the caller's floating-point flags as
// they were.
std::optional<Extended> parseExtended(std::string_view text, char separator);

// Extended to text in the general format with 15 significant digits.
std::string formatGeneral(Extended value, char separator);

// x rounded to five decimals: x*100000, then (y + 1e19) - 1e19, then a
// multiplication by the extended value nearest to 1e-5. Each step is rounded,
// so the flags it raises are those of these three operations.
Extended RoundTo5(Extended x);

// 10^n for n within the extended range as the program's conversions build
// it: 10^(m mod 32), then 10^(32*((m div 32) mod 16)), then
// 10^(512*(m div 512)) for m = |n|, multiplying for n > 0 and dividing for
// n < 0, each step rounded.
Extended scaleByPowerOfTen(Extended value, int n);

// The extended value nearest to 10^e, for the e that the scaling uses:
// 0 to 31, multiples of 32 up to 480, multiples of 512 up to 4608.
Extended powerOfTen(int e);

// True when a character can be the decimal separator: it must mean nothing
// else in the number syntax, or results written with it would read back as
// other numbers ("2E5" with the separator 'E') or not at all. Digits, '+',
// '-', 'E', 'e', the space and control characters are refused.
//   ',' '.' '\xb7' -> true     'E' '5' ' ' '\t' '\0' -> false
bool separatorIsUsable(char candidate);

} // namespace varianza
