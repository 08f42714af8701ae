#include "core/moments.h"

#include "core/errors.h"
#include "core/series.h"
#include "core/softextended.h"
#include "test_support.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace varianza {
namespace {

using MomentsTest = test::CoreTest;
using test::sameBits;

Extended dec(const char *text)
{
    return *parseExtended(text, '.');
}

TEST_F(MomentsTest, SeriesEpsilonHasTheBitsOfTheNearestValueTo1em7)
{
    EXPECT_EQ(bitsOf(SeriesEpsilon), (ExtendedBits {0x3FE7, 0xD6BF94D5E57A42BCULL}));
    EXPECT_TRUE(sameBits(SeriesEpsilon, test::strtoldReference("1e-7")));
}

struct SeriesCase {
    const char *p;
    Extended meanX;
    std::int32_t meanXPasses;
    Extended meanX2;
    std::int32_t meanX2Passes;
};

// Values read off the algorithm and checked against the decimal figures the
// program's documentation gives; the pass counts are the ones it states.
const SeriesCase kSeriesCases[] = {
    // q = 0: the first loop term is 0, one pass, exactly 1.
    {"1", test::ext(0x8p-3L), 1, test::ext(0x8p-3L), 1},
    // 2 - 2^-25 and 5.9999999600986484438.
    {"0.5", test::ext(0xf.fffffcp-3L), 29, test::ext(0xb.fffffea94p-1L), 34},
    {"0.3", test::ext(0xd.55555110e160cffp-2L), 57, test::ext(0x9.71c71bfa6a3f346p+1L), 70},
    {"0.1", test::ext(0x9.fffffe7f4ef03a4p+0L), 204, test::ext(0xb.dfffffe728e65eep+4L), 259},
    // MeanX2's term for k = 10 is 1.0000000000000000018e-7, just above the
    // threshold, so it makes two more passes than MeanX.
    {"0.9", test::ext(0x8.e38e378823f2c5dp-3L), 8, test::ext(0xa.dd3c0c71e79cb18p-3L), 10},
    {"0.0001", test::ext(0x9.c3ffffff90e75c5p+10L), 286834, test::ext(0xb.eb9aefffffff126p+24L), 420127},
    // q < 0: the first term is negative, so below the threshold.
    {"1.5", test::ext(0x0p+0L), 1, test::ext(-0xcp-3L), 1},
};

TEST_F(MomentsTest, SeriesGiveTheTruncatedSumsAndPassCounts)
{
    for (const SeriesCase &c : kSeriesCases) {
        SCOPED_TRACE(c.p);
        const SeriesSum x = meanXSeries(dec(c.p));
        const SeriesSum x2 = meanX2Series(dec(c.p));
        EXPECT_TRUE(sameBits(x.value, c.meanX));
        EXPECT_EQ(x.passes, c.meanXPasses);
        EXPECT_TRUE(sameBits(x2.value, c.meanX2));
        EXPECT_EQ(x2.passes, c.meanX2Passes);
        EXPECT_TRUE(sameBits(MeanX(dec(c.p)), c.meanX));
        EXPECT_TRUE(sameBits(MeanX2(dec(c.p)), c.meanX2));
    }
}

TEST_F(MomentsTest, HalfGivesTheDocumentedDecimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.20Lg", test::toLongDouble(MeanX(test::ext(0.5L))));
    EXPECT_STREQ(text, "1.9999999701976776123");
    std::snprintf(text, sizeof text, "%.20Lg", test::toLongDouble(MeanX2(test::ext(0.5L))));
    EXPECT_STREQ(text, "5.9999999600986484438");
}

TEST_F(MomentsTest, PGreaterThanOneFollowsTheOnePassFormulas)
{
    for (const char *p : {"1.25", "2", "5", "1e10", "123.456"}) {
        SCOPED_TRACE(p);
        const Extended v = dec(p);
        const Extended one = extendedFromInt(1);
        const Extended q = one - v;
        EXPECT_TRUE(sameBits(MeanX(v), v * (one + extendedFromInt(2) * q)));
        EXPECT_TRUE(sameBits(MeanX2(v), v * (one + extendedFromInt(4) * q)));
    }
}

// The two series exactly as they read, one after the other: the reference
// for the loop of a press, which sums them together.
SeriesSum seriesAsTheyRead(Extended p, bool square)
{
    const Extended one = extendedFromInt(1);
    const Extended q = one - p;
    Extended s = one;
    Extended d = one;
    Extended t;
    std::int32_t k = 1;
    do {
        ++k;
        d = d * q;
        const Extended kf = extendedFromInt(k);
        t = kf * d;
        if (square)
            t = t * kf;
        s = s + t;
    } while (!(t < SeriesEpsilon));
    return {p * s, k - 1};
}

// The press computes both series in one loop; it must be the two series bit
// for bit, pass counts included, over the whole range of p.
TEST_F(MomentsTest, PressLoopMatchesTheSeriesAsTheyRead)
{
    std::mt19937_64 random(20110418);
    using test::ext;
    // 0.9, 0.99999 and 1e300, each the extended value nearest to it.
    std::vector<Extended> ps = {ext(1.0L), ext(0.5L), ext(0xe.666666666666666p-4L), ext(0xf.fff583a53b8e4b8p-4L),
        ext(1.5L), ext(2.0L), ext(0xb.f21e44003acdd2dp+993L), kSmallestProbability * extendedFromInt(1000)};
    std::uniform_real_distribution<double> logUniform(-3.0, 0.0);
    for (int i = 0; i < 300; ++i)
        ps.push_back(ext(std::pow(10.0, logUniform(random))));
    std::uniform_real_distribution<double> above(1.0, 1e6);
    for (int i = 0; i < 50; ++i)
        ps.push_back(ext(above(random)));
    for (Extended p : ps) {
        SCOPED_TRACE(test::describe(p));
        const Moments both = bothMoments(p);
        const SeriesSum x = seriesAsTheyRead(p, false);
        const SeriesSum x2 = seriesAsTheyRead(p, true);
        ASSERT_TRUE(sameBits(both.meanX.value, x.value));
        ASSERT_TRUE(sameBits(both.meanX2.value, x2.value));
        ASSERT_EQ(both.meanX.passes, x.passes);
        ASSERT_EQ(both.meanX2.passes, x2.passes);
        ASSERT_TRUE(sameBits(MeanX(p), x.value));
        ASSERT_TRUE(sameBits(MeanX2(p), x2.value));
    }
}

// The border between accepted and refused p is decided before anything is
// summed: the smallest accepted value, which the user types as 0,0000000276,
// is accepted, and the next extended value below it is not. (Summing at the
// border itself takes seconds; the slow border test does it.)
TEST_F(MomentsTest, SmallestAcceptedProbabilityIsTheBorder)
{
    EXPECT_TRUE(sameBits(*parseExtended("0,0000000276", ','), kSmallestProbability));
    EXPECT_TRUE(probabilityIsSummable(kSmallestProbability));
    const ExtendedBits border = bitsOf(kSmallestProbability);
    const Extended below = extendedFromBits({border.signExp, border.significand - 1});
    EXPECT_FALSE(probabilityIsSummable(below));
    EXPECT_THROW(bothMoments(below), EProbabilityTooSmall);
}

TEST_F(MomentsTest, SeriesRefuseProbabilitiesTheyCannotSum)
{
    using test::ext;
    using ::testing::ThrowsMessage;
    const Extended below = kSmallestProbability * ext(1.0L - 0x1p-63L);
    // 1e-4950 and 1e-9 as the extended values nearest to them.
    for (Extended p : {ext(0.0L), ext(-0.0L), ext(0x0.000000000000003p-16385L), ext(0x8.9705f4136b4a597p-33L), below,
             ext(-1.0L), ext(static_cast<long double>(NAN))}) {
        SCOPED_TRACE(test::describe(p));
        // Only the plain backstop: the press refuses such p in its own words.
        EXPECT_THAT([&] { MeanX(p); }, ThrowsMessage<EProbabilityTooSmall>("p too small for the series"));
        EXPECT_THROW(MeanX2(p), EProbabilityTooSmall);
        EXPECT_THROW(bothMoments(p), EProbabilityTooSmall);
    }
}

// SoftExtended's loop runs on taken-apart values while they are far inside
// the range and with the general operations elsewhere; it must give what
// the loop as written gives with SoftExtended's operators. Thresholds far
// below 1e-7 drive the powers out of that window in either phase.
TEST_F(MomentsTest, SoftwareLoopMatchesTheLoopAsWritten)
{
    const auto fromInt = [](std::int32_t k) { return SoftExtended::fromInt(k); };
    const auto power = [](int e) { return SoftExtended::fromBits(static_cast<std::uint16_t>(16383 + e), 1ULL << 63); };
    const SoftExtended oneE7 = SoftExtended::fromBits(0x3FE7, 0xD6BF94D5E57A42BCULL); // SeriesEpsilon
    std::vector<std::pair<SoftExtended, SoftExtended>> cases;                         // p, threshold
    std::mt19937_64 random(7);
    for (int i = 0; i < 40; ++i) {
        // p in [0.001, 1), and the nearest values below 1 and above 0.5.
        const std::uint64_t significand = random() | (1ULL << 63);
        cases.emplace_back(
            SoftExtended::fromBits(static_cast<std::uint16_t>(16373 + random() % 10), significand), oneE7);
    }
    for (SoftExtended p : {SoftExtended::fromBits(0x3FFE, ~0ULL), SoftExtended::fromBits(0x3FFE, 1ULL << 63),
             SoftExtended::fromBits(0x3FFE, 0xC000000000000000ULL), SoftExtended::fromInt(1), SoftExtended::fromInt(2),
             SoftExtended::fromBits(0x3FFF, 0xC000000000000000ULL), SoftExtended::fromBits(0x43FE, 1ULL << 63)}) {
        for (SoftExtended threshold : {oneE7, power(-7985), power(-7990), power(-7999), power(-8000), power(-8010),
                 power(-9000), SoftExtended::fromBits(0, 1ULL << 40), SoftExtended::fromInt(0), -oneE7})
            cases.emplace_back(p, threshold);
    }
    for (const auto &[p, threshold] : cases) {
        SCOPED_TRACE(std::to_string(p.signExp()) + ":" + std::to_string(p.significand()) + " below "
            + std::to_string(threshold.signExp()) + ":" + std::to_string(threshold.significand()));
        if (!(threshold > SoftExtended::fromInt(0)) && !(p > SoftExtended::fromInt(1)))
            continue; // a threshold of zero or below is never reached for 0 < p <= 1
        const series::Both<SoftExtended> windowed = series::sumBoth(p, threshold, fromInt);
        const series::Both<SoftExtended> written = series::sumAsWritten(p, threshold, fromInt);
        EXPECT_EQ(windowed.meanX.passes, written.meanX.passes);
        EXPECT_EQ(windowed.meanX2.passes, written.meanX2.passes);
        EXPECT_EQ(windowed.meanX.value.signExp(), written.meanX.value.signExp());
        EXPECT_EQ(windowed.meanX.value.significand(), written.meanX.value.significand());
        EXPECT_EQ(windowed.meanX2.value.signExp(), written.meanX2.value.signExp());
        EXPECT_EQ(windowed.meanX2.value.significand(), written.meanX2.value.significand());
    }
}

template <typename Real>
ExtendedBits bitsOfReal(const Real &value)
{
    if constexpr (std::is_same_v<Real, SoftExtended>)
        return {value.signExp(), value.significand()};
    else
        return bitsOf(value);
}

// A traced loop against the loop as written, pass by pass: each point of
// the trace holds the two bare sums the loop has after that pass (MeanX's
// frozen at its end), the ends hold the last terms and sums, the results
// are the untraced ones, and progress was told each point in order.
template <typename Real, typename FromIndex>
void expectTraceIsTheLoop(Real p, Real epsilon, FromIndex fromIndex, std::int32_t spacing)
{
    std::vector<std::int32_t> told;
    series::Trace<Real> trace(spacing);
    const series::Both<Real> traced
        = series::sumBoth(p, epsilon, fromIndex, &trace, [&told](std::int32_t k) { told.push_back(k); });
    const series::Both<Real> plain = series::sumAsWritten(p, epsilon, fromIndex);
    ASSERT_EQ(bitsOfReal(traced.meanX.value), bitsOfReal(plain.meanX.value));
    ASSERT_EQ(bitsOfReal(traced.meanX2.value), bitsOfReal(plain.meanX2.value));
    ASSERT_EQ(traced.meanX.passes, plain.meanX.passes);
    ASSERT_EQ(traced.meanX2.passes, plain.meanX2.passes);

    const auto &points = trace.points();
    ASSERT_LE(points.size(), series::Trace<Real>::kCapacity);
    std::vector<std::int32_t> pointIndices;
    for (const auto &point : points)
        pointIndices.push_back(point.k);
    // Every point taken was told; the ones dropped later were told too.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_TRUE(std::includes(told.begin(), told.end(), pointIndices.begin(), pointIndices.end()));

    const Real one = fromIndex(1);
    const Real q = one - p;
    Real d = one;
    Real s1 = one;
    Real s2 = one;
    std::int32_t k = 1;
    std::int32_t lastIndex1 = 0;
    std::size_t next = 0;
    const auto compare = [&] {
        if (next < points.size() && points[next].k == k) {
            SCOPED_TRACE("k = " + std::to_string(k));
            EXPECT_EQ(bitsOfReal(points[next].s1), bitsOfReal(s1));
            EXPECT_EQ(bitsOfReal(points[next].s2), bitsOfReal(s2));
            ++next;
        }
    };
    compare();
    for (;;) {
        ++k;
        d = d * q;
        const Real kf = fromIndex(k);
        const Real t1 = kf * d;
        const Real t2 = t1 * kf;
        if (lastIndex1 == 0)
            s1 = s1 + t1;
        s2 = s2 + t2;
        compare();
        if (lastIndex1 == 0 && t1 < epsilon)
            lastIndex1 = k;
        if (lastIndex1 != 0 && t2 < epsilon)
            break;
    }
    EXPECT_EQ(next, points.size()) << "a point at no pass of the loop";
    EXPECT_EQ(trace.meanXEnd().k, lastIndex1);
    EXPECT_EQ(bitsOfReal(trace.meanXEnd().sum), bitsOfReal(s1));
    EXPECT_EQ(trace.meanX2End().k, k);
    EXPECT_EQ(bitsOfReal(trace.meanX2End().sum), bitsOfReal(s2));
    // The points cover the run: the last lies within one spacing of the end.
    if (points.size() >= 2) {
        EXPECT_LE(k - points.back().k, points[1].k - points[0].k);
    }
}

// The press's trace, the way the press runs (the x87 loop, or the software
// type's passes on numbers taken apart), for p across the range, with
// spacings that put a point on the pass where a series ends.
TEST_F(MomentsTest, TraceHoldsTheLoopsOwnSumsAtItsPoints)
{
    const auto fromInt = [](std::int32_t k) { return extendedFromInt(k); };
    for (const char *text : {"0.3", "0.01", "0.0001", "0.5", "0.9", "1", "1.5", "0.123456789", "0.0000276"}) {
        SCOPED_TRACE(text);
        const Extended p = dec(text);
        const Moments plain = bothMoments(p);
        const SumTrace made = traceFor(p);
        std::vector<std::int32_t> spacings = {made.next(), 1, 7};
        for (std::int32_t end : {plain.meanX.passes + 1, plain.meanX2.passes + 1})
            spacings.insert(spacings.end(), {end, end - 1});
        for (std::int32_t spacing : spacings) {
            SCOPED_TRACE("spacing " + std::to_string(spacing));
            expectTraceIsTheLoop(p, SeriesEpsilon, fromInt, spacing);
        }
    }
}

// The press's own trace: its results are the untraced ones, and a run of
// any length ends with between 128 and 256 points spread over it.
TEST_F(MomentsTest, PressTraceSpreadsAFewHundredPointsOverTheRun)
{
    for (const char *text : {"0.01", "0.0001", "0.000001", "0.0000276", "0.00123"}) {
        SCOPED_TRACE(text);
        const Extended p = dec(text);
        int calls = 0;
        SumTrace trace = traceFor(p);
        const Moments traced = bothMoments(p, trace, [&calls](std::int32_t) { ++calls; });
        const Moments plain = bothMoments(p);
        EXPECT_TRUE(sameBits(traced.meanX2.value, plain.meanX2.value));
        EXPECT_GE(trace.points().size(), 100U);
        EXPECT_LE(trace.points().size(), SumTrace::kCapacity);
        // Progress is told at every point, and no more than twice that.
        EXPECT_LE(calls, 2 * static_cast<int>(SumTrace::kCapacity));
        const double expected = expectedTerms(p);
        const double actual = trace.meanX2End().k;
        EXPECT_NEAR(expected, actual, actual * 0.01);
    }
}

// The software type's windowed passes and general ones, with thresholds
// that drive the values out of the window in either series.
TEST_F(MomentsTest, SoftwareTraceHoldsTheLoopsOwnSums)
{
    const auto fromInt = [](std::int32_t k) { return SoftExtended::fromInt(k); };
    const auto power = [](int e) { return SoftExtended::fromBits(static_cast<std::uint16_t>(16383 + e), 1ULL << 63); };
    const SoftExtended oneE7 = SoftExtended::fromBits(0x3FE7, 0xD6BF94D5E57A42BCULL); // SeriesEpsilon
    for (SoftExtended p : {SoftExtended::fromBits(0x3FFE, 0xC000000000000000ULL), SoftExtended::fromBits(0x3FF8, ~0ULL),
             SoftExtended::fromInt(1), SoftExtended::fromInt(2)}) {
        for (SoftExtended threshold : {oneE7, power(-7990), power(-8000), power(-9000)}) {
            SCOPED_TRACE(std::to_string(p.signExp()) + " below " + std::to_string(threshold.signExp()));
            for (std::int32_t spacing : {1, 3, 64})
                expectTraceIsTheLoop(p, threshold, fromInt, spacing);
        }
    }
}

#if VARIANZA_X87_SERIES

// The x87 loop (x87series.cpp) against the loop as written, through the
// same series::sumBoth the press calls.
class MomentsX87LoopTest : public test::CoreTest {
protected:
    static series::Both<long double> fast(long double p, long double epsilon)
    {
        return series::sumBoth(p, epsilon, [](std::int32_t k) { return static_cast<long double>(k); });
    }

