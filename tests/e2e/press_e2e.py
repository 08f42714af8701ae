#!/usr/bin/env python3
"""The longest press of the real varianza binary, seen from the desktop.

    press_e2e.py BUILD/src/ui/varianza

p = 0,0000000276 sums 2.1e9 terms, several seconds. Meanwhile the window
must answer the window manager's pings (_NET_WM_PING, as GNOME and KDE send
them to find hung windows) within a second, draw again what another window
uncovers, take what is typed as if it had waited in the queue, and end at
once, with exit code 0, when it is closed.
Needs python-xlib (Debian's python3-xlib, for the system's python3).
"""

import sys
import time

from xping import MAGENTA, Pinger, clipboard_owned, clipboard_text, cover
from xsession import BUTTON1, EDIT1, Program, Screenshot, SessionTest, run_tests, wait_for

AQUA = (0, 255, 255)
LABEL8 = (80, 32, 357, 24)  # "Speranza matematica M(X) e Varianza", on aqua

LONGEST = "0,0000000276"
TYPED_DURING = "12"
# A window manager gives a window seconds (KDE 2.5, GNOME 5) before it calls
# it hung; the program is to stay far below.
PING_BOUND = 1.0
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


class LongestPress(SessionTest):
    def test_pings_answered_window_drawn_and_typing_kept_during_the_longest_press(self):
        program = start_longest_press(self.session, "ping.log")
        display_name = self.session.env["DISPLAY"]
        self.assertIsNone(clipboard_text(display_name))
        pinger = Pinger(display_name, int(program.id, 0))
        # The window answers at all (here, before the press).
        self.assertIsNotNone(pinger.ping_once(PING_BOUND), "no answer to a ping before the press")
        pinger.start()
        try:
            program.click(BUTTON1)
            # A part of the window uncovered while the series are summed is
            # drawn again at once, not left as the covering window left it.
            time.sleep(0.3)
            label = program.area(LABEL8)
            cover(display_name, label, 0.3)
            last = {}

            def label_drawn():
                last["colours"] = Screenshot(self.session).colours(*label)
                return last["colours"][MAGENTA] == 0 and last["colours"][AQUA] > label[2] * label[3] // 2

            wait_for("the uncovered label drawn again", 2, label_drawn, lambda: last["colours"].most_common(3))
            # Typed while the series are summed: to the end of the entry, then
            # the whole entry to the clipboard, which the press's end lets
            # through in this order.
            program.click(EDIT1)
            self.session.run("xdotool", "key", "End")
            program.type(TYPED_DURING)
            self.session.run("xdotool", "key", "ctrl+a", "ctrl+c")
            wait_for("the entry on the clipboard after the press", PRESS_TIMEOUT, lambda: clipboard_owned(display_name))
        finally:
            latencies = pinger.stop()
        self.assertEqual(clipboard_text(display_name), LONGEST + TYPED_DURING, program.log())

        answered = [seconds for seconds in latencies if seconds is not None]
        self.assertEqual(len(answered), len(latencies), f"unanswered pings: {latencies}")
        self.assertLess(max(answered), PING_BOUND, f"ping replies took {sorted(answered)[-5:]} s at worst")
        # About one ping every 0.1 s for the whole press.
        self.assertGreaterEqual(len(answered), 10, f"too few pings: {latencies}")
        self.assertIsNone(program.process.poll(), program.log())

    def test_close_request_during_the_longest_press_ends_with_zero_at_once(self):
        program = start_longest_press(self.session, "close.log")
        program.click(BUTTON1)
        time.sleep(0.5)
        self.session.run("xdotool", "windowactivate", "--sync", program.id)
        self.session.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        asked = time.monotonic()
        code = program.wait_for_exit("Alt+F4 during the longest press")
        waited = time.monotonic() - asked
        self.assertEqual(code, 0, program.log())
        # The press alone would last seconds more.
        self.assertLess(waited, 2.0, "the program ended only when the press was done")


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT)
