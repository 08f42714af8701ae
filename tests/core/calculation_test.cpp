#include "core/calculation.h"

#include "core/errors.h"
#include "core/fpenv.h"
#include "core/moments.h"
#include "core/numtext.h"
#include "press_case.h"
#include "stand_in_window.h"
#include "test_support.h"

#include <gmock/gmock.h>

#include <array>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace varianza {
namespace {

using CalculationTest = test::CoreTest;
using test::PressCase;
using test::StandInWindow;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// With the separator ','. The variance for small p shows digits beyond the
// closed form (1 - p)/p^2, and "0,49999625002812" shows 2,00001 although
// 1/p rounds to 2,00002: the sums stop short, and V is formed from them
// before rounding.
const PressCase kPressCases[] = {
    {"", "1", "1", "1", "0"},
    {"7", "1", "1", "1", "0"},
    {"0,9", "0,9", "1,11111", "1,35802", "0,12346"},
    {"0,75", "0,75", "1,33333", "2,22222", "0,44444"},
    {"0,5", "0,5", "2", "6", "2"},
    {"0,3", "0,3", "3,33333", "18,88889", "7,77778"},
    {"0,25", "0,25", "4", "28", "12"},
    {"0,2", "0,2", "5", "45", "20"},
    {"0,123", "0,123", "8,13008", "124,06636", "57,96814"},
    {"0,1", "0,1", "10", "190", "90"},
    {"0,01", "0,01", "100", "19900", "9900,00002"},
    {"0,001", "0,001", "1000", "1999000", "999000,00021"},
    {"0", "0,0001", "10000", "199990000", "99990000,00207"},
    {"0,00001", "0,00001", "100000", "19999899999,9998", "9999900000,02054"},
    {"0,49999625002812", "0,49999625002812", "2,00001", "6,0001", "2,00005"},
    {"01,25", "01,25", "0,625", "0", "-0,39062"},
    {"01,5", "01,5", "0", "-1,5", "-1,5"},
    {"05", "05", "-35", "-75", "-1300"},
    {" 0,5", "0,0001", "10000", "199990000", "99990000,00207"},
    {"04e1231", "04e1231", "-3,2E2463", "-6,4E2463", "-1,024E4927"},
};

TEST_F(CalculationTest, PressShowsTheResults)
{
    for (const PressCase &c : kPressCases) {
        SCOPED_TRACE(std::string("\"") + c.entry + "\"");
        StandInWindow window;
        window.entry = c.entry;
        calculate(window, ',');
        EXPECT_EQ(window.entry, c.entryAfter);
        EXPECT_EQ(window.results[0], c.meanX);
        EXPECT_EQ(window.results[1], c.meanX2);
        EXPECT_EQ(window.results[2], c.variance);
        EXPECT_TRUE(window.visible[0] && window.visible[1] && window.visible[2]);
    }
}

// A press followed by someone shows the same results, tells its progress in
// rising term counts against one estimate, and keeps its running sums: the
// trace of its own loop, whose last sums times p are its results.
TEST_F(CalculationTest, PressTellsItsProgressAndKeepsItsSums)
{
    for (const PressCase &c : kPressCases) {
        SCOPED_TRACE(std::string("\"") + c.entry + "\"");
        StandInWindow window;
        window.entry = c.entry;
        std::vector<std::pair<std::int32_t, double>> told;
        calculate(window, ',', [&told](std::int32_t terms, double expected) { told.emplace_back(terms, expected); });
        EXPECT_EQ(window.results[0], c.meanX);
        EXPECT_EQ(window.results[1], c.meanX2);
        EXPECT_EQ(window.results[2], c.variance);

        const Extended p = *parseExtended(window.entry, ',');
        const ResultTriple results = computeResults(p);
        SumTrace trace = traceFor(p);
        const Moments moments = bothMoments(p, trace);
        ASSERT_EQ(results.sums.points.size(), trace.points().size());
        for (std::size_t i = 0; i < trace.points().size(); ++i) {
            EXPECT_EQ(results.sums.points[i].k, trace.points()[i].k);
            EXPECT_TRUE(test::sameBits(results.sums.points[i].s2, trace.points()[i].s2));
        }
        EXPECT_TRUE(test::sameBits(p * results.sums.meanXEnd.sum, moments.meanX.value));
        EXPECT_TRUE(test::sameBits(p * results.sums.meanX2End.sum, moments.meanX2.value));
        EXPECT_EQ(results.sums.meanX2End.k, results.meanX2Passes + 1);
        for (std::size_t i = 1; i < told.size(); ++i) {
            EXPECT_GT(told[i].first, told[i - 1].first);
            EXPECT_EQ(told[i].second, told[0].second);
        }
        if (!told.empty()) {
            EXPECT_LT(told.back().first, results.sums.meanX2End.k);
        }
    }
}

TEST_F(CalculationTest, ClampingComparesTextsNotNumbers)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "1"},
        {"1", "1"},
        {"2", "1"},
        {"10", "1"},
        {"1,5", "1"},
        {"1e-1", "1"},
        {"abc", "1"},
        {"\xE9", "1"}, // bytes compare as unsigned values
        {"\x80", "1"},
        {"0", "0,0001"},
        {"-0,5", "0,0001"},
        {"+0,5", "0,0001"},
        {" 0,5", "0,0001"},
        {",5", "0,0001"},
        {"0,5", "0,5"},
        {"00", "00"}, // "0" is a prefix, and smaller
        {"0,", "0,"},
        {"0 ", "0 "},
        {"01", "01"},
        {"01,25", "01,25"},
        {"0,5e1", "0,5e1"},
    };
    for (const auto &[entry, after] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(clampedEntry(entry, ','), after);
    }
    EXPECT_EQ(clampedEntry("0", '.'), "0.0001");
}

