#pragma once

// The loop of a press scheduled by hand for the x87 unit (x87series.cpp).
// It gives the bits and pass counts of the loop as written (series.h) for
// the p and thresholds that inRange() accepts; series::sumBoth takes it there
// and the loop as written everywhere else.
//
// Only GCC-compatible compilers on x86-64 get it, and only where Extended is
// the unit's own long double.

#include "extended.h"

#include <cstdint>

#if VARIANZA_NATIVE_EXTENDED && defined(__GNUC__) && defined(__x86_64__)
#define VARIANZA_X87_SERIES 1
#else
#define VARIANZA_X87_SERIES 0
#endif

namespace varianza::series::x87 {

#if VARIANZA_X87_SERIES

// Where the loop stands between two runs: the state at the head of the
// pass k under way, as the unit keeps it in its registers.
struct State {
    long double d; // q^(k-1), already computed for the pass k
    long double q;
    long double s1; // the bare sums (before the multiplication by p)
    long double s2;
    std::int32_t k;          // negative once the index ran out past INT32_MAX
    std::int32_t lastIndex1; // the last pass of MeanX, 0 while it runs
};

// 2^-40 <= p < 1 and 2^-40 <= epsilon < 1, judged on the bits, so that no
// flag is raised: there every term lies between 2^-104 and 2^80, well
// inside the range of a float (see x87series.cpp).
bool inRange(long double p, long double epsilon);

// The loop for q = 1 - p before its first pass (k = 2; the k = 1 term is in
// both sums).
State start(long double q);

// Runs the passes of both series whose index is at most limit (limit >= the
// pass under way), from where state stands and in the same frame whichever
// series is running; true once MeanX2 has ended too, with state.k its last
// pass. When it returns false, state stands at the head of pass limit + 1,
// or state.k is negative: the loop needed a pass past INT32_MAX.
bool run(State &state, long double epsilon, std::int32_t limit);

#endif

} // namespace varianza::series::x87
