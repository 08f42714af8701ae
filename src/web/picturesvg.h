#pragma once

// The page's renderer of the picture under a result's explanation
// (core/picture.h): SVG markup, Latin-1 like the picture's labels, drawn
// with the picture's look as the desktop draws it. A unit is a line of the
// picture's text, so the markup is the picture's size in pixels at 96 per
// inch. Each line and label carries the class of its ink ("ink-first"...),
// by which the page's style sheet gives it the system's colours where they
// are forced. Empty for a picture with no lines.

#include "core/picture.h"

#include <string>

namespace varianza::web {

std::string pictureSvg(const Picture &picture);

// An ink's class: "ink-" and its name in the window's description, in
// lower case with hyphens ("ink-first-left").
const char *inkClass(Ink ink);

} // namespace varianza::web
