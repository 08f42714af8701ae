#include "calculation.h"

#include "errors.h"
#include "explanation.h"
#include "fpenv.h"
#include "moments.h"
#include "numtext.h"

#include <algorithm>
#include <array>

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

int compareOrdinal(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string clampedAbove(std::string_view entry)
{
    if (entry.empty() || compareOrdinal(entry, kUpperClamp) > 0)
        return std::string(kUpperClamp);
    return std::string(entry);
}

std::string clampedBelow(std::string_view entry, char separator)
{
    if (compareOrdinal(entry, kLowerClamp) <= 0)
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

ResultTriple computeResults(Extended p)
{
    // Each group is checked as soon as it is done, so the error reported is
    // the one the first failing step raised.
    clearFpFlags();
    Moments moments = bothMoments(p);
    settle(moments);
    checkStep();

    const Extended m = moments.meanX.value;
    const Extended m2 = moments.meanX2.value;
    Extended square = m * m;
    Extended variance = m2 - square; // from the unrounded sums
    settle(square, variance);
    checkStep();

    ResultTriple rounded {
        RoundTo5(m), RoundTo5(m2), RoundTo5(variance), p, moments.meanX.passes, moments.meanX2.passes};
    settle(rounded);
    checkStep();
    return rounded;
}

void showResults(CalculationWindow &window, const ResultTriple &results, char separator)
{
    const std::array<std::string, 3> texts {
        formatGeneral(results.meanX, separator),
        formatGeneral(results.meanX2, separator),
        formatGeneral(results.variance, separator),
    };
    const std::array<std::string, 3> explanations {
        resultExplanation(ResultBox::MeanX, results, separator),
        resultExplanation(ResultBox::MeanX2, results, separator),
        resultExplanation(ResultBox::Variance, results, separator),
    };

    window.setResultVisible(ResultBox::MeanX, true);
    window.setResultVisible(ResultBox::MeanX2, true);
    window.setResultVisible(ResultBox::Variance, true);
    window.setResultText(ResultBox::MeanX, texts[0]);
    window.setResultText(ResultBox::MeanX2, texts[1]);
    window.setResultText(ResultBox::Variance, texts[2]);
    window.setResultExplanation(ResultBox::MeanX, explanations[0]);
    window.setResultExplanation(ResultBox::MeanX2, explanations[1]);
    window.setResultExplanation(ResultBox::Variance, explanations[2]);
}

void calculate(CalculationWindow &window, char separator)
{
    const PreparedPress press = preparePress(window, separator);
    showResults(window, computeResults(press.p), press.separator);
}

} // namespace varianza
