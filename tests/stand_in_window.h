#pragma once

// The window as a press of "Calcola" sees it (CalculationWindow), reduced to
// its entry, its three result boxes and a log of what was written to them,
// for the core's tests and the fuzzer, which press without Qt. The entry's
// change handler hides the three boxes, as the window's does.

#include "core/calculation.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace varianza::test {

class StandInWindow : public CalculationWindow {
public:
    std::string entry;
    std::string results[3];
    std::string explanations[3];
    bool visible[3] = {true, true, true}; // as an earlier press left them
    int changeEvents = 0;                 // runs of the entry's change handler
    int entryWrites = 0;                  // calls of setEntryText, with the same text too
    int resultWrites = 0;                 // texts written, all boxes together
    int resultWritesTo[3] = {0, 0, 0};
    int explanationWritesTo[3] = {0, 0, 0};

    std::string entryText() const override { return entry; }

    void setEntryText(std::string_view text) override
    {
        ++entryWrites;
        if (text == entry)
            return;
        entry = text;
        ++changeEvents;
        for (bool &v : visible)
            v = false;
    }

    void setResultVisible(ResultBox box, bool isVisible) override { visible[index(box)] = isVisible; }

    void setResultText(ResultBox box, std::string_view text) override
    {
        ++resultWrites;
        ++resultWritesTo[index(box)];
        results[index(box)] = text;
    }

    void setResultExplanation(ResultBox box, std::string_view text) override
    {
        ++explanationWritesTo[index(box)];
        explanations[index(box)] = text;
    }

private:
    static std::size_t index(ResultBox box) { return static_cast<std::size_t>(box); }
};

} // namespace varianza::test
