#include "calculation.h"

#include "errors.h"
#include "explanation.h"
#include "fpenv.h"
#include "moments.h"
#include "numtext.h"

#include <algorithm>
#include <array>
#include <utility>

namespace varianza {

namespace {

constexpr std::string_view kUpperClamp = "1";
constexpr std::string_view kLowerClamp = "0";

// Message texts longer than this are replaced, as the error formatting of
// the original run-time library did with its fixed buffer.
constexpr std::size_t kMaxMessageLength = 4096;

std::string lowReplacement(char separator)
{
    return std::string {'0', separator, '0', '0', '0', '1'};
}

void checkStep()
{
    throwOnFpFlags(raisedFpFlags());
}

} // namespace

std::string clampedAbove(std::string_view entry)
{
    if (entry.empty() || entry.compare(kUpperClamp) > 0)
        return std::string(kUpperClamp);
    return std::string(entry);
}

std::string clampedBelow(std::string_view entry, char separator)
{
    if (entry.compare(kLowerClamp) <= 0)
        return lowReplacement(separator);
    return std::string(entry);
}

std::string clampedEntry(std::string_view entry, char separator)
{
    return clampedBelow(clampedAbove(entry), separator);
}

std::string conversionErrorMessage(std::string_view entry)
{
    static constexpr std::string_view kBefore = "'";
    static constexpr std::string_view kAfter = "' is not a valid floating point value";
    if (kBefore.size() + entry.size() + kAfter.size() > kMaxMessageLength)
        return "Format result longer than 4096 characters";
    std::string message(kBefore);
    message += entry;
    message += kAfter;
    return message;
}

std::string probabilityTooSmallMessage(char separator)
{
    // "\xE8" and "\xF9" are the Latin-1 bytes of e-grave and u-grave, as in
    // every window text.
    return "Il valore di p \xE8 troppo piccolo: il pi\xF9 piccolo accettato \xE8 "
        + formatGeneral(kSmallestProbability, separator);
}

PreparedPress preparePress(CalculationWindow &window, char separator)
{
    // Each clamping step reads the entry as the window holds it, after any
    // replacement the step before wrote; a write of the text already there
    // changes nothing.
    window.setEntryText(clampedAbove(window.entryText()));
    window.setEntryText(clampedBelow(window.entryText(), separator));

    const std::string entry = window.entryText();
    const std::optional<Extended> p = parseExtended(entry, separator);
    if (!p)
        throw EConvertError(conversionErrorMessage(entry));
    // Refused here, before anything is summed, with the separator of this
    // press; the series only keep a backstop of their own.
    if (!probabilityIsSummable(*p))
        throw EProbabilityTooSmall(probabilityTooSmallMessage(separator));
    return {*p, separator};
}

ResultTriple computeResults(Extended p, const PressProgress &progress)
{
    // The estimate and the trace's spacing are made before the flags are
    // cleared; the estimate only when someone follows the press.
    SumProgress tell;
    if (progress) {
        const double expected = expectedTerms(p);
        tell = [&progress, expected](std::int32_t k) { progress(k, expected); };
    }
    SumTrace trace = traceFor(p);
    // Each group is checked as soon as it is done, so the error reported is
    // the one the first failing step raised.
    clearFpFlags();
    Moments moments = bothMoments(p, trace, tell);
    settle(moments);
    checkStep();

    const Extended m = moments.meanX.value;
    const Extended m2 = moments.meanX2.value;
    Extended square = m * m;
    Extended variance = m2 - square; // from the unrounded sums
    settle(square, variance);
    checkStep();

    ResultTriple rounded {
        RoundTo5(m), RoundTo5(m2), RoundTo5(variance), p, moments.meanX.passes, moments.meanX2.passes, {}};
    settle(rounded);
    checkStep();
    rounded.sums = {{trace.points().begin(), trace.points().end()}, trace.meanXEnd(), trace.meanX2End()};
    return rounded;
}

void showResults(CalculationWindow &window, const ResultTriple &results, char separator)
{
    // Every text is made before the first box changes; then all boxes are
    // shown, then written, then explained, each in the boxes' order.
    std::array<std::string, kResultBoxes.size()> texts;
    std::array<std::string, kResultBoxes.size()> explanations;
    for (std::size_t i = 0; i < kResultBoxes.size(); ++i) {
        texts[i] = formatGeneral(shownResult(kResultBoxes[i], results), separator);
        explanations[i] = resultExplanation(kResultBoxes[i], results, separator);
    }

    for (const ResultBox box : kResultBoxes)
        window.setResultVisible(box, true);
    for (std::size_t i = 0; i < kResultBoxes.size(); ++i)
        window.setResultText(kResultBoxes[i], texts[i]);
    for (std::size_t i = 0; i < kResultBoxes.size(); ++i)
        window.setResultExplanation(kResultBoxes[i], explanations[i]);
    for (const ResultBox box : kResultBoxes)
        window.setResultPicture(box, resultPicture(box, results, separator));
}

void calculate(CalculationWindow &window, char separator, const PressProgress &progress)
{
    const PreparedPress press = preparePress(window, separator);
    showResults(window, computeResults(press.p, progress), press.separator);
}

} // namespace varianza
