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

// The two bare sums (before the multiplication by p) and the index k of the
// last pass of each loop. indexRanOut: the loop needed a pass past the
// largest 32-bit index and stopped at k == INT32_MAX, with no sums.
struct Sums {
    long double s1;
    long double s2;
    std::int32_t lastIndex1;
    std::int32_t lastIndex2;
    bool indexRanOut;
};

// 2^-40 <= p < 1 and 2^-40 <= epsilon < 1, judged on the bits, so that no
// flag is raised: there every term lies between 2^-104 and 2^80, well
// inside the range of a float (see x87series.cpp).
bool inRange(long double p, long double epsilon);

// Both series for q = 1 - p.
Sums sumBoth(long double q, long double epsilon);

#endif

} // namespace varianza::series::x87
