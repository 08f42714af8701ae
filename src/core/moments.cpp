#include "moments.h"

#include "errors.h"

namespace varianza {

namespace {

const Extended kOne = extendedFromInt(1);

void requireSummable(Extended p)
{
    if (!probabilityIsSummable(p))
        refuseProbabilityTooSmall();
}

using series::nextIndex;

} // namespace

void refuseProbabilityTooSmall()
{
    // Only a backstop: a press refuses such p itself, in the window's words,
    // before anything is summed.
    throw EProbabilityTooSmall();
}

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
    return series::bothMoments(p, SeriesEpsilon, [](std::int32_t k) { return extendedFromInt(k); });
}

} // namespace varianza
