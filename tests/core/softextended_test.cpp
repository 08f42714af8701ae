// The software extended type against the x87 unit, operation by operation:
// the same operands through both, the same bits and the same flags out.
//
// Operands are drawn to land on the cases where an implementation goes
// wrong: exact ties and values a hair from them, alignments around the
// 64-bit significand, cancellation, subnormal operands and results, the
// edges of the exponent range, zeros, infinities and NaNs. The generator is
// seeded, so a failure repeats.

#include "core/fpenv.h"
#include "core/softextended.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace varianza {
namespace {

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SIZEOF_INT128__)
#define VARIANZA_HAVE_NATIVE_EXTENDED 1

static_assert(std::numeric_limits<long double>::digits == 64);

__extension__ typedef unsigned __int128 Wide;

long double toNative(SoftExtended x)
{
    unsigned char raw[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    const std::uint16_t signExp = x.signExp();
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signExp, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

SoftExtended fromNative(long double value)
{
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof value);
    std::uint64_t significand;
    std::uint16_t signExp;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signExp, raw + 8, 2);
    return SoftExtended::fromBits(signExp, significand);
}

// The unit's operations, each behind a call so that none is folded at
// compile time. A call alone does not keep the operation before the flag
// test: the compiler sees that these functions only compute their result
// and may move the call past fetestexcept (GCC does at -O3), so the
// operands are settled (fpenv.h) after the flags are cleared and every
// result before they are read.
[[gnu::noinline]] long double nativeAdd(long double a, long double b)
{
    return a + b;
}
[[gnu::noinline]] long double nativeSub(long double a, long double b)
{
    return a - b;
}
[[gnu::noinline]] long double nativeMul(long double a, long double b)
{
    return a * b;
}
[[gnu::noinline]] long double nativeDiv(long double a, long double b)
{
    return a / b;
}
[[gnu::noinline]] bool nativeLess(long double a, long double b)
{
    return a < b;
}
[[gnu::noinline]] bool nativeLessEqual(long double a, long double b)
{
    return a <= b;
}
[[gnu::noinline]] bool nativeEqual(long double a, long double b)
{
    return a == b;
}
[[gnu::noinline]] long double nativeFromInt(std::int32_t v)
{
    return static_cast<long double>(v);
}
[[gnu::noinline]] long double nativeFromUnsigned(std::uint64_t v)
{
    return static_cast<long double>(v);
}

unsigned nativeFlags()
{
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
    unsigned flags = 0;
    if (raised & FE_INVALID)
        flags |= kSoftInvalid;
    if (raised & FE_DIVBYZERO)
        flags |= kSoftDivByZero;
    if (raised & FE_OVERFLOW)
        flags |= kSoftOverflow;
    if (raised & FE_UNDERFLOW)
        flags |= kSoftUnderflow;
    return flags;
}

std::string hex(SoftExtended x)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04X:%016llX", x.signExp(), static_cast<unsigned long long>(x.significand()));
    return buffer;
}

std::string flagText(unsigned flags)
{
    std::string text;
    if (flags & kSoftInvalid)
        text += "I";
    if (flags & kSoftDivByZero)
        text += "Z";
    if (flags & kSoftOverflow)
        text += "O";
    if (flags & kSoftUnderflow)
        text += "U";
    return text.empty() ? "-" : text;
}

enum class Op { Add, Sub, Mul, Div, Less, LessEqual, Equal };

const char *opName(Op op)
{
    switch (op) {
    case Op::Add:
        return "+";
    case Op::Sub:
        return "-";
    case Op::Mul:
        return "*";
    case Op::Div:
        return "/";
    case Op::Less:
        return "<";
    case Op::LessEqual:
        return "<=";
    case Op::Equal:
        return "==";
    }
    return "?";
}

// Counts operations and keeps the first few mismatches for the report.
class Comparer {
public:
    std::uint64_t count = 0;
    std::uint64_t mismatches = 0;
    // How often the unit gave each kind of outcome, to show that the
    // operands reached the hard cases at all.
    std::uint64_t subnormalResults = 0;
    std::uint64_t infiniteResults = 0;
    std::uint64_t nanResults = 0;
    std::uint64_t flagCounts[4] = {};

