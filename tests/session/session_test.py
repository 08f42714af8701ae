#!/usr/bin/python3
"""One random script of a person's input, played on the desktop's window and
on the page at once, and the two held to each other after every step.

    session_test.py --binary BUILD/src/ui/varianza --page FOLDER [SEED...] [--steps N] [--no-shrink]

For each seed, script.py writes a script; each step is played on the built
program under Xvfb and openbox with real X input (desktop.py) and on the
page in headless Chromium through WebDriver (page.py). After each step,
once the page's press has ended and the two agree (or a step's bound has
passed), the two must show the same: the entry's text, and its selection
and caret while it has the focus; which control has the focus; each result
box's text and whether it is shown; whether the error box is open, with
which caption and message; whether a result's tooltip is up, with which
words, and how many pictures it holds. A script that parts them is cut to
the shortest that still does, step by step, and printed with both states
at the step where they part; the run fails.

scripts/web session plays the seeds that scripts/test plays; scripts/web
session SEED... any others. Runs with Debian's own Python (pyatspi).
"""

import argparse
import json
import pathlib
import signal
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import script  # noqa: E402

# The seeds every run of scripts/test plays, and their length. Among
# the first seeds these three together type Latin-1 letters and others
# into an entry that is pressed, bring up tooltips with and without a
# picture one after another, open and close the error box, and take a long
# press, in well under a minute each.
SEEDS = (21, 27, 28)
STEPS = 40

# How long the two may take to agree after a step: far beyond what a step
# takes on a loaded machine; a long press takes the browser some seconds.
STEP_BOUND = 30.0
LONG_BOUND = 300.0

# A point of the window's own background, and one beside the window.
BACKGROUND = (40, 250)
BESIDE = (600, 100)

# The entry's text is short enough for a click just inside its right edge
# to land after its last character, and one just inside its left edge
# before its first, whatever each toolkit's glyphs: a longer text may be
# scrolled, by as many pixels as each toolkit's glyphs make it.
SHORT_ENTRY = 6


def window_rects():
    description = json.loads((HERE.parents[1] / "src" / "window.json").read_text(encoding="utf-8"))
    return {control["name"]: control["rect"] for control in description["controls"]}