    static series::Both<long double> written(long double p, long double epsilon)
    {
        return series::sumAsWritten(p, epsilon, [](std::int32_t k) { return static_cast<long double>(k); });
    }

    static void expectSame(long double p, long double epsilon)
    {
        SCOPED_TRACE(test::describe(p) + " below " + test::describe(epsilon));
        clearFpFlags();
        const series::Both<long double> a = fast(p, epsilon);
        EXPECT_EQ(raisedFpFlags(), 0U);
        // Nor underflow, which the program does not read but the kernel's
        // float store would raise outside its range.
        EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW), 0);
        const series::Both<long double> b = written(p, epsilon);
        EXPECT_EQ(a.meanX.passes, b.meanX.passes);
        EXPECT_EQ(a.meanX2.passes, b.meanX2.passes);
        EXPECT_TRUE(sameBits(a.meanX.value, b.meanX.value));
        EXPECT_TRUE(sameBits(a.meanX2.value, b.meanX2.value));
    }

    // The terms of pass k, computed as the loop computes them.
    static std::pair<long double, long double> terms(long double p, std::int32_t k)
    {
        const long double q = 1.0L - p;
        long double d = 1.0L;
        for (std::int32_t i = 2; i <= k; ++i)
            d = d * q;
        const auto kf = static_cast<long double>(k);
        const long double t1 = kf * d;
        return {t1, t1 * kf};
    }
};

