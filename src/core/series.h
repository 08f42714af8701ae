#pragma once

// The loop of a press: both moment series of one p summed together, written
// once for any type with the extended format's operations. The program
// instantiates it for Extended (moments.cpp); the benchmark instantiates it
// for the native long double and for SoftExtended side by side.
//
// The two series share q, the powers q^(k-1) and the products k*q^(k-1), so
// they are computed once; every value and pass count is bit-identical to
// summing the two series one after the other, and no operation runs that
// they would not run.
//
// series::sumBoth chooses how the loop runs, and gives the same bits every
// way:
// - long double on x86-64 with a GCC-compatible compiler: the loop scheduled
//   by hand for the x87 unit (x87series.cpp), for the p and thresholds it
//   accepts;
// - SoftExtended: the passes run on numbers taken apart while they are
//   positive and far from the ends of the range, where its operations need
//   no checks;
// - otherwise, and for every value the two above leave, the loop as written
//   (sumAsWritten), which is also the reference the tests hold them to.

#include "errors.h"
#include "softextended.h"
#include "x87series.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace varianza {
namespace series {

template <typename Real, typename Index = std::int32_t>
struct Sum {
    Real value;
    Index passes; // loop passes, the first term (k = 1) not counted
};

template <typename Real, typename Index = std::int32_t>
struct Both {
    Sum<Real, Index> meanX;
    Sum<Real, Index> meanX2;
};

// Moves the term index on; the series that would need more terms than the
// index can count is stopped here rather than wrapping around.
template <typename Index>
Index nextIndex(Index k)
{
    if (k == std::numeric_limits<Index>::max())
        refuseProbabilityTooSmall();
    return k + 1;
}

namespace detail {

// The loop's values between two passes; d = q^(k-1).
template <typename Real, typename Index>
struct Loop {
    Real q;
    Real epsilon;
    Real d;
    Real s1;
    Real s2;
    Real t1;
    Real t2;
    Index k;
};

inline constexpr auto kEverywhere = [](const auto &) { return true; };

// Both series, pass after pass, while inside(loop) holds at the head of a
// pass; true once MeanX's term has fallen below the threshold.
//
// While both series run: the square term k*(k*d) is never smaller than k*d
// once k >= 2 and the terms are positive, and when they are not (p > 1) both
// series stop after their first pass, so MeanX always finishes first or
// together with MeanX2. The test follows the addition, so the first term
// below the threshold is still part of the sum, and a term equal to it does
// not stop the loop.
template <typename Real, typename Index, typename FromIndex, typename Inside>
bool passBoth(Loop<Real, Index> &loop, FromIndex fromIndex, Inside inside)
{
    while (inside(loop)) {
        loop.k = nextIndex(loop.k);
        loop.d = loop.d * loop.q;
        const Real kf = fromIndex(loop.k);
        loop.t1 = kf * loop.d;
        loop.t2 = loop.t1 * kf; // two products, each rounded, in this order
        loop.s1 = loop.s1 + loop.t1;
        loop.s2 = loop.s2 + loop.t2;
        if (loop.t1 < loop.epsilon)
            return true;
    }
    return false;
}

// MeanX2 alone, for its longer tail, while inside(loop) holds; true once
// its term has fallen below the threshold.
template <typename Real, typename Index, typename FromIndex, typename Inside>
bool passSecond(Loop<Real, Index> &loop, FromIndex fromIndex, Inside inside)
{
    while (!(loop.t2 < loop.epsilon)) {
        if (!inside(loop))
            return false;
        loop.k = nextIndex(loop.k);
        loop.d = loop.d * loop.q;
        const Real kf = fromIndex(loop.k);
        loop.t2 = kf * loop.d;
        loop.t2 = loop.t2 * kf;
        loop.s2 = loop.s2 + loop.t2;
    }
    return true;
}

template <typename Real, typename Index, typename FromIndex>
Loop<Real, Index> start(Real p, Real epsilon, FromIndex fromIndex)
{
    const Real one = fromIndex(1);
    // t1 and t2 are given by the first pass before any use.
    return {one - p, epsilon, one, one, one, one, one, 1};
}

// SoftExtended's operations on positive normal numbers taken apart, for the
// passes that stay far inside the range (series::sumBoth).
struct Windowed {
    soft::Positive v;

