#pragma once

// Qt scales the whole window by the desktop's scale, so the window sees 96
// pixels per inch at 100 %, 125 % or 200 % alike. The rule below applies to
// the logical resolution it sees otherwise: with Qt's scaling turned off, or
// a font resolution set apart (QT_FONT_DPI).
//
// The window's layout is stored for a screen of 96 pixels per inch on which
// the text "0" of the window's default font (character height 11 pixels)
// is 13 pixels high. On another screen the window is scaled once, when it is
// created:
//
//   1. the default font's character height becomes 11 * dpi / 96, rounded;
//   2. the text "0" is measured in that font;
//   3. if it is no longer 13 pixels high, every control's edges and font
//      size are multiplied by measured / 13, rounded to nearest.
//
//   creationScaling(96, 13)  -> 1/1       creationScaling(120, 16) -> 16/13
//   creationScaling(96, 16)  -> 1/1       creationScaling(100, 13) -> 1/1
//
// The stored layout was made with a font this program cannot have, so the
// measurement is made with the font it draws with and expressed in the
// stored font's terms: measuredTextHeight(h, h96) = 13 * h / h96, rounded,
// h96 being the same font's height at 96 pixels per inch. At 96 pixels per
// inch no font, however tall, can rescale the window.

#include <QRect>

namespace varianza::ui {

inline constexpr int kStoredPixelsPerInch = 96;
inline constexpr int kStoredTextHeight = 13;
inline constexpr int kDefaultFontHeight = 11;

// a * b / c rounded to nearest, halves away from zero.
int mulDiv(int a, int b, int c);

class ScaleRatio {
public:
    constexpr ScaleRatio() = default;
    constexpr ScaleRatio(int numerator, int denominator)
        : m_numerator(numerator)
        , m_denominator(denominator)
    {
    }

    int numerator() const { return m_numerator; }
    int denominator() const { return m_denominator; }
    bool isIdentity() const { return m_numerator == m_denominator; }

    int scaled(int value) const { return mulDiv(value, m_numerator, m_denominator); }
    // Scales the four edges; width and height follow from the scaled edges.
    QRect scaled(const QRect &rect) const;

    friend bool operator==(const ScaleRatio &, const ScaleRatio &) = default;

private:
    int m_numerator = 1;
    int m_denominator = 1;
};

// Step 1: the default font's character height on a screen of this resolution.
int defaultFontHeightAt(int screenDpi);

// The height of "0" in the stored font's terms, from the drawing font's
// height at the scaled size and at 96 pixels per inch.
int measuredTextHeight(int fontHeight, int fontHeightAt96);

// The factor every edge and font size is multiplied by.
ScaleRatio creationScaling(int screenDpi, int measuredHeight);

} // namespace varianza::ui
