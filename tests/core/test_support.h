#pragma once

#include "core/calculation.h"
#include "core/extended.h"
#include "core/fpenv.h"
#include "core/numtext.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace varianza::test {

// The extended value of a long double, exactly. Expected values in the tests
// are long double literals of at most 64 significant bits (hex literals where
// the value is no short binary fraction), so they convert exactly wherever
// long double is at least as wide as the extended format; a value that would
// not is a mistake in the test and stops it.
inline Extended ext(long double value)
{
#if VARIANZA_NATIVE_EXTENDED
    return value;
#else
    const std::uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value))
        return extendedFromBits({static_cast<std::uint16_t>(sign | 0x7FFF), 0xC000000000000000ULL});
    if (std::isinf(value))
        return extendedFromBits({static_cast<std::uint16_t>(sign | 0x7FFF), 0x8000000000000000ULL});
    if (value == 0)
        return extendedFromBits({sign, 0});
    int exponent = 0;
    const long double scaled = std::ldexp(std::frexp(std::fabs(value), &exponent), 64); // 2^63 .. 2^64
    auto significand = static_cast<std::uint64_t>(scaled);
    int biased = exponent - 1 + 16383;
    bool exact = static_cast<long double>(significand) == scaled;
    if (biased <= 0) {
        const int shift = 1 - biased;
        exact = exact && shift < 64 && (significand & ((std::uint64_t {1} << shift) - 1)) == 0;
        significand = shift < 64 ? significand >> shift : 0;
        biased = 0;
    }
    if (!exact || biased >= 0x7FFF) {
        std::fprintf(stderr, "%La has no exact extended value\n", value);
        std::abort();
    }
    return extendedFromBits({static_cast<std::uint16_t>(sign | static_cast<unsigned>(biased)), significand});
#endif
}

// The long double nearest an extended value, for printing.
inline long double toLongDouble(Extended value)
{
#if VARIANZA_NATIVE_EXTENDED
    return value;
#else
    const ExtendedBits bits = bitsOf(value);
    const bool negative = (bits.signExp & 0x8000U) != 0;
    const int biased = bits.signExp & 0x7FFF;
    long double magnitude;
    if (biased == 0x7FFF)
        magnitude = (bits.significand << 1) == 0 ? HUGE_VALL : static_cast<long double>(NAN);
    else
        magnitude = std::ldexp(static_cast<long double>(bits.significand), (biased == 0 ? 1 : biased) - 16383 - 63);
    return negative ? -magnitude : magnitude;
#endif
}

// The extended value nearest a decimal text, from glibc's strtold (in the "C"
// locale, so '.' is its separator): the tests' independent reference for the
// number syntax. glibc rounds correctly, in the current rounding mode.
//
// Where long double is the extended format, that is the answer. Where it is
// wider (a 113-bit quad on 64-bit ARM), the result is rounded once more, to
// 64 bits, and that second rounding is right unless the quad lies exactly
// halfway between two extended values: it may have been rounded onto the
// midpoint from either side. Reading the text again, rounded toward and away
// from zero, tells a true tie (both the same) from a value beyond the
// midpoint (toward zero gives the midpoint) or short of it.
inline Extended strtoldReference(const std::string &text)
{
    const long double nearest = std::strtold(text.c_str(), nullptr);
#if LDBL_MANT_DIG == 64
    return ext(nearest);
#else
    static_assert(LDBL_MANT_DIG > 64, "the reference needs a long double at least as wide as the extended format");
    if (nearest == 0 || !std::isfinite(nearest))
        return ext(nearest);
    const bool negative = std::signbit(nearest);
    int exponent = 0;
    const long double scaled = std::ldexp(std::frexp(std::fabs(nearest), &exponent), 64); // 2^63 .. 2^64
    auto significand = static_cast<std::uint64_t>(scaled);
    const long double rest = scaled - static_cast<long double>(significand); // exact: 0 .. 1
    bool up = rest > 0.5L;
    if (rest == 0.5L) {
        const int mode = std::fegetround();
        std::fesetround(FE_TOWARDZERO);
        const long double towardZero = std::strtold(text.c_str(), nullptr);
        std::fesetround(negative ? FE_DOWNWARD : FE_UPWARD);
        const long double awayFromZero = std::strtold(text.c_str(), nullptr);
        std::fesetround(mode);
        up = towardZero == awayFromZero ? (significand & 1U) != 0 : towardZero == nearest;
    }
    if (up && ++significand == 0) {
        significand = std::uint64_t {1} << 63;
        ++exponent;
    }
    const int biased = exponent - 1 + 16383;
    if (biased <= 0 || biased >= 0x7FFF) {
        std::fprintf(stderr, "%s is no normal extended value\n", text.c_str());
        std::abort();
    }
    const unsigned sign = negative ? 0x8000U : 0U;
    return extendedFromBits({static_cast<std::uint16_t>(sign | static_cast<unsigned>(biased)), significand});
#endif
}

// Both hex and decimal, so a failure shows the bits and the size of the miss.
inline std::string describe(Extended value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%La (%.21Lg)", toLongDouble(value), toLongDouble(value));
    return buffer;
}

inline ::testing::AssertionResult sameBits(Extended actual, Extended expected)
{
    if (bitsOf(actual) == bitsOf(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

// Every test starts with the program's floating-point mode and clean flags,
// and leaves them so.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { initFloatingPointMode(); }
    void TearDown() override { clearFpFlags(); }
};

} // namespace varianza::test
