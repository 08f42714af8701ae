/*
 * Draws the split pointer from text rows and hands out the platform's help pointer. A compile-time
 * check first proves the rows square; horizontalSplitCursor then runs packBits twice over the same
 * rows, once for the colour and once for the mask, and joins the two bitmaps with the hot spot.
 * The shape is constant, so each call builds an equal cursor.
 */
#include "ui/cursors.h"

#include <QBitmap>
#include <QImage>
#include <QSize>

#include <array>
#include <cstddef>
#include <string_view>

namespace varianza::ui {

namespace {

constexpr int kSplitSize = 32;
// Column 16 is the white gap between the black columns 15 and 17; row 14 is the arrowheads'
// longest row and the middle of the drawn rows 6 to 22.
constexpr int kSplitHotX = 16;
constexpr int kSplitHotY = 14;

// One row per string: 'X' black, 'o' white, '.' transparent (the screen
// shows through).
constexpr std::array<std::string_view, kSplitSize> kSplitShape = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..............ooooo.............",
    "..............oXoXo.............",
    "..............oXoXo.............",
    "..............oXoXo.............",
    ".........ooo..oXoXo..ooo........",
    "........ooXo..oXoXo..oXoo.......",
    ".......ooXXooooXoXooooXXoo......",
    "......ooXXXXXXoXoXoXXXXXXoo.....",
    "......oXXXXXXXoXoXoXXXXXXXo.....",
    "......ooXXXXXXoXoXoXXXXXXoo.....",
    ".......ooXXooooXoXooooXXoo......",
    "........ooXo..oXoXo..oXoo.......",
    ".........ooo..oXoXo..ooo........",
    "..............oXoXo.............",
    "..............oXoXo.............",
    "..............oXoXo.............",
    "..............ooooo.............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// packBits indexes each row without a bounds check, so a short row must stop the build. A missing
// row counts as an empty one and fails here too.
constexpr bool everyRowIsFull()
{
    for (const std::string_view row : kSplitShape) {
        if (row.size() != kSplitShape.size()) {
            return false;
        }
    }
    return true;
}
static_assert(everyRowIsFull(), "the pointer is square: every row has 32 pixels");

// Packs the pixels for which `isSet` holds into a 1-bit image, least
// significant bit first, 4 bytes a row: a set bit is Qt's colour 1.
template <typename Predicate>
QBitmap packBits(Predicate isSet)
{
    constexpr std::size_t kSide = kSplitShape.size();
    constexpr std::size_t kBytesPerRow = kSide / 8;
    std::array<uchar, kBytesPerRow * kSide> bits {};
    for (std::size_t y = 0; y < kSide; ++y) {
        for (std::size_t x = 0; x < kSide; ++x) {
            if (isSet(kSplitShape[y][x])) {
                // The black pixel at x = 15, y = 14 goes to byte 14 * 4 + 15 / 8 = 57, as bit 15 %
                // 8 = 7.
                bits[y * kBytesPerRow + x / 8] |= static_cast<uchar>(1U << (x % 8));
            }
        }
    }
    return QBitmap::fromData(QSize(kSplitSize, kSplitSize), bits.data(), QImage::Format_MonoLSB);
}

} // namespace

QCursor helpSelectCursor()
{
    return QCursor(Qt::WhatsThisCursor);
}

QCursor horizontalSplitCursor()
{
    // QCursor's convention: bitmap 1 and mask 1 is black, bitmap 0 and
    // mask 1 is white, mask 0 is transparent.
    const QBitmap bitmap = packBits([](char pixel) { return pixel == 'X'; });
    // The mask takes in both 'X' and 'o', so a black pixel is set in both bitmaps and none is set
    // in the colour bitmap alone.
    const QBitmap mask = packBits([](char pixel) { return pixel != '.'; });
    return QCursor(bitmap, mask, kSplitHotX, kSplitHotY);
}

} // namespace varianza::ui
