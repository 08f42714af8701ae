#!/usr/bin/env python3
"""Measures how fast the window answers the window manager's pings while the
longest press runs, and how long that press takes.

    /usr/bin/python3 tools/ping-latency.py BUILD/src/ui/varianza [runs]

Each run starts the program in a private X server under openbox (the
end-to-end tests' session) and types p = 0,0000000276. It pings the window
with _NET_WM_PING, as GNOME and KDE do to find hung windows, 20 times while
it is idle, then every 50 ms from the click on "Calcola" until the press is
done, and prints the press's time and the replies' latencies. The press's
end shows as the clipboard filling: the entry is copied by keys typed during
the press, which the window takes only after it.

Needs python-xlib (Debian's python3-xlib, for the system's python3).
"""

import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from xping import Pinger, clipboard_owned  # noqa: E402
from xsession import BUTTON1, EDIT1, LOCALE, Program, XSession, locale_available, wait_for  # noqa: E402

LONGEST = "0,0000000276"


def milliseconds(values):
    ordered = sorted(values)
    p95 = ordered[min(len(ordered) - 1, round(0.95 * (len(ordered) - 1)))]
    return (
        f"median {1000 * statistics.median(ordered):.1f} ms, 95th percentile {1000 * p95:.1f} ms, "
        f"max {1000 * ordered[-1]:.1f} ms"
    )


def one_run(binary, number):
    with XSession() as session:
        program = Program(session, binary, "ping-latency.log")
        program.wait_for_outer_geometry()
        program.click(EDIT1)
        program.type(LONGEST)
        display_name = session.env["DISPLAY"]

        idle = Pinger(display_name, int(program.id, 0))
        idle_latencies = [idle.ping_once(10.0) for _ in range(20)]
        idle.connection.close()

        pinger = Pinger(display_name, int(program.id, 0), interval=0.05)
        pinger.start()
        clicked = time.monotonic()
        try:
            program.click(BUTTON1)
            time.sleep(0.2)
            program.click(EDIT1)
            session.run("xdotool", "key", "ctrl+a", "ctrl+c")
            wait_for("the end of the press", 300, lambda: clipboard_owned(display_name))
            pressed = time.monotonic() - clicked
        finally:
            latencies = pinger.stop()
    unanswered = latencies.count(None)
    answered = [seconds for seconds in latencies if seconds is not None]
    print(
        f"run {number}: press {pressed:.2f} s; {len(answered)} pings answered during it, {unanswered} not: "
        f"{milliseconds(answered)}; idle: {milliseconds(idle_latencies)}",
        flush=True,
    )


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    binary = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    if not locale_available():
        sys.exit(f"ping-latency: the locale {LOCALE} is missing: scripts/setup generates it")
    for number in range(1, runs + 1):
        one_run(binary, number)


if __name__ == "__main__":
    main()
