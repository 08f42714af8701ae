// The cost of a press against the floor set by the hardware.
//
// Every pass of the longer series (MeanX2) extends one chain of dependent
// extended multiplications, d <- d*q, so no press can be faster than a chain
// of as many dependent multiplications. The benchmark measures both in the
// same run and reports their ratio.
//
// It also times the loop as written (series.h), which the press runs where
// the hand-scheduled x87 loop does not. On x86 it runs the loop of a press
// once with the native long double and once with SoftExtended, the software
// type other processors use, and reports how much slower the software one
// is, and how much its passes on numbers taken apart save.

#include "core/calculation.h"
#include "core/fpenv.h"
#include "core/moments.h"
#include "core/numtext.h"
#include "core/series.h"
#include "core/softextended.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using varianza::Extended;

const Extended kP4 = varianza::scaleByPowerOfTen(varianza::extendedFromInt(1), -4);
const Extended kP6 = varianza::scaleByPowerOfTen(varianza::extendedFromInt(1), -6);

Extended probability(std::int64_t exponent)
{
    return exponent == 4 ? kP4 : kP6;
}

void BM_Press(benchmark::State &state)
{
    const Extended p = probability(state.range(0));
    for (auto _ : state) {
        Extended input = p;
        benchmark::DoNotOptimize(input);
        varianza::ResultTriple r = varianza::computeResults(input);
        benchmark::DoNotOptimize(r);
    }
    state.counters["passes"] = varianza::meanX2Series(p).passes;
}

// The loop as written (series.h), which the press runs where the x87 loop
// cannot: both series summed with the compiler's own code.
void BM_PressAsWritten(benchmark::State &state)
{
    const Extended p = probability(state.range(0));
    for (auto _ : state) {
        Extended input = p;
        benchmark::DoNotOptimize(input);
        auto both = varianza::series::sumAsWritten(
            input, varianza::SeriesEpsilon, [](std::int32_t k) { return varianza::extendedFromInt(k); });
        benchmark::DoNotOptimize(both);
    }
}

// d <- d*q, each product waiting for the one before.
void multiplyChain(Extended q, std::int32_t length)
{
    Extended d = varianza::extendedFromInt(1);
    Extended factor = q;
    benchmark::DoNotOptimize(factor);
    for (std::int32_t i = 0; i < length; ++i)
        d = d * factor;
    benchmark::DoNotOptimize(d);
}

// As many dependent multiplications as MeanX2 makes passes at this p.
void BM_MultiplyChain(benchmark::State &state)
{
    const Extended p = probability(state.range(0));
    const std::int32_t passes = varianza::meanX2Series(p).passes;
    const Extended q = varianza::extendedFromInt(1) - p;
    for (auto _ : state)
        multiplyChain(q, passes);
}

// The longest press there is: p at the smallest accepted value, about
// 2.14e9 passes of MeanX2.
void BM_LongestPress(benchmark::State &state)
{
    for (auto _ : state) {
        Extended input = varianza::kSmallestProbability;
        benchmark::DoNotOptimize(input);
        varianza::ResultTriple r = varianza::computeResults(input);
        benchmark::DoNotOptimize(r);
    }
}

// The press and its chain timed alternately, so that a load on the machine
// falls on both alike; press/chain is the median of the per-round ratios.
// On a shared machine the rounds split in two: most show the press at the
// chain's pace, and some, where another program held the same core, show it
// slowed far more than the chain (the press uses more of the core). The
// tenth percentile, quiet, is the ratio of the undisturbed rounds.
void BM_PressOverChain(benchmark::State &state)
{
    const Extended p = probability(state.range(0));
    const std::int32_t passes = varianza::meanX2Series(p).passes;
    const Extended q = varianza::extendedFromInt(1) - p;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        multiplyChain(q, passes);
        const auto middle = std::chrono::steady_clock::now();
        Extended input = p;
        benchmark::DoNotOptimize(input);
        varianza::ResultTriple r = varianza::computeResults(input);
        benchmark::DoNotOptimize(r);
        const auto end = std::chrono::steady_clock::now();
        ratios.push_back(std::chrono::duration<double>(end - middle).count()
            / std::chrono::duration<double>(middle - start).count());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["press/chain"] = ratios[ratios.size() / 2];
    state.counters["quiet"] = ratios[ratios.size() / 10];
}

