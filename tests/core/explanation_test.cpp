#include "core/explanation.h"

#include "core/moments.h"
#include "stand_in_window.h"
#include "test_support.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <optional>
#include <regex>

namespace varianza {
namespace {

using Rational = boost::multiprecision::cpp_rational;
using Integer = boost::multiprecision::cpp_int;
using test::StandInWindow;
using ExplanationTest = test::CoreTest;

// The exact value of an extended number.
Rational exactly(Extended value)
{
    // The value is the integer significand times a power of two, so no rounding occurs. For 1 the
    // significand is 2^63 and the stored exponent 16383, which gives 2^63 * 2^-63.
    const ExtendedBits bits = bitsOf(value);
    const int exponent = (bits.signExp & 0x7FFF) - 16383 - 63;
    Rational magnitude = Rational(Integer(bits.significand));
    // A shift count must not be negative, so a negative exponent moves the power of two into the
    // denominator.
    magnitude *= exponent >= 0 ? Rational(Integer(1) << exponent) : Rational(1, Integer(1) << -exponent);
    return (bits.signExp & 0x8000U) != 0 ? Rational(-magnitude) : magnitude;
}

// 10^n, exactly, for any integer n.
Rational tenTo(int n)
{
    Integer power = 1;
    for (int i = 0; i < (n < 0 ? -n : n); ++i)
        power *= 10;
    return n < 0 ? Rational(Integer(1), power) : Rational(power);
}

// The integer nearest a positive rational, ties to even.
Integer nearest(const Rational &value)
{
    // Integer division drops the fraction, which for a positive value gives the integer below it;
    // what was dropped decides the rounding.
    const Integer whole = numerator(value) / denominator(value);
    const Rational rest = value - Rational(whole);
    // An exact half goes up only from an odd integer: 2.5 gives 2, 3.5 gives 4.
    if (rest > Rational(1, 2) || (rest == Rational(1, 2) && (whole & 1) != 0))
        return whole + 1;
    return whole;
}

// A positive rational in the window's number format with separator ',',
// rounded once, correctly, to 15 significant digits: positional from
// 0,0001 up to below 1E15, scientific outside.
std::string fifteenDigits(const Rational &value)
{
    // The value must be above zero: for zero the second loop would never end. The first loop
    // raises e for values of 1 or more, the second lowers it for values below 0.1; 19900 ends with
    // e = 5, 0.003 with e = -2.
    int e = 0; // 10^(e-1) <= value < 10^e
    while (value >= tenTo(e))
        ++e;
    while (value < tenTo(e - 1))
        --e;
    // The scaling brings the value into the range from 10^14 up to below 10^15, so the integer
    // part has exactly 15 digits and this is the one rounding.
    Integer n = nearest(value * tenTo(15 - e));
    // Rounding can carry into a sixteenth digit: 0.9999999999999996 gives 10^15 with e = 0.
    // Dividing by ten and raising e keeps the value and the 15 digits, and the text becomes "1".
    if (n == numerator(tenTo(15))) {
        n /= 10;
        ++e;
    }
    std::string digits = n.str();
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const auto count = static_cast<int>(digits.size());
    // e is one more than the scientific exponent, so 0,0001 has e = -3 and stays positional, while
    // 0.00002 has e = -4 and becomes "2E-5".
    if (e > 15 || e < -3)
        return digits.substr(0, 1) + (count > 1 ? "," + digits.substr(1) : "") + "E" + std::to_string(e - 1);
    if (e <= 0)
        return "0," + std::string(static_cast<std::size_t>(-e), '0') + digits;
    // Zeros stripped above that stand before the decimal point have to come back: 19900 is "199"
    // with e = 5 and needs two of them.
    if (count <= e)
        return digits + std::string(static_cast<std::size_t>(e - count), '0');
    return digits.substr(0, static_cast<std::size_t>(e)) + "," + digits.substr(static_cast<std::size_t>(e));
}

// A result text as the rational it reads as ("9900,00002" is 990000002/100000).
Rational decimal(std::string text)
{
    // The sign is taken off first so that the digits can be read as one integer, then scaled down
    // by the number of decimals: "-1,5" becomes 15 with one decimal, hence -3/2.
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    int decimals = 0;
    if (const std::size_t comma = text.find(','); comma != std::string::npos) {
        decimals = static_cast<int>(text.size() - comma - 1);
        text.erase(comma, 1);
    }
    const Rational magnitude = Rational(Integer(text)) * tenTo(-decimals);
    return negative ? Rational(-magnitude) : magnitude;
}

// One entry as typed and what the window must show for it. Index 0 is the mean of X, 1 the mean of
// X^2 and 2 the variance, the same order as the window's results and explanations.
struct ExplanationCase {
    const char *entry;
    const char *shown[3];
    const char *explanation[3];
};

// With the separator ','. "\xB2" is the superscript two, "\xF9" u-grave.
// Every number in these texts is checked below against the series' own
// pass counters and against exact rational arithmetic.
const ExplanationCase kCases[] = {
    {"0,5", {"2", "6", "2"},
        {"Somma dei primi 30 termini della serie.\nValore esatto 1/p = 2; differenza 0 ai cinque decimali.",
            "Somma dei primi 35 termini della serie.\nValore esatto (2 - p)/p\xB2 = 6; differenza 0 ai cinque "
            "decimali.",
            "Da M(X) (30 termini) e M(X^2) (35 termini).\nValore esatto (1 - p)/p\xB2 = 2; differenza 0 ai cinque "
            "decimali."}},
    {"0,3", {"3,33333", "18,88889", "7,77778"},
        {"Somma dei primi 58 termini della serie.\nValore esatto 1/p = 3,33333333333333; differenza 0 ai cinque "
         "decimali.",
            "Somma dei primi 71 termini della serie.\nValore esatto (2 - p)/p\xB2 = 18,8888888888889; differenza 0 ai "
            "cinque decimali.",
            "Da M(X) (58 termini) e M(X^2) (71 termini).\nValore esatto (1 - p)/p\xB2 = 7,77777777777778; differenza 0 "
            "ai cinque decimali."}},
    {"0,01", {"100", "19900", "9900,00002"},
        {"Somma dei primi 2379 termini della serie.\nValore esatto 1/p = 100; differenza 0 ai cinque decimali.",
            "Somma dei primi 3212 termini della serie.\nValore esatto (2 - p)/p\xB2 = 19900; differenza 0 ai cinque "
            "decimali.",
            "Da M(X) (2379 termini) e M(X^2) (3212 termini).\nValore esatto (1 - p)/p\xB2 = 9900; differenza 2E-5 in "
            "pi\xF9, lasciata dal troncamento delle serie."}},
    {"0,0001", {"10000", "199990000", "99990000,00207"},
        {"Somma dei primi 286835 termini della serie.\nValore esatto 1/p = 10000; differenza 0 ai cinque decimali.",
            "Somma dei primi 420128 termini della serie.\nValore esatto (2 - p)/p\xB2 = 199990000; differenza 0 ai "
            "cinque decimali.",
            "Da M(X) (286835 termini) e M(X^2) (420128 termini).\nValore esatto (1 - p)/p\xB2 = 99990000; differenza "
            "0,00207 in pi\xF9, lasciata dal troncamento delle serie."}},
    // The sums stop short of 1/p = 2,00001500000002 and the shown result
    // rounds the other way.
    {"0,49999625002812", {"2,00001", "6,0001", "2,00005"},
        {"Somma dei primi 30 termini della serie.\nValore esatto 1/p = 2,00001500000002; differenza 1E-5 in meno, "
         "lasciata dal troncamento della serie.",
            "Somma dei primi 35 termini della serie.\nValore esatto (2 - p)/p\xB2 = 6,00010500045013; differenza 1E-5 "
            "in meno, lasciata dal troncamento della serie.",
            "Da M(X) (30 termini) e M(X^2) (35 termini).\nValore esatto (1 - p)/p\xB2 = 2,00004500022506; differenza "
            "0 ai cinque decimali."}},
    {"1", {"1", "1", "0"},
        {"Somma dei primi 2 termini della serie.\nPer p = 1 la formula esatta 1/p non si applica: vale per 0 < p < 1.",
            "Somma dei primi 2 termini della serie.\nPer p = 1 la formula esatta (2 - p)/p\xB2 non si applica: vale "
            "per 0 < p < 1.",
            "Da M(X) (2 termini) e M(X^2) (2 termini).\nPer p = 1 la formula esatta (1 - p)/p\xB2 non si applica: "
            "vale per 0 < p < 1."}},
    {"05", {"-35", "-75", "-1300"},
        {"Somma dei primi 2 termini della serie.\nPer p = 5 la formula esatta 1/p non si applica: vale per 0 < p < 1.",
            "Somma dei primi 2 termini della serie.\nPer p = 5 la formula esatta (2 - p)/p\xB2 non si applica: vale "
            "per 0 < p < 1.",
            "Da M(X) (2 termini) e M(X^2) (2 termini).\nPer p = 5 la formula esatta (1 - p)/p\xB2 non si applica: "
            "vale per 0 < p < 1."}},
    {"01,5", {"0", "-1,5", "-1,5"},
        {"Somma dei primi 2 termini della serie.\nPer p = 1,5 la formula esatta 1/p non si applica: vale per 0 < p < "
         "1.",
            "Somma dei primi 2 termini della serie.\nPer p = 1,5 la formula esatta (2 - p)/p\xB2 non si applica: vale "
            "per 0 < p < 1.",
            "Da M(X) (2 termini) e M(X^2) (2 termini).\nPer p = 1,5 la formula esatta (1 - p)/p\xB2 non si applica: "
            "vale per 0 < p < 1."}},
};

// What the expected texts say, checked without the code that writes them.
void checkTheNumbers(const ExplanationCase &c, Extended p)
{
    // Each sum has its first term and one more per loop pass.
    const std::int64_t terms1 = std::int64_t {meanXSeries(p).passes} + 1;
    const std::int64_t terms2 = std::int64_t {meanX2Series(p).passes} + 1;
    // The variance has no series of its own, so its line names both counts. For 0,5 the passes are
    // 29 and 34, hence 30 and 35 terms.
    const std::string termsLines[3] = {
        "Somma dei primi " + std::to_string(terms1) + " termini della serie.",
        "Somma dei primi " + std::to_string(terms2) + " termini della serie.",
        "Da M(X) (" + std::to_string(terms1) + " termini) e M(X^2) (" + std::to_string(terms2) + " termini).",
    };

    // This is the value of the parsed extended number, not of the typed decimal: 0,3 has no finite
    // binary form, and the closed forms must start from the p the program really uses.
    const Rational exactP = exactly(p);
    const bool inside = exactP > 0 && exactP < 1;
    // The zeros for p outside the open interval are placeholders that are not read, as the loop
    // leaves such boxes early. For p = 1/2 the three forms give 2, 6 and 2.
    const Rational closed[3] = {
        inside ? Rational(1 / exactP) : Rational(0),
        inside ? Rational((2 - exactP) / (exactP * exactP)) : Rational(0),
        inside ? Rational((1 - exactP) / (exactP * exactP)) : Rational(0),
    };
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        const std::string expected = c.explanation[box];
        const std::size_t lineBreak = expected.find('\n');
        // A failed ASSERT here leaves this function but not the calling test, which still compares
        // the window with the table.
        ASSERT_NE(lineBreak, std::string::npos);
        EXPECT_EQ(expected.substr(0, lineBreak), termsLines[box]);
        const std::string second = expected.substr(lineBreak + 1);
        if (!inside) {
            EXPECT_EQ(second.find("Per p = " + fifteenDigits(exactP) + " la formula esatta "), 0U) << second;
            continue;
        }
        std::smatch parts;
        // The groups are the exact value, the size of the difference and its direction; the tail
        // admits the final stop or the remark about truncation. The matches point into the string
        // "second", which must therefore outlive them.
        ASSERT_TRUE(std::regex_match(second, parts,
            std::regex("Valore esatto [^=]+ = ([^;]+); differenza ([^ ]+)( in pi\xF9| in meno| ai cinque decimali).*")))
            << second;
        EXPECT_EQ(parts[1].str(), fifteenDigits(closed[box]));
        // The shown result minus the exact value, to five decimals.
        const Rational difference = decimal(c.shown[box]) - closed[box];
        // The size is rounded without its sign, in units of 1E-5. For 0,49999625002812 the mean is
        // short by slightly over half a unit and gives 1E-5, while the variance is off by slightly
        // under half and gives 0.
        const Rational rounded = Rational(nearest(abs(difference) * 100000)) * tenTo(-5);
        // A difference that rounds to zero has no direction in the text, and fifteenDigits cannot
        // take zero.
        if (rounded == 0) {
            EXPECT_EQ(parts[2].str() + parts[3].str(), "0 ai cinque decimali");
        } else {
            EXPECT_EQ(parts[2].str(), fifteenDigits(rounded));
            EXPECT_EQ(parts[3].str(), difference > 0 ? " in pi\xF9" : " in meno");
        }
    }
}

TEST_F(ExplanationTest, EachResultExplainsItself)
{
    for (const ExplanationCase &c : kCases) {
        SCOPED_TRACE(c.entry);
        const std::optional<Extended> p = parseExtended(c.entry, ',');
        ASSERT_TRUE(p);
        checkTheNumbers(c, *p);

        // A fresh window for each case keeps the texts of one entry from satisfying the checks of
        // the next.
        StandInWindow window;
        window.entry = c.entry;
        calculate(window, ',');
        for (int box = 0; box < 3; ++box) {
            SCOPED_TRACE(box);
            EXPECT_EQ(window.results[box], c.shown[box]);
            EXPECT_EQ(window.explanations[box], c.explanation[box]);
        }
    }
}

// The entries are parsed with a comma but explained with a point, so the separator in the text
// must come from the argument. One p inside the interval and one outside cover both forms of the
// second line.
TEST_F(ExplanationTest, WritesNumbersWithTheSeparator)
{
    const ResultTriple results = computeResults(*parseExtended("0,3", ','));
    EXPECT_EQ(resultExplanation(ResultBox::MeanX, results, '.'),
        "Somma dei primi 58 termini della serie.\nValore esatto 1/p = 3.33333333333333; differenza 0 ai cinque "
        "decimali.");
    const ResultTriple outside = computeResults(*parseExtended("01,5", ','));
    EXPECT_EQ(resultExplanation(ResultBox::MeanX, outside, '.'),
        "Somma dei primi 2 termini della serie.\nPer p = 1.5 la formula esatta 1/p non si applica: vale per 0 < p < "
        "1.");
}

// A closed form beyond the extended range is said so, and the flags its
// arithmetic raised are gone again: the caller's stay as they were, so an
// explanation never makes a press fail.
TEST_F(ExplanationTest, OutOfRangeLeavesTheFlagsAlone)
{
    // The results are filled in by hand because the series refuse a p this far below
    // kSmallestProbability. One pass each makes the texts say 2 terms.
    ResultTriple results {};
    results.meanX = results.meanX2 = results.variance = extendedFromInt(1);
    results.p = *parseExtended("1e-4930", ','); // 1/p is 1E4930: its difference is out of range
    results.meanXPasses = results.meanX2Passes = 1;

    // Starting from no flags means that any flag seen below was left by the explanation calls.
    clearFpFlags();
    EXPECT_EQ(resultExplanation(ResultBox::MeanX, results, ','),
        "Somma dei primi 2 termini della serie.\nValore esatto 1/p = 1E4930; differenza fuori scala.");
    EXPECT_EQ(raisedFpFlags(), 0U);
    // p*p is 0 in the extended range: (2 - p)/p^2 divides by zero.
    EXPECT_EQ(resultExplanation(ResultBox::MeanX2, results, ','),
        "Somma dei primi 2 termini della serie.\nValore esatto (2 - p)/p\xB2 fuori scala.");
    EXPECT_EQ(raisedFpFlags(), 0U);

    StandInWindow window;
    // The same must hold when the explanations are written through a window, and the result itself
    // still has to appear.
    showResults(window, results, ',');
    EXPECT_EQ(raisedFpFlags(), 0U);
    EXPECT_EQ(window.results[0], "1");

    // A flag the caller had raised is still there afterwards.
    Extended huge = extendedFromBits({0x7FFE, 0xFFFFFFFFFFFFFFFFULL});
    // The square of the largest finite extended number overflows, which supplies the flag the
    // caller is supposed to have raised.
    huge = huge * huge;
    settle(huge);
    ASSERT_EQ(raisedFpFlags(), unsigned {kFpOverflow});
    // The text does not matter here. With p*p equal to 0 the variance's closed form divides by
    // zero, so the equality below checks both that the overflow flag survives and that no division
    // flag joins it.
    resultExplanation(ResultBox::Variance, results, ',');
    EXPECT_EQ(raisedFpFlags(), unsigned {kFpOverflow});
}

} // namespace
} // namespace varianza
