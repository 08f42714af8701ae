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
//
// A press looks into its running sums through a Trace: every way runs its
// passes in stretches that end at the trace's next term index, where the
// trace takes the two sums as they stand and whoever follows the press is
// told how far it has come (Progress). The passes themselves are the same
// passes; only the test that already ends a stretch (the index, or the
// window) meets a nearer limit. Every way ends with the last term and bare
// sum of each series, from which sumBoth gives the trace its ends and makes
// the results.

#include "errors.h"
#include "softextended.h"
#include "x87series.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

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

// The running sums of a press at term indices spread evenly over the whole
// run, whatever its length: the first kCapacity multiples of a spacing;
// when they are full, every second one is dropped and the spacing doubles,
// so that a run of any length keeps between kCapacity/2 and kCapacity
// points, a few hundred. The sums are the loop's own bare sums (before the
// multiplication by p) after the term of that index; MeanX's stays at its
// last value once it has ended.
template <typename Real, typename Index = std::int32_t>
class Trace {
public:
    struct Point {
        Index k;
        Real s1; // sum of k*q^(k-1) up to k, or up to MeanX's last term
        Real s2; // sum of k^2*q^(k-1) up to k
    };
    struct End {
        Index k; // the last term of the series
        Real sum;
    };

    static constexpr std::size_t kCapacity = 256;

    // spacing: the first distance between points, a power of two best
    // chosen so that the run fills about kCapacity of them (moments.h).
    explicit Trace(Index spacing = 1)
        : m_spacing(spacing < 1 ? 1 : spacing)
        , m_next(m_spacing)
    {
    }

    // The next term index at which the sums are taken.
    Index next() const { return m_next; }

    // The two sums after the term next(), where the loop stands.
    void take(const Real &s1, const Real &s2)
    {
        const Index k = m_next;
        m_points[m_count++] = {k, s1, s2};
        if (m_count == kCapacity) {
            // Keep the points at the multiples of twice the spacing.
            for (std::size_t i = 1; i < kCapacity; i += 2)
                m_points[i / 2] = m_points[i];
            m_count = kCapacity / 2;
            m_spacing *= 2;
        }
        // Beyond the last index the loop refuses to go on, and stops there.
        m_next = k > std::numeric_limits<Index>::max() - m_spacing ? std::numeric_limits<Index>::max() : k + m_spacing;
    }

    void finish(const End &meanX, const End &meanX2)
    {
        m_meanXEnd = meanX;
        m_meanX2End = meanX2;
    }

    std::span<const Point> points() const { return {m_points.data(), m_count}; }
    const End &meanXEnd() const { return m_meanXEnd; }
    const End &meanX2End() const { return m_meanX2End; }

private:
    Index m_spacing;
    Index m_next;
    // In place: a press allocates nothing for its trace.
    std::array<Point, kCapacity> m_points {};
    std::size_t m_count = 0;
    End m_meanXEnd {};
    End m_meanX2End {};
};

// Told the term index of each of the trace's points as the run passes it,
// from the thread that sums: how far a press has come.
template <typename Index = std::int32_t>
using Progress = std::function<void(Index)>;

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

// What a run of both series leaves: the last term and the bare sum of each.
template <typename Real, typename Index>
struct Ends {
    typename Trace<Real, Index>::End meanX;
    typename Trace<Real, Index>::End meanX2;
};

// The results of a run: each bare sum times p, and its passes.
template <typename Real, typename Index>
Both<Real, Index> resultOf(Real p, const Ends<Real, Index> &ends)
{
    return {{p * ends.meanX.sum, ends.meanX.k - 1}, {p * ends.meanX2.sum, ends.meanX2.k - 1}};
}

// Where a run stops on its way: at each of the trace's points, where the
// trace takes the two sums and whoever follows the press is told the index;
// without a trace, nowhere before the last index there is.
template <typename Real, typename Index>
class Stops {
public:
    Stops(Trace<Real, Index> *trace, const Progress<Index> &progress)
        : m_trace(trace)
        , m_progress(progress)
    {
    }

    // The index a stretch of passes runs to.
    Index limit() const { return m_trace != nullptr ? m_trace->next() : std::numeric_limits<Index>::max(); }

    // The loop has run its passes up to limit() and needs more.
    void reached(const Real &s1, const Real &s2) const
    {
        const Index k = limit();
        // It needs a pass past the last index (without a trace, the only
        // limit).
        if (k == std::numeric_limits<Index>::max() || m_trace == nullptr)
            refuseProbabilityTooSmall();
        m_trace->take(s1, s2);
        if (m_progress)
            m_progress(k);
    }

private:
    Trace<Real, Index> *m_trace;
    const Progress<Index> &m_progress;
};