    void binary(Op op, SoftExtended a, SoftExtended b)
    {
        ++count;
        long double x = toNative(a);
        long double y = toNative(b);
        std::feclearexcept(FE_ALL_EXCEPT);
        settle(x, y); // and the operation not before the clearing
        long double nativeValue = 0;
        bool nativeTruth = false;
        switch (op) {
        case Op::Add:
            nativeValue = nativeAdd(x, y);
            break;
        case Op::Sub:
            nativeValue = nativeSub(x, y);
            break;
        case Op::Mul:
            nativeValue = nativeMul(x, y);
            break;
        case Op::Div:
            nativeValue = nativeDiv(x, y);
            break;
        case Op::Less:
            nativeTruth = nativeLess(x, y);
            break;
        case Op::LessEqual:
            nativeTruth = nativeLessEqual(x, y);
            break;
        case Op::Equal:
            nativeTruth = nativeEqual(x, y);
            break;
        }
        settle(nativeValue, nativeTruth);
        const unsigned nativeRaised = nativeFlags();
        tally(op, nativeValue, nativeRaised);

        clearSoftFlags();
        SoftExtended softValue = SoftExtended::fromBits(0, 0);
        bool softTruth = false;
        bool mirrorAgrees = true; // the operator with its operands swapped, or its negation
        switch (op) {
        case Op::Add:
            softValue = a + b;
            break;
        case Op::Sub:
            softValue = a - b;
            break;
        case Op::Mul:
            softValue = a * b;
            break;
        case Op::Div:
            softValue = a / b;
            break;
        case Op::Less:
            softTruth = a < b;
            mirrorAgrees = (b > a) == softTruth;
            break;
        case Op::LessEqual:
            softTruth = a <= b;
            mirrorAgrees = (b >= a) == softTruth;
            break;
        case Op::Equal:
            softTruth = a == b;
            mirrorAgrees = (a != b) != softTruth;
            break;
        }
        const unsigned softRaised = softFlags();

        const bool isComparison = op == Op::Less || op == Op::LessEqual || op == Op::Equal;
        const SoftExtended expected = fromNative(nativeValue);
        const bool same = isComparison
            ? softTruth == nativeTruth && mirrorAgrees
            : softValue.signExp() == expected.signExp() && softValue.significand() == expected.significand();
        if (same && softRaised == nativeRaised)
            return;
        if (++mismatches <= 20) {
            ADD_FAILURE() << hex(a) << " " << opName(op) << " " << hex(b) << ": software "
                          << (isComparison ? std::to_string(softTruth) : hex(softValue)) << " " << flagText(softRaised)
                          << ", x87 " << (isComparison ? std::to_string(nativeTruth) : hex(expected)) << " "
                          << flagText(nativeRaised);
        }
    }

    void conversion(std::int32_t v)
    {
        ++count;
        check(SoftExtended::fromInt(v), fromNative(nativeFromInt(v)), "int " + std::to_string(v));
    }

    void conversion(std::uint64_t v)
    {
        ++count;
        check(SoftExtended::fromUnsigned(v), fromNative(nativeFromUnsigned(v)), "uint64 " + std::to_string(v));
    }

private:
    void tally(Op op, long double value, unsigned raised)
    {
        for (unsigned i = 0; i < 4; ++i)
            if (raised & (1U << i))
                ++flagCounts[i];
        if (op == Op::Less || op == Op::LessEqual || op == Op::Equal)
            return;
        const SoftExtended bits = fromNative(value);
        const unsigned exponent = bits.signExp() & 0x7FFFU;
        if (exponent == 0 && bits.significand() != 0)
            ++subnormalResults;
        else if (exponent == 0x7FFF && (bits.significand() << 1) == 0)
            ++infiniteResults;
        else if (exponent == 0x7FFF)
            ++nanResults;
    }

    void check(SoftExtended actual, SoftExtended expected, const std::string &what)
    {
        if (actual.signExp() == expected.signExp() && actual.significand() == expected.significand())
            return;
        if (++mismatches <= 20)
            ADD_FAILURE() << what << ": software " << hex(actual) << ", x87 " << hex(expected);
    }
};

