#pragma once

// The picture under a result's explanation: how the press's own sum grew
// term by term toward the closed form, where it stopped, and how far from
// the closed form it stopped. Described once here, as a small list of
// lines and labels, and drawn by the window (QPainter) and by the page
// (SVG), so that it is the same picture everywhere.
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
// not apply (p = 1 and beyond) the picture is the sum alone, and says so.
//
// Coordinates are in lines of the window's font (the height of one line of
// text, "em"), x to the right and y downwards; every label is one line of
// that font, placed by the middle of its height. Texts are Latin-1, numbers
// in the program's general format with the window's separator.

#include "results.h"

#include <string>
#include <vector>

namespace varianza {

// What a line or label is, for the renderer's colours.
enum class Ink { Axis, First, Second, Exact, Note };

// Where a label's x is: its start, its middle or its end.
enum class Anchor { Start, Middle, End };

struct PicturePoint {
    double x;
    double y;
};

struct PictureLine {
    std::vector<PicturePoint> points;
    Ink ink;
    bool dashed;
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

// The picture as SVG markup (Latin-1, like its labels), for the page: one
// unit is one line of the page's font, which the markup inherits. Lines and
// labels carry a class for their ink ("ink-axis", "ink-first"...), which
// the page's style colours as the window colours them; as in the window,
// axes and levels are a fourteenth of a line wide, curves a seventh. Empty
// for a picture with no lines.
std::string pictureSvg(const Picture &picture);

} // namespace varianza
