#!/usr/bin/env python3
"""The longest press of the real varianza binary, seen from the desktop.

    press_e2e.py BUILD/src/ui/varianza

p = 0,0000000276 sums 2.1e9 terms, several seconds. Meanwhile the window
must answer the window manager's pings (_NET_WM_PING, as GNOME and KDE send
them to find hung windows) all through it, draw again what another window
uncovers, take what is typed as if it had waited in the queue, and end at
once, with exit code 0, when it is closed. "At once" and "all through" are
held to the press's own time, measured in the same session, so that a busy
machine, which slows the press as much as the window, fails nothing.
Needs python-xlib (Debian's python3-xlib, for the system's python3).
"""

import sys
import time

from xping import MAGENTA, Pinger, clipboard_owned, clipboard_text, cover
from xsession import BUTTON1, EDIT1, RESULT_BOXES, Program, Screenshot, SessionTest, fill, rect, run_tests, wait_for

# The title label, which the cover hides and the window draws again.
LABEL8 = rect("Label8")
LABEL8_FILL = fill("Label8")
RESULT_FILL = fill("Edit2")

LONGEST = "0,0000000276"
TYPED_DURING = "12"
# A window manager gives a window seconds (KDE 2.5, GNOME 5) before it calls
# it hung; the program is to stay far below: no ping waits as long as this
# share of the longest press, which lasts seconds.
PING_SHARE = 0.2
# Longer than the longest press takes on a slow, busy machine.
PRESS_TIMEOUT = 120

WHOLE_RUN_TIMEOUT = 300
BINARY = None


def start_longest_press(session, log_name):
    program = Program(session, BINARY, log_name)
    program.wait_for_outer_geometry()
    program.click(EDIT1)
    program.type(LONGEST)
    return program


def results_shown(shot, program):
    """Whether a screenshot shows the result boxes, filled, which the window
    shows only when a press is done (before, the form is there)."""
    colours = shot.colours(*program.area(RESULT_BOXES["Edit2"]))
    return colours[RESULT_FILL] > sum(colours.values()) * 0.4


class LongestPress(SessionTest):
    # How long the longest press took in this session, from the click to its
    # results, once a test has seen it whole.
    press_seconds = None

    def test_1_pings_answered_window_drawn_and_typing_kept_during_the_longest_press(self):
        program = start_longest_press(self.session, "ping.log")
        display_name = self.session.env["DISPLAY"]
        self.assertIsNone(clipboard_text(display_name))
        pinger = Pinger(display_name, int(program.id, 0))
        # The window answers at all (here, before the press).
        self.assertIsNotNone(pinger.ping_once(PRESS_TIMEOUT), "no answer to a ping before the press")
        pinger.start()
        try:
            program.click(BUTTON1)
            clicked = time.monotonic()
            # A part of the window uncovered while the series are summed is
            # drawn again then, not left as the covering window left it nor
            # drawn only with the results.
            time.sleep(0.3)
            label = program.area(LABEL8)
            cover(display_name, label, 0.3)
            last = {}

            def label_drawn():
                shot = Screenshot(self.session)
                last["colours"] = shot.colours(*label)
                last["results"] = results_shown(shot, program)
                return last["colours"][MAGENTA] == 0 and last["colours"][LABEL8_FILL] > label[2] * label[3] // 2

            wait_for(
                "the uncovered label drawn again", PRESS_TIMEOUT, label_drawn, lambda: last["colours"].most_common(3)
            )
            self.assertFalse(last["results"], "the uncovered label was drawn only with the press's results")
            # Typed while the series are summed: to the end of the entry, then
            # the whole entry to the clipboard, which the press's end lets
            # through in this order.
            program.click(EDIT1)
            self.session.run("xdotool", "key", "End")
            program.type(TYPED_DURING)
            self.session.run("xdotool", "key", "ctrl+a", "ctrl+c")
            wait_for("the entry on the clipboard after the press", PRESS_TIMEOUT, lambda: clipboard_owned(display_name))
            ended = time.monotonic()
        finally:
            pinger.stop()
        self.assertEqual(clipboard_text(display_name), LONGEST + TYPED_DURING, program.log())
        LongestPress.press_seconds = ended - clicked

        latencies = pinger.latencies
        answered = [seconds for seconds in latencies if seconds is not None]
        self.assertEqual(len(answered), len(latencies), f"unanswered pings: {latencies}")
        # Answered while the series were summed, one ping after another: a
        # window that answered only once the press was done would answer
        # none in its first half, where the ping it was sent waits to its end.
        halfway = clicked + self.press_seconds / 2
        early = [at for at in pinger.answered_at if clicked < at < halfway]
        self.assertGreaterEqual(len(early), 3, f"pings answered in the press's first half: {latencies}")
        # And never kept waiting for a stretch of it: a window manager calls a
        # window hung after seconds. Measured against the press itself, which
        # a busy machine slows as it slows the window.
        self.assertLess(
            max(answered),
            self.press_seconds * PING_SHARE,
            f"ping replies took {sorted(answered)[-5:]} s at worst in a press of {self.press_seconds:.1f} s",
        )
        self.assertIsNone(program.process.poll(), program.log())

    def test_2_close_request_during_the_longest_press_ends_with_zero_at_once(self):
        press_seconds = self.press_seconds or self.time_the_longest_press()
        program = start_longest_press(self.session, "close.log")
        program.click(BUTTON1)
        time.sleep(0.5)
        self.session.run("xdotool", "windowactivate", "--sync", program.id)
        self.session.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        asked = time.monotonic()
        code = program.wait_for_exit("Alt+F4 during the longest press", PRESS_TIMEOUT)
        waited = time.monotonic() - asked
        self.assertEqual(code, 0, program.log())
        # Ended long before the press could have been done: a press that had
        # to run out first would end about as much later as it lasts.
        self.assertLess(
            waited,
            press_seconds / 2,
            f"the program ended {waited:.1f} s after the request, in a press of {press_seconds:.1f} s",
        )

    def time_the_longest_press(self):
        """The longest press whole, from the click to its results, in
        seconds, for a test run without test_1."""
        program = start_longest_press(self.session, "timed.log")
        program.click(BUTTON1)
        clicked = time.monotonic()
        wait_for("the longest press's results", PRESS_TIMEOUT, lambda: results_shown(Screenshot(self.session), program))
        seconds = time.monotonic() - clicked
        program.process.terminate()
        program.wait_for_exit("the timed press's end")
        return seconds


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT)