// Thousands of p from 2^-14 to just below 1, every binade alike, and the
// ends of the range the x87 loop takes.
TEST_F(MomentsX87LoopTest, MatchesTheLoopAsWrittenAcrossP)
{
    std::mt19937_64 random(20261216);
    std::vector<long double> ps = {0.5L, 0x1p-14L, 1.0L - 0x1p-64L, 1.0L - 0x1p-63L, 0.75L, 0x1.8p-8L};
    for (int i = 0; i < 3000; ++i) {
        const auto exponent = static_cast<std::uint16_t>(16383 - 14 + random() % 14);
        ps.push_back(extendedFromBits({exponent, random() | (1ULL << 63)}));
    }
    for (long double p : ps) {
        ASSERT_TRUE(series::x87::inRange(p, SeriesEpsilon)) << test::describe(p);
        expectSame(p, SeriesEpsilon);
    }
}

// Where the x87 loop does not go, the loop as written answers: p >= 1, and
// p or thresholds outside the range where its float pre-test is safe.
TEST_F(MomentsX87LoopTest, LeavesTheRestToTheLoopAsWritten)
{
    for (long double p : {1.0L, 1.0L + 0x1p-63L, 1.5L, 2.0L, 1e300L}) {
        EXPECT_FALSE(series::x87::inRange(p, SeriesEpsilon));
        expectSame(p, SeriesEpsilon);
    }
    EXPECT_TRUE(series::x87::inRange(0x1p-40L, SeriesEpsilon));
    EXPECT_FALSE(series::x87::inRange(0x1p-40L * (1.0L - 0x1p-64L), SeriesEpsilon));
    EXPECT_FALSE(series::x87::inRange(0.5L, 0x1p-40L * (1.0L - 0x1p-64L)));
    EXPECT_FALSE(series::x87::inRange(0.5L, 1.0L));
    EXPECT_FALSE(series::x87::inRange(-0.5L, SeriesEpsilon));
    EXPECT_FALSE(series::x87::inRange(0.5L, -SeriesEpsilon));
    // Thresholds on either side of the x87 loop's range give the same bits.
    for (long double epsilon : {0x1p-40L, 0x1p-41L, 0x1p-10L, 0.999L, 1.0L})
        expectSame(0.01L, epsilon);
}

