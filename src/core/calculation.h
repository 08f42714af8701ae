#pragma once

// What a press of "Calcola" does, written against the window operations it
// needs, so that any object offering them can be driven by it:
//
//   1. an empty entry becomes "1"; an entry greater than "1" (compared as
//      bytes, not as numbers: "10", "1,5", "abc") becomes "1";
//   2. an entry less than or equal to "0" (" 0,5", "-1", "0") becomes
//      "0" + separator + "0001";
//   3. the entry is read by the number syntax; a text that is not a number
//      ends the press with EConvertError;
//   4. a p below the smallest the series can sum ends it with
//      EProbabilityTooSmall;
//   5. M = MeanX(p), M2 = MeanX2(p), V = M2 - M*M, each rounded to five
//      decimals; an overflow ends the press with EOverflow;
//   6. only then the three result boxes are made visible and given their
//      texts, so an error never leaves a fresh result beside a stale one;
//      then each box is given the explanation of its result (explanation.h),
//      then the picture of how its sum reached it (picture.h), drawn from
//      the running sums the loop of step 5 kept.
//
// The window runs step 5, the long one, on a worker thread while it goes on
// serving the user, so the press comes in three parts: preparePress (steps 1
// to 4, on the window's thread, which owns the entry), computeResults (step
// 5, pure arithmetic on its argument) and showResults (step 6, back on the
// window's thread, with the separator the press started with). calculate
// runs the three in a row. The decimal separator is always an argument: the
// window reads it from the locale, and the calculation keeps nothing.
//
// With separator ',': "0,3" -> "3,33333", "18,88889", "7,77778";
//                     "0"   -> entry "0,0001", "10000", "199990000", "99990000,00207".

#include "extended.h"
#include "picture.h"
#include "results.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace varianza {

// The window as the calculation sees it. Texts are 8-bit (Latin-1) strings.
class CalculationWindow {
public:
    virtual ~CalculationWindow() = default;

    virtual std::string entryText() const = 0;
    // Does nothing when the text is byte for byte the current one; otherwise
    // replaces it and runs the entry's change handler before returning.
    virtual void setEntryText(std::string_view text) = 0;
    virtual void setResultVisible(ResultBox box, bool visible) = 0;
    virtual void setResultText(ResultBox box, std::string_view text) = 0;
    // What the result in a box means (explanation.h), written after its text.
    virtual void setResultExplanation(ResultBox box, std::string_view text) = 0;
    // The picture of how the box's result was summed (picture.h), given
    // after its explanation; a window that shows none ignores it.
    virtual void setResultPicture(ResultBox box, const Picture &picture)
    {
        static_cast<void>(box);
        static_cast<void>(picture);
    }
};

// The entry after step 1 (clampedAbove), after step 2 (clampedBelow), and
// after both (clampedEntry). Each compares the entry with "1" or "0" as text,
// ordinally (std::string_view::compare: bytes as unsigned values, the
// shorter text smaller when one is a prefix of the other).
//   "" "7" "1,5" "abc" -> "1"      " 0,5" "-1" "0" -> "0,0001"      "0,3" "05" -> unchanged
std::string clampedAbove(std::string_view entry);
std::string clampedBelow(std::string_view entry, char separator);
std::string clampedEntry(std::string_view entry, char separator);

// What a press takes from the entry: p, and the separator its result texts
// are written with.
struct PreparedPress {
    Extended p;
    char separator;
};

// Steps 1 to 4 with the given decimal separator: clamps the entry, parses
// it and refuses a p too small to sum. Throws EConvertError or
// EProbabilityTooSmall; the entry keeps any replacement written before.
PreparedPress preparePress(CalculationWindow &window, char separator);

// How far a press has come, told a few hundred times during its sums: the
// terms summed so far (of MeanX2, the longer series, with MeanX's alongside
// until it ends) and about how many there will be (expectedTerms in
// moments.h, an estimate within a few terms; the count may pass it).
using PressProgress = std::function<void(std::int32_t termsSummed, double termsExpected)>;

// Step 5 for an accepted p: the three results rounded to five decimals,
// with the running sums of the press. Reads nothing but its argument and
// the calling thread's floating-point unit, so it may run on any thread
// whose floating-point mode is set; progress, if given, is called on that
// thread. Throws a floating-point error (and the series' own error for a p
// that preparePress would have refused).
ResultTriple computeResults(Extended p, const PressProgress &progress = {});

// Step 6: makes the three boxes visible and writes the results' texts, then
// their explanations, then their pictures.
void showResults(CalculationWindow &window, const ResultTriple &results, char separator);

// The message that refuses a p below the smallest the series can sum.
std::string probabilityTooSmallMessage(char separator);

// The message of the conversion error for an entry text.
std::string conversionErrorMessage(std::string_view entry);

// The whole press: showResults(window, computeResults(p, progress),
// separator) after preparePress(window, separator).
void calculate(CalculationWindow &window, char separator, const PressProgress &progress = {});

} // namespace varianza
