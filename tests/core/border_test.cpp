// The smallest accepted p sums close to two billion terms: this is the
// longest press there is, so it lives in its own executable, labelled slow,
// with the other presses of that length.

#include "core/errors.h"
#include "core/moments.h"
#include "core/series.h"
#include "test_support.h"

#include <cmath>
#include <limits>
#include <random>

namespace varianza {
namespace {

using BorderTest = test::CoreTest;

Moments asWritten(Extended p)
{
    return series::sumAsWritten(p, SeriesEpsilon, [](std::int32_t k) { return extendedFromInt(k); });
}

// Both series at the border end within the 32-bit term index and give what
// the loop as written gives; the next value down is refused.
TEST_F(BorderTest, SmallestAcceptedProbabilityEndsWithinTheIndexRange)
{
    const Moments both = bothMoments(kSmallestProbability);
    EXPECT_LT(both.meanX2.passes, std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(both.meanX2.passes, 2'000'000'000);
    const Moments reference = asWritten(kSmallestProbability);
    EXPECT_TRUE(test::sameBits(both.meanX.value, reference.meanX.value));
    EXPECT_TRUE(test::sameBits(both.meanX2.value, reference.meanX2.value));
    EXPECT_EQ(both.meanX.passes, reference.meanX.passes);
    EXPECT_EQ(both.meanX2.passes, reference.meanX2.passes);
    EXPECT_THROW(MeanX2(kSmallestProbability * test::ext(1.0L - 0x1p-63L)), EProbabilityTooSmall);
}

// The press's loop against the loop as written for p from the border up to
// 0.0001, where each press takes from a million to two billion passes.
TEST_F(BorderTest, SmallProbabilitiesGiveTheLoopAsWritten)
{
    std::mt19937_64 random(2760);
    std::uniform_real_distribution<double> logUniform(std::log10(2.76e-8), -4.0);
    for (int i = 0; i < 24; ++i) {
        const Extended p = test::ext(std::pow(10.0, logUniform(random)));
        SCOPED_TRACE(test::describe(p));
        const Moments both = bothMoments(p);
        const Moments reference = asWritten(p);
        EXPECT_TRUE(test::sameBits(both.meanX.value, reference.meanX.value));
        EXPECT_TRUE(test::sameBits(both.meanX2.value, reference.meanX2.value));
        EXPECT_EQ(both.meanX.passes, reference.meanX.passes);
        EXPECT_EQ(both.meanX2.passes, reference.meanX2.passes);
    }
}

// Below the border, where MeanX2 (at 2.7e-8) or both series (at 1.5e-8)
// need more terms than the index counts, the loop stops at the last index
// and refuses, whichever way it runs; this is the backstop behind the
// refusal of such p before any summing.
TEST_F(BorderTest, LoopsStopAtTheLastIndex)
{
    for (const char *text : {"0,000000027", "0,000000015"}) {
        SCOPED_TRACE(text);
        const Extended p = *parseExtended(text, ',');
        EXPECT_ANY_THROW(series::sumBoth(p, SeriesEpsilon, [](std::int32_t k) { return extendedFromInt(k); }));
        EXPECT_ANY_THROW(asWritten(p));
    }
}

} // namespace
} // namespace varianza