// How a stretch of passes ended: with the series, at its limit, or short of
// it for a reason of the way it runs (the values left the window it runs in).
enum class Stretch { kEnded, kAtLimit, kOutOfWindow };

// The end of a stretch of passBoth or passSecond up to limit, which said
// whether the series ended.
template <typename LoopT, typename Index>
Stretch stretchOf(bool ended, const LoopT &loop, Index limit)
{
    return ended ? Stretch::kEnded : loop.k == limit ? Stretch::kAtLimit : Stretch::kOutOfWindow;
}

// Runs runTo(loop, limit) (the passes up to the index limit) stretch after
// stretch, stopping at the end of each (Stops); true once the series has
// ended, false when it left its window. sums(loop) gives the two bare sums
// as Reals.
template <typename Real, typename Index, typename LoopT, typename RunTo, typename Sums>
bool inStretches(LoopT &loop, const Stops<Real, Index> &stops, RunTo runTo, Sums sums)
{
    for (;;) {
        switch (runTo(loop, stops.limit())) {
        case Stretch::kEnded:
            return true;
        case Stretch::kOutOfWindow:
            return false;
        case Stretch::kAtLimit:
            break;
        }
        const auto [s1, s2] = sums(loop);
        stops.reached(s1, s2);
    }
}

template <typename Real, typename Index>
std::pair<Real, Real> sumsOf(const Loop<Real, Index> &loop)
{
    return {loop.s1, loop.s2};
}

template <typename Index>
std::pair<SoftExtended, SoftExtended> sumsOf(const Loop<Windowed, Index> &loop)
{
    return {putTogether(loop.s1), putTogether(loop.s2)};
}

// MeanX and MeanX2 together in stretches, with the general operations of
// Real: the loop as written, with the stops' limits added to its passes'
// own. Runs until MeanX has ended.
template <typename Real, typename Index, typename FromIndex>
void firstInStretches(Loop<Real, Index> &loop, FromIndex fromIndex, const Stops<Real, Index> &stops)
{
    inStretches(
        loop, stops,
        [&](Loop<Real, Index> &l, Index limit) {
            return stretchOf(passBoth(l, fromIndex, [limit](const auto &at) { return at.k < limit; }), l, limit);
        },
        [](const Loop<Real, Index> &l) { return sumsOf(l); });
}

// MeanX2 alone, the same way, until it has ended.
template <typename Real, typename Index, typename FromIndex>
void secondInStretches(Loop<Real, Index> &loop, FromIndex fromIndex, const Stops<Real, Index> &stops)
{
    inStretches(
        loop, stops,
        [&](Loop<Real, Index> &l, Index limit) {
            return stretchOf(passSecond(l, fromIndex, [limit](const auto &at) { return at.k < limit; }), l, limit);
        },
        [](const Loop<Real, Index> &l) { return sumsOf(l); });
}

// Both series with the general operations of Real.
template <typename Index, typename Real, typename FromIndex>
Ends<Real, Index> generalSums(Real p, Real epsilon, FromIndex fromIndex, const Stops<Real, Index> &stops)
{
    Loop<Real, Index> loop = start<Real, Index>(p, epsilon, fromIndex);
    firstInStretches(loop, fromIndex, stops);
    const typename Trace<Real, Index>::End meanX {loop.k, loop.s1};
    secondInStretches(loop, fromIndex, stops);
    return {meanX, {loop.k, loop.s2}};
}

