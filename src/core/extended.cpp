#include "extended.h"

#include <cassert>
#include <cstring>

namespace varianza {

#if VARIANZA_NATIVE_EXTENDED

// x86 keeps the significand in the low eight bytes and the sign/exponent word
// in the next two; the remaining bytes of the 16-byte slot are padding.
static_assert(sizeof(long double) >= 10);

Extended extendedFromBits(ExtendedBits bits)
{
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &bits.significand, 8);
    std::memcpy(raw + 8, &bits.signExp, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

ExtendedBits bitsOf(Extended value)
{
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof value);
    ExtendedBits bits {};
    std::memcpy(&bits.significand, raw, 8);
    std::memcpy(&bits.signExp, raw + 8, 2);
    return bits;
}

#endif

std::uint64_t roundToUnsigned(Extended value)
{
    const ExtendedBits bits = bitsOf(value);
    const int exponent = biasedExponent(value) - ExtendedBits::kBias;
    assert(!signBit(value) && exponent < 64);
    if (bits.significand == 0 || exponent < -1)
        return 0; // below one half
    if (exponent >= 63)
        return bits.significand;
    const int shift = 63 - exponent; // 1 .. 64
    const std::uint64_t whole = shift == 64 ? 0 : bits.significand >> shift;
    const std::uint64_t rest = shift == 64 ? bits.significand : bits.significand << (64 - shift);
    constexpr std::uint64_t half = std::uint64_t {1} << 63;
    if (rest > half || (rest == half && (whole & 1U) != 0))
        return whole + 1;
    return whole;
}

} // namespace varianza