TEST_F(CalculationTest, PressWorksWithTheDotAsSeparator)
{
    const std::pair<const char *, std::array<const char *, 4>> cases[] = {
        {"0.3", {"0.3", "3.33333", "18.88889", "7.77778"}},
        {"0.01", {"0.01", "100", "19900", "9900.00002"}},
        // The replacement for low entries uses the current separator, so it
        // reads back as a number.
        {"0", {"0.0001", "10000", "199990000", "99990000.00207"}},
        {"-1", {"0.0001", "10000", "199990000", "99990000.00207"}},
    };
    for (const auto &[entry, expected] : cases) {
        SCOPED_TRACE(entry);
        StandInWindow window;
        window.entry = entry;
        calculate(window, '.');
        EXPECT_EQ(window.entry, expected[0]);
        EXPECT_EQ(window.results[0], expected[1]);
        EXPECT_EQ(window.results[1], expected[2]);
        EXPECT_EQ(window.results[2], expected[3]);
    }
    StandInWindow window;
    window.entry = "0,5";
    EXPECT_THAT(
        [&] { calculate(window, '.'); }, ThrowsMessage<EConvertError>("'0,5' is not a valid floating point value"));
}

// A press that fails leaves the result boxes exactly as they were; a
// replacement written before the failure stays, and its change event has
// hidden the boxes.
TEST_F(CalculationTest, FailedPressLeavesTheBoxesAlone)
{
    struct Failure {
        const char *entry;
        const char *entryAfter;
        bool boxesVisibleAfter;
    };
    const Failure failures[] = {
        {"0.5", "0.5", true}, {"0,5x", "0,5x", true}, {"01e4933", "01e4933", true},
        {"05e1231", "05e1231", true}, // overflow in the variance's rounding
        {"08e1232", "08e1232", true}, // overflow in the variance itself
        {"00", "00", true},           // p = 0: refused
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.entry);
        StandInWindow window;
        window.entry = f.entry;
        window.results[0] = "old 1";
        window.results[1] = "old 2";
        window.results[2] = "old 3";
        EXPECT_THROW(calculate(window, ','), Exception);
        EXPECT_EQ(window.entry, f.entryAfter);
        EXPECT_EQ(window.resultWrites, 0);
        EXPECT_EQ(window.results[2], "old 3");
        EXPECT_EQ(window.visible[0], f.boxesVisibleAfter);
    }
}

TEST_F(CalculationTest, ConversionErrorQuotesTheEntryAsRead)
{
    StandInWindow window;
    window.entry = "0.5";
    EXPECT_THAT(
        [&] { calculate(window, ','); }, ThrowsMessage<EConvertError>("'0.5' is not a valid floating point value"));
    window.entry = "0 ,5 ";
    EXPECT_THAT(
        [&] { calculate(window, ','); }, ThrowsMessage<EConvertError>("'0 ,5 ' is not a valid floating point value"));
}

