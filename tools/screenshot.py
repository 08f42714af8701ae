#!/usr/bin/env python3
"""Takes the README's pictures: the window after a press of "Calcola", and
a result box's tooltip with its explanation.

    tools/screenshot.py BUILD/src/ui/varianza docs/screenshot.png [docs/tooltip.png]

Runs the program in a private X server under openbox (the end-to-end tests'
session), types "0,3" into the entry, presses "Calcola" and saves the window
with its frame as PNG. Then, for the second picture, presses "Calcola" for
"0,01", rests the pointer on the variance box and saves the window and the
tooltip that comes up. scripts/screenshot builds the program first.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from xsession import (  # noqa: E402
    BUTTON1,
    BUTTON2,
    EDIT1,
    LOCALE,
    RESULT_BOXES,
    Failure,
    Program,
    Screenshot,
    XSession,
    fill,
    locale_available,
    wait_for,
)


def results_shown(session, program, shown=True):
    """The screen once the three result boxes are shown (or all hidden)."""
    shot = Screenshot(session)
    filled = [shot.colours(*program.area(rect))[fill(name)] > 0 for name, rect in RESULT_BOXES.items()]
    return (all(filled) if shown else not any(filled)) and shot


def tooltip_geometry(session, program):
    """The place and size of the program's one other visible window, the
    tooltip, or None."""
    found = session.run("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid), check=False).split()
    for window in found:
        if window == program.id:
            continue
        values = {}
        for line in session.run("xwininfo", "-id", window).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        if values.get("Map State") == "IsViewable":
            return (
                int(values["Absolute upper-left X"]),
                int(values["Absolute upper-left Y"]),
                int(values["Width"]),
                int(values["Height"]),
            )
    return None


def union(a, b):
    left, top = min(a[0], b[0]), min(a[1], b[1])
    right, bottom = max(a[0] + a[2], b[0] + b[2]), max(a[1] + a[3], b[1] + b[3])
    return (left, top, right - left, bottom - top)


def take_tooltip(session, program, target):
    """The variance box's tooltip for p = 0,01, over the window."""
    program.click(EDIT1)
    session.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
    program.type("0,01")
    wait_for("the results hidden", 10, lambda: results_shown(session, program, shown=False))
    program.click(BUTTON1)
    wait_for("the results", 10, lambda: results_shown(session, program))
    left, top, width, height = RESULT_BOXES["Edit4"]
    session.run("xdotool", "mousemove", "--window", program.id, str(left + width // 2), str(top + height // 2))
    tooltip = wait_for("the tooltip", 10, lambda: tooltip_geometry(session, program))
    # The tooltip may fade in: take it once two pictures in a row agree.
    last = []

    def settled():
        shot = Screenshot(session)
        same = bool(last) and shot.pixels == last[-1].pixels
        last.append(shot)
        return same and shot

    shot = wait_for("the tooltip drawn", 10, settled)
    shot.save(target, crop=union(program.outer_geometry(), tooltip))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    binary, target = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    tooltip_target = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) == 4 else None
    if not locale_available():
        sys.exit(f"screenshot: the locale {LOCALE} is missing: scripts/setup generates it")
    with XSession() as session:
        program = Program(session, binary, "screenshot.log")
        program.wait_for_outer_geometry()
        program.click(EDIT1)
        program.type("0,3")
        program.click(BUTTON1)

        shot = wait_for("the results", 10, lambda: results_shown(session, program))
        # The pointer is left on "Calcola"; X leaves it out of the picture.
        shot.save(target, crop=program.outer_geometry())
        if tooltip_target is not None:
            take_tooltip(session, program, tooltip_target)
        program.click(BUTTON2)
        if program.wait_for_exit('a click on "Esci"') != 0:
            raise Failure("the program did not end with 0:\n" + program.log())
    print(target)
    if tooltip_target is not None:
        print(tooltip_target)


if __name__ == "__main__":
    main()
