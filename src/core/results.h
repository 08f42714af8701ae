#pragma once

// What a press produces: the three result boxes it writes, and the rounded
// results with what they are explained by. The calculation makes them
// (calculation.h) and the explanation reads them (explanation.h).

#include "extended.h"
#include "moments.h"

#include <array>
#include <cstdint>
#include <vector>

namespace varianza {

enum class ResultBox { MeanX, MeanX2, Variance };

// The boxes in the window's order, top to bottom: what a loop over the
// results goes through.
inline constexpr std::array<ResultBox, 3> kResultBoxes {ResultBox::MeanX, ResultBox::MeanX2, ResultBox::Variance};

// The running sums a press took (moments.h, SumTrace): the bare sums of both
// series at a few hundred term indices, and where each series ended with
// its last bare sum. Multiplied by p they are the partial moments.
struct RunningSums {
    std::vector<SumTrace::Point> points;
    SumTrace::End meanXEnd {};
    SumTrace::End meanX2End {};
};

// The three rounded results, in the order of the boxes, and what they are
// explained with: the p they were computed for, the loop passes of its two
// sums, and the sums as they ran.
struct ResultTriple {
    Extended meanX;
    Extended meanX2;
    Extended variance;
    Extended p;
    std::int32_t meanXPasses;
    std::int32_t meanX2Passes;
    RunningSums sums;
};

// The rounded result a box shows.
inline Extended shownResult(ResultBox box, const ResultTriple &results)
{
    switch (box) {
    case ResultBox::MeanX:
        return results.meanX;
    case ResultBox::MeanX2:
        return results.meanX2;
    case ResultBox::Variance:
        break;
    }
    return results.variance;
}

} // namespace varianza
