#pragma once

// The 80-bit extended format computed in software, for processors whose own
// `long double` is something else (a 128-bit quad on 64-bit ARM, a plain
// double with some compilers).
//
// A value is the format's two words: a sign bit and a 15-bit exponent biased
// by 16383, and a 64-bit significand whose top bit is the explicit integer
// bit. Every operation rounds its exact result once to a 64-bit significand,
// to nearest, ties to even, as the x87 unit does with precision control set
// to 64 bits and every exception masked:
//
// - results too small for a normal number become subnormal (exponent word 0,
//   integer bit 0), rounded once at their own precision;
// - results too large become infinity and raise the overflow flag;
// - x/0 for finite nonzero x gives infinity and raises division by zero;
// - 0*inf, inf-inf, 0/0, inf/inf and any signalling NaN operand raise invalid;
//   an invalid operation without a NaN operand gives the "real indefinite"
//   NaN, sign set, significand 0xC000000000000000;
// - NaN operands propagate quieted (bit 62 set); of two NaNs a quiet one wins
//   over a signalling one, then the larger significand, then the positive one;
// - ==, != are quiet, raising invalid only for a signalling NaN; <, <=, >, >=
//   raise invalid for any NaN (the unit's ordered compare).
//
// Encodings the format allows but our operations never produce are read as
// the x87 unit since the 80387 reads them: a pseudo-denormal (exponent word 0
// with the integer bit set) is the number it denotes with exponent 1;
// unnormals (exponent nonzero, integer bit clear), pseudo-infinities and
// pseudo-NaNs (exponent all ones, integer bit clear) are invalid operands,
// which raise invalid and give the real indefinite, or compare unordered.
//
// The exception flags collect in one per-thread word (softFlags()); nothing
// traps. Underflow (a tiny, inexact result, tininess after rounding) is kept
// too; inexact is not, because every second operation would have to write it.
//
// The common case (normal operands, normal result) is inline; zeros,
// subnormals, infinities, NaNs and results out of the normal range take an
// out-of-line path. Products and quotients use the compiler's unsigned
// __int128 where it has one, 64-bit halves otherwise; defining
// VARIANZA_SOFT_EXTENDED_NO_INT128 forces the latter.

#include "extendedbits.h"

#include <cstdint>
#include <utility>

#if defined(__SIZEOF_INT128__) && !defined(VARIANZA_SOFT_EXTENDED_NO_INT128)
#define VARIANZA_SOFT_EXTENDED_INT128 1
#else
#define VARIANZA_SOFT_EXTENDED_INT128 0
#endif

// WebAssembly has no 64 x 64 -> 128-bit multiply: clang makes each __int128
// product a call to a library function that hands its result back through
// memory. The same product from 64-bit halves is inlined into the series'
// loop instead, and is the same number.
#if VARIANZA_SOFT_EXTENDED_INT128 && !defined(__wasm__)
#define VARIANZA_SOFT_EXTENDED_INT128_MULTIPLY 1
#else
#define VARIANZA_SOFT_EXTENDED_INT128_MULTIPLY 0
#endif

// The common case is small enough to inline into the caller's loop, and the
// series depend on it being inlined.
#if defined(__GNUC__)
#define VARIANZA_SOFT_INLINE inline __attribute__((always_inline))
#else
#define VARIANZA_SOFT_INLINE inline
#endif

// A condition almost never true, kept a branch in WebAssembly. There clang
// would make it a select, which the engines compile to a conditional move:
// after every rounding of the series' loop, that move lies on the chain of
// dependent products and sums, and makes each link longer. Native compilers
// choose better by themselves.
#if defined(__wasm__)
#define VARIANZA_SOFT_SELDOM(condition) __builtin_expect(static_cast<long>(condition), 0)
#else
#define VARIANZA_SOFT_SELDOM(condition) (condition)
#endif

