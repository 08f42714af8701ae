#pragma once

#include "core/calculation.h"
#include "core/extended.h"
#include "core/fpenv.h"
#include "core/numtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace varianza::test {

// Both hex and decimal, so a failure shows the bits and the size of the miss.
inline std::string describe(Extended value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%La (%.21Lg)", value, value);
    return buffer;
}

inline ::testing::AssertionResult sameBits(Extended actual, Extended expected)
{
    if (bitsOf(actual) == bitsOf(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

// Every test starts with the program's floating-point mode, clean flags and
// a known separator, and leaves them so.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initFloatingPointMode();
        setDecimalSeparator(',');
    }
    void TearDown() override
    {
        clearFpFlags();
        setDecimalSeparator('.');
    }
};

// A window reduced to what the calculation touches, with a log of what it did.
class FakeWindow : public CalculationWindow {
public:
    std::string entry;
    std::string results[3];
    bool visible[3] = {true, true, true};
    int changeEvents = 0;
    int entryWrites = 0;
    int resultWrites = 0;

    std::string entryText() const override { return entry; }

    void setEntryText(std::string_view text) override
    {
        ++entryWrites;
        if (text == entry)
            return;
        entry = text;
        // The entry's change handler hides the three result boxes.
        ++changeEvents;
        for (bool &v : visible)
            v = false;
    }

    void setResultVisible(ResultBox box, bool isVisible) override { visible[static_cast<int>(box)] = isVisible; }

    void setResultText(ResultBox box, std::string_view text) override
    {
        ++resultWrites;
        results[static_cast<int>(box)] = text;
    }
};

} // namespace varianza::test
