#include "explanation.h"

#include "fpenv.h"
#include "numtext.h"

#include <cstdint>

namespace varianza {

namespace {

// A result as the explanation sees it: the closed form's formula, written
// in Latin-1 ("\xB2" is the superscript two), its value, and the result the
// box shows.
struct Quantity {
    const char *formula;
    Extended exact;
    Extended shown;
};

// Computes the closed form at p; the caller reads the flags it raises.
Quantity quantityOf(ResultBox box, const ResultTriple &results)
{
    const Extended p = results.p;
    const Extended one = extendedFromInt(1);
    switch (box) {
    case ResultBox::MeanX:
        return {"1/p", one / p, results.meanX};
    case ResultBox::MeanX2:
        return {"(2 - p)/p\xB2", (extendedFromInt(2) - p) / (p * p), results.meanX2};
    case ResultBox::Variance:
        break;
    }
    return {"(1 - p)/p\xB2", (one - p) / (p * p), results.variance};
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
    const Extended zero = extendedFromInt(0);
    const Extended p = results.p;

    // The press has checked its own flags before it got here; this
    // arithmetic is only told, and whatever it raises is forgotten again.
    const FpFlagsGuard keepTheCallersFlags;
    clearFpFlags();

    // The closed forms hold for 0 < p < 1 only: at p = 1 the sums stop
    // after one pass, and beyond 1 their terms are no probabilities.
    const bool applies = p > zero && p < extendedFromInt(1);
    Quantity quantity = quantityOf(box, results);
    settle(quantity.exact);
    const std::string formula = quantity.formula;
    if (!applies)
        return "Per p = " + formatGeneral(p, separator) + " la formula esatta " + formula
            + " non si applica: vale per 0 < p < 1.";
    if (raisedFpFlags() != 0)
        return "Valore esatto " + formula + " fuori scala.";
    std::string line = "Valore esatto " + formula + " = " + formatGeneral(quantity.exact, separator) + "; differenza ";

    // The shown result minus the exact value, at the five decimals shown.
    Extended difference = RoundTo5(quantity.shown - quantity.exact);
    settle(difference);
    if (raisedFpFlags() != 0)
        return line + "fuori scala.";
    if (difference == zero)
        return line + "0 ai cinque decimali.";
    const bool above = difference > zero;
    // "\xF9" is the Latin-1 u-grave, as in every window text.
    return line + formatGeneral(above ? difference : -difference, separator) + (above ? " in pi\xF9" : " in meno")
        + ", lasciata dal troncamento " + (box == ResultBox::Variance ? "delle serie." : "della serie.");
}

} // namespace

std::string resultExplanation(ResultBox box, const ResultTriple &results, char separator)
{
    return termsLine(box, results) + '\n' + closedFormLine(box, results, separator);
}

} // namespace varianza
