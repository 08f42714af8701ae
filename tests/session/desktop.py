"""The desktop front end of a random session: the built program in a private
X session (Xvfb under openbox, tests/e2e/xsession.py) with a session bus of
its own, driven with real X input from xdotool and read through AT-SPI as a
screen reader reads it (tests/e2e/accessibility_e2e.py). Needs Debian's own
Python (pyatspi)."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
import accessibility_e2e  # noqa: E402
import script  # noqa: E402
import xsession  # noqa: E402

# The controls by the names a screen reader hears, and back.
NAMES = {
    "p": "Edit1",
    "M di X": "Edit2",
    "M di X al quadrato": "Edit3",
    "Varianza": "Edit4",
    "Calcola": "Button1",
    "Esci": "Button2",
}
RESULTS = ("Edit2", "Edit3", "Edit4")


class Desktop:
    """The program in its X session; start() runs it afresh."""

    name = "desktop"

    def __init__(self, binary, rects):
        """rects: each control's (left, top, width, height) in the client
        area, from the window's description."""
        self.binary = binary
        self.rects = rects
        self.session = xsession.XSession().__enter__()
        try:
            accessibility_e2e.start_session_bus(self.session)
            accessibility_e2e.connect_to_session(self.session)
        except BaseException:
            self.session.close()
            raise
        self.pyatspi = accessibility_e2e.pyatspi
        self.map_letters()
        self.base = len(self.session.processes)
        self.program = None
        self.runs = 0

    def map_letters(self):
        """Gives each letter the scripts type that the X server's keyboard
        lacks a key of its own, before the program starts. xdotool would
        otherwise bind a spare key to it for each keystroke and unbind it
        after, and a program that reads the keyboard's new map only after
        the key loses the letter."""
        free = [
            line.split()[1]
            for line in self.session.run("xmodmap", "-pke").splitlines()
            if line.split("=")[1].strip() == ""
        ]
        letters = sorted({c for c in script.OTHERS if ord(c) > 0x7E})
        if len(free) < len(letters):
            raise xsession.Failure(f"no free keys for {letters}")
        commands = []
        for keycode, letter in zip(free, letters):
            commands += ["-e", f"keycode {keycode} = U{ord(letter):04X}"]
        self.session.run("xmodmap", *commands)

    def close(self):
        self.session.close()

    def start(self):
        """Ends the program if it runs, and starts it afresh: its clipboard
        goes with it."""
        self.stop()
        self.runs += 1
        self.program = xsession.Program(self.session, self.binary, f"run-{self.runs}.log")
        self.program.wait_for_outer_geometry()
        pyatspi = self.pyatspi

        def frame():
            return next(
                (w for w in self.windows() if w.getRole() == pyatspi.ROLE_FRAME),
                None,
            )

        self.frame = xsession.wait_for("the program's frame on the accessibility bus", xsession.START_TIMEOUT, frame)
        self.controls = {}
        for node in accessibility_e2e.descendants(self.frame):
            role = node.getRole()
            if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PUSH_BUTTON) and node.name in NAMES:
                self.controls[NAMES[node.name]] = node
        if sorted(self.controls) != sorted(NAMES.values()):
            raise xsession.Failure(f"controls found through AT-SPI: {sorted(self.controls)}")
        geometry = self.program.client_geometry()
        self.origin, self.size = geometry[:2], geometry[2:]
        self.park()

    def stop(self):
        if self.program is not None and self.program.process.poll() is None:
            xsession.stop(self.program.process)
        for process in self.session.processes[self.base :]:
            xsession.stop(process)
        del self.session.processes[self.base :]
        self.program = None

    def ended(self):
        return self.program.process.poll() is not None

    def windows(self):
        for app in self.pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.program.process.pid:
                return [window for window in app if window is not None]
        return []

    # Input.

    def key(self, key):
        self.session.run("xdotool", "key", key)

    def type(self, text):
        # xdotool reads its text in the locale's encoding: UTF-8.
        self.session.run("env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "30", "--", text)

    def click_at(self, x, y):
        """A click at a point of the client area, then the pointer off every
        control, so that no tooltip comes up by the clock. A click beside
        the window is one on the desktop, which takes the window's
        activation: the window is activated again, as a person would click
        on its frame, and its focus comes back where it was (on the page
        the point beside the window is the page's own)."""
        left, top = self.origin
        self.session.run("xdotool", "mousemove", str(left + x), str(top + y), "click", "1")
        width, height = self.size
        if not (0 <= x < width and 0 <= y < height) and not self.ended():
            self.session.run("xdotool", "windowactivate", "--sync", self.program.id)
        self.park()

    def park(self):
        if self.ended():
            return
        left, top = self.origin
        self.session.run("xdotool", "mousemove", str(left + 8), str(top + 60))

    def error_box_rect(self):
        """The error box's rectangle in the client area's coordinates, and
        its OK button's, or None."""
        box = self.alert()
        if box is None:
            return None
        left, top = self.origin
        coords = self.pyatspi.DESKTOP_COORDS

        def rect(node):
            extents = node.queryComponent().getExtents(coords)
            return (extents.x - left, extents.y - top, extents.width, extents.height)

        ok = next(n for n in accessibility_e2e.descendants(box) if n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON)
        return rect(box), rect(ok)

    # What the window shows.

    def alert(self):
        return next((w for w in self.windows() if w.getRole() == self.pyatspi.ROLE_ALERT), None)

    def state(self):
        """The window as a person sees it, in the form the page's state has
        (page.py), as session_test.py holds the two to each other."""
        if self.ended():
            return {"ended": True}
        pyatspi = self.pyatspi
        focus = None
        for name, node in self.controls.items():
            if pyatspi.STATE_FOCUSED in accessibility_e2e.states(node):
                focus = name
        error = None
        tooltip = None
        for window in self.windows():
            role = window.getRole()
            if role == pyatspi.ROLE_ALERT:
                labels = [
                    n.name
                    for n in accessibility_e2e.descendants(window)
                    if n.getRole() == pyatspi.ROLE_LABEL and n.name
                ]
                error = [window.name, labels[-1] if labels else ""]
                ok = next(n for n in accessibility_e2e.descendants(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
                if pyatspi.STATE_FOCUSED in accessibility_e2e.states(ok):
                    focus = "ErrorOk"
            elif role != pyatspi.ROLE_FRAME and window.name:
                # A result's tip (a window of its own, named by its words)
                # or the plain tooltip of a box holding a text of the user's.
                if pyatspi.STATE_SHOWING in accessibility_e2e.states(window):
                    tooltip = window.name
        entry = self.controls["Edit1"]
        text = accessibility_e2e.text_of(entry)
        selection = None
        if focus == "Edit1":
            queried = entry.queryText()
            caret = queried.caretOffset
            if queried.getNSelections():
                start, end = queried.getSelection(0)
            else:
                start = end = caret
            selection = [start, end, caret]
        results = []
        pictures = 0
        for name in RESULTS:
            box = self.controls[name]
            shown = pyatspi.STATE_SHOWING in accessibility_e2e.states(box)
            results.append([accessibility_e2e.text_of(box), shown])
            # The tip draws the one picture of the result it explains.
            if tooltip is not None and shown and accessibility_e2e.description_of(box):
                if tooltip.startswith(results[-1][0] + "\n"):
                    pictures = 1
        return {
            "ended": False,
            "busy": False,
            "focus": focus,
            "entry": text,
            "selection": selection,
            "results": results,
            "error": error,
            "tooltip": None if tooltip is None else [tooltip, pictures],
        }
