// Measures the smallest p whose MeanX2 series ends within the 32-bit term
// index, by bisection on the pass count. MeanX2 is the longer of the two
// series at every p, so its border is the program's. The loop below is
// MeanX2's own, with a 64-bit counter so that it can run past the border;
// the counter enters the products as the same exact extended integer.
//
//   series_border [steps]   (each step sums up to about 2^31 terms)

#include "core/fpenv.h"
#include "core/moments.h"
#include "core/numtext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using varianza::Extended;

// Passes of MeanX2 at p, or limit + 1 once it is clear the series goes on past limit.
std::int64_t meanX2Passes(Extended p, std::int64_t limit)
{
    const Extended one = varianza::extendedFromInt(1);
    const Extended q = one - p;
    Extended d = one;
    Extended t;
    std::int64_t k = 1;
    do {
        ++k;
        if (k - 1 > limit)
            return limit + 1;
        d = d * q;
        const Extended kf = varianza::extendedFromUnsigned(static_cast<std::uint64_t>(k));
        t = kf * d;
        t = t * kf;
    } while (!(t < varianza::SeriesEpsilon));
    return k - 1;
}

} // namespace

int main(int argc, char **argv)
{
    varianza::initFloatingPointMode();
    const int steps = argc > 1 ? std::atoi(argv[1]) : 24;
    // The index k reaches passes + 1, so at most INT32_MAX - 1 passes fit.
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max() - 1;

    Extended low = *varianza::parseExtended("2.7e-8", '.');  // too small
    Extended high = *varianza::parseExtended("2.8e-8", '.'); // fits
    for (int i = 0; i < steps; ++i) {
        const Extended middle = (low + high) / varianza::extendedFromInt(2);
        const std::int64_t passes = meanX2Passes(middle, limit);
        std::printf(
            "p = %s: %s\n", varianza::formatGeneral(middle, '.').c_str(), passes > limit ? "too many terms" : "fits");
        std::fflush(stdout);
        (passes > limit ? low : high) = middle;
    }
    std::printf("border between %s and %s\n", varianza::formatGeneral(low, '.').c_str(),
        varianza::formatGeneral(high, '.').c_str());
    const Extended accepted = varianza::kSmallestProbability;
    std::printf("smallest accepted p %s: %lld passes of MeanX2 (limit %lld)\n",
        varianza::formatGeneral(accepted, '.').c_str(), static_cast<long long>(meanX2Passes(accepted, limit)),
        static_cast<long long>(limit));
    return 0;
}