namespace varianza {

enum SoftFlag : unsigned {
    kSoftInvalid = 1U << 0,
    kSoftDivByZero = 1U << 1,
    kSoftOverflow = 1U << 2,
    kSoftUnderflow = 1U << 3,
};

unsigned softFlags();
void clearSoftFlags();
void raiseSoftFlags(unsigned flags);

namespace soft {

#if VARIANZA_SOFT_EXTENDED_INT128
__extension__ typedef unsigned __int128 Wide;
#endif

// The full 128-bit product of two 64-bit numbers.
inline void multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t &hi, std::uint64_t &lo)
{
#if VARIANZA_SOFT_EXTENDED_INT128_MULTIPLY
    const Wide product = static_cast<Wide>(a) * b;
    hi = static_cast<std::uint64_t>(product >> 64);
    lo = static_cast<std::uint64_t>(product);
#else
    constexpr std::uint64_t kLow32 = 0xFFFFFFFFU;
    const std::uint64_t a0 = a & kLow32;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & kLow32;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    lo = (p00 & kLow32) | (middle << 32);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// Leading zero bits of a nonzero number.
inline int leadingZeros64(std::uint64_t x)
{
#if defined(__GNUC__)
    return __builtin_clzll(x);
#else
    int n = 0;
    for (std::uint64_t bit = std::uint64_t {1} << 63; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
#endif
}

inline int leadingZeros32(std::uint32_t x)
{
#if defined(__GNUC__)
    return __builtin_clz(x);
#else
    int n = 0;
    for (std::uint32_t bit = std::uint32_t {1} << 31; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
#endif
}

// Arithmetic on positive normal numbers taken apart: the biased exponent
// and the significand with its integer bit set. The callers make sure the
// results stay normal; SoftExtended's own operators check it, and the moment
// series (series.h) run on these directly while their values are far inside
// the range.
struct Positive {
    int exponent;
    std::uint64_t significand;
};

// Whether hi:lo, cut to hi, rounds up: to nearest, ties to even.
VARIANZA_SOFT_INLINE bool roundsUp(std::uint64_t hi, std::uint64_t lo)
{
    return ((lo >> 63) & (static_cast<std::uint64_t>((lo << 1) != 0) | (hi & 1U))) != 0;
}

// hi:lo (hi's top bit set) rounded to 64 bits, to nearest, ties to even.
VARIANZA_SOFT_INLINE Positive roundPositive(int exponent, std::uint64_t hi, std::uint64_t lo)
{
    hi += roundsUp(hi, lo) ? 1U : 0U;
    if (VARIANZA_SOFT_SELDOM(hi == 0)) {
        hi = ExtendedBits::kIntegerBit;
        ++exponent;
    }
    return {exponent, hi};
}

VARIANZA_SOFT_INLINE Positive multiplyPositive(Positive a, Positive b)
{
    std::uint64_t hi;
    std::uint64_t lo;
    multiply64(a.significand, b.significand, hi, lo);
    int exponent = a.exponent + b.exponent - ExtendedBits::kBias + 1;
    if ((hi & ExtendedBits::kIntegerBit) == 0) {
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        --exponent;
    }
    return roundPositive(exponent, hi, lo);
}

// A significand shifted right by distance bits under a 64-bit one: hi is
// what lies under it, lo the 64 bits below, and beyond 128 bits only whether
// anything is left (a sticky bit) matters. Both the common case of a sum and
// the general one align their operands with it.
struct Aligned {
    std::uint64_t hi;
    std::uint64_t lo;
};

VARIANZA_SOFT_INLINE Aligned alignedBelow(std::uint64_t significand, unsigned distance)
{
    if (distance == 0)
        return {significand, 0};
    if (distance < 64)
        return {significand >> distance, significand << (64 - distance)};
    if (distance == 64)
        return {0, significand};
    if (distance < 128)
        return {
            0, (significand >> (distance - 64)) | static_cast<std::uint64_t>((significand << (128 - distance)) != 0)};
    return {0, 1};
}

VARIANZA_SOFT_INLINE Positive addPositive(Positive a, Positive b)
{
    if (b.exponent > a.exponent)
        std::swap(a, b);
    // b aligned with a's significand.
    const auto distance = static_cast<unsigned>(a.exponent - b.exponent);
    const auto [bHi, bLo] = alignedBelow(b.significand, distance);
    std::uint64_t hi = a.significand + bHi;
    std::uint64_t lo = bLo;
    int exponent = a.exponent;
    if (hi < bHi) {
        // Carry into a new binade: one more bit goes below.
        lo = (lo >> 1) | (lo & 1U) | (hi << 63);
        hi = (hi >> 1) | ExtendedBits::kIntegerBit;
        ++exponent;
    }
    return roundPositive(exponent, hi, lo);
}

VARIANZA_SOFT_INLINE bool lessPositive(Positive a, Positive b)
{
    return a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
}

// The exact value of a positive integer.
VARIANZA_SOFT_INLINE Positive positiveFromUnsigned(std::uint64_t value)
{
    const int shift = leadingZeros64(value);
    return {ExtendedBits::kBias + 63 - shift, value << shift};
}

// The exact value of a term index, 1 and up. Where products are made from
// 64-bit halves (WebAssembly), an index of 32 bits is formed so that the
// compiler sees its significand's low half is zero: a product with it then
// needs two of the four partial products. With a 128-bit product that
// knowledge only makes the compiler's code longer.
template <typename Index>
VARIANZA_SOFT_INLINE Positive positiveFromIndex(Index k)
{
#if !VARIANZA_SOFT_EXTENDED_INT128_MULTIPLY
    if constexpr (sizeof(Index) <= sizeof(std::uint32_t)) {
        const auto value = static_cast<std::uint32_t>(k);
        const int shift = leadingZeros32(value);
        return {ExtendedBits::kBias + 31 - shift, static_cast<std::uint64_t>(value << shift) << 32};
    }
#endif
    return positiveFromUnsigned(static_cast<std::uint64_t>(k));
}

} // namespace soft

class SoftExtended {
public:
    // Uninitialised, like a built-in floating-point variable.
    SoftExtended() = default;

    static constexpr SoftExtended fromBits(std::uint16_t signExp, std::uint64_t significand)
    {
        SoftExtended v;
        v.m_significand = significand;
        v.m_signExp = signExp;
        return v;
    }

    constexpr std::uint16_t signExp() const { return m_signExp; }
    constexpr std::uint64_t significand() const { return m_significand; }

    // Exact conversions.
    VARIANZA_SOFT_INLINE static SoftExtended fromInt(std::int32_t value)
    {
        if (value == 0)
            return fromBits(0, 0);
        const bool negative = value < 0;
        const std::uint64_t magnitude = negative
            ? std::uint64_t {0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
            : static_cast<std::uint64_t>(value);
        return fromMagnitude(negative, magnitude);
    }

    static SoftExtended fromUnsigned(std::uint64_t value)
    {
        if (value == 0)
            return fromBits(0, 0);
        return fromMagnitude(false, value);
    }

    VARIANZA_SOFT_INLINE friend SoftExtended operator-(SoftExtended a)
    {
        // Flips the sign bit of anything, NaNs included, without a flag.
        return fromBits(static_cast<std::uint16_t>(a.m_signExp ^ ExtendedBits::kSignBit), a.m_significand);
    }

    VARIANZA_SOFT_INLINE friend SoftExtended operator*(SoftExtended a, SoftExtended b)
    {
        if (bothNormal(a, b)) {
            const soft::Positive product = soft::multiplyPositive(magnitude(a), magnitude(b));
            // Products beyond the normal range are redone from the operands.
            if (static_cast<unsigned>(product.exponent - 1) < ExtendedBits::kMaxExponent - 1)
                return pack((a.m_signExp ^ b.m_signExp) & ExtendedBits::kSignBit, product);
        }
        return multiplySlow(a, b);
    }

    VARIANZA_SOFT_INLINE friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, 0); }

    VARIANZA_SOFT_INLINE friend SoftExtended operator-(SoftExtended a, SoftExtended b)
    {
        return add(a, b, ExtendedBits::kSignBit);
    }

    friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }

    SoftExtended &operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended &operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended &operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended &operator/=(SoftExtended b) { return *this = *this / b; }

    // Quiet comparisons: invalid only for a signalling NaN.
    VARIANZA_SOFT_INLINE friend bool operator==(SoftExtended a, SoftExtended b)
    {
        if (bothNormal(a, b))
            return a.m_signExp == b.m_signExp && a.m_significand == b.m_significand;
        return compareSlow(a, b, false) == Order::Equal;
    }
    friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }

