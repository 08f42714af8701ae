#include "moments.h"

#include "errors.h"

#include <algorithm>
#include <cmath>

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

Moments bothMoments(Extended p, SumTrace &trace, const SumProgress &progress)
{
    requireSummable(p);
    return series::sumBoth(
        p, SeriesEpsilon, [](std::int32_t k) { return extendedFromInt(k); }, &trace, progress);
}

SumTrace traceFor(Extended p)
{
    // p lies in [2^e, 2^(e+1)), so 1/p is at most 2^-e and 1/(8p) at most
    // 2^(-e-3). Read off the bits: no arithmetic, no flag.
    const int e = biasedExponent(p) - ExtendedBits::kBias;
    const int shift = std::clamp(-e - 3, 0, 30);
    return SumTrace(std::int32_t {1} << shift);
}

double approximateDouble(Extended value)
{
    const ExtendedBits bits = bitsOf(value);
    const int exponent = static_cast<int>(bits.signExp & ExtendedBits::kExponentMask);
    if (exponent == static_cast<int>(ExtendedBits::kMaxExponent))
        return bits.significand << 1 != 0 ? std::nan("") : signBit(value) ? -HUGE_VAL : HUGE_VAL;
    // Subnormals have the exponent of the smallest normal numbers.
    const int scale = std::max(exponent, 1) - ExtendedBits::kBias - 63;
    const double magnitude = std::ldexp(static_cast<double>(bits.significand), scale);
    return signBit(value) ? -magnitude : magnitude;
}

double expectedTerms(Extended p)
{
    const double pd = approximateDouble(p);
    if (!(pd < 1.0))
        return 1.0;
    // k - 1 = (2 ln k + ln 1e7) / -ln q, from k = 1/p on.
    const double rate = -std::log1p(-pd);
    double k = 1.0 / pd;
    for (int i = 0; i < 6; ++i)
        k = 1.0 + (2.0 * std::log(k) + std::log(1e7)) / rate;
    return k;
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
