#pragma once

// The program's one real type: the 80-bit extended format (sign, 15-bit
// exponent biased by 16383, 64-bit significand with an explicit integer bit),
// every operation rounded to a 64-bit significand, to nearest, ties to even.
//
// Where the compiler's `long double` is exactly this format (x86), the unit
// computes it natively. Elsewhere, or when VARIANZA_SOFT_EXTENDED is defined,
// the program uses SoftExtended, the same format computed in software with
// the same results bit for bit. The calculation itself is written once for
// Extended; what must know which of the two it got tests
// VARIANZA_NATIVE_EXTENDED or the type: the bit access (extended.cpp), the
// floating-point environment (fpenv.cpp), the loop's fast paths
// (x87series.h, series.h), and the tests and benchmarks that compare the two.
// Constants are given by their bit patterns through extendedFromBits, beside
// the code that uses them (moments.h, numtext.cpp), so that they do not
// depend on how a compiler converts decimal literals.

#include "extendedbits.h"

#include <cfloat>
#include <cstdint>

// The native type also needs x86's memory layout (significand in the low
// eight bytes, then the sign and exponent word), which extended.cpp reads.
#if !defined(VARIANZA_SOFT_EXTENDED) && (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64              \
    && LDBL_MAX_EXP == 16384
#define VARIANZA_NATIVE_EXTENDED 1
#else
#define VARIANZA_NATIVE_EXTENDED 0
#include "softextended.h"
#endif

namespace varianza {

#if VARIANZA_NATIVE_EXTENDED
using Extended = long double;
#else
using Extended = SoftExtended;
#endif

#if VARIANZA_NATIVE_EXTENDED

Extended extendedFromBits(ExtendedBits bits);
ExtendedBits bitsOf(Extended value);

// The exact extended value of a 32-bit integer.
inline Extended extendedFromInt(std::int32_t value)
{
    return static_cast<Extended>(value);
}

// The exact extended value of an unsigned 64-bit integer.
inline Extended extendedFromUnsigned(std::uint64_t value)
{
    return static_cast<Extended>(value);
}

#else

inline Extended extendedFromBits(ExtendedBits bits)
{
    return SoftExtended::fromBits(bits.signExp, bits.significand);
}

inline ExtendedBits bitsOf(Extended value)
{
    return {value.signExp(), value.significand()};
}

inline Extended extendedFromInt(std::int32_t value)
{
    return SoftExtended::fromInt(value);
}

inline Extended extendedFromUnsigned(std::uint64_t value)
{
    return SoftExtended::fromUnsigned(value);
}

#endif

inline bool signBit(Extended value)
{
    return (bitsOf(value).signExp & ExtendedBits::kSignBit) != 0;
}

// The biased binary exponent, 0 for zero and subnormal numbers,
// ExtendedBits::kMaxExponent for infinities and NaN.
inline int biasedExponent(Extended value)
{
    return static_cast<int>(bitsOf(value).signExp & ExtendedBits::kExponentMask);
}

// Positive values below 2^64 rounded to an integer, ties to even; exact and
// free of floating-point flags because it works on the bits.
std::uint64_t roundToUnsigned(Extended value);

} // namespace varianza
