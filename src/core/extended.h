#pragma once

// The program's one real type: the 80-bit extended format (sign, 15-bit
// exponent biased by 16383, 64-bit significand with an explicit integer bit),
// every operation rounded to a 64-bit significand, to nearest, ties to even.
//
// On x86 the compiler's `long double` is exactly this format and the unit
// computes it natively. Every constant the program uses is given here by its
// bit pattern, so that it does not depend on how a compiler converts decimal
// literals.

#include <cstdint>
#include <limits>

namespace varianza {

static_assert(std::numeric_limits<long double>::digits == 64,
    "varianza needs long double to be the 80-bit extended format "
    "with a 64-bit significand");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
    "varianza needs the 15-bit exponent of the extended format");

using Extended = long double;

// The two words of an extended value as the format stores them.
struct ExtendedBits {
    std::uint16_t signExp;     // sign bit, then the exponent biased by 16383
    std::uint64_t significand; // integer bit first, then 63 fraction bits

    friend bool operator==(const ExtendedBits &, const ExtendedBits &) = default;
};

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

inline bool signBit(Extended value)
{
    return (bitsOf(value).signExp & 0x8000U) != 0;
}

// The biased binary exponent, 0 for zero and subnormal numbers, 32767 for
// infinities and NaN.
inline int biasedExponent(Extended value)
{
    return bitsOf(value).signExp & 0x7FFF;
}

// Positive values below 2^64 rounded to an integer, ties to even; exact and
// free of floating-point flags because it works on the bits.
std::uint64_t roundToUnsigned(Extended value);

} // namespace varianza