    // Ordered comparisons: invalid for any NaN, false when unordered.
    VARIANZA_SOFT_INLINE friend bool operator<(SoftExtended a, SoftExtended b) { return orderOf(a, b) == Order::Less; }
    friend bool operator>(SoftExtended a, SoftExtended b) { return orderOf(b, a) == Order::Less; }
    friend bool operator<=(SoftExtended a, SoftExtended b)
    {
        const Order order = orderOf(a, b);
        return order == Order::Less || order == Order::Equal;
    }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

private:
    enum class Order { Less, Equal, Greater, Unordered };

    VARIANZA_SOFT_INLINE static soft::Positive magnitude(SoftExtended a)
    {
        return {static_cast<int>(a.m_signExp & ExtendedBits::kExponentMask), a.m_significand};
    }

    VARIANZA_SOFT_INLINE static SoftExtended pack(unsigned sign, soft::Positive value)
    {
        return fromBits(static_cast<std::uint16_t>(sign | static_cast<unsigned>(value.exponent)), value.significand);
    }

    VARIANZA_SOFT_INLINE static SoftExtended fromMagnitude(bool negative, std::uint64_t magnitude)
    {
        const int shift = soft::leadingZeros64(magnitude);
        const unsigned exponent = static_cast<unsigned>(ExtendedBits::kBias + 63 - shift);
        return fromBits(
            static_cast<std::uint16_t>((negative ? ExtendedBits::kSignBit : 0U) | exponent), magnitude << shift);
    }

