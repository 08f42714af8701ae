#include "core/picture.h"

#include "core/calculation.h"
#include "core/numtext.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace varianza {
namespace {

using PictureTest = test::CoreTest;

bool hasLabel(const Picture &picture, const std::string &text)
{
    return std::any_of(picture.labels.begin(), picture.labels.end(),
        [&text](const PictureLabel &label) { return label.text.find(text) != std::string::npos; });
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
