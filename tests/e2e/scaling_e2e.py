#!/usr/bin/env python3
"""The real varianza binary on scaled desktops, in its own X server.

    scaling_e2e.py BUILD/src/ui/varianza

A desktop at 200 % or 125 % keeps its scale in the X resource database
(Xft.dpi 192 or 120). There the whole window grows by that ratio: its outer
size, every control at its scaled place, text drawn sharp at the screen's
resolution, the whole page in view without a scroll bar; and it still works
when driven at the scaled places. Without a window manager the client area
takes exactly the scaled outer size. With Qt's scaling turned off, a logical
resolution of 120 dots per inch makes the window scale its layout by its own
rule instead, inside the unchanged outer size. On a Wayland output of scale 2
(a headless weston) the window is drawn at that scale, not enlarged by the
compositor. A failed look keeps the screen as a PNG in the current directory.
"""

import pathlib
import re
import subprocess
import sys
import unittest

from xsession import (
    BUTTON1,
    BUTTON2,
    CONTROLS,
    EDIT1,
    Failure,
    LOCALE,
    OUTER,
    Program,
    RESULT_BOXES,
    START_TIMEOUT,
    STEP_TIMEOUT,
    ScratchSession,
    Screenshot,
    SessionTest,
    TITLE,
    colour,
    fill,
    ink,
    rect,
    run_tests,
    wait_for,
)

# The entry's fill where the window gives it none: the style's window colour.
WHITE = colour("window")
# The window's background, the Windows style's application-workspace shade.
BACKGROUND = colour("workspace")
# Label7, whose caption is looked at for its sharpness: its fill and its ink.
LABEL7_FILL = fill("Label7")
LABEL7_INK = ink("Label7")


def sides_free(name):
    """Whether only the window's background lies in the two pixels beside a
    control's left and right edges, over its height."""
    left, top, width, height = rect(name)
    beside = [(left - 2, top, 2, height), (left + width, top, 2, height)]
    return not any(
        x < other[0] + other[2] and other[0] < x + w and y < other[1] + other[3] and other[1] < y + h
        for other_name, control in CONTROLS.items()
        if other_name != name
        for other in [control["rect"]]
        for x, y, w, h in beside
    )


# The labels with the colour they are filled with, and whether the window's
# background lies just beside their left and right edges.
LABELS = {
    name: (rect(name), fill(name), sides_free(name)) for name, control in CONTROLS.items() if control["kind"] == "label"
}
# The far edges of the controls.
PAGE = (
    max(left + width for left, _, width, _ in (control["rect"] for control in CONTROLS.values())),
    max(top + height for _, top, _, height in (control["rect"] for control in CONTROLS.values())),
)
RESULT_FILL = {name: fill(name) for name in RESULT_BOXES}
RESULT_INK = {name: ink(name) for name in RESULT_BOXES}

WHOLE_RUN_TIMEOUT = 150
BINARY = None


def scaled(rect, scale):
    """A rectangle of the stored layout on a screen of this scale, its edges
    rounded to device pixels."""
    left, top, width, height = rect
    x, y = round(left * scale), round(top * scale)
    return (x, y, round((left + width) * scale) - x, round((top + height) * scale) - y)


def share(counts, colour):
    return counts[colour] / max(1, sum(counts.values()))


class ScaledDesktop(SessionTest):
    """One X session at a desktop scale for the tests of a class."""

    dpi = 96
    # Room for the window at 200 %.
    screen = (2560, 1600)

    @classmethod
    def setUpClass(cls):
        cls.scale = cls.dpi / 96
        super().setUpClass()

    def keep(self, shot):
        return shot.save(pathlib.Path.cwd() / f"{type(self).__name__}.{self._testMethodName}.png")

    def look(self, what, ok, shot):
        if not ok:
            raise Failure(f"{what}; screen kept in {self.keep(shot)}")


