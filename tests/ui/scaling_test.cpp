/*
 * Checks the integer arithmetic that derives a scaling ratio from a resolution and a measured font
 * height, then applies such a ratio to lengths and rectangles. The tests call the functions
 * directly, and the trailing comments give values before rounding.
 */
#include "ui/scaling.h"

#include <gtest/gtest.h>

namespace {

using namespace varianza::ui;

TEST(ScalingTest, FactorFromResolutionAndMeasuredHeight)
{
    const struct {
        int dpi;
        int measured;
        // Left as {}, this is the ratio ScaleRatio() makes, which changes no length.
        ScaleRatio factor;
    } cases[] = {
        {96, 13, {}},
        {96, 16, {}}, // a taller font never rescales at the stored resolution
        {96, 10, {}},
        {100, 13, {}}, // the same font size: nothing to scale
        {120, 16, {16, 13}},
        {144, 20, {20, 13}},
        {72, 10, {10, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.measured << " px");
        EXPECT_EQ(creationScaling(c.dpi, c.measured), c.factor);
    }
}

TEST(ScalingTest, DefaultFontHeightAndMeasurementInStoredTerms)
{
    EXPECT_EQ(defaultFontHeightAt(96), 11);
    EXPECT_EQ(defaultFontHeightAt(120), 14); // 13.75
    EXPECT_EQ(defaultFontHeightAt(144), 17); // 16.5, halves away from zero
    EXPECT_EQ(defaultFontHeightAt(72), 8);   // 8.25

    EXPECT_EQ(measuredTextHeight(13, 13), 13);
    EXPECT_EQ(measuredTextHeight(14, 14), 13); // any font at 96 dpi
    EXPECT_EQ(measuredTextHeight(16, 13), 16);
    EXPECT_EQ(measuredTextHeight(17, 14), 16); // 15.79
}

TEST(ScalingTest, EdgesScaledAndSizesTakenFromThem)
{
    // Edges are rounded first and sizes are their differences: the bottom edge, 216 * 16 / 13,
    // rounds to 266, so the height is 266 - 226 = 40, where scaling 32 alone would give 39.
    const ScaleRatio factor(16, 13);
    // Edit1: 144, 184, 129 x 32 -> edges 177.2, 226.5, 336, 265.8
    EXPECT_EQ(factor.scaled(QRect(144, 184, 129, 32)), QRect(177, 226, 159, 40));
    EXPECT_EQ(factor.scaled(19), 23); // 23.38
    EXPECT_EQ(ScaleRatio().scaled(QRect(32, 344, 97, 33)), QRect(32, 344, 97, 33));
    EXPECT_EQ(mulDiv(-13, 3, 2), -20); // -19.5
}

} // namespace