// Operands for the hard cases.
class Generator {
public:
    explicit Generator(std::uint64_t seed)
        : m_random(seed)
    {
    }

    std::uint64_t bits() { return m_random(); }
    unsigned below(unsigned n) { return static_cast<unsigned>(m_random() % n); }
    bool coin() { return (m_random() & 1U) != 0; }

    std::uint16_t sign() { return coin() ? 0x8000 : 0; }

    // A significand with its integer bit, in one of several shapes: random,
    // short (trailing zeros), long runs of ones, a single bit.
    std::uint64_t significand()
    {
        const std::uint64_t top = std::uint64_t {1} << 63;
        switch (below(6)) {
        case 0:
        case 1:
            return top | bits();
        case 2: {
            const unsigned zeros = below(64);
            return top | ((bits() >> zeros) << zeros);
        }
        case 3:
            return ~std::uint64_t {0} << below(64);
        case 4:
            return top | (bits() & 0xFFU) | (std::uint64_t {1} << below(63));
        default:
            return top;
        }
    }

    // Biased exponent of a normal number: mostly near 1, sometimes anywhere,
    // sometimes at the edges of the range.
    unsigned exponent()
    {
        switch (below(8)) {
        case 0:
            return 1 + below(0x7FFE);
        case 1:
            return 1 + below(80);
        case 2:
            return 0x7FFE - below(80);
        default:
            return 16383 - 70 + below(140);
        }
    }