    VARIANZA_SOFT_INLINE friend Windowed operator*(Windowed a, Windowed b)
    {
        return {soft::multiplyPositive(a.v, b.v)};
    }
    VARIANZA_SOFT_INLINE friend Windowed operator+(Windowed a, Windowed b) { return {soft::addPositive(a.v, b.v)}; }
    VARIANZA_SOFT_INLINE friend bool operator<(Windowed a, Windowed b) { return soft::lessPositive(a.v, b.v); }
};

// Positive normal numbers whose exponent lies within this distance of 1's.
// While q, d, s1 and s2 do, no product or sum of a pass can leave the normal
// range: d*q stays within 2^(+-16001), the index k adds at most 2^63 twice,
// and the biased exponent stays between 382 and 32511.
constexpr int kSafeDistance = 8000;

inline bool isSafe(soft::Positive x)
{
    return x.exponent >= ExtendedBits::kBias - kSafeDistance && x.exponent <= ExtendedBits::kBias + kSafeDistance;
}

inline bool isSafe(SoftExtended x)
{
    // The sign bit makes the exponent far too large.
    return isSafe(soft::Positive {x.signExp(), x.significand()}) && (x.significand() & ExtendedBits::kIntegerBit) != 0;
}

inline Windowed takeApart(SoftExtended x)
{
    return {{x.signExp(), x.significand()}};
}

inline SoftExtended putTogether(Windowed x)
{
    return SoftExtended::fromBits(static_cast<std::uint16_t>(x.v.exponent), x.v.significand);
}

template <typename Index>
Loop<Windowed, Index> takeApart(const Loop<SoftExtended, Index> &loop)
{
    return {takeApart(loop.q), takeApart(loop.epsilon), takeApart(loop.d), takeApart(loop.s1), takeApart(loop.s2),
        takeApart(loop.t1), takeApart(loop.t2), loop.k};
}

template <typename Index>
Loop<SoftExtended, Index> putTogether(const Loop<Windowed, Index> &loop)
{
    return {putTogether(loop.q), putTogether(loop.epsilon), putTogether(loop.d), putTogether(loop.s1),
        putTogether(loop.s2), putTogether(loop.t1), putTogether(loop.t2), loop.k};
}

template <typename Real, typename Index>
Both<Real, Index> result(Real p, const Loop<Real, Index> &loop, Index passes1)
{
    return {{p * loop.s1, passes1}, {p * loop.s2, loop.k - 1}};
}

} // namespace detail

// The loop exactly as it reads, for any Real. fromIndex gives the exact Real
// of an index; epsilon is the stop threshold.
template <typename Index = std::int32_t, typename Real, typename FromIndex>
Both<Real, Index> sumAsWritten(Real p, Real epsilon, FromIndex fromIndex)
{
    detail::Loop<Real, Index> loop = detail::start<Real, Index>(p, epsilon, fromIndex);
    detail::passBoth(loop, fromIndex, detail::kEverywhere);
    const Index passes1 = loop.k - 1;
    detail::passSecond(loop, fromIndex, detail::kEverywhere);
    return detail::result(p, loop, passes1);
}

// The loop of a press, run the fastest way the type allows.
template <typename Index = std::int32_t, typename Real, typename FromIndex>
Both<Real, Index> sumBoth(Real p, Real epsilon, FromIndex fromIndex)
{
#if VARIANZA_X87_SERIES
    if constexpr (std::is_same_v<Real, long double> && std::is_same_v<Index, std::int32_t>) {
        if (x87::inRange(p, epsilon)) {
            const x87::Sums sums = x87::sumBoth(fromIndex(1) - p, epsilon);
            if (sums.indexRanOut)
                refuseProbabilityTooSmall();
            return {{p * sums.s1, sums.lastIndex1 - 1}, {p * sums.s2, sums.lastIndex2 - 1}};
        }
    }
#endif
    if constexpr (std::is_same_v<Real, SoftExtended>) {
        // For 0 < p < 1 every value in the loop is a positive normal number,
        // and while they stay well inside the range (for every p the program
        // sums, to the end) the passes run on the values taken apart. Values
        // that leave that window, and p for which q is not such a number
        // (p >= 1), go on with the general operations from where the loop
        // stands. Both give the same bits and raise no flag inside the window.
        using detail::isSafe;
        detail::Loop<Real, Index> loop = detail::start<Real, Index>(p, epsilon, fromIndex);
        const bool windowed = isSafe(loop.q) && isSafe(loop.epsilon);
        const auto fromIndexApart
            = [](Index k) { return detail::Windowed {soft::positiveFromUnsigned(static_cast<std::uint64_t>(k))}; };

        bool firstEnded = false;
        if (windowed) {
            detail::Loop<detail::Windowed, Index> apart = detail::takeApart(loop);
            firstEnded = detail::passBoth(
                apart, fromIndexApart, [](const auto &l) { return isSafe(l.d.v) && isSafe(l.s1.v) && isSafe(l.s2.v); });
            loop = detail::putTogether(apart);
        }
        if (!firstEnded)
            detail::passBoth(loop, fromIndex, detail::kEverywhere);
        const Index passes1 = loop.k - 1;

        // d, s2 and t2 may have left the window in the general passes above.
        if (windowed && isSafe(loop.d) && isSafe(loop.s2) && isSafe(loop.t2)) {
            detail::Loop<detail::Windowed, Index> apart = detail::takeApart(loop);
            detail::passSecond(apart, fromIndexApart, [](const auto &l) { return isSafe(l.d.v) && isSafe(l.s2.v); });
            loop = detail::putTogether(apart);
        }
        detail::passSecond(loop, fromIndex, detail::kEverywhere);
        return detail::result(p, loop, passes1);
    } else {
        return sumAsWritten<Index>(p, epsilon, fromIndex);
    }
}

} // namespace series
} // namespace varianza
