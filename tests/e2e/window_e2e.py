#!/usr/bin/env python3
"""The real varianza binary in its own X server, driven as a person would.

    window_e2e.py BUILD/src/ui/varianza

Runs the program under the openbox window manager: to see its window appear
with its title, place, size and icon; to type "0,3", press "Calcola", look at
the result boxes on the screen and leave by "Esci"; and to close the window
from the window manager's side (Alt+F4). Then once more without a window
manager, where the client area itself takes the window's outer size. Both
ways out end with exit code 0. A failed look keeps the screen as a PNG in
the current directory.
"""

import importlib.util
import pathlib
import sys

from xsession import (
    BUTTON1,
    BUTTON2,
    EDIT1,
    OUTER,
    Program,
    RESULT_BOXES,
    Screenshot,
    SessionTest,
    TITLE,
    fill,
    ink,
    run_tests,
    wait_for,
)

RESULT_FILL = {name: fill(name) for name in RESULT_BOXES}
RESULT_INK = {name: ink(name) for name in RESULT_BOXES}
ENTRY_INK = ink("Edit1")
TYPED = "0,3"

WHOLE_RUN_TIMEOUT = 150
BINARY = None
ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


def drawn_icon():
    """The application icon as tools/make-icon.py draws it, as 0xAARRGGBB
    row by row; a transparent pixel is None."""
    found = importlib.util.spec_from_file_location("make_icon", ROOT / "tools" / "make-icon.py")
    make_icon = importlib.util.module_from_spec(found)
    found.loader.exec_module(make_icon)
    colours = {letter: 0xFF000000 | r << 16 | g << 8 | b for letter, (r, g, b) in make_icon.PALETTE}
    return [colours.get(pixel) for row in make_icon.PIXELS for pixel in row]


def share(counts, colour):
    return counts[colour] / max(1, sum(counts.values()))


class WindowEndToEnd(SessionTest):
    def boxes_look(self, program, expect):
        """Waits until every result box looks as `expect(name, colours)` says."""
        last = {}

        def probe():
            shot = Screenshot(self.session)
            for name, rect in RESULT_BOXES.items():
                last[name] = shot.colours(*program.area(rect))
            return all(expect(name, last[name]) for name in RESULT_BOXES)

        def summary():
            kept = Screenshot(self.session).save(pathlib.Path.cwd() / f"{self._testMethodName}.png")
            boxes = ", ".join(
                f"{name}: fill {share(seen, RESULT_FILL[name]):.0%}, ink {seen[RESULT_INK[name]]} px"
                for name, seen in last.items()
            )
            return f"{boxes}; screen kept in {kept}"

        wait_for("the result boxes", 10, probe, summary)

    def test_window_appears_with_its_title_place_size_and_icon(self):
        program = Program(self.session, BINARY, "appears.log")
        self.assertEqual(program.title(), TITLE)
        # Under a window manager the frame, not the client area, measures
        # the stored outer size, at the stored place.
        program.wait_for_outer_geometry()
        # The title bar shows the program's own 32 x 32 icon.
        icon = program.icons().get((32, 32))
        self.assertIsNotNone(icon, f"no 32 x 32 icon among {list(program.icons())}")
        differing = [
            (index % 32, index // 32)
            for index, (shown, drawn) in enumerate(zip(icon, drawn_icon()))
            if (shown >> 24 != 0 if drawn is None else shown != drawn)
        ]
        self.assertEqual(differing, [], "pixels unlike tools/make-icon.py's picture")

    def test_calcola_shows_results_and_esci_ends_with_zero(self):
        program = Program(self.session, BINARY, "calcola.log")
        program.wait_for_outer_geometry()

        # At start the three result boxes are shown, filled and empty.
        self.boxes_look(program, lambda name, seen: share(seen, RESULT_FILL[name]) > 0.97)

        program.click(EDIT1)
        program.type(TYPED)
        # The entry shows the typed text in its ink; the keystrokes hid the
        # boxes.
        wait_for(
            "the typed text in the entry",
            10,
            lambda: Screenshot(self.session).colours(*program.area(EDIT1))[ENTRY_INK] > 20,
        )
        self.boxes_look(program, lambda name, seen: share(seen, RESULT_FILL[name]) < 0.05)

        program.click(BUTTON1)
        # The boxes are back, filled, each with text in its own colour.
        self.boxes_look(
            program, lambda name, seen: share(seen, RESULT_FILL[name]) > 0.4 and seen[RESULT_INK[name]] > 20
        )

        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    def test_close_from_window_manager_ends_with_zero(self):
        program = Program(self.session, BINARY, "close.log")
        self.session.run("xdotool", "windowactivate", "--sync", program.id)
        self.session.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4 from the window manager"), 0, program.log())


class WindowWithoutFrame(SessionTest):
    window_manager = False

    def test_client_area_takes_the_outer_size_and_esci_ends_with_zero(self):
        program = Program(self.session, BINARY, "frameless.log")
        # With nobody to draw a frame, the client area itself takes the stored
        # outer size at the stored place.
        program.wait_for_client_geometry(OUTER)
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT)
