#include "moments.h"

#include "errors.h"
#include "numtext.h"

#include <limits>

namespace varianza {

namespace {

const Extended kOne = extendedFromInt(1);

[[noreturn]] void refuse()
{
    throw EProbabilityTooSmall(probabilityTooSmallMessage(decimalSeparator()));
}

void requireSummable(Extended p)
{
    if (!probabilityIsSummable(p))
        refuse();
}

// Moves the term index on; the series that would need more terms than a
// 32-bit index can count is stopped here rather than wrapping around.
inline std::int32_t nextIndex(std::int32_t k)
{
    if (k == std::numeric_limits<std::int32_t>::max())
        refuse();
    return k + 1;
}

} // namespace

bool probabilityIsSummable(Extended p)
{
    return p >= kSmallestProbability;
}

SeriesSum meanXSeries(Extended p)
{
    requireSummable(p);
    const Extended q = kOne - p;
    Extended s = kOne;
    Extended d = kOne; // q^(k-1)
    Extended t;
    std::int32_t k = 1;
    // The test follows the addition, so the first term below the threshold
    // is still part of the sum, and a term equal to it does not stop the loop.
    do {
        k = nextIndex(k);
        d = d * q;
        t = extendedFromInt(k) * d;
        s = s + t;
    } while (!(t < SeriesEpsilon));
    return {p * s, k - 1};
}

SeriesSum meanX2Series(Extended p)
{
    requireSummable(p);
    const Extended q = kOne - p;
    Extended s = kOne;
    Extended d = kOne;
    Extended t;
    std::int32_t k = 1;
    do {
        k = nextIndex(k);
        d = d * q;
        const Extended kf = extendedFromInt(k);
        t = kf * d; // two products, each rounded, in this order
        t = t * kf;
        s = s + t;
    } while (!(t < SeriesEpsilon));
    return {p * s, k - 1};
}

Extended MeanX(Extended p)
{
    return meanXSeries(p).value;
}

Extended MeanX2(Extended p)
{
    return meanX2Series(p).value;
}

Moments bothMoments(Extended p)
{
    requireSummable(p);
    const Extended q = kOne - p;
    Extended s1 = kOne;
    Extended s2 = kOne;
    Extended d = kOne;
    std::int32_t k = 1;

    // While both series run. The square term k*(k*d) is never smaller than
    // k*d once k >= 2 and the terms are positive, and when they are not (p > 1)
    // both series stop after their first pass, so MeanX always finishes first
    // or together with MeanX2.
    Extended t1;
    Extended t2;
    do {
        k = nextIndex(k);
        d = d * q;
        const Extended kf = extendedFromInt(k);
        t1 = kf * d;
        t2 = t1 * kf;
        s1 = s1 + t1;
        s2 = s2 + t2;
    } while (!(t1 < SeriesEpsilon));
    const std::int32_t passes1 = k - 1;

    // MeanX2 alone, for its longer tail.
    while (!(t2 < SeriesEpsilon)) {
        k = nextIndex(k);
        d = d * q;
        const Extended kf = extendedFromInt(k);
        t2 = kf * d;
        t2 = t2 * kf;
        s2 = s2 + t2;
    }
    return {{p * s1, passes1}, {p * s2, k - 1}};
}

} // namespace varianza
