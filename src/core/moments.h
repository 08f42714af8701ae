#pragma once

// The two moments of the number of trials X up to the first success of an
// event of probability p, each summed term by term as a power series in
// q = 1 - p until a term falls below SeriesEpsilon:
//
//   MeanX(p)  = p * sum k   * q^(k-1),  k = 1, 2, ...   (tends to 1/p)
//   MeanX2(p) = p * sum k^2 * q^(k-1),  k = 1, 2, ...   (tends to (2-p)/p^2)
//
// The sums stop short of the closed forms, and the results show it:
//
//   MeanX(0.5)  -> 1.9999999701976776123 (2 - 2^-25), 29 passes
//   MeanX2(0.5) -> 5.9999999600986484438, 34 passes
//   MeanX(1)    -> 1 exactly, 1 pass;  MeanX2(1) -> 1 exactly, 1 pass
//   MeanX(1.5)  -> 0;  MeanX2(1.5) -> -1.5  (q < 0: the first term is negative)
//
// The term index is a 32-bit integer. Below kSmallestProbability the series
// would need more terms than it can count (and p = 0 never stops), so both
// routines refuse such p before summing anything, and a NaN with them (it
// compares false). Should a series still run out of indices, the loop
// refuses it too rather than wrap the index around (series::nextIndex).

#include "extended.h"
#include "series.h"

#include <cstdint>

namespace varianza {

// The extended value nearest to 1e-7, about 1.5e-27 below it.
inline const Extended SeriesEpsilon = extendedFromBits({0x3FE7, 0xD6BF94D5E57A42BCULL});

// The smallest p whose two series both end within the 32-bit term index: the
// extended value nearest to 2.76e-8. Measured with bench/series_border.cpp
// (docs/performance.md, "Very small p"): MeanX2 at this p makes
// 2,140,833,965 passes, below 2^31 - 1.
inline const Extended kSmallestProbability = extendedFromBits({0x3FE5, 0xED150AB6E4C46A72ULL});

// A truncated sum and its loop passes, the first term (k = 1) not counted.
using SeriesSum = series::Sum<Extended>;

// Both moments of one press in one loop (series.h). The two series share q,
// the powers q^(k-1) and the products k*q^(k-1), so they are computed once;
// every value and pass count is bit-identical to summing the two series one
// after the other, and no operation runs that they would not run.
using Moments = series::Both<Extended>;
Moments bothMoments(Extended p);

// The running sums of a press (series::Trace): the bare sums of both series
// at a few hundred term indices spread over the whole run, in the press's
// own arithmetic.
using SumTrace = series::Trace<Extended>;

// Told the term index reached at each of the trace's points, from the
// thread that sums.
using SumProgress = series::Progress<std::int32_t>;

// A trace whose points are spaced for the run at p: its series need about
// 2^5/p terms (20/p to 60/p), so the first spacing is the power of two near
// 1/(8p), and the run ends with between 128 and 256 points (a few more or
// fewer where the estimate is off by more than two).
SumTrace traceFor(Extended p);

// Both moments as bothMoments(p) gives them, bit for bit, the trace taking
// the running sums during the loop and progress told at each of its points.
Moments bothMoments(Extended p, SumTrace &trace, const SumProgress &progress = {});

// About how many terms MeanX2 (the longer series) takes at p, for telling
// how far a press has come: the solution of k^2 q^(k-1) = 1e-7 in double
// arithmetic, which is only an estimate (within a few terms), never part of
// a result. 1 for p >= 1.
double expectedTerms(Extended p);

// The nearest double (for drawing and estimates only; exact for the
// values whose significand fits 53 bits). Raises no flag the press reads:
// call it outside a press's arithmetic.
double approximateDouble(Extended value);

// Each moment on its own, taken from the same loop.
Extended MeanX(Extended p);
Extended MeanX2(Extended p);

SeriesSum meanXSeries(Extended p);
SeriesSum meanX2Series(Extended p);

// True when p is accepted by the series: p >= kSmallestProbability. A NaN
// is not; a p of 1 and beyond is, and its series end after one pass.
bool probabilityIsSummable(Extended p);

} // namespace varianza