class WindowAtScale:
    """The checks at a desktop scale, for the classes below that choose it.

    Sharp text: Label7's caption, black on aqua, drawn at the screen's own
    resolution has stems of solid black and one pixel of grey at each edge
    whatever the scale, so the larger the scale, the larger the share of solid
    black among its ink: 0.45 at 96 dpi, 0.49 at 120, 0.64 at 192. A picture
    drawn at 96 dpi and enlarged keeps the share it had, its edges widening
    with it."""

    def settled_outer(self, program):
        """Waits until the window has its stored outer size at this scale:
        Qt keeps it in the window's own pixels, so the window manager's
        frame, converted to them, may shift it by one of them."""
        width, height = OUTER[2:]
        tolerance = 2 * self.scale

        def probe():
            outer = program.outer_geometry()
            return (
                outer
                and abs(outer[2] - width * self.scale) <= tolerance
                and abs(outer[3] - height * self.scale) <= tolerance
                and outer
            )

        return wait_for(
            f"an outer size near {width} x {height} at {self.dpi} dpi", STEP_TIMEOUT, probe, program.outer_geometry
        )

    def test_the_whole_window_scales_and_works(self):
        program = Program(self.session, BINARY, f"scaled-{self.dpi}.log")
        outer = self.settled_outer(program)
        s = self.scale
        # At its stored place, scaled.
        self.assertLessEqual(abs(outer[0] - OUTER[0] * s), s, outer)
        self.assertLessEqual(abs(outer[1] - OUTER[1] * s), s, outer)
        cx, cy, cwidth, cheight = program.client_geometry()
        # The whole page fits the client area.
        self.assertGreaterEqual(cwidth, PAGE[0] * s)
        self.assertGreaterEqual(cheight, PAGE[1] * s)

        shot = Screenshot(self.session)
        inset = 2 + round(s)
        for name, (rect, fill, free_sides) in LABELS.items():
            left, top, width, height = scaled(rect, s)
            inside = shot.colours(cx + left + inset, cy + top + inset, width - 2 * inset, height - 2 * inset)
            self.look(
                f"{name} is not filled with {fill} at {left, top, width, height}: {inside.most_common(3)}",
                share(inside, fill) > 0.4,
                shot,
            )
            if free_sides:
                for x in (left - 2, left + width + 1):
                    beside = shot.colours(cx + x, cy + top + inset, 1, height - 2 * inset)
                    self.look(
                        f"{name} reaches past its scaled edge at x = {x}: {beside.most_common(3)}",
                        share(beside, BACKGROUND) == 1,
                        shot,
                    )
        for name, rect in RESULT_BOXES.items():
            left, top, width, height = scaled(rect, s)
            inside = shot.colours(cx + left + inset, cy + top + inset, width - 2 * inset, height - 2 * inset)
            self.look(
                f"{name} is not an empty box of its fill at {left, top, width, height}",
                share(inside, RESULT_FILL[name]) > 0.97,
                shot,
            )
        left, top, width, height = scaled(EDIT1, s)
        inside = shot.colours(cx + left + inset, cy + top + inset, width - 2 * inset, height - 2 * inset)
        self.look("Edit1 is not an empty white box", share(inside, WHITE) > 0.97, shot)

        # No scroll bar: right of the page and below it lies only the
        # window's background.
        right, bottom = round(PAGE[0] * s) + 1, round(PAGE[1] * s) + 1
        for name, strip in (
            ("right of the page", (right, 0, cwidth - right, cheight)),
            ("below the page", (0, bottom, cwidth, cheight - bottom)),
        ):
            if strip[2] > 0 and strip[3] > 0:
                seen = shot.colours(cx + strip[0], cy + strip[1], strip[2], strip[3])
                self.look(f"{name}: {seen.most_common(3)}", share(seen, BACKGROUND) == 1, shot)

        # Sharp text (see above).
        left, top, width, height = scaled(LABELS["Label7"][0], s)
        caption = shot.colours(cx + left, cy + top, width, height)
        ink = sum(count for colour, count in caption.items() if colour != LABEL7_FILL)
        self.look(
            f"Label7's caption is not sharp: {caption[LABEL7_INK]} of {ink} pixels of ink solid black",
            caption[LABEL7_INK] > self.solid_ink * ink,
            shot,
        )
        if s == 2:
            # A picture doubled pixel for pixel would be made of 2 x 2 squares.
            self.look(
                "Label7's caption is a doubled picture",
                self.split_squares(shot, cx + left, cy + top, width, height) > 20,
                shot,
            )

        # Driven at the scaled places, it computes and ends as ever.
        program.click(scaled(EDIT1, s))
        program.type("0,3")
        program.click(scaled(BUTTON1, s))

        def results_shown():
            now = Screenshot(self.session)
            return all(
                now.colours(*program.area(scaled(rect, s), inset))[RESULT_INK[name]] > 20 * s * s
                for name, rect in RESULT_BOXES.items()
            )

        wait_for("the results at the scaled places", STEP_TIMEOUT, results_shown)
        program.click(scaled(BUTTON2, s))
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    @staticmethod
    def split_squares(shot, left, top, width, height):
        """How many 2 x 2 squares on even device pixels hold two colours."""
        count = 0
        for y in range(top - top % 2, top + height - 1, 2):
            for x in range(left - left % 2, left + width - 1, 2):
                square = {shot.pixel(x + dx, y + dy) for dx in (0, 1) for dy in (0, 1)}
                count += len(square) > 1
        return count


