#include "core/picture.h"

#include "core/calculation.h"
#include "core/numtext.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <string>

namespace varianza {
namespace {

using PictureTest = test::CoreTest;

bool hasLabel(const Picture &picture, const std::string &text)
{
    return std::any_of(picture.labels.begin(), picture.labels.end(),
        [&text](const PictureLabel &label) { return label.text.find(text) != std::string::npos; });
}

// The entries a student tries: an ordinary p, small ones whose sums run to
// hundreds of millions, p near 1 and at 1, a long p above 1 (which the
// window keeps as typed), and the smallest p the window accepts.
std::vector<std::string> pictureEntries()
{
    return {"0,3", "0,001", "0,0001", "0,99999", "1", "01,23456789012345", "01,2345", "0,0000000276"};
}

// A number as the window writes it: its general format, or, on an axis of
// large numbers, one digit before the separator and the power of ten.
bool inWindowFormat(const std::string &number)
{
    static const std::regex scientific("-?[1-9](,[0-9]*[1-9])?E-?[0-9]+");
    const std::optional<Extended> value = parseExtended(number, ',');
    if (!value)
        return false;
    return number == formatGeneral(*value, ',') || std::regex_match(number, scientific);
}

// The words of a label that are numbers: those that start with a digit.
std::vector<std::string> numbersIn(const std::string &text)
{
    std::vector<std::string> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::size_t digit = word[0] == '-' ? 1 : 0;
        if (word.size() > digit && word[digit] >= '0' && word[digit] <= '9')
            numbers.push_back(word);
        start = end + 1;
    }
    return numbers;
}

class PictureCases : public PictureTest {
protected:
    static void SetUpTestSuite()
    {
        for (const std::string &entry : pictureEntries())
            s_results.emplace(entry, computeResults(*parseExtended(entry, ','), {}));
    }
    static void TearDownTestSuite() { s_results.clear(); }