    SoftExtended normal()
    {
        return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | exponent()), significand());
    }

    SoftExtended subnormal()
    {
        const std::uint64_t s = significand() >> (1 + below(63));
        return SoftExtended::fromBits(sign(), s == 0 ? 1 : s);
    }

    SoftExtended special()
    {
        switch (below(6)) {
        case 0:
            return SoftExtended::fromBits(sign(), 0);
        case 1:
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | 0x7FFF), std::uint64_t {1} << 63);
        case 2: { // quiet NaN
            const std::uint64_t payload = coin() ? bits() : bits() & 0xF;
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | 0x7FFF), 0xC000000000000000ULL | payload);
        }
        case 3: { // signalling NaN
            std::uint64_t payload = (coin() ? bits() : bits() & 0xF) & 0x3FFFFFFFFFFFFFFFULL;
            if (payload == 0)
                payload = 1;
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | 0x7FFF), 0x8000000000000000ULL | payload);
        }
        case 4: // the largest finite and the smallest normal numbers
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | 0x7FFE), ~std::uint64_t {0});
        default:
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | 1), std::uint64_t {1} << 63);
        }
    }

    SoftExtended any()
    {
        const unsigned pick = below(20);
        if (pick < 14)
            return normal();
        if (pick < 17)
            return subnormal();
        return special();
    }

    // b aligned against a at a chosen distance, its low bits shaped so that
    // the bits that fall off are a tie, a hair above or below one, or random.
    SoftExtended partner(SoftExtended a)
    {
        static constexpr unsigned kDistances[] = {0, 1, 2, 3, 31, 32, 33, 62, 63, 64, 65, 66, 67, 68, 127, 128, 129};
        const unsigned ea = a.signExp() & 0x7FFFU;
        const unsigned distance = coin() ? kDistances[below(std::size(kDistances))] : below(140);
        std::uint64_t s = significand();
        if (distance >= 1 && distance <= 63) {
            const std::uint64_t half = std::uint64_t {1} << (distance - 1);
            const std::uint64_t mask = (half << 1) - 1;
            switch (below(4)) {
            case 0:
                s = (s & ~mask) | half; // exactly a tie
                break;
            case 1:
                s = (s & ~mask) | (half + 1);
                break;
            case 2:
                s = (s & ~mask) | (half - 1);
                break;
            default:
                break;
            }
        }
        if (below(6) == 0) // cancellation: the same significand give or take a little
            s = a.significand() + (bits() & 0xFF) - 0x80;
        if ((s >> 63) == 0)
            s |= std::uint64_t {1} << 63;
        const int eb = static_cast<int>(ea) - static_cast<int>(distance);
        if (eb >= 1)
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | static_cast<unsigned>(eb)), s);
        const int shift = 1 - eb;
        const std::uint64_t sub = shift >= 64 ? 1 : s >> shift;
        return SoftExtended::fromBits(sign(), sub == 0 ? 1 : sub);
    }

    // A factor whose product with a lands near the edges of the range, or
    // whose significand is short enough for exact products and exact ties.
    SoftExtended factorFor(SoftExtended a)
    {
        const int ea = a.signExp() & 0x7FFF;
        std::uint64_t s = significand();
        if (coin()) {
            const unsigned keep = 1 + below(64);
            s = (s >> (64 - keep)) << (64 - keep);
            s |= std::uint64_t {1} << 63;
        }
        int eb;
        switch (below(4)) {
        case 0: // product near the bottom of the normal range
            eb = 16383 - ea + 1 - 70 + static_cast<int>(below(80));
            break;
        case 1: // near overflow
            eb = 16383 + 0x7FFE - ea - 3 + static_cast<int>(below(6));
            break;
        default:
            eb = 16383 - 40 + static_cast<int>(below(80));
            break;
        }
        if (eb >= 1 && eb <= 0x7FFE)
            return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | static_cast<unsigned>(eb)), s);
        if (eb < 1 && eb > -63)
            return SoftExtended::fromBits(sign(), s >> (1 - eb));
        return any();
    }

    // A significand short enough that the product of two of them is exact or
    // ends in an exact tie.
    SoftExtended shortSignificand(unsigned keep, unsigned exponent)
    {
        std::uint64_t s = ((bits() | 1U) << (64 - keep)) | (std::uint64_t {1} << 63);
        return SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | exponent), s);
    }

    // A dividend and divisor whose quotient lies within a tiny distance of a
    // midpoint between two extended numbers. With the divisor's significand
    // s * 2^t (s odd), the dividend is chosen so that
    // dividend * 2^k = s * (2n + 1) + delta for a small odd delta: the
    // quotient is then (2n + 1) / 2^(k + t) off by delta / (s * 2^(k + t)).
    std::pair<SoftExtended, SoftExtended> nearMidpointDivision()
    {
        for (;;) {
            // t >= 2 keeps s * c below 2^128.
            const unsigned t = 2 + below(58);
            const std::uint64_t s = ((bits() | (std::uint64_t {1} << 63)) >> t) | 1U;
            // 65 - t puts the quotient next to a midpoint when it is below 1,
            // 64 - t when it is 1 or more (else next to an exact value).
            const unsigned k = (coin() ? 65 : 64) - t;
            const Wide modulus = static_cast<Wide>(1) << k;
            // s^-1 modulo 2^k by Newton's iteration on odd numbers.
            Wide inverse = s;
            for (int i = 0; i < 7; ++i)
                inverse = (inverse * (2 - static_cast<Wide>(s) * inverse)) & (modulus - 1);
            const int delta = static_cast<int>(below(4)) * 2 - 3; // -3, -1, 1, 3
            const Wide minusDelta = delta < 0 ? static_cast<Wide>(-delta) : modulus - static_cast<Wide>(delta);
            const Wide c = (minusDelta * inverse) & (modulus - 1); // s * c = -delta (mod 2^k)
            const Wide top = static_cast<Wide>(s) * c;
            const Wide base
                = delta < 0 ? (top - static_cast<Wide>(-delta)) >> k : (top + static_cast<Wide>(delta)) >> k;
            // Any multiple of s may be added: n moves by whole steps.
            const Wide low = static_cast<Wide>(1) << 63;
            if (base >= (static_cast<Wide>(1) << 64))
                continue;
            const Wide steps = (low - (base < low ? base : low) + s - 1) / s;
            const Wide extra = (static_cast<Wide>(bits()) % (((static_cast<Wide>(1) << 63) / s) + 1));
            const Wide dividend = base + (steps + extra) * s;
            if (dividend < low || dividend >= (static_cast<Wide>(1) << 64))
                continue;
            const unsigned ed = exponent();
            const unsigned eq = 16383 - 40 + below(80);
            const int eb = static_cast<int>(ed) - static_cast<int>(eq) + 16383;
            if (eb < 1 || eb > 0x7FFE)
                continue;
            const SoftExtended a
                = SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | ed), static_cast<std::uint64_t>(dividend));
            const SoftExtended b
                = SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | static_cast<unsigned>(eb)), s << t);
            return {a, b};
        }
    }

    // An integer bit and up to three more: products of two of these have
    // long runs of zeros, so rounding decisions hang on single far-off bits.
    std::uint64_t sparseSignificand()
    {
        std::uint64_t s = std::uint64_t {1} << 63;
        for (unsigned i = below(4); i > 0; --i)
            s |= std::uint64_t {1} << below(63);
        return s;
    }

    // Two sparse factors whose product falls 0 to 70 bits below the normal
    // range, so that it is rounded at a subnormal position.
    std::pair<SoftExtended, SoftExtended> sparseTinyProduct()
    {
        const unsigned ea = 200 + below(60);
        const unsigned eb = 16383 + 1 - ea - below(70);
        return {SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | ea), sparseSignificand()),
            SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | eb), sparseSignificand())};
    }

    // (2^63 + 2^n - 1) * (2^63 + 1) = 2^126 + 2^(63+n) + 2^n - 1: rounded
    // n + 1 places into the subnormal range, its bit 63 + n is the rounding
    // bit, 63 zeros follow, and only the lowest n bits say it is no tie.
    std::pair<SoftExtended, SoftExtended> stickyTinyProduct()
    {
        const unsigned n = below(63);
        std::uint64_t sa = (std::uint64_t {1} << 63) + (std::uint64_t {1} << n) - 1;
        if (coin())
            sa += below(3) - 1U; // or a neighbour of it
        const unsigned ea = 200 + below(60);
        const unsigned eb = 16383 - n - ea;
        return {SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | ea), sa | (std::uint64_t {1} << 63)),
            SoftExtended::fromBits(static_cast<std::uint16_t>(sign() | eb), (std::uint64_t {1} << 63) + 1)};
    }

    std::int32_t int32()
    {
        switch (below(3)) {
        case 0:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits()));
        case 1:
            return static_cast<std::int32_t>(bits() % 2001) - 1000;
        default:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits()) >> below(32)) * (coin() ? 1 : -1);
        }
    }

    std::uint64_t uint64() { return bits() >> below(64); }