class At200Percent(WindowAtScale, ScaledDesktop):
    dpi = 192
    solid_ink = 0.55


class At125Percent(WindowAtScale, ScaledDesktop):
    dpi = 120
    solid_ink = 0.47


class At200PercentWithoutFrame(ScaledDesktop):
    dpi = 192
    window_manager = False

    def test_client_area_is_twice_the_stored_one(self):
        program = Program(self.session, BINARY, "frameless-192.log")
        left, top, width, height = OUTER
        program.wait_for_client_geometry((2 * left, 2 * top, 2 * width, 2 * height))
        program.click(scaled(BUTTON2, 2))
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())


class OwnScalingRule(ScaledDesktop):
    """Qt's scaling off and a logical resolution of 120: the window applies
    its own rule, by the measured height of "0" over 13."""

    screen = (1280, 1024)

    def test_layout_scales_inside_the_stored_outer_size(self):
        program = Program(
            self.session, BINARY, "own-rule.log", extra_env={"QT_ENABLE_HIGHDPI_SCALING": "0", "QT_FONT_DPI": "120"}
        )
        program.wait_for_outer_geometry()
        cx, cy, _, _ = program.client_geometry()
        shot = Screenshot(self.session)
        # Label7's fill starts at its left edge times n / 13 for the factor
        # n / 13 the measurement gave; 15 to 17 are the heights "0" can have
        # at 120. Its top row lies above the caption's capitals.
        stored_left = rect("Label7")[0]
        first_fill = next((x for x in range(400) if shot.pixel(cx + x, cy + 1) == LABEL7_FILL), None)
        factors = [n for n in (15, 16, 17) if first_fill == (stored_left * n * 2 + 13) // 26]
        self.look(f"Label7 starts at {first_fill}, at no scaled place", len(factors) == 1, shot)
        scale = factors[0] / 13
        left, top, width, height = scaled(EDIT1, scale)
        inside = shot.colours(cx + left + 3, cy + top + 3, width - 6, height - 6)
        self.look(f"Edit1 is not at {left, top, width, height}", share(inside, WHITE) > 0.97, shot)
        self.session.run("xdotool", "windowactivate", "--sync", program.id)
        self.session.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0, program.log())


