#include "softextended.h"

#include <optional>

namespace varianza {

namespace {

thread_local unsigned t_flags = 0;

constexpr std::uint64_t kQuietBit = std::uint64_t {1} << 62;

// The NaN an invalid operation gives when no NaN came in: sign set,
// integer bit and quiet bit set, nothing else.
constexpr SoftExtended kIndefinite = SoftExtended::fromBits(0xFFFF, 0xC000000000000000ULL);

// An operand taken apart. Finite numbers are normalised (integer bit set),
// subnormal ones with an exponent of 0 or below.
struct Operand {
    enum Kind { Zero, Finite, Infinity, NaN, Unsupported } kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
    bool signalling;
};

Operand unpack(SoftExtended x)
{
    Operand op {};
    op.negative = (x.signExp() & ExtendedBits::kSignBit) != 0;
    const unsigned exponent = x.signExp() & ExtendedBits::kExponentMask;
    const std::uint64_t significand = x.significand();
    const bool integerBit = (significand & ExtendedBits::kIntegerBit) != 0;
    op.significand = significand;
    if (exponent == ExtendedBits::kMaxExponent) {
        if (!integerBit)
            op.kind = Operand::Unsupported; // pseudo-infinity or pseudo-NaN
        else if ((significand << 1) == 0)
            op.kind = Operand::Infinity;
        else {
            op.kind = Operand::NaN;
            op.signalling = (significand & kQuietBit) == 0;
        }
    } else if (exponent == 0) {
        if (significand == 0) {
            op.kind = Operand::Zero;
        } else {
            // Subnormal, or pseudo-denormal when the integer bit is set:
            // both scale as exponent 1.
            const int shift = soft::leadingZeros64(significand);
            op.kind = Operand::Finite;
            op.exponent = 1 - shift;
            op.significand = significand << shift;
        }
    } else if (!integerBit) {
        op.kind = Operand::Unsupported; // unnormal or pseudo-zero
    } else {
        op.kind = Operand::Finite;
        op.exponent = static_cast<int>(exponent);
    }
    return op;
}

bool isNaNOrUnsupported(const Operand &op)
{
    return op.kind == Operand::NaN || op.kind == Operand::Unsupported;
}

SoftExtended make(bool negative, unsigned exponent, std::uint64_t significand)
{
    return SoftExtended::fromBits(
        static_cast<std::uint16_t>((negative ? ExtendedBits::kSignBit : 0U) | exponent), significand);
}

SoftExtended zero(bool negative)
{
    return make(negative, 0, 0);
}

SoftExtended infinity(bool negative)
{
    return make(negative, ExtendedBits::kMaxExponent, ExtendedBits::kIntegerBit);
}

SoftExtended invalid()
{
    raiseSoftFlags(kSoftInvalid);
    return kIndefinite;
}

// At least one operand is a NaN (and none unsupported): the result is a NaN
// operand made quiet. A signalling one raises invalid.
SoftExtended propagateNaN(SoftExtended a, const Operand &opA, SoftExtended b, const Operand &opB)
{
    if ((opA.kind == Operand::NaN && opA.signalling) || (opB.kind == Operand::NaN && opB.signalling))
        raiseSoftFlags(kSoftInvalid);
    SoftExtended chosen;
    if (opA.kind != Operand::NaN) {
        chosen = b;
    } else if (opB.kind != Operand::NaN) {
        chosen = a;
    } else if (opA.signalling != opB.signalling) {
        chosen = opA.signalling ? b : a;
    } else if (a.significand() != b.significand()) {
        chosen = a.significand() > b.significand() ? a : b;
    } else {
        chosen = opA.negative ? b : a; // equal payloads: the positive one
    }
    return SoftExtended::fromBits(chosen.signExp(), chosen.significand() | kQuietBit);
}

// Both operands of an arithmetic operation taken apart. When either is a
// NaN or an encoding the unit rejects, the result is decided already.
struct Opened {
    Operand a;
    Operand b;
    std::optional<SoftExtended> decided;
};

Opened open(SoftExtended a, SoftExtended b)
{
    Opened opened {unpack(a), unpack(b), std::nullopt};
    if (opened.a.kind == Operand::Unsupported || opened.b.kind == Operand::Unsupported)
        opened.decided = invalid();
    else if (opened.a.kind == Operand::NaN || opened.b.kind == Operand::NaN)
        opened.decided = propagateNaN(a, opened.a, b, opened.b);
    return opened;
}

using soft::roundsUp;

// hi:lo shifted right by n >= 1 bits, every bit shifted out collected in the
// lowest bit kept, so that rounding further up still sees them: the exact
// result of an operation brought down to a subnormal number's scale.
void shiftRightSticky(std::uint64_t &hi, std::uint64_t &lo, int n)
{
    if (n >= 128) {
        lo = static_cast<std::uint64_t>((hi | lo) != 0);
        hi = 0;
    } else if (n >= 64) {
        const int m = n - 64;
        const std::uint64_t lost = (m == 0 ? 0 : hi << (64 - m)) | lo;
        lo = (m == 0 ? hi : hi >> m) | static_cast<std::uint64_t>(lost != 0);
        hi = 0;
    } else {
        const std::uint64_t lost = lo << (64 - n);
        lo = (lo >> n) | (hi << (64 - n)) | static_cast<std::uint64_t>(lost != 0);
        hi >>= n;
    }
}

// Rounds the nonzero value hi:lo / 2^64 * 2^(exponent - 16383 - 63) to the
// format: a normal number, a subnormal one, or infinity on overflow.
SoftExtended roundPack(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo)
{
    if (hi == 0) {
        hi = lo;
        lo = 0;
        exponent -= 64;
    }
    const int shift = soft::leadingZeros64(hi);
    if (shift != 0) {
        hi = (hi << shift) | (lo >> (64 - shift));
        lo <<= shift;
        exponent -= shift;
    }

    if (exponent >= 1) {
        const soft::Positive rounded = soft::roundPositive(exponent, hi, lo);
        if (rounded.exponent >= static_cast<int>(ExtendedBits::kMaxExponent)) {
            raiseSoftFlags(kSoftOverflow);
            return infinity(negative);
        }
        return make(negative, static_cast<unsigned>(rounded.exponent), rounded.significand);
    }

    // Below the normal range. Tiny means so even after rounding to 64 bits
    // with an unbounded exponent.
    const bool tiny = !(exponent == 0 && hi == ~std::uint64_t {0} && roundsUp(hi, lo));
    shiftRightSticky(hi, lo, 1 - exponent);
    const bool inexact = lo != 0;
    if (roundsUp(hi, lo))
        ++hi; // may reach the integer bit: the smallest normal number
    if (tiny && inexact)
        raiseSoftFlags(kSoftUnderflow);
    return make(negative, (hi & ExtendedBits::kIntegerBit) != 0 ? 1U : 0U, hi);
}

SoftExtended repack(const Operand &op)
{
    return roundPack(op.negative, op.exponent, op.significand, 0);
}

// (hi:lo) / d for hi < d: the quotient fits 64 bits.
std::uint64_t divide128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t &remainder)
{
#if VARIANZA_SOFT_EXTENDED_INT128
    const soft::Wide dividend = (static_cast<soft::Wide>(hi) << 64) | lo;
    const auto quotient = static_cast<std::uint64_t>(dividend / d);
    remainder = static_cast<std::uint64_t>(dividend % d);
    return quotient;
#else
    // One quotient bit per step. The running remainder stays below d, so
    // doubling it overflows 64 bits only when it is then certainly >= d.
    std::uint64_t r = hi;
    std::uint64_t q = 0;
    for (int i = 63; i >= 0; --i) {
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | ((lo >> i) & 1U);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1U;
        }
    }
    remainder = r;
    return q;
#endif
}

} // namespace

