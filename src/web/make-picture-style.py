#!/usr/bin/env python3
"""Makes the page's style sheet for the picture under a result's
explanation from the picture's look in the window's description
(src/window.json, its key "picture"), which the desktop draws with too:

    make-picture-style.py DESCRIPTION OUTPUT

The page's renderer (picturesvg.cpp) writes each line and label with its
ink's own colour, width and dash, and the class of its ink; this sheet gives
the room above the picture, and each ink its system colour where the
system's colours are forced (a high-contrast theme), as the desktop takes
its theme's colours for a tooltip of light text on a dark background.
"""

import json
import pathlib
import re
import sys


def ink_class(name):
    """An ink's class, as picturesvg.cpp names it: firstLeft -> ink-first-left."""
    return "ink-" + re.sub(r"[A-Z]", lambda upper: "-" + upper.group(0).lower(), name)


def main():
    description, output = sys.argv[1:]
    picture = json.loads(pathlib.Path(description).read_text(encoding="utf-8"))["picture"]
    rules = [
        "/* Made by the build from src/window.json (src/web/make-picture-style.py):\n"
        "   the picture's look, which the desktop draws with too. */",
        f".tip-picture svg {{\n    margin-top: {picture['gap']}px;\n}}",
    ]
    forced = []
    for ink in picture["inks"]:
        name = ink_class(ink["name"])
        forced.append(
            f"    .tip-picture polyline.{name} {{\n        stroke: {ink['forced']};\n    }}\n"
            f"    .tip-picture text.{name} {{\n        fill: {ink['forced']};\n    }}"
        )
    rules.append("@media (forced-colors: active) {\n" + "\n".join(forced) + "\n}")
    pathlib.Path(output).write_text("\n".join(rules) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