// A term equal to the threshold goes on, one an ulp below it stops; the
// float pre-test cannot tell them apart, the exact comparison must. The
// thresholds are terms of the pass where either series ends and their
// neighbours, so that both loops meet them.
TEST_F(MomentsX87LoopTest, TermsAtTheThresholdAreComparedExactly)
{
    std::mt19937_64 random(7);
    std::vector<long double> ps = {0.5L, 0.1L, 0.3L, 0.9L};
    for (int i = 0; i < 100; ++i)
        ps.push_back(
            extendedFromBits({static_cast<std::uint16_t>(16383 - 10 + random() % 10), random() | (1ULL << 63)}));
    int ties = 0;
    for (long double p : ps) {
        const series::Both<long double> plain = written(p, SeriesEpsilon);
        for (const auto &[k, second] : {std::pair {plain.meanX.passes + 1, false}, {plain.meanX2.passes + 1, true}}) {
            const auto [t1, t2] = terms(p, k);
            const long double term = second ? t2 : t1;
            for (long double epsilon :
                {term, std::nextafter(term, 0.0L), std::nextafter(term, 1.0L), std::nextafter(term * 0x1p-24L, 1.0L)})
                expectSame(p, epsilon);
            // The term equal to the threshold does not end its series.
            const series::Both<long double> tie = fast(p, term);
            const std::int32_t passes = second ? tie.meanX2.passes : tie.meanX.passes;
            EXPECT_GT(passes, k - 1) << test::describe(p);
            ties += passes > k - 1;
        }
    }
    EXPECT_EQ(ties, 2 * static_cast<int>(ps.size()));
}

#endif

} // namespace
} // namespace varianza