unsigned softFlags()
{
    return t_flags;
}

void clearSoftFlags()
{
    t_flags = 0;
}

void raiseSoftFlags(unsigned flags)
{
    t_flags |= flags;
}

SoftExtended SoftExtended::multiplySlow(SoftExtended a, SoftExtended b)
{
    const auto [opA, opB, decided] = open(a, b);
    if (decided)
        return *decided;
    const bool negative = opA.negative != opB.negative;
    if (opA.kind == Operand::Infinity || opB.kind == Operand::Infinity) {
        if (opA.kind == Operand::Zero || opB.kind == Operand::Zero)
            return invalid();
        return infinity(negative);
    }
    if (opA.kind == Operand::Zero || opB.kind == Operand::Zero)
        return zero(negative);
    std::uint64_t hi;
    std::uint64_t lo;
    soft::multiply64(opA.significand, opB.significand, hi, lo);
    return roundPack(negative, opA.exponent + opB.exponent - ExtendedBits::kBias + 1, hi, lo);
}

SoftExtended SoftExtended::addSlow(SoftExtended a, SoftExtended b, unsigned flipB)
{
    auto [opA, opB, decided] = open(a, b);
    if (decided)
        return *decided; // a subtrahend NaN keeps its sign
    if (flipB != 0)
        opB.negative = !opB.negative;

    if (opA.kind == Operand::Infinity || opB.kind == Operand::Infinity) {
        if (opA.kind == Operand::Infinity && opB.kind == Operand::Infinity && opA.negative != opB.negative)
            return invalid();
        return infinity(opA.kind == Operand::Infinity ? opA.negative : opB.negative);
    }
    if (opA.kind == Operand::Zero && opB.kind == Operand::Zero)
        return zero(opA.negative && opB.negative);
    if (opA.kind == Operand::Zero)
        return repack(opB);
    if (opB.kind == Operand::Zero)
        return repack(opA);

    // Larger magnitude first.
    const Operand *big = &opA;
    const Operand *small = &opB;
    if (opB.exponent > opA.exponent || (opB.exponent == opA.exponent && opB.significand > opA.significand))
        std::swap(big, small);

    // Both as 128-bit numbers on the larger one's scale, one bit of headroom
    // above for the carry of a sum.
    const auto distance = static_cast<unsigned>(big->exponent - small->exponent);
    const auto [bigHi, bigLo] = soft::alignedBelow(big->significand, 1);
    const auto [smallHi, smallLo] = soft::alignedBelow(small->significand, distance + 1);

    std::uint64_t hi;
    std::uint64_t lo;
    if (big->negative == small->negative) {
        lo = bigLo + smallLo;
        hi = bigHi + smallHi + (lo < bigLo ? 1U : 0U);
    } else {
        lo = bigLo - smallLo;
        hi = bigHi - smallHi - (bigLo < smallLo ? 1U : 0U);
        if (hi == 0 && lo == 0)
            return zero(false); // exact cancellation gives +0 when rounding to nearest
    }
    return roundPack(big->negative, big->exponent + 1, hi, lo);
}

