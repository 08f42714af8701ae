// The smallest accepted p sums close to two billion terms: this is the
// longest press there is, so it lives in its own executable, labelled slow.

#include "core/errors.h"
#include "core/moments.h"
#include "test_support.h"

#include <limits>

namespace varianza {
namespace {

using test::CoreTest;

// Both series at the border end within the 32-bit term index and agree with
// the one-loop press; the next value down is refused.
TEST_F(CoreTest, SmallestAcceptedProbabilityEndsWithinTheIndexRange)
{
    const Moments both = bothMoments(kSmallestProbability);
    EXPECT_LT(both.meanX2.passes, std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(both.meanX2.passes, 2'000'000'000);
    EXPECT_TRUE(test::sameBits(both.meanX2.value, MeanX2(kSmallestProbability)));
    EXPECT_THROW(MeanX2(kSmallestProbability * test::ext(1.0L - 0x1p-63L)), EProbabilityTooSmall);
}

} // namespace
} // namespace varianza
