#pragma once

// The loop of a press: both moment series of one p summed together, written
// once for any type with the extended format's operations. The program
// instantiates it for Extended (moments.cpp); the benchmark instantiates it
// for the native long double and for SoftExtended side by side.
//
// For SoftExtended an overload below runs the same loop on numbers taken
// apart while they are positive and far from the ends of the range, where
// its operations need no checks; the results are the same bits.
//
// The two series share q, the powers q^(k-1) and the products k*q^(k-1), so
// they are computed once; every value and pass count is bit-identical to
// summing the two series one after the other, and no operation runs that
// they would not run.

#include "softextended.h"

#include <cstdint>
#include <limits>

namespace varianza {

// Thrown by the program's refusal of a p too small to sum (moments.cpp).
[[noreturn]] void refuseProbabilityTooSmall();

namespace series {

template <typename Real>
struct Sum {
    Real value;
    std::int32_t passes; // loop passes, the first term (k = 1) not counted
};

template <typename Real>
struct Both {
    Sum<Real> meanX;
    Sum<Real> meanX2;
};

// Moves the term index on; the series that would need more terms than a
// 32-bit index can count is stopped here rather than wrapping around.
inline std::int32_t nextIndex(std::int32_t k)
{
    if (k == std::numeric_limits<std::int32_t>::max())
        refuseProbabilityTooSmall();
    return k + 1;
}

// fromInt gives the exact Real of a 32-bit integer; epsilon is the stop
// threshold. The loop exactly as it reads, for any Real.
template <typename Real, typename FromInt>
Both<Real> sumBoth(Real p, Real epsilon, FromInt fromInt)
{
    const Real one = fromInt(1);
    const Real q = one - p;
    Real s1 = one;
    Real s2 = one;
    Real d = one; // q^(k-1)
    std::int32_t k = 1;

    // While both series run. The square term k*(k*d) is never smaller than
    // k*d once k >= 2 and the terms are positive, and when they are not (p > 1)
    // both series stop after their first pass, so MeanX always finishes first
    // or together with MeanX2. The test follows the addition, so the first
    // term below the threshold is still part of the sum, and a term equal to
    // it does not stop the loop.
    Real t1;
    Real t2;
    do {
        k = nextIndex(k);
        d = d * q;
        const Real kf = fromInt(k);
        t1 = kf * d;
        t2 = t1 * kf; // two products, each rounded, in this order
        s1 = s1 + t1;
        s2 = s2 + t2;
    } while (!(t1 < epsilon));
    const std::int32_t passes1 = k - 1;

    // MeanX2 alone, for its longer tail.
    while (!(t2 < epsilon)) {
        k = nextIndex(k);
        d = d * q;
        const Real kf = fromInt(k);
        t2 = kf * d;
        t2 = t2 * kf;
        s2 = s2 + t2;
    }
    return {{p * s1, passes1}, {p * s2, k - 1}};
}

template <typename Real, typename FromInt>
Both<Real> bothMoments(Real p, Real epsilon, FromInt fromInt)
{
    return sumBoth(p, epsilon, fromInt);
}

namespace detail {

// Positive normal numbers whose exponent lies within this distance of 1's.
// While q, d, s1 and s2 do, no product or sum of a pass can leave the normal
// range: d*q stays within 2^(+-16001), the index k adds at most 2^31 twice,
// and the biased exponent stays between 382 and 32447.
constexpr int kSafeDistance = 8000;

inline bool isSafe(SoftExtended x)
{
    const int exponent = x.signExp(); // the sign bit makes it far too large
    return exponent >= soft::kBias - kSafeDistance && exponent <= soft::kBias + kSafeDistance
        && (x.significand() & soft::kIntegerBit) != 0;
}

inline bool isSafe(soft::Positive x)
{
    return x.exponent >= soft::kBias - kSafeDistance && x.exponent <= soft::kBias + kSafeDistance;
}

inline soft::Positive takeApart(SoftExtended x)
{
    return {x.signExp(), x.significand()};
}

inline SoftExtended putTogether(soft::Positive x)
{
    return SoftExtended::fromBits(static_cast<std::uint16_t>(x.exponent), x.significand);
}

} // namespace detail

// The same loop for SoftExtended. For 0 < p < 1 every value in it is a
// positive normal number, and while they stay well inside the range (for
// every p the program sums, to the end) the passes run on the values taken
// apart, with the operations' common cases alone. Values that leave that
// window, and p for which q is not such a number (p >= 1), go on with the
// general operations from where the loop stands. Both give the same bits and
// raise no flag inside the window.
template <typename FromInt>
Both<SoftExtended> bothMoments(SoftExtended p, SoftExtended epsilon, FromInt fromInt)
{
    using detail::isSafe;
    using detail::putTogether;
    using detail::takeApart;
    using soft::Positive;

    const SoftExtended one = fromInt(1);
    const SoftExtended q = one - p;
    SoftExtended s1 = one;
    SoftExtended s2 = one;
    SoftExtended d = one;
    SoftExtended t1 = one; // assigned by the first pass before any use
    SoftExtended t2 = one;
    std::int32_t k = 1;
    const bool windowed = isSafe(q) && isSafe(epsilon);

    bool firstEnded = false;
    if (windowed) {
        const Positive fq = takeApart(q);
        const Positive fe = takeApart(epsilon);
        Positive fd = takeApart(d);
        Positive fs1 = takeApart(s1);
        Positive fs2 = takeApart(s2);
        Positive ft1 = fd;
        Positive ft2 = fd;
        bool passed = false;
        while (isSafe(fd) && isSafe(fs1) && isSafe(fs2)) {
            k = nextIndex(k);
            fd = soft::multiplyPositive(fd, fq);
            const Positive kf = soft::positiveFromUnsigned(static_cast<std::uint64_t>(k));
            ft1 = soft::multiplyPositive(kf, fd);
            ft2 = soft::multiplyPositive(ft1, kf);
            fs1 = soft::addPositive(fs1, ft1);
            fs2 = soft::addPositive(fs2, ft2);
            passed = true;
            if (soft::lessPositive(ft1, fe)) {
                firstEnded = true;
                break;
            }
        }
        d = putTogether(fd);
        s1 = putTogether(fs1);
        s2 = putTogether(fs2);
        if (passed) {
            t1 = putTogether(ft1);
            t2 = putTogether(ft2);
        }
    }
    if (!firstEnded) {
        do {
            k = nextIndex(k);
            d = d * q;
            const SoftExtended kf = fromInt(k);
            t1 = kf * d;
            t2 = t1 * kf;
            s1 = s1 + t1;
            s2 = s2 + t2;
        } while (!(t1 < epsilon));
    }
    const std::int32_t passes1 = k - 1;

    if (windowed && isSafe(t2)) {
        const Positive fq = takeApart(q);
        const Positive fe = takeApart(epsilon);
        Positive fd = takeApart(d);
        Positive fs2 = takeApart(s2);
        Positive ft2 = takeApart(t2);
        // d and s2 may have left the window in the general loop above.
        if (isSafe(d) && isSafe(s2)) {
            while (isSafe(fd) && isSafe(fs2) && !soft::lessPositive(ft2, fe)) {
                k = nextIndex(k);
                fd = soft::multiplyPositive(fd, fq);
                const Positive kf = soft::positiveFromUnsigned(static_cast<std::uint64_t>(k));
                ft2 = soft::multiplyPositive(kf, fd);
                ft2 = soft::multiplyPositive(ft2, kf);
                fs2 = soft::addPositive(fs2, ft2);
            }
            d = putTogether(fd);
            s2 = putTogether(fs2);
            t2 = putTogether(ft2);
        }
    }
    while (!(t2 < epsilon)) {
        k = nextIndex(k);
        d = d * q;
        const SoftExtended kf = fromInt(k);
        t2 = kf * d;
        t2 = t2 * kf;
        s2 = s2 + t2;
    }
    return {{p * s1, passes1}, {p * s2, k - 1}};
}

} // namespace series
} // namespace varianza