SoftExtended SoftExtended::divide(SoftExtended a, SoftExtended b)
{
    const auto [opA, opB, decided] = open(a, b);
    if (decided)
        return *decided;
    const bool negative = opA.negative != opB.negative;
    if (opA.kind == Operand::Infinity)
        return opB.kind == Operand::Infinity ? invalid() : infinity(negative);
    if (opB.kind == Operand::Infinity)
        return zero(negative);
    if (opB.kind == Operand::Zero) {
        if (opA.kind == Operand::Zero)
            return invalid();
        raiseSoftFlags(kSoftDivByZero);
        return infinity(negative);
    }
    if (opA.kind == Operand::Zero)
        return zero(negative);

    // Scale the dividend so that the first quotient word has its top bit
    // set, then divide once more for 64 bits below it; what remains after
    // that only decides the sticky bit.
    const std::uint64_t sa = opA.significand;
    const std::uint64_t sb = opB.significand;
    const int scale = sa < sb ? 64 : 63;
    std::uint64_t remainder;
    const std::uint64_t hi
        = scale == 64 ? divide128(sa, 0, sb, remainder) : divide128(sa >> 1, sa << 63, sb, remainder);
    std::uint64_t rest;
    std::uint64_t lo = divide128(remainder, 0, sb, rest);
    lo |= static_cast<std::uint64_t>(rest != 0);
    return roundPack(negative, opA.exponent - opB.exponent - scale + ExtendedBits::kBias + 63, hi, lo);
}

SoftExtended::Order SoftExtended::compareSlow(SoftExtended a, SoftExtended b, bool signalling)
{
    const Operand opA = unpack(a);
    const Operand opB = unpack(b);
    if (isNaNOrUnsupported(opA) || isNaNOrUnsupported(opB)) {
        const auto raises = [signalling](const Operand &op) {
            return op.kind == Operand::Unsupported || (op.kind == Operand::NaN && (signalling || op.signalling));
        };
        if (raises(opA) || raises(opB))
            raiseSoftFlags(kSoftInvalid);
        return Order::Unordered;
    }
    if (opA.kind == Operand::Zero && opB.kind == Operand::Zero)
        return Order::Equal;
    if (opA.negative != opB.negative)
        return opA.negative ? Order::Less : Order::Greater;

    const auto rank = [](const Operand &op) {
        return op.kind == Operand::Zero ? 0 : op.kind == Operand::Finite ? 1 : 2;
    };
    Order magnitude = Order::Equal;
    if (rank(opA) != rank(opB))
        magnitude = rank(opA) < rank(opB) ? Order::Less : Order::Greater;
    else if (opA.kind == Operand::Finite && opA.exponent != opB.exponent)
        magnitude = opA.exponent < opB.exponent ? Order::Less : Order::Greater;
    else if (opA.kind == Operand::Finite && opA.significand != opB.significand)
        magnitude = opA.significand < opB.significand ? Order::Less : Order::Greater;
    if (magnitude == Order::Equal || !opA.negative)
        return magnitude;
    return magnitude == Order::Less ? Order::Greater : Order::Less;
}

} // namespace varianza