private:
    std::mt19937_64 m_random;
};

void run(Comparer &compare, std::uint64_t seed, std::uint64_t rounds)
{
    Generator g(seed);
    for (std::uint64_t i = 0; i < rounds; ++i) {
        // Sums and differences at every alignment.
        const SoftExtended a = g.coin() ? g.normal() : g.any();
        const SoftExtended b = g.below(5) == 0 ? g.any() : g.partner(a);
        compare.binary(Op::Add, a, b);
        compare.binary(Op::Sub, a, b);
        compare.binary(Op::Add, b, a);
        compare.binary(Op::Sub, b, a);

        // Products: short significands for exact results and exact ties,
        // exponents at the edges for overflow and subnormal results.
        const unsigned keep = 1 + g.below(64);
        const SoftExtended c = g.shortSignificand(keep, 16383 - 20 + g.below(40));
        const SoftExtended d = g.shortSignificand(66 - keep > 64 ? 64 : 66 - keep, 16383 - 20 + g.below(40));
        compare.binary(Op::Mul, c, d);
        const SoftExtended e = g.any();
        compare.binary(Op::Mul, e, g.factorFor(e));
        const auto [tinyA, tinyB] = g.sparseTinyProduct();
        compare.binary(Op::Mul, tinyA, tinyB);
        compare.binary(Op::Div, tinyA, tinyB);
        const auto [stickyA, stickyB] = g.stickyTinyProduct();
        compare.binary(Op::Mul, stickyA, stickyB);
        compare.binary(Op::Mul, stickyB, stickyA);

        // Quotients near a midpoint, exact quotients, and anything.
        const auto [n, m] = g.nearMidpointDivision();
        compare.binary(Op::Div, n, m);
        compare.binary(Op::Div, a, b);
        compare.binary(Op::Div, e, g.factorFor(e));
        compare.binary(Op::Div, c * d, d); // exact whenever the product was

        // Comparisons, including equal values of either sign and zeros.
        compare.binary(Op::Less, a, b);
        compare.binary(Op::LessEqual, b, a);
        compare.binary(Op::Equal, a, b);
        compare.binary(Op::Less, a, a);
        compare.binary(Op::Equal, a, -a);

        compare.conversion(g.int32());
        compare.conversion(g.uint64());
    }
}

