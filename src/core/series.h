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
// threshold.
template <typename Real, typename FromInt>
Both<Real> bothMoments(Real p, Real epsilon, FromInt fromInt)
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

} // namespace series
} // namespace varianza