def inside(point, rect):
    x, y = point
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def centre(rect):
    left, top, width, height = rect
    return (left + width // 2, top + height // 2)


class Session:
    """The two front ends, played step by step."""

    def __init__(self, desktop, page, log=print):
        self.fronts = (desktop, page)
        self.rects = window_rects()
        self.log = log

    def start(self):
        for front in self.fronts:
            front.start()

    def states(self):
        return [read(front) for front in self.fronts]

    def click_point(self, front, target, agreed):
        """Where a click at `target` lands on one front end, in its window's
        coordinates, or None where the step is left out."""
        boxes = {front.name: front.error_box_rect() for front in self.fronts}
        mine = boxes[front.name]
        if target in ("OK", "ErrorBox", "under"):
            if mine is None:
                return None
            box, ok = mine
            if target == "OK":
                return centre(ok)
            if target == "ErrorBox":
                # On the box, beside its button and its text: its lower left.
                return (box[0] + 6, box[1] + box[3] - 6)
            point = centre(self.rects["Button2"])
        elif target == "background":
            point = BACKGROUND
        elif target == "beside":
            point = BESIDE
        elif target.startswith("Edit1"):
            if len(agreed["entry"]) > SHORT_ENTRY:
                return None
            left, top, width, height = self.rects["Edit1"]
            point = (left + width - 5 if target == "Edit1:end" else left + 4, top + height // 2)
        elif target.startswith("Edit"):
            left, top, width, height = self.rects[target]
            point = (left + 4, top + height // 2)
        else:
            point = centre(self.rects[target])
        # A point of the window that either front end's error box covers
        # is a click on the box on one and not the other: left out.
        if any(found is not None and inside(point, found[0]) for found in boxes.values()):
            return None
        return point

    def play(self, step, agreed):
        """Plays one step on both; returns what was left out, if anything."""
        kind = step[0]
        if kind == "long":
            if agreed["error"] is not None:
                return "a long press under the error box"
            for front in self.fronts:
                front.click_at(*self.click_point(front, "Edit1", agreed))
                front.key("ctrl+a")
                front.type(step[1])
                front.click_at(*centre(self.rects["Button1"]))
                for inner in step[2]:
                    if inner[0] == "type":
                        front.type(inner[1])
                    else:
                        front.key(inner[1])
            return None
        if kind == "click":
            points = [self.click_point(front, step[1], agreed) for front in self.fronts]
            if None in points:
                return "a click that lands differently by design"
            for front, point in zip(self.fronts, points):
                front.click_at(*point)
            return None
        for front in self.fronts:
            if kind == "type":
                front.type(step[1])
            else:
                front.key(step[1])
        return None

    def settle(self, bound):
        """Waits until the page's press has ended and the two agree, twice
        in a row; returns both states, agreeing or not once bound has
        passed."""
        deadline = time.monotonic() + bound
        agreed_once = False
        while True:
            desktop, page = self.states()
            same = not page.get("busy") and comparable(desktop) == comparable(page)
            if same and agreed_once:
                return desktop, page
            agreed_once = same
            if not same and time.monotonic() > deadline:
                return desktop, page
            time.sleep(0.05)

    def run(self, steps):
        """Plays a script from a fresh start; returns None when the two
        agree all through, else (index of the step, desktop's state,
        page's state). index -1 is the start. self.played counts the steps
        played; a script ends early where "Esci" ends the program."""
        self.played = 0
        self.start()
        desktop, page = self.settle(STEP_BOUND)
        if comparable(desktop) != comparable(page):
            return -1, desktop, page
        for index, step in enumerate(steps):
            if desktop["ended"]:
                break
            skipped = self.play(step, desktop)
            if skipped:
                self.log(f"  {index + 1:3}. {script.describe(step)}: left out ({skipped})")
                continue
            desktop, page = self.settle(LONG_BOUND if step[0] == "long" else STEP_BOUND)
            self.played += 1
            if comparable(desktop) != comparable(page):
                return index, desktop, page
        return None


def read(front):
    """A front end's state; a program that ends while it is read has ended.
    A window that goes while it is read (an error box closing under the
    reader's questions) gives a state of its own, unlike any other: the
    caller reads again."""
    try:
        return front.state()
    except Exception as error:  # noqa: BLE001 - pyatspi's errors are GLib's, of every kind
        if front.ended():
            return {"ended": True}
        return {"unreadable": f"{type(error).__name__}: {error}"}


def comparable(state):
    return {key: value for key, value in state.items() if key != "busy"}


def differences(desktop, page):
    keys = sorted(set(desktop) | set(page))
    return {key: (desktop.get(key), page.get(key)) for key in keys if desktop.get(key) != page.get(key)}


def shrink(session, steps, failure, log):
    """The shortest script found, step by step, that still parts the two:
    the steps after the parting one dropped, then runs of steps and single
    steps (and single steps within a long press) taken out while it still
    fails."""
    steps = steps[: failure[0] + 1]
    size = max(1, len(steps) // 2)
    while True:
        start = 0
        while start < len(steps):
            candidate = steps[:start] + steps[start + size :]
            found = session.run(candidate) if candidate else None
            if found is not None:
                log(f"  still parts with {len(candidate[: found[0] + 1])} steps")
                steps, failure = candidate[: found[0] + 1], found
            else:
                start += size
        if size == 1:
            break
        size = max(1, size // 2)
    for index, step in enumerate(steps):
        if step[0] != "long":
            continue
        inner = list(step[2])
        position = 0
        while position < len(inner):
            candidate = (
                steps[:index] + [("long", step[1], inner[:position] + inner[position + 1 :])] + steps[index + 1 :]
            )
            found = session.run(candidate)
            if found is not None and found[0] >= index:
                inner, steps, failure = inner[:position] + inner[position + 1 :], candidate, found
            else:
                position += 1
    return steps, failure


def report(seed, steps, failure):
    index, desktop, page = failure
    lines = [f"seed {seed}: the desktop and the page part after {index + 1} steps of this script:"]
    lines += [f"  {n + 1:3}. {script.describe(step)}" for n, step in enumerate(steps)]
    lines.append(f"at step {index + 1} ({'the start' if index < 0 else script.describe(steps[index])}):")
    for key, (mine, theirs) in differences(comparable(desktop), comparable(page)).items():
        lines.append(f"  {key}: desktop {json.dumps(mine, ensure_ascii=False)}")
        lines.append(f"  {' ' * len(key)}  page    {json.dumps(theirs, ensure_ascii=False)}")
    lines.append(f"desktop: {json.dumps(comparable(desktop), ensure_ascii=False)}")
    lines.append(f"page:    {json.dumps(comparable(page), ensure_ascii=False)}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True, help="the built program")
    parser.add_argument("--page", required=True, help="the page's folder")
    parser.add_argument("seeds", type=int, nargs="*", help="the seeds to play (default: those of scripts/test)")
    parser.add_argument("--steps", type=int, default=STEPS, help=f"steps a script (default {STEPS})")
    parser.add_argument("--no-shrink", action="store_true", help="report a failing script as it is")
    args = parser.parse_args()

    # Imported here: each needs what only its test machine has.
    from desktop import Desktop
    from page import Page

    def log(line):
        print(line, flush=True)

    # Ended from outside, the run still ends every process it started.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    rects = window_rects()
    desktop = Desktop(pathlib.Path(args.binary).resolve(), rects)
    try:
        page = Page(args.page)
        try:
            session = Session(desktop, page, log)
            failed = []
            for seed in args.seeds or SEEDS:
                steps = script.generate(seed, args.steps)
                began = time.monotonic()
                failure = session.run(steps)
                took = time.monotonic() - began
                if failure is None:
                    log(f"seed {seed}: {session.played} of {len(steps)} steps played, the same on both ({took:.0f} s)")
                    continue
                log(f"seed {seed}: the two part at step {failure[0] + 1} ({took:.0f} s); shrinking")
                if not args.no_shrink:
                    steps, failure = shrink(session, steps, failure, log)
                log(report(seed, steps, failure))
                failed.append(seed)
        finally:
            page.close()
    finally:
        desktop.stop()
        desktop.close()
    if failed:
        log(f"seeds that part the desktop and the page: {' '.join(map(str, failed))}")
        sys.exit(1)


if __name__ == "__main__":
    main()
