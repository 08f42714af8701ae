#pragma once

// The picture under a result's explanation: how the press's own sum grew
// term by term toward the closed form, where it stopped, and how far from
// the closed form it stopped. Described once here, as a small list of
// lines and labels, and drawn by the window (QPainter, ui/resulttip.cpp)
// and by the page (SVG, web/picturesvg.cpp) with the same look, so that it
// is the same picture everywhere.
//
// The stop and the gap are tiny against the sum (1e-8 of it and less), so
// the picture has two panels over the same axis of terms k:
// - "Somma parziale", linear: the partial sums the press made (the trace's
//   points, times p, in the press's arithmetic) rising to the closed form's
//   level (dashed); at this scale the sum meets the level, as a student
//   expects;
// - "Quanto manca (log)": the closed form minus each partial sum, on a
//   logarithmic scale, where the geometric tail of the series is a falling
//   straight line, the stop is where the line ends, and the gap left at the
//   stop is a labelled level that stays (dotted) to the right: the terms
//   never summed. A difference of zero or less has no logarithm and is not
//   drawn; the label then says that the sum reached the closed form.
// The axis of terms runs a little past the stop, so that the stop shows.
// For the variance the two sums it comes from are drawn, M(X^2) and M(X)^2
// (the variance is the distance between them). Where the closed form does
// not apply (p = 1 and beyond) the picture is the sum alone, and a note
// says so: beside the title where it fits, else in lines under the picture.
//
// Coordinates are in the picture's unit, a line of its text (the picture's
// look, below: the text size times its line), x to the right and y
// downwards; every label is one line of that text, placed by the middle of
// its height. Texts are Latin-1; numbers are in the window's general format
// with the window's separator, a long one on an axis as the window writes
// large numbers (one digit before the separator, "1,5E8"), and the whole
// axis in the same notation. The texts are laid out by the widths of the
// window's font, so that no text covers another or leaves the picture.

#include "results.h"

#include <string>
#include <vector>

namespace varianza {

// What a line or label is, and so what it is drawn with: the axes and the
// titles; the first and second sums; the closed form's level; what the
// first or second sum left at its stop, as a level; a note on the picture.
enum class Ink { Axis, First, Second, Exact, FirstLeft, SecondLeft, Note };

// The system colour an ink becomes where the system's colours are forced
// (a high-contrast theme): the text's, a link's, the selection's, a
// disabled text's, a visited link's.
enum class SystemInk { Text, Link, Highlight, Grey, Visited };

// How an ink is drawn: its own colour, or the tooltip's text colour; its
// system colour; the width of its lines and their dash (on, off; zero for a
// solid line), in the picture's unit.
struct InkLook {
    Ink ink;
    bool ownColour;
    unsigned char rgb[3];
    SystemInk system;
    double width;
    double dash[2];
};

// The look both renderers draw the picture with, written by the build from
// the window's description: kPictureTextSize (the labels' character height
// in pixels at 96 per inch), kPictureLine (a unit is that many text sizes),
// kPictureGap (pixels between a tooltip's words and its picture) and
// kInkLooks, one for each Ink in its order.
#include "picture_look.inc"

// An ink's look.
const InkLook &inkLook(Ink ink);

// Where a label's x is: its start, its middle or its end.
enum class Anchor { Start, Middle, End };

struct PicturePoint {
    double x;
    double y;
};

struct PictureLine {
    std::vector<PicturePoint> points;
    Ink ink;
};

struct PictureLabel {
    PicturePoint at;
    std::string text;
    Anchor anchor;
    Ink ink;
};

struct Picture {
    double width;
    double height;
    std::vector<PictureLine> lines;
    std::vector<PictureLabel> labels;
};

// The picture for a box's result. Never fails; leaves the caller's
// floating-point flags as they were. An empty picture (no lines) for a
// result without running sums.
Picture resultPicture(ResultBox box, const ResultTriple &results, char separator);

// The width of a label's text in the picture's unit, as the window's font
// sets it, with a little to spare for the renderers' rounding.
double labelWidth(const std::string &text);

// The box a label's text takes: left, top, right, bottom.
struct LabelBox {
    double left;
    double top;
    double right;
    double bottom;
};
LabelBox labelBox(const PictureLabel &label);

} // namespace varianza