void report(const Comparer &compare)
{
    std::printf("compared %llu operations; results subnormal %llu, infinite %llu, NaN %llu; flags invalid %llu, "
                "division by zero %llu, overflow %llu, underflow %llu\n",
        static_cast<unsigned long long>(compare.count), static_cast<unsigned long long>(compare.subnormalResults),
        static_cast<unsigned long long>(compare.infiniteResults), static_cast<unsigned long long>(compare.nanResults),
        static_cast<unsigned long long>(compare.flagCounts[0]), static_cast<unsigned long long>(compare.flagCounts[1]),
        static_cast<unsigned long long>(compare.flagCounts[2]), static_cast<unsigned long long>(compare.flagCounts[3]));
}

class SoftExtendedVsX87Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(std::fegetround(), FE_TONEAREST);
        unsigned short controlWord = 0;
        asm volatile("fnstcw %0" : "=m"(controlWord));
        ASSERT_EQ(controlWord & 0x0F3FU, 0x033FU) << "the x87 unit must round to nearest with 64-bit precision";
    }
};

TEST_F(SoftExtendedVsX87Test, EdgeValuesAgainstEachOther)
{
    // Every pair of a fixed set of edge values, in every operation.
    const SoftExtended values[] = {
        SoftExtended::fromBits(0x0000, 0),
        SoftExtended::fromBits(0x8000, 0),
        SoftExtended::fromBits(0x0000, 1),
        SoftExtended::fromBits(0x8000, 0x7FFFFFFFFFFFFFFFULL),
        SoftExtended::fromBits(0x0001, 0x8000000000000000ULL),
        SoftExtended::fromBits(0x3FFF, 0x8000000000000000ULL),
        SoftExtended::fromBits(0xBFFF, 0x8000000000000000ULL),
        SoftExtended::fromBits(0x3FFF, 0xFFFFFFFFFFFFFFFFULL),
        SoftExtended::fromBits(0x3FFE, 0xFFFFFFFFFFFFFFFFULL),
        SoftExtended::fromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFULL),
        SoftExtended::fromBits(0xFFFE, 0xFFFFFFFFFFFFFFFFULL),
        SoftExtended::fromBits(0x7FFF, 0x8000000000000000ULL),
        SoftExtended::fromBits(0xFFFF, 0x8000000000000000ULL),
        SoftExtended::fromBits(0x7FFF, 0xC000000000000000ULL),
        SoftExtended::fromBits(0xFFFF, 0xC000000000000001ULL),
        SoftExtended::fromBits(0x7FFF, 0x8000000000000001ULL),
        SoftExtended::fromBits(0xFFFF, 0xA000000000000000ULL),
        // NaNs equal but for the sign: the positive one wins.
        SoftExtended::fromBits(0xFFFF, 0xC000000000000000ULL),
        SoftExtended::fromBits(0xFFFF, 0x8000000000000001ULL),
        // Their product is 2^-16382 * (1 - 2^-126): below the smallest normal
        // number, but not tiny once rounded to 64 bits, so no underflow.
        SoftExtended::fromBits(0x0001, 0x8000000000000001ULL),
        SoftExtended::fromBits(0x3FFE, 0xFFFFFFFFFFFFFFFEULL),
        // Encodings no operation produces, read as the unit reads them: an
        // unnormal, pseudo-denormals, a pseudo-infinity, a pseudo-NaN and a
        // pseudo-zero.
        SoftExtended::fromBits(0x3FFF, 0x4000000000000000ULL),
        SoftExtended::fromBits(0x0000, 0x8000000000000001ULL),
        SoftExtended::fromBits(0x8000, 0xC000000000000000ULL),
        SoftExtended::fromBits(0x7FFF, 0x0000000000000000ULL),
        SoftExtended::fromBits(0xFFFF, 0x4000000000000001ULL),
        SoftExtended::fromBits(0x1234, 0x0000000000000000ULL),
        SoftExtended::fromBits(0x403E, 0x8AC7230489E80000ULL),
        SoftExtended::fromBits(0x3FE7, 0xD6BF94D5E57A42BCULL),
    };
    Comparer compare;
    for (SoftExtended a : values)
        for (SoftExtended b : values)
            for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Less, Op::LessEqual, Op::Equal})
                compare.binary(op, a, b);
    for (std::int32_t v : {0, 1, -1, 2, 3, 1000, std::numeric_limits<std::int32_t>::max(),
             std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1})
        compare.conversion(v);
    for (std::uint64_t v : {std::uint64_t {0}, std::uint64_t {1}, ~std::uint64_t {0}, std::uint64_t {1} << 63})
        compare.conversion(v);
    EXPECT_EQ(compare.mismatches, 0U) << "of " << compare.count;
}

