#!/usr/bin/env python3
"""Takes the README's picture of the window after a press of "Calcola".

    tools/screenshot.py BUILD/src/ui/varianza docs/screenshot.png

Runs the program in a private X server under openbox (the end-to-end tests'
session), types "0,3" into the entry, presses "Calcola" and saves the window
with its frame as PNG. scripts/screenshot builds the program first.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from xsession import (BUTTON1, BUTTON2, EDIT1, LOCALE, RESULT_BOXES, Failure, Program,  # noqa: E402
                      Screenshot, XSession, locale_available, wait_for)

SILVER = (192, 192, 192)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, target = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    if not locale_available():
        sys.exit(f"screenshot: the locale {LOCALE} is missing: scripts/setup generates it")
    with XSession() as session:
        program = Program(session, binary, "screenshot.log")
        program.wait_for_outer_geometry()
        program.click(EDIT1)
        program.type("0,3")
        program.click(BUTTON1)

        def results_shown():
            shot = Screenshot(session)
            return all(shot.colours(*program.area(rect))[SILVER] > 0 for rect in RESULT_BOXES.values()) and shot

        shot = wait_for("the results", 10, results_shown)
        # The pointer is left on "Calcola"; X leaves it out of the picture.
        shot.save(target, crop=program.outer_geometry())
        program.click(BUTTON2)
        if program.wait_for_exit('a click on "Esci"') != 0:
            raise Failure("the program did not end with 0:\n" + program.log())
    print(target)


if __name__ == "__main__":
    main()
