#pragma once

// The 80-bit extended format as it is stored: a 16-bit word holding the sign
// bit and the 15-bit exponent biased by 16383, and a 64-bit significand whose
// top bit is the explicit integer bit. Every reading or writing of the two
// words, in hardware (extended.cpp) or in software (softextended.h), names
// the fields with these constants.
//
//   1     -> signExp 0x3FFF, significand 0x8000000000000000 (2^0, integer bit alone)
//   -0.75 -> signExp 0xBFFE, significand 0xC000000000000000 (sign, 2^-1 * 1.5)
//   inf   -> signExp 0x7FFF, significand 0x8000000000000000

#include <cstdint>

namespace varianza {

struct ExtendedBits {
    static constexpr unsigned kSignBit = 0x8000;
    static constexpr unsigned kExponentMask = 0x7FFF;
    // The biased exponent of 1: 2^14 - 1.
    static constexpr int kBias = 16383;
    // The exponent of infinities and NaNs: all ones.
    static constexpr unsigned kMaxExponent = kExponentMask;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t {1} << 63;

    std::uint16_t signExp;     // sign bit, then the exponent biased by kBias
    std::uint64_t significand; // integer bit first, then 63 fraction bits

    friend bool operator==(const ExtendedBits &, const ExtendedBits &) = default;
};

} // namespace varianza