// A NUL byte in the entry would end what() early; message() keeps it all.
TEST_F(CalculationTest, ConversionErrorKeepsAnEntryWithANulByte)
{
    StandInWindow window;
    window.entry = std::string("0\0x", 3);
    try {
        calculate(window, ',');
        FAIL() << "no error";
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.message(), std::string("'0\0x' is not a valid floating point value", 41));
    }
}

TEST_F(CalculationTest, LongEntriesGiveTheShortMessage)
{
    // "'" + entry + "' is not a valid floating point value" is 38 characters
    // around the entry; 4096 characters still fit.
    const std::string fits = "0" + std::string(4057, 'x');
    const std::string tooLong = "0" + std::string(4058, 'x');
    EXPECT_EQ(conversionErrorMessage(fits).size(), 4096U);
    StandInWindow window;
    window.entry = tooLong;
    EXPECT_THAT(
        [&] { calculate(window, ','); }, ThrowsMessage<EConvertError>("Format result longer than 4096 characters"));
}

TEST_F(CalculationTest, OverflowsAreReportedWithTheirMessage)
{
    for (const char *entry : {"05e1231", "08e1232", "01e4000"}) {
        SCOPED_TRACE(entry);
        StandInWindow window;
        window.entry = entry;
        EXPECT_THAT([&] { calculate(window, ','); }, ThrowsMessage<EOverflow>("Floating point overflow"));
    }
}

// The border of the overflow in the rounding of the variance, from about
// 4.153e1231 up. The variance itself overflows from about 7.385e1232, and
// the moments from about 7.7e2465, but no test can tell those steps from
// the rounding after them: every step ends the press with the same error
// before any box is touched, and a raised flag stays raised until the next
// clearing, so without the check after the moments or after the variance
// the rounding's check reports the same overflow. Deleting either check
// changes nothing a user sees, and nothing here fails; the checks are there
// so that each step answers for its own flags.
TEST_F(CalculationTest, OverflowBorders)
{
    EXPECT_NO_THROW(computeResults(*parseExtended("4,152e1231", ',')));
    EXPECT_THROW(computeResults(*parseExtended("4,154e1231", ',')), EOverflow);
    try {
        computeResults(*parseExtended("7,384e1232", ','));
        FAIL() << "no overflow";
    } catch (const EOverflow &) {
    }
}

TEST_F(CalculationTest, ProbabilitiesTooSmallAreRefusedAtOnce)
{
    for (const char *entry : {"00", "0,", "0 ", "0e5", "0,00000001", "0,0000000275"}) {
        SCOPED_TRACE(entry);
        StandInWindow window;
        window.entry = entry;
        EXPECT_THAT([&] { calculate(window, ','); },
            ThrowsMessage<EProbabilityTooSmall>(
                "Il valore di p \xE8 troppo piccolo: il pi\xF9 piccolo accettato \xE8 2,76E-8"));
        EXPECT_EQ(window.resultWrites, 0);
    }
}

TEST_F(CalculationTest, SecondPressWritesNothingIntoTheEntry)
{
    StandInWindow window;
    window.entry = "0";
    calculate(window, ',');
    ASSERT_EQ(window.changeEvents, 1);
    const std::string first[3] = {window.results[0], window.results[1], window.results[2]};
    calculate(window, ',');
    EXPECT_EQ(window.changeEvents, 1);
    EXPECT_EQ(window.entry, "0,0001");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.results[i], first[i]);
}

// The window runs a press in three parts, the arithmetic on a worker thread.
// The first part settles everything that depends on the separator and hands
// it on, so the result texts are written with the separator the press
// started with, whatever the window reads from the locale meanwhile.
TEST_F(CalculationTest, PressInPartsKeepsTheSeparatorItStartedWith)
{
    StandInWindow window;
    window.entry = "0";
    window.results[0] = "old";
    const PreparedPress press = preparePress(window, ',');
    EXPECT_EQ(window.entry, "0,0001");
    EXPECT_EQ(press.separator, ',');
    EXPECT_TRUE(test::sameBits(press.p, *parseExtended("0,0001", ',')));
    EXPECT_EQ(window.resultWrites, 0);
    EXPECT_FALSE(window.visible[0]); // hidden by the replacement's change event

    const ResultTriple results = computeResults(press.p);
    EXPECT_EQ(window.resultWrites, 0);
    showResults(window, results, press.separator);
    EXPECT_EQ(window.results[0], "10000");
    EXPECT_EQ(window.results[2], "99990000,00207");
    EXPECT_TRUE(window.visible[0] && window.visible[1] && window.visible[2]);
}