class WestonSession(ScratchSession):
    """A headless weston at output scale 2, drawing with pixman, in a scratch
    directory; a context manager. Its screen is read with
    weston-screenshooter and its windows' places with weston-debug, which
    --debug allows."""

    SOCKET = "varianza-e2e"

    def __init__(self):
        super().__init__("varianza-wl-", ("weston", "weston-debug", "weston-screenshooter", "convert"))
        self.env["WAYLAND_DISPLAY"] = self.SOCKET

    def __enter__(self):
        try:
            self.start(
                [
                    "weston",
                    "--backend=headless-backend.so",
                    "--use-pixman",
                    "--width=1600",
                    "--height=1200",
                    "--scale=2",
                    f"--socket={self.SOCKET}",
                    "--idle-time=0",
                    "--debug",
                ],
                "weston.log",
            )
            wait_for(
                "weston's shell",
                START_TIMEOUT,
                lambda: "panel for output" in self.scene(),
                lambda: self.log("weston.log"),
            )
        except BaseException:
            self.close()
            raise
        return self

    def scene(self):
        """weston's scene graph as text: every view with its place."""
        done = subprocess.run(
            ["weston-debug", "scene-graph"],
            env=self.env,
            capture_output=True,
            text=True,
            timeout=STEP_TIMEOUT,
            check=False,
        )
        return done.stdout

    def view(self, title):
        """The place of the top-level window with this title and of its
        opaque part, the client area, in logical pixels: ((x0, y0, x1, y1),
        (x0, y0, x1, y1)); None while there is none."""
        lines = self.scene().splitlines()
        for index, line in enumerate(lines):
            if "xdg_toplevel" in line and f"'{title}'" in line:
                found = {}
                for detail in lines[index + 1 : index + 6]:
                    numbers = [int(n) for n in re.findall(r"-?\d+", detail)]
                    if "position:" in detail and len(numbers) == 4:
                        found["position"] = tuple(numbers)
                    if "[opaque:" in detail and len(numbers) == 4:
                        found["opaque"] = tuple(numbers)
                if len(found) == 2:
                    return found["position"], found["opaque"]
        return None

    def screenshot(self):
        for old in self.workdir.glob("wayland-screenshot-*.png"):
            old.unlink()
        subprocess.run(
            ["weston-screenshooter"],
            env=self.env,
            cwd=self.workdir,
            capture_output=True,
            timeout=STEP_TIMEOUT,
            check=True,
        )
        taken = list(self.workdir.glob("wayland-screenshot-*.png"))
        if len(taken) != 1:
            raise Failure(f"weston-screenshooter left {taken}")
        return Screenshot(self, taken[0])


class OnWaylandAt200Percent(unittest.TestCase):
    """The window on a Wayland output of scale 2: drawn at twice its size
    into a buffer of scale 2, not enlarged by the compositor."""

    def test_the_window_is_drawn_at_the_output_scale(self):
        with WestonSession() as session:
            program = session.start(
                [str(BINARY)], "wayland.log", {"QT_QPA_PLATFORM": "wayland", "LANG": LOCALE, "LC_ALL": LOCALE}
            )

            def placed():
                if program.poll() is not None:
                    raise Failure(f"the program ended with {program.returncode}:\n" + session.log("wayland.log"))
                found = session.view(TITLE)
                # Its stored outer size, frame included, in logical pixels.
                return (
                    found and found[0][2] - found[0][0] == OUTER[2] and found[0][3] - found[0][1] == OUTER[3] and found
                )

            outer, client = wait_for(
                "the window at its stored outer size", START_TIMEOUT, placed, lambda: session.view(TITLE)
            )
            cx, cy = 2 * client[0], 2 * client[1]
            cwidth, cheight = 2 * (client[2] - client[0]), 2 * (client[3] - client[1])
            self.assertGreaterEqual(cwidth, 2 * PAGE[0])
            self.assertGreaterEqual(cheight, 2 * PAGE[1])

            # Wait for the first full frame: Label7 filled at its place.
            def drawn():
                shot = session.screenshot()
                left, top, width, height = scaled(LABELS["Label7"][0], 2)
                return (
                    share(shot.colours(cx + left + 4, cy + top + 4, width - 8, height - 8), LABEL7_FILL) > 0.4 and shot
                )

            shot = wait_for("Label7 drawn at its place", STEP_TIMEOUT, drawn)
            for name, (rect, fill, _) in LABELS.items():
                left, top, width, height = scaled(rect, 2)
                inside = shot.colours(cx + left + 4, cy + top + 4, width - 8, height - 8)
                self.assertGreater(share(inside, fill), 0.4, f"{name}: {inside.most_common(3)}")
            left, top, width, height = scaled(LABELS["Label7"][0], 2)
            caption = shot.colours(cx + left, cy + top, width, height)
            ink = sum(count for colour, count in caption.items() if colour != LABEL7_FILL)
            self.assertGreater(caption[LABEL7_INK], At200Percent.solid_ink * ink, "Label7's caption is not sharp")
            self.assertGreater(
                WindowAtScale.split_squares(shot, cx + left, cy + top, width, height),
                20,
                "Label7's caption is a doubled picture",
            )
            bottom = 2 * PAGE[1] + 2
            below = shot.colours(cx, cy + bottom, cwidth, cheight - bottom)
            self.assertEqual(share(below, BACKGROUND), 1, f"below the page: {below.most_common(3)}")


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT)
