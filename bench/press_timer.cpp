// The time of one press at p = 0,0001 and p = 0,000001, with nothing but the
// core and the C++ library, so that it runs wherever the core does: on Linux,
// and built for Windows, under wine. scripts/test-windows runs both and
// reports their ratio, the cost of the Windows build and of wine on the same
// processor; scripts/web bench runs it in the browser, built to
// WebAssembly, beside the native one.
//
//   varianza_press_timer    -> "0,0001 <microseconds>" and "0,000001 <microseconds>"
//
// Each figure is the fastest of several rounds of presses, the one least
// disturbed by the rest of the machine.

#include "core/calculation.h"
#include "core/fpenv.h"
#include "core/numtext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

double fastestPressMicroseconds(varianza::Extended p, int pressesPerRound, int rounds)
{
    double fastest = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int press = 0; press < pressesPerRound; ++press) {
            // Through a compiler barrier, not a volatile copy, which the
            // software extended type (a class) cannot be: the press is
            // neither hoisted out of the loop nor dropped as unused.
            varianza::Extended input = p;
            varianza::settle(input);
            varianza::ResultTriple results = varianza::computeResults(input);
            varianza::settle(results);
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count() / pressesPerRound);
    }
    return fastest;
}

} // namespace

int main()
{
    varianza::initFloatingPointMode();
    const varianza::Extended one = varianza::extendedFromInt(1);
    std::printf("0,0001 %.1f\n", fastestPressMicroseconds(varianza::scaleByPowerOfTen(one, -4), 200, 15));
    std::printf("0,000001 %.1f\n", fastestPressMicroseconds(varianza::scaleByPowerOfTen(one, -6), 4, 15));
    return 0;
}