// The first part refuses a p too small to sum, worded with the separator of
// the press; the series are never reached.
TEST_F(CalculationTest, PreparationRefusesWithTheSeparatorOfThePress)
{
    for (const char separator : {',', '.'}) {
        SCOPED_TRACE(separator);
        StandInWindow window;
        window.entry = std::string("0") + separator + "0000000275";
        const std::string expected
            = std::string("Il valore di p \xE8 troppo piccolo: il pi\xF9 piccolo accettato \xE8 2") + separator
            + "76E-8";
        EXPECT_THAT([&] { preparePress(window, separator); }, ThrowsMessage<EProbabilityTooSmall>(expected));
        EXPECT_EQ(probabilityTooSmallMessage(separator), expected);
    }
    StandInWindow window;
    window.entry = "0,0000000276"; // the smallest accepted p
    EXPECT_TRUE(test::sameBits(preparePress(window, ',').p, kSmallestProbability));
}

// The arithmetic gives the same bits and the same errors on a thread of its
// own, once that thread has set the floating-point mode.
// The arithmetic may start with error flags already raised on its thread: a
// worker inherits the window thread's, and a thread that made an earlier
// press that failed keeps that press's. It clears them first, so a valid p
// gives its results and not the error of something before it.
TEST_F(CalculationTest, ArithmeticIgnoresFlagsRaisedBeforeIt)
{
    Extended big = test::ext(0xd.1ba8323fe558c61p+13284L); // 1e4000
    Extended zero = extendedFromInt(0);
    settle(big, zero);
    Extended overflow = big * big;
    Extended invalid = zero / zero;
    Extended divided = big / zero;
    settle(overflow, invalid, divided);
    ASSERT_EQ(raisedFpFlags(), kFpOverflow | kFpInvalid | kFpDivByZero);

    ResultTriple results {};
    ASSERT_NO_THROW(results = computeResults(*parseExtended("0,3", ',')));
    StandInWindow window;
    showResults(window, results, ',');
    EXPECT_EQ(window.results[0], "3,33333");
    EXPECT_EQ(window.results[1], "18,88889");
    EXPECT_EQ(window.results[2], "7,77778");
}

TEST_F(CalculationTest, ArithmeticOnAnotherThreadGivesTheSameResults)
{
    for (const char *entry : {"0,3", "0,01", "01,25", "05e1231", "08e1232"}) {
        SCOPED_TRACE(entry);
        const Extended p = *parseExtended(entry, ',');
        auto run = [p]() -> std::pair<std::optional<ResultTriple>, std::string> {
            try {
                return {computeResults(p), ""};
            } catch (const Exception &error) {
                return {std::nullopt, error.message()};
            }
        };
        const auto here = run();
        std::pair<std::optional<ResultTriple>, std::string> there;
        std::thread worker([&] {
            initFloatingPointMode();
            there = run();
        });
        worker.join();
        EXPECT_EQ(there.second, here.second);
        ASSERT_EQ(there.first.has_value(), here.first.has_value());
        if (here.first) {
            EXPECT_TRUE(test::sameBits(there.first->meanX, here.first->meanX));
            EXPECT_TRUE(test::sameBits(there.first->meanX2, here.first->meanX2));
            EXPECT_TRUE(test::sameBits(there.first->variance, here.first->variance));
        }
    }
}

// The calculation keeps nothing between presses: the next press with
// another separator reads and writes with that one.
TEST_F(CalculationTest, SeparatorChangeAppliesToTheNextPress)
{
    StandInWindow window;
    window.entry = "0,5";
    calculate(window, ',');
    window.entry = "0.3";
    calculate(window, '.');
    EXPECT_EQ(window.results[0], "3.33333");
}

} // namespace
} // namespace varianza