    // Exponent word 1 .. 0x7FFE and the integer bit set, in both operands.
    VARIANZA_SOFT_INLINE static bool bothNormal(SoftExtended a, SoftExtended b)
    {
        const unsigned ea = a.m_signExp & ExtendedBits::kExponentMask;
        const unsigned eb = b.m_signExp & ExtendedBits::kExponentMask;
        return ea - 1U < ExtendedBits::kMaxExponent - 1 && eb - 1U < ExtendedBits::kMaxExponent - 1
            && ((a.m_significand & b.m_significand) >> 63) != 0;
    }

    VARIANZA_SOFT_INLINE static SoftExtended add(SoftExtended a, SoftExtended b, unsigned flipB)
    {
        if (bothNormal(a, b)) {
            const unsigned signA = a.m_signExp & ExtendedBits::kSignBit;
            const unsigned signB = (b.m_signExp ^ flipB) & ExtendedBits::kSignBit;
            if (signA == signB) {
                const soft::Positive sum = soft::addPositive(magnitude(a), magnitude(b));
                if (sum.exponent < static_cast<int>(ExtendedBits::kMaxExponent))
                    return pack(signA, sum);
            } else {
                unsigned ea = a.m_signExp & ExtendedBits::kExponentMask;
                unsigned eb = b.m_signExp & ExtendedBits::kExponentMask;
                std::uint64_t sa = a.m_significand;
                std::uint64_t sb = b.m_significand;
                unsigned sign = signA;
                if (eb > ea || (eb == ea && sb > sa)) {
                    std::swap(ea, eb);
                    std::swap(sa, sb);
                    sign = signB;
                }
                // sa:0 - sb shifted right by the distance, with the bits
                // beyond 128 kept as a sticky bit, then normalised. The
                // difference never exceeds sa, so rounding cannot carry
                // past it.
                const unsigned distance = ea - eb;
                const auto [bHi, bLo] = soft::alignedBelow(sb, distance);
                std::uint64_t lo = std::uint64_t {0} - bLo;
                std::uint64_t hi = sa - bHi - (bLo != 0 ? 1U : 0U);
                if (hi != 0) {
                    const int shift = soft::leadingZeros64(hi);
                    if (shift != 0) {
                        hi = (hi << shift) | (lo >> (64 - shift));
                        lo <<= shift;
                    }
                    const int exponent = static_cast<int>(ea) - shift;
                    if (exponent >= 1)
                        return pack(sign, soft::roundPositive(exponent, hi, lo));
                }
            }
        }
        return addSlow(a, b, flipB);
    }

    VARIANZA_SOFT_INLINE static Order orderOf(SoftExtended a, SoftExtended b)
    {
        if (bothNormal(a, b)) {
            const bool negativeA = (a.m_signExp & ExtendedBits::kSignBit) != 0;
            const bool negativeB = (b.m_signExp & ExtendedBits::kSignBit) != 0;
            if (negativeA != negativeB)
                return negativeA ? Order::Less : Order::Greater;
            const unsigned ea = a.m_signExp & ExtendedBits::kExponentMask;
            const unsigned eb = b.m_signExp & ExtendedBits::kExponentMask;
            Order magnitude;
            if (ea != eb)
                magnitude = ea < eb ? Order::Less : Order::Greater;
            else if (a.m_significand != b.m_significand)
                magnitude = a.m_significand < b.m_significand ? Order::Less : Order::Greater;
            else
                return Order::Equal;
            if (negativeA)
                return magnitude == Order::Less ? Order::Greater : Order::Less;
            return magnitude;
        }
        return compareSlow(a, b, true);
    }

    static SoftExtended multiplySlow(SoftExtended a, SoftExtended b);
    static SoftExtended addSlow(SoftExtended a, SoftExtended b, unsigned flipB);
    static SoftExtended divide(SoftExtended a, SoftExtended b);
    static Order compareSlow(SoftExtended a, SoftExtended b, bool signalling);

    std::uint64_t m_significand;
    std::uint16_t m_signExp;
};

} // namespace varianza
