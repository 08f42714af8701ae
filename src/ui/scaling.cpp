/*
 * Turns a screen's resolution and a measured text height into one ratio that scales lengths and
 * rectangles, all rounded through mulDiv.
 */
#include "scaling.h"

#include <cstdint>
#include <cstdlib>

namespace varianza::ui {

int mulDiv(int a, int b, int c)
{
    const std::int64_t product = std::int64_t {a} * b;
    // Rounding works on magnitudes, so -5 / 2 becomes -((5 + 1) / 2) = -3; c must not be zero.
    const std::int64_t half = std::abs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect ScaleRatio::scaled(const QRect &rect) const
{
    // Controls that share an edge still share it: at 16/13, x 1 and width 2 give edges 1 and 4.
    const int left = scaled(rect.x());
    const int top = scaled(rect.y());
    const int right = scaled(rect.x() + rect.width());
    const int bottom = scaled(rect.y() + rect.height());
    return QRect(left, top, right - left, bottom - top);
}

int defaultFontHeightAt(int screenDpi)
{
    return mulDiv(kDefaultFontHeight, screenDpi, kStoredPixelsPerInch);
}

int measuredTextHeight(int fontHeight, int fontHeightAt96)
{
    // Avoids dividing by zero; the stored height makes creationScaling return 1/1.
    if (fontHeightAt96 <= 0)
        return kStoredTextHeight;
    return mulDiv(kStoredTextHeight, fontHeight, fontHeightAt96);
}

ScaleRatio creationScaling(int screenDpi, int measuredHeight)
{
    if (screenDpi == kStoredPixelsPerInch || measuredHeight == kStoredTextHeight || measuredHeight <= 0)
        return {};
    return {measuredHeight, kStoredTextHeight};
}

} // namespace varianza::ui
