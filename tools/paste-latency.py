#!/usr/bin/env python3
"""Measures how long the window keeps a window manager's ping waiting when a
long text is pasted into the entry.

    /usr/bin/python3 tools/paste-latency.py BUILD/src/ui/varianza [length] [runs]

It starts the program in a private X server under openbox (the end-to-end
tests' session), holds the CLIPBOARD selection itself with an entry of
`length` characters (100000 unless given; "0,5" led by zeros, so that it
parses), and in each run empties the entry, sends Ctrl+V and pings the window
with _NET_WM_PING back to back for half a second from then on. A ping that
comes while the window fetches, takes and draws the text waits for that, so
the slowest answer is how long the paste kept the window from answering. A
window manager takes a window for hung after about a quarter of a second.
The entry's length afterwards is read from the PRIMARY selection that
selecting it all fills.

The selection is served in one piece, so `length` stays below what one X
request carries (about 262000 bytes). Needs python-xlib (Debian's
python3-xlib, for the system's python3).
"""

import pathlib
import statistics
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from Xlib import X, XK, Xatom, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
from Xlib.protocol import event  # noqa: E402
from xping import Pinger, _wait_for_event  # noqa: E402
from xsession import EDIT1, LOCALE, STEP_TIMEOUT, Program, XSession, locale_available, wait_for  # noqa: E402


class ClipboardOwner(threading.Thread):
    """Holds the CLIPBOARD selection with a text and hands it to whoever asks,
    as UTF8_STRING, on a connection of its own."""

    def __init__(self, display_name, text):
        super().__init__(daemon=True)
        self.connection = display.Display(display_name)
        self.data = text.encode("utf-8")
        self.window = self.connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.targets = self.connection.intern_atom("TARGETS")
        self.utf8 = self.connection.intern_atom("UTF8_STRING")
        self.window.set_selection_owner(self.connection.intern_atom("CLIPBOARD"), X.CurrentTime)
        self.connection.flush()

    def run(self):
        try:
            while True:
                request = self.connection.next_event()
                if request.type == X.SelectionRequest:
                    self.answer(request)
        except Exception:  # the server went away with the session
            pass

    def answer(self, request):
        target = request.property if request.property != X.NONE else request.target
        if request.target == self.targets:
            request.requestor.change_property(target, Xatom.ATOM, 32, [self.targets, self.utf8])
        elif request.target == self.utf8:
            request.requestor.change_property(target, self.utf8, 8, self.data)
        else:
            target = X.NONE
        request.requestor.send_event(
            event.SelectionNotify(
                time=request.time,
                requestor=request.requestor,
                selection=request.selection,
                target=request.target,
                property=target,
            )
        )
        self.connection.flush()


def primary_length(connection):
    """The length of the PRIMARY selection's text, or None."""
    window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = connection.intern_atom("VARIANZA_PRIMARY")
    window.convert_selection(Xatom.PRIMARY, connection.intern_atom("UTF8_STRING"), target, X.CurrentTime)
    connection.flush()
    notified = _wait_for_event(connection, lambda e: e.type == X.SelectionNotify, 1.0)
    if notified is None or notified.property == X.NONE:
        return None
    return len(window.get_full_property(target, X.AnyPropertyType).value)


def paste_and_ping(pinger, seconds=0.5):
    """Ctrl+V through the XTEST extension, then pings back to back for
    `seconds`; returns the slowest answer."""
    connection = pinger.connection
    control = connection.keysym_to_keycode(XK.XK_Control_L)
    v = connection.keysym_to_keycode(XK.XK_v)
    for kind, key in ((X.KeyPress, control), (X.KeyPress, v), (X.KeyRelease, v), (X.KeyRelease, control)):
        xtest.fake_input(connection, kind, key)
    end = time.monotonic() + seconds
    slowest = 0.0
    while time.monotonic() < end:
        slowest = max(slowest, pinger.ping_once(30.0))
    return slowest


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    binary = pathlib.Path(sys.argv[1]).resolve()
    length = int(sys.argv[2]) if len(sys.argv) >= 3 else 100000
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    if not locale_available():
        sys.exit(f"paste-latency: the locale {LOCALE} is missing: scripts/setup generates it")
    text = "0" * (length - 2) + ",5"
    with XSession() as session:
        program = Program(session, binary, "paste-latency.log")
        program.wait_for_outer_geometry()
        display_name = session.env["DISPLAY"]
        ClipboardOwner(display_name, text).start()
        pinger = Pinger(display_name, int(program.id, 0))
        latencies = []
        for number in range(1, runs + 1):
            program.click(EDIT1)
            session.run("xdotool", "key", "ctrl+a", "BackSpace")
            idle = statistics.median(pinger.ping_once(10.0) for _ in range(5))
            slowest = paste_and_ping(pinger)
            session.run("xdotool", "key", "ctrl+a")
            taken = wait_for("the entry selected", STEP_TIMEOUT, lambda: primary_length(pinger.connection))
            latencies.append(slowest)
            print(
                f"run {number}: {taken} characters taken; slowest answer {1000 * slowest:.1f} ms "
                f"(idle: {1000 * idle:.2f} ms)",
                flush=True,
            )
        pinger.connection.close()
    print(
        f"{length} characters: slowest answer {1000 * max(latencies):.1f} ms, median "
        f"{1000 * statistics.median(latencies):.1f} ms over {runs} runs"
    )


if __name__ == "__main__":
    main()
