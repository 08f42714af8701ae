// The buttons' pointers, looked at pixel by pixel through the bitmap and the
// mask that Qt hands back.
#include "ui/cursors.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using varianza::ui::helpSelectCursor;
using varianza::ui::horizontalSplitCursor;

enum class Pixel { Transparent, White, Black };

// What the split pointer shows at (x, y), read back from Qt's bitmap and
// mask; outside the 32 x 32 square everything is transparent.
class CursorsSplitPointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QCursor cursor = horizontalSplitCursor();
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        m_bitmap = cursor.bitmap().toImage();
        m_mask = cursor.mask().toImage();
        ASSERT_EQ(m_bitmap.size(), QSize(32, 32));
        ASSERT_EQ(m_mask.size(), QSize(32, 32));
    }

    Pixel at(int x, int y) const
    {
        if (!m_mask.valid(x, y) || m_mask.pixelColor(x, y) != QColor(Qt::black)) {
            return Pixel::Transparent;
        }
        return m_bitmap.pixelColor(x, y) == QColor(Qt::black) ? Pixel::Black : Pixel::White;
    }

    bool touchesBlack(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx != 0 || dy != 0) && at(x + dx, y + dy) == Pixel::Black) {
                    return true;
                }
            }
        }
        return false;
    }

    QImage m_bitmap;
    QImage m_mask;
};

TEST(CursorsTest, HelpSelectPointerIsThePlatformsWhatsThisPointer)
{
    EXPECT_EQ(helpSelectCursor().shape(), Qt::WhatsThisCursor);
}

TEST_F(CursorsSplitPointerTest, HotSpotSitsBetweenTheLinesAtMidHeight)
{
    EXPECT_EQ(horizontalSplitCursor().hotSpot(), QPoint(16, 14));
    EXPECT_EQ(at(16, 14), Pixel::White);
}

TEST_F(CursorsSplitPointerTest, TwoBlackLinesFifteenPixelsLongOnePixelApart)
{
    for (int y = 7; y <= 21; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(15, y), Pixel::Black);
        EXPECT_EQ(at(16, y), Pixel::White);
        EXPECT_EQ(at(17, y), Pixel::Black);
    }
    for (const int y : {6, 22}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(15, y), Pixel::White);
        EXPECT_EQ(at(17, y), Pixel::White);
    }
}

TEST_F(CursorsSplitPointerTest, ArrowheadsPointOutwardsAtMidHeight)
{
    struct Tip {
        int x;
        int step; // towards the lines
    };
    for (const Tip tip : {Tip {7, 1}, Tip {25, -1}}) {
        SCOPED_TRACE(tip.x);
        EXPECT_EQ(at(tip.x, 14), Pixel::Black);
        EXPECT_EQ(at(tip.x, 13), Pixel::White);
        EXPECT_EQ(at(tip.x - tip.step, 14), Pixel::White);
        EXPECT_EQ(at(tip.x - 2 * tip.step, 14), Pixel::Transparent);
        // The head widens towards the lines: three rows tall one pixel in,
        // seven rows tall three pixels in.
        for (int y = 13; y <= 15; ++y) {
            EXPECT_EQ(at(tip.x + tip.step, y), Pixel::Black);
        }
        for (int y = 11; y <= 17; ++y) {
            EXPECT_EQ(at(tip.x + 3 * tip.step, y), Pixel::Black);
        }
    }
}

TEST_F(CursorsSplitPointerTest, IsMirrorSymmetricAndWhiteOnlyAsAnOutline)
{
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            if (x >= 1) {
                EXPECT_EQ(at(x, y), at(32 - x, y));
            }
            // Every black pixel is edged in white or black, never left
            // against the screen, and every white pixel edges a black one.
            if (at(x, y) == Pixel::Black) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        EXPECT_NE(at(x + dx, y + dy), Pixel::Transparent);
                    }
                }
            }
            if (at(x, y) == Pixel::White) {
                EXPECT_TRUE(touchesBlack(x, y));
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
