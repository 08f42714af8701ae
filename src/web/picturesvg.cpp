/*
 * Builds the SVG as one string, front to back: the opening tag with its sizes, the polylines, then
 * the labels, so text is painted over the lines it meets. Numbers go through coordinate, label
 * text through escaped, and each ink yields a class and a colour, written side by side on the
 * element. Nothing is kept between calls.
 */
#include "web/picturesvg.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace varianza::web {

namespace {

// A coordinate in thousandths of a unit: exact enough for any screen, and
// written without the C library's locale.
std::string coordinate(double value)
{
    // Rounding comes before the sign is looked at, so -0.0004 becomes 0 and is written "0", not
    // "-0".
    const auto thousandths = static_cast<std::int64_t>(std::llround(value * 1000.0));
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::string text = std::to_string(magnitude / 1000);
    const std::int64_t fraction = magnitude % 1000;
    if (fraction != 0) {
        // Adding 1000 keeps the leading zeros: for -1.05 the fraction is 50, 1050 gives "050",
        // trimmed to "05", and the result is "-1.05". The trimming ends because the fraction is
        // not zero.
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    if (thousandths < 0)
        text.insert(text.begin(), '-');
    return text;
}

std::string escaped(const std::string &text)
{
    // Quotes stay as they are, since the result is used only as element content, never inside an
    // attribute.
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// An ink's colour: its own, or the tooltip's text colour.
std::string colour(const InkLook &look)
{
    if (!look.ownColour)
        return "currentColor";
    // Room for '#', six hex digits and the closing NUL, which holds while each component is within
    // 0 to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", look.rgb[0], look.rgb[1], look.rgb[2]);
    return text;
}

} // namespace

const char *inkClass(Ink ink)
{
    switch (ink) {
    case Ink::First:
        return "ink-first";
    case Ink::Second:
        return "ink-second";
    case Ink::Exact:
        return "ink-exact";
    case Ink::FirstLeft:
        return "ink-first-left";
    case Ink::SecondLeft:
        return "ink-second-left";
    case Ink::Note:
        return "ink-note";
    // Leaves the switch for the return below it, which also answers for a value outside the enum.
    case Ink::Axis:
        break;
    }
    return "ink-axis";
}

std::string pictureSvg(const Picture &picture)
{
    if (picture.lines.empty())
        return {};
    // Pixels per picture unit. The viewBox stays in picture units while width and height are in
    // pixels, so the font size of 1 / kPictureLine units comes out as kPictureTextSize pixels.
    const double unit = kPictureTextSize * kPictureLine;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"sum-picture\" aria-hidden=\"true\""
                      " focusable=\"false\" viewBox=\"0 0 "
        + coordinate(picture.width) + ' ' + coordinate(picture.height) + "\" width=\""
        + coordinate(picture.width * unit) + "\" height=\"" + coordinate(picture.height * unit) + "\"><g font-size=\""
        + coordinate(1.0 / kPictureLine) + "\">";
    for (const PictureLine &line : picture.lines) {
        const InkLook &look = inkLook(line.ink);
        svg += "<polyline class=\"" + std::string(inkClass(line.ink)) + "\" fill=\"none\" stroke=\"" + colour(look)
            + "\" points=\"";
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            if (i != 0)
                svg += ' ';
            svg += coordinate(line.points[i].x);
            svg += ',';
            svg += coordinate(line.points[i].y);
        }
        svg += "\" stroke-width=\"" + coordinate(look.width) + "\" stroke-linejoin=\"round\"";
        // A first dash length of zero means a solid line, so the attribute is left out.
        if (look.dash[0] > 0.0)
            svg += " stroke-dasharray=\"" + coordinate(look.dash[0]) + ' ' + coordinate(look.dash[1]) + '"';
        svg += "/>";
    }
    for (const PictureLabel &label : picture.labels) {
        const char *anchor = label.anchor == Anchor::Start ? "start"
            : label.anchor == Anchor::Middle               ? "middle"
                                                           : "end";
        // The central baseline makes y the middle of the text's height, not its foot.
        svg += "<text class=\"" + std::string(inkClass(label.ink)) + "\" fill=\"" + colour(inkLook(label.ink))
            + "\" x=\"" + coordinate(label.at.x) + "\" y=\"" + coordinate(label.at.y) + "\" text-anchor=\"" + anchor
            + "\" dominant-baseline=\"central\">" + escaped(label.text) + "</text>";
    }
    return svg + "</g></svg>";
}

} // namespace varianza::web