#if VARIANZA_NATIVE_EXTENDED
// Both series of a press, one type against the other on the same operands.
varianza::SoftExtended soft(long double value)
{
    const varianza::ExtendedBits bits = varianza::bitsOf(value);
    return varianza::SoftExtended::fromBits(bits.signExp, bits.significand);
}

auto nativeSums(long double p)
{
    return varianza::series::sumBoth(
        p, varianza::SeriesEpsilon, [](std::int32_t k) { return static_cast<long double>(k); });
}

auto softSums(varianza::SoftExtended p)
{
    return varianza::series::sumBoth(
        p, soft(varianza::SeriesEpsilon), [](std::int32_t k) { return varianza::SoftExtended::fromInt(k); });
}

// SoftExtended's loop as written, every pass with its general operations.
auto softSumsAsWritten(varianza::SoftExtended p)
{
    return varianza::series::sumAsWritten(
        p, soft(varianza::SeriesEpsilon), [](std::int32_t k) { return varianza::SoftExtended::fromInt(k); });
}

void BM_SeriesNative(benchmark::State &state)
{
    const long double p = probability(state.range(0));
    for (auto _ : state) {
        long double input = p;
        benchmark::DoNotOptimize(input);
        auto both = nativeSums(input);
        benchmark::DoNotOptimize(both);
    }
}

void BM_SeriesSoft(benchmark::State &state)
{
    const varianza::SoftExtended p = soft(probability(state.range(0)));
    for (auto _ : state) {
        varianza::SoftExtended input = p;
        benchmark::DoNotOptimize(input);
        auto both = softSums(input);
        benchmark::DoNotOptimize(both);
    }
    // The same sums, bit for bit, as the unit's.
    const auto native = nativeSums(probability(state.range(0)));
    const auto software = softSums(p);
    const varianza::SoftExtended expected = soft(native.meanX2.value);
    if (software.meanX2.passes != native.meanX2.passes || software.meanX2.value.signExp() != expected.signExp()
        || software.meanX2.value.significand() != expected.significand())
        state.SkipWithError("the software series differs from the native one");
}

// The software type's passes on numbers taken apart (what sumBoth runs)
// against its loop as written.
void BM_SeriesSoftAsWritten(benchmark::State &state)
{
    const varianza::SoftExtended p = soft(probability(state.range(0)));
    for (auto _ : state) {
        varianza::SoftExtended input = p;
        benchmark::DoNotOptimize(input);
        auto both = softSumsAsWritten(input);
        benchmark::DoNotOptimize(both);
    }
}

BENCHMARK(BM_SeriesNative)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesSoft)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesSoftAsWritten)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Press)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAsWritten)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyChain)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressOverChain)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestPress)->Iterations(1)->Unit(benchmark::kSecond);

// Prints, after the table, each press as a multiple of its chain.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the mean stands for the benchmark.
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times.try_emplace(run.run_name.str(), run.GetAdjustedRealTime());
            else if (run.aggregate_name == "mean")
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *arg : {"4", "6"}) {
            const double chain = m_times["BM_MultiplyChain/" + std::string(arg)];
            const double press = m_times["BM_Press/" + std::string(arg)];
            const double asWritten = m_times["BM_PressAsWritten/" + std::string(arg)];
            if (chain > 0)
                std::printf("p = 1e-%s: press %.3f x chain, loop as written %.3f x chain\n", arg, press / chain,
                    asWritten / chain);
            const double native = m_times["BM_SeriesNative/" + std::string(arg)];
            const double software = m_times["BM_SeriesSoft/" + std::string(arg)];
            const double softAsWritten = m_times["BM_SeriesSoftAsWritten/" + std::string(arg)];
            if (native > 0 && software > 0)
                std::printf("p = 1e-%s: series with SoftExtended %.2f x native long double\n", arg, software / native);
            if (software > 0 && softAsWritten > 0)
                std::printf("p = 1e-%s: SoftExtended's loop as written %.2f x its passes taken apart\n", arg,
                    softAsWritten / software);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    varianza::initFloatingPointMode();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
