// Measures the smallest p whose MeanX2 series ends within the 32-bit term
// index, by bisection on the pass count. MeanX2 is the longer of the two
// series at every p, so its border is the program's. The loop is the
// press's own, with a 64-bit index so that it can run past the border.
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

// Passes of MeanX2 at p: the loop of a press (series.h) with a 64-bit index,
// which enters the products as the same exact extended integer.
std::int64_t meanX2Passes(Extended p)
{
    return varianza::series::sumBoth<std::int64_t>(p, varianza::SeriesEpsilon, [](std::int64_t k) {
        return varianza::extendedFromUnsigned(static_cast<std::uint64_t>(k));
    }).meanX2.passes;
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
        const std::int64_t passes = meanX2Passes(middle);
        std::printf(
            "p = %s: %s\n", varianza::formatGeneral(middle, '.').c_str(), passes > limit ? "too many terms" : "fits");
        std::fflush(stdout);
        (passes > limit ? low : high) = middle;
    }
    std::printf("border between %s and %s\n", varianza::formatGeneral(low, '.').c_str(),
        varianza::formatGeneral(high, '.').c_str());
    const Extended accepted = varianza::kSmallestProbability;
    std::printf("smallest accepted p %s: %lld passes of MeanX2 (limit %lld)\n",
        varianza::formatGeneral(accepted, '.').c_str(), static_cast<long long>(meanX2Passes(accepted)),
        static_cast<long long>(limit));
    return 0;
}