// SoftExtended's loop. For 0 < p < 1 every value in the loop is a positive
// normal number, and while they stay well inside the range (for every p the
// program sums, to the end) the passes run on the values taken apart. Values
// that leave that window, and p for which q is not such a number (p >= 1),
// go on with the general operations from where the loop stands. Both give
// the same bits and raise no flag inside the window.
template <typename Index, typename FromIndex>
Ends<SoftExtended, Index> softSums(
    SoftExtended p, SoftExtended epsilon, FromIndex fromIndex, const Stops<SoftExtended, Index> &stops)
{
    using Apart = Loop<Windowed, Index>;
    Loop<SoftExtended, Index> loop = start<SoftExtended, Index>(p, epsilon, fromIndex);
    const bool windowed = isSafe(loop.q) && isSafe(loop.epsilon);
    const auto fromIndexApart = [](Index k) { return Windowed {soft::positiveFromIndex(k)}; };
    const auto sumsApart = [](const Apart &l) { return sumsOf(l); };

    bool firstEnded = false;
    if (windowed) {
        Apart apart = takeApart(loop);
        firstEnded = inStretches(
            apart, stops,
            [&](Apart &l, Index limit) {
                const bool ended = passBoth(l, fromIndexApart, [limit](const auto &at) {
                    return at.k < limit && isSafe(at.d.v) && isSafe(at.s1.v) && isSafe(at.s2.v);
                });
                return stretchOf(ended, l, limit);
            },
            sumsApart);
        loop = putTogether(apart);
    }
    if (!firstEnded)
        firstInStretches(loop, fromIndex, stops);
    const typename Trace<SoftExtended, Index>::End meanX {loop.k, loop.s1};

    // d, s2 and t2 may have left the window in the general passes above.
    bool secondEnded = false;
    if (windowed && isSafe(loop.d) && isSafe(loop.s2) && isSafe(loop.t2)) {
        Apart apart = takeApart(loop);
        secondEnded = inStretches(
            apart, stops,
            [&](Apart &l, Index limit) {
                const bool ended = passSecond(l, fromIndexApart,
                    [limit](const auto &at) { return at.k < limit && isSafe(at.d.v) && isSafe(at.s2.v); });
                return stretchOf(ended, l, limit);
            },
            sumsApart);
        loop = putTogether(apart);
    }
    if (!secondEnded)
        secondInStretches(loop, fromIndex, stops);
    return {meanX, {loop.k, loop.s2}};
}

#if VARIANZA_X87_SERIES
// The loop scheduled for the x87 unit, for the p and thresholds it accepts.
template <typename FromIndex>
Ends<long double, std::int32_t> x87Sums(
    long double p, long double epsilon, FromIndex fromIndex, const Stops<long double, std::int32_t> &stops)
{
    x87::State state = x87::start(fromIndex(1) - p);
    inStretches(
        state, stops,
        [epsilon](x87::State &s, std::int32_t limit) {
            // A run that has not ended stands at the head of the pass
            // limit + 1, or past the last index (its index negative) when
            // that was its limit.
            return x87::run(s, epsilon, limit) ? Stretch::kEnded : Stretch::kAtLimit;
        },
        [](const x87::State &s) {
            return std::pair {s.s1, s.s2};
        });
    return {{state.lastIndex1, state.s1}, {state.k, state.s2}};
}
#endif

// Both series, run the fastest way the type allows.
template <typename Index, typename Real, typename FromIndex>
Ends<Real, Index> bareSums(Real p, Real epsilon, FromIndex fromIndex, const Stops<Real, Index> &stops)
{
#if VARIANZA_X87_SERIES
    if constexpr (std::is_same_v<Real, long double> && std::is_same_v<Index, std::int32_t>) {
        if (x87::inRange(p, epsilon))
            return x87Sums(p, epsilon, fromIndex, stops);
    }
#endif
    if constexpr (std::is_same_v<Real, SoftExtended>)
        return softSums<Index>(p, epsilon, fromIndex, stops);
    else
        return generalSums<Index>(p, epsilon, fromIndex, stops);
}

} // namespace detail

// The loop exactly as it reads, for any Real. fromIndex gives the exact Real
// of an index; epsilon is the stop threshold.
template <typename Index = std::int32_t, typename Real, typename FromIndex>
Both<Real, Index> sumAsWritten(Real p, Real epsilon, FromIndex fromIndex)
{
    detail::Loop<Real, Index> loop = detail::start<Real, Index>(p, epsilon, fromIndex);
    detail::passBoth(loop, fromIndex, detail::kEverywhere);
    const typename Trace<Real, Index>::End meanX {loop.k, loop.s1};
    detail::passSecond(loop, fromIndex, detail::kEverywhere);
    return detail::resultOf(p, detail::Ends<Real, Index> {meanX, {loop.k, loop.s2}});
}

// The loop of a press, run the fastest way the type allows. With a trace,
// the trace takes the running sums at its indices (Trace) during the run and
// the last term and sum of each series at its end, and progress is told
// each of those indices.
template <typename Index = std::int32_t, typename Real, typename FromIndex>
Both<Real, Index> sumBoth(Real p, Real epsilon, FromIndex fromIndex, Trace<Real, Index> *trace = nullptr,
    const std::type_identity_t<Progress<Index>> &progress = {})
{
    const detail::Ends<Real, Index> ends = detail::bareSums<Index>(p, epsilon, fromIndex, {trace, progress});
    if (trace != nullptr)
        trace->finish(ends.meanX, ends.meanX2);
    return detail::resultOf(p, ends);
}

} // namespace series
} // namespace varianza