// About two million operations: the everyday run.
TEST_F(SoftExtendedVsX87Test, RandomHardCases)
{
    Comparer compare;
    run(compare, 20261215, 120000);
    report(compare);
    EXPECT_EQ(compare.mismatches, 0U) << "of " << compare.count;
    EXPECT_GT(compare.subnormalResults, 1000U);
    EXPECT_GT(compare.infiniteResults, 1000U);
    EXPECT_GT(compare.nanResults, 1000U);
    for (std::uint64_t raised : compare.flagCounts)
        EXPECT_GT(raised, 1000U);
}

// Tens of millions: labelled slow.
TEST_F(SoftExtendedVsX87Test, SlowManyRandomHardCases)
{
    Comparer compare;
    for (std::uint64_t seed = 1; seed <= 8; ++seed)
        run(compare, seed, 250000);
    report(compare);
    EXPECT_EQ(compare.mismatches, 0U) << "of " << compare.count;
}

// The series' loop multiplies by the term index taken apart: in builds whose
// products are made from 64-bit halves, an index's significand is formed
// with its low half known to be zero. Both ways must give the index exactly,
// and its products with values of every significand the unit's products.
TEST_F(SoftExtendedVsX87Test, TermIndexProducts)
{
    std::vector<std::int32_t> indices
        = {1, 2, 3, 5, 7, 255, 256, 257, 65535, 65536, 65537, 0x7FFFFFFE, std::numeric_limits<std::int32_t>::max()};
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 2000; ++i)
        indices.push_back(static_cast<std::int32_t>(random() >> (33 + random() % 31)) | 1);
    const std::uint64_t significands[]
        = {0x8000000000000000ULL, 0x8000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFF00000000ULL,
            0x80000000FFFFFFFFULL, 0xC000000000000000ULL, 0xAAAAAAAAAAAAAAABULL, 0x8000000080000000ULL};
    int mismatches = 0;
    for (const std::int32_t k : indices) {
        const soft::Positive index = soft::positiveFromIndex(k);
        const soft::Positive wide = soft::positiveFromIndex(static_cast<std::int64_t>(k));
        ASSERT_EQ(toNative(SoftExtended::fromBits(static_cast<std::uint16_t>(index.exponent), index.significand)),
            static_cast<long double>(k));
        ASSERT_EQ(index.exponent, wide.exponent);
        ASSERT_EQ(index.significand, wide.significand);
        for (const std::uint64_t significand : significands) {
            for (const std::uint64_t extra : {std::uint64_t {0}, random() | (std::uint64_t {1} << 63)}) {
                const soft::Positive x {ExtendedBits::kBias - 20, extra != 0 ? extra : significand};
                const SoftExtended expected = fromNative(
                    nativeMul(toNative(SoftExtended::fromBits(static_cast<std::uint16_t>(x.exponent), x.significand)),
                        static_cast<long double>(k)));
                for (const soft::Positive product :
                    {soft::multiplyPositive(x, index), soft::multiplyPositive(index, x)}) {
                    if (product.exponent != expected.signExp() || product.significand != expected.significand()) {
                        if (++mismatches <= 20)
                            ADD_FAILURE()
                                << k << " * "
                                << hex(SoftExtended::fromBits(static_cast<std::uint16_t>(x.exponent), x.significand));
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

#else

TEST(SoftExtendedVsX87Test, NeedsTheX87Unit)
{
    GTEST_SKIP() << "no native extended type to compare with on this processor";
}

#endif

} // namespace
} // namespace varianza
