#include "explanation.h"

#include "fpenv.h"
#include "numtext.h"

#include <cstdint>

namespace varianza {

namespace {

// "\xB2" is the Latin-1 superscript two, "\xF9" u-grave, as in every window
// text.
const char *formulaOf(ResultBox box)
{
    switch (box) {
    case ResultBox::MeanX:
        return "1/p";
    case ResultBox::MeanX2:
        return "(2 - p)/p\xB2";
    case ResultBox::Variance:
        return "(1 - p)/p\xB2";
    }
    return "";
}

Extended closedForm(ResultBox box, Extended p)
{
    const Extended one = extendedFromInt(1);
    switch (box) {
    case ResultBox::MeanX:
        return one / p;
    case ResultBox::MeanX2:
        return (extendedFromInt(2) - p) / (p * p);
    case ResultBox::Variance:
        return (one - p) / (p * p);
    }
    return one;
}

Extended shownResult(ResultBox box, const ResultTriple &results)
{
    switch (box) {
    case ResultBox::MeanX:
        return results.meanX;
    case ResultBox::MeanX2:
        return results.meanX2;
    case ResultBox::Variance:
        return results.variance;
    }
    return results.variance;
}

// Every sum starts with its k = 1 term; each loop pass adds one more.
std::string termsOf(std::int32_t passes)
{
    return std::to_string(std::int64_t {passes} + 1);
}

std::string termsLine(ResultBox box, const ResultTriple &results)
{
    if (box == ResultBox::Variance)
        return "Da M(X) (" + termsOf(results.meanXPasses) + " termini) e M(X^2) (" + termsOf(results.meanX2Passes)
            + " termini).";
    const std::int32_t passes = box == ResultBox::MeanX ? results.meanXPasses : results.meanX2Passes;
    return "Somma dei primi " + termsOf(passes) + " termini della serie.";
}

std::string closedFormLine(ResultBox box, const ResultTriple &results, char separator)
{
    const std::string formula = formulaOf(box);
    const Extended zero = extendedFromInt(0);
    const Extended p = results.p;

    // The press has checked its own flags before it got here; this
    // arithmetic is only told, and whatever it raises is forgotten again.
    const FpFlagsGuard keepTheCallersFlags;
    clearFpFlags();

    // The closed forms hold for 0 < p < 1 only: at p = 1 the sums stop
    // after one pass, and beyond 1 their terms are no probabilities.
    if (!(p > zero && p < extendedFromInt(1)))
        return "Per p = " + formatGeneral(p, separator) + " la formula esatta " + formula
            + " non si applica: vale per 0 < p < 1.";

    Extended exact = closedForm(box, p);
    settle(exact);
    if (raisedFpFlags() != 0)
        return "Valore esatto " + formula + " fuori scala.";
    std::string line = "Valore esatto " + formula + " = " + formatGeneral(exact, separator) + "; differenza ";

    // The shown result minus the exact value, at the five decimals shown.
    Extended difference = RoundTo5(shownResult(box, results) - exact);
    settle(difference);
    if (raisedFpFlags() != 0)
        return line + "fuori scala.";
    if (difference == zero)
        return line + "0 ai cinque decimali.";
    const bool above = difference > zero;
    return line + formatGeneral(above ? difference : -difference, separator) + (above ? " in pi\xF9" : " in meno")
        + ", lasciata dal troncamento " + (box == ResultBox::Variance ? "delle serie." : "della serie.");
}

} // namespace

std::string resultExplanation(ResultBox box, const ResultTriple &results, char separator)
{
    return termsLine(box, results) + '\n' + closedFormLine(box, results, separator);
}

} // namespace varianza