    static inline std::map<std::string, ResultTriple> s_results;
};

// For every p and each of the three pictures: every number in the window's
// format, each axis in one notation, and every text inside the picture and
// clear of every other, as the window's font sets them.
TEST_F(PictureCases, TextsAreInTheWindowsFormatInsideThePictureAndApart)
{
    for (const auto &[entry, results] : s_results) {
        for (const ResultBox box : kResultBoxes) {
            SCOPED_TRACE(entry + " box " + std::to_string(static_cast<int>(box)));
            const Picture picture = resultPicture(box, results, ',');
            ASSERT_FALSE(picture.lines.empty());
            for (const PictureLine &line : picture.lines) {
                for (const PicturePoint &point : line.points) {
                    EXPECT_TRUE(point.x >= 0 && point.x <= picture.width) << point.x;
                    EXPECT_TRUE(point.y >= 0 && point.y <= picture.height) << point.y;
                }
            }
            // An axis's labels are its ticks': at one x (a value axis) or
            // one y (the axis of terms).
            std::map<std::pair<int, long>, std::vector<std::string>> axes;
            for (const PictureLabel &label : picture.labels) {
                for (const std::string &number : numbersIn(label.text))
                    EXPECT_TRUE(inWindowFormat(number)) << label.text;
                if (label.ink == Ink::Axis && numbersIn(label.text).size() == 1
                    && label.text == numbersIn(label.text)[0])
                    axes[label.anchor == Anchor::End ? std::pair {0, std::lround(label.at.x * 1000)}
                                                     : std::pair {1, std::lround(label.at.y * 1000)}]
                        .push_back(label.text);
            }
            EXPECT_GE(axes.size(), 2U);
            for (const auto &[axis, texts] : axes) {
                const auto scientific = std::count_if(texts.begin(), texts.end(),
                    [](const std::string &text) { return text.find('E') != std::string::npos; });
                const auto zeros = std::count(texts.begin(), texts.end(), "0");
                EXPECT_TRUE(scientific == 0 || scientific + zeros == static_cast<long>(texts.size()))
                    << testing::PrintToString(texts);
            }
            for (std::size_t i = 0; i < picture.labels.size(); ++i) {
                const LabelBox a = labelBox(picture.labels[i]);
                EXPECT_TRUE(a.left >= 0 && a.right <= picture.width && a.top >= 0 && a.bottom <= picture.height)
                    << picture.labels[i].text << " outside the picture";
                for (std::size_t j = i + 1; j < picture.labels.size(); ++j) {
                    const LabelBox b = labelBox(picture.labels[j]);
                    EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                        << picture.labels[i].text << " over " << picture.labels[j].text;
                }
            }
        }
    }
}

// The labels of an axis of large numbers: ticks at 1, 2 or 5 times a power
// of ten, each in the window's notation for large numbers.
TEST_F(PictureCases, LargeTicksAreWrittenAsTheWindowWritesLargeNumbers)
{
    const Picture picture = resultPicture(ResultBox::MeanX2, s_results.at("0,0001"), ',');
    std::vector<std::string> values;
    for (const PictureLabel &label : picture.labels) {
        if (label.anchor == Anchor::End && label.ink == Ink::Axis && label.at.x < picture.width / 2)
            values.push_back(label.text);
    }
    EXPECT_EQ(values, (std::vector<std::string> {"0", "5E7", "1E8", "1,5E8", "2E8"}));
    EXPECT_TRUE(hasLabel(picture, "400000")); // the terms, short enough to write out
    EXPECT_FALSE(hasLabel(picture, "15E7"));
}

// Where the closed form does not apply, the picture says so on a line that
// has room for it: beside the title, or wrapped under the picture.
TEST_F(PictureCases, ANoteTakesALineWithRoomForIt)
{
    for (const char *entry : {"1", "01,2345", "01,23456789012345"}) {
        SCOPED_TRACE(entry);
        const Picture picture = resultPicture(ResultBox::Variance, s_results.at(entry), ',');
        const std::string p = formatGeneral(*parseExtended(entry, ','), ',');
        EXPECT_TRUE(hasLabel(picture, "Per p = " + p));
        std::string said;
        for (const PictureLabel &label : picture.labels) {
            if (label.ink == Ink::Note)
                said += (said.empty() ? "" : " ") + label.text;
        }
        EXPECT_EQ(said, "Per p = " + p + " nessun valore esatto: solo le somme");
    }
}

// The closed form is checked as the press checks its steps: the flags
// cleared, the value computed, the flags read. A p whose closed form leaves
// the extended range draws the sum alone and says why.
TEST_F(PictureTest, AClosedFormOutOfRangeDrawsTheSumAlone)
{
    ResultTriple results {};
    results.p = scaleByPowerOfTen(extendedFromInt(3), -4940);
    results.sums.meanXEnd = {3, extendedFromInt(3)};
    results.sums.meanX2End = {3, extendedFromInt(6)};
    for (const ResultBox box : kResultBoxes) {
        const Picture picture = resultPicture(box, results, ',');
        EXPECT_TRUE(hasLabel(picture, "Valore esatto fuori scala")) << static_cast<int>(box);
        EXPECT_FALSE(hasLabel(picture, "Quanto manca (log)"));
    }
}

// Every picture lies within its bounds; for 0 < p < 1 it has the panel of
// gaps, which ends at the stop with the gap labelled in the window's
// separator; elsewhere it says that the closed form does not apply, and
// sums beyond a double's range are not drawn.
TEST_F(PictureTest, PicturesStayWithinTheirBoundsAndSayWhatTheyShow)
{
    const struct {
        const char *p;
        const char *expected; // a label the variance's picture holds
    } cases[] = {{"0,3", "Quanto manca (log)"}, {"0,01", "manca 2,05E-5"}, {"0,0001", "manca 0,00207"},
        {"1", "Per p = 1 nessun valore esatto: solo le somme"}, {"1,5", "Per p = 1,5 nessun valore esatto"},
        {"4e1231", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        const ResultTriple results = computeResults(*parseExtended(c.p, ','));
        for (const ResultBox box : kResultBoxes) {
            const Picture picture = resultPicture(box, results, ',');
            for (const PictureLine &line : picture.lines) {
                for (const PicturePoint &point : line.points) {
                    EXPECT_TRUE(point.x >= 0 && point.x <= picture.width) << point.x;
                    EXPECT_TRUE(point.y >= 0 && point.y <= picture.height) << point.y;
                }
            }
            for (const PictureLabel &label : picture.labels)
                EXPECT_EQ(label.text.find('.'), std::string::npos) << label.text;
        }
        const Picture variance = resultPicture(ResultBox::Variance, results, ',');
        if (*c.expected == '\0')
            EXPECT_TRUE(variance.lines.empty());
        else
            EXPECT_TRUE(hasLabel(variance, c.expected));
    }
}

} // namespace
} // namespace varianza
