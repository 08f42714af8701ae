#include "moments.h"

#include "errors.h"

namespace varianza {

namespace {

void requireSummable(Extended p)
{
    if (!probabilityIsSummable(p))
        refuseProbabilityTooSmall();
}

} // namespace

bool probabilityIsSummable(Extended p)
{
    return p >= kSmallestProbability;
}

Moments bothMoments(Extended p)
{
    requireSummable(p);
    return series::sumBoth(p, SeriesEpsilon, [](std::int32_t k) { return extendedFromInt(k); });
}

SeriesSum meanXSeries(Extended p)
{
    return bothMoments(p).meanX;
}

SeriesSum meanX2Series(Extended p)
{
    return bothMoments(p).meanX2;
}

Extended MeanX(Extended p)
{
    return meanXSeries(p).value;
}

Extended MeanX2(Extended p)
{
    return meanX2Series(p).value;
}

} // namespace varianza
