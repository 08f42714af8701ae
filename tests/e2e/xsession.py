"""A private X session for driving the real varianza window as a person would.

XSession starts Xvfb on a free display and the openbox window manager; Program
runs the binary in it and finds its main window; Screenshot reads the screen's
pixels. xdotool moves the mouse and types, xprop and xwininfo (x11-utils) read
window properties, xrdb (x11-xserver-utils) sets the desktop's scale in the X
resource database, ImageMagick's import takes the picture.

Every wait is bounded, and XSession ends every process it started when it is
left, whatever happened. Standard library only.
"""

import collections
import json
import os
import pathlib
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

# The window as its description has it, which the program is built from
# (src/window.json): what the window shows is looked for where the
# description puts it.
DESCRIPTION = json.loads(
    (pathlib.Path(__file__).resolve().parents[2] / "src" / "window.json").read_text(encoding="utf-8")
)
CONTROLS = {control["name"]: control for control in DESCRIPTION["controls"]}
TITLE = DESCRIPTION["caption"]

# The program reads its decimal separator from the system locale: in Italian
# it is the comma a user types.
LOCALE = "it_IT.UTF-8"

# The window's stored place and outer size, frame included.
OUTER = (*DESCRIPTION["position"], *DESCRIPTION["outerSize"])


def rect(name):
    """A control's (left, top, width, height) in the client area."""
    return tuple(CONTROLS[name]["rect"])


def colour(name):
    """A colour of the palette or of the style, as (r, g, b)."""
    return tuple({**DESCRIPTION["palette"], **DESCRIPTION["style"]}[name])


def ink(name):
    """The colour of a control's text."""
    return colour(CONTROLS[name]["text"])


def fill(name):
    """The colour a control is filled with."""
    return colour(CONTROLS[name]["background"])


EDIT1 = rect("Edit1")
BUTTON1 = rect("Button1")  # the press
BUTTON2 = rect("Button2")  # the way out
RESULT_BOXES = {name: rect(name) for name, control in CONTROLS.items() if control["kind"] == "result"}

# Upper bounds for every wait: generous for a loaded machine, small enough
# that a broken program fails instead of hanging.
START_TIMEOUT = 20.0
STEP_TIMEOUT = 10.0

HERE = pathlib.Path(__file__).resolve().parent
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xrdb", "import", "convert")


class Failure(AssertionError):
    pass


def wait_for(what, timeout, probe, seen=None):
    """Calls probe until it returns something true and returns that; fails
    after timeout, saying what seen() returns by then."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            detail = f"; seen: {seen()}" if seen else ""
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(0.1)


class ScratchSession:
    """Programs started in a scratch directory, with an environment that
    keeps nothing of the caller's desktop, locale or Qt settings; a context
    manager that ends every process it started when it is left."""

    def __init__(self, prefix, tools):
        missing = [tool for tool in tools if shutil.which(tool) is None]
        if missing:
            raise Failure(f"missing {', '.join(missing)}: scripts/setup installs them")
        self.processes = []
        self.workdir = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
        runtime = self.workdir / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {
            key: value
            for key, value in os.environ.items()
            if not key.startswith(("LC_", "QT_", "WAYLAND", "XDG_"))
            and key not in ("LANG", "LANGUAGE", "DISPLAY", "XAUTHORITY")
        }
        self.env.update(HOME=str(self.workdir), XDG_RUNTIME_DIR=str(runtime))

    def __exit__(self, *exc):
        self.close()

    def close(self):
        while self.processes:
            stop(self.processes.pop())
        shutil.rmtree(self.workdir, ignore_errors=True)

    def start(self, command, log_name, extra_env=None, pass_fds=()):
        with open(self.workdir / log_name, "wb") as log:
            process = subprocess.Popen(
                command,
                env=dict(self.env, **(extra_env or {})),
                cwd=self.workdir,
                stdin=subprocess.DEVNULL,
                stdout=log,
                stderr=subprocess.STDOUT,
                pass_fds=pass_fds,
            )
        self.processes.append(process)
        return process

    def log(self, name):
        path = self.workdir / name
        return path.read_text(errors="replace") if path.exists() else ""

    def start_reporting(self, command, log_name, what):
        """Starts a program that reports `what` (its display, its address) as
        a line on a pipe, and returns that line. `command` makes the command
        line from the pipe's file descriptor. Fails when the program ends
        first, or says nothing within START_TIMEOUT."""
        read_end, write_end = os.pipe()
        try:
            command = command(write_end)
            self.start(command, log_name, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        line = b""
        deadline = time.monotonic() + START_TIMEOUT
        try:
            while not line.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise Failure(f"{command[0]} did not report {what}:\n" + self.log(log_name))
                chunk = os.read(read_end, 256)
                if not chunk:
                    raise Failure(f"{command[0]} ended at start:\n" + self.log(log_name))
                line += chunk
        finally:
            os.close(read_end)
        return line.decode().strip()


class XSession(ScratchSession):
    """Xvfb, with openbox unless told otherwise, in a scratch directory; a
    context manager."""

    def __init__(self, window_manager=True, screen=(1280, 1024), dpi=None, tools=TOOLS):
        """tools: the programs the session's user needs, checked at start."""
        super().__init__("varianza-x-", tools)
        self.window_manager = window_manager
        self.screen = screen
        self.dpi = dpi

    def __enter__(self):
        try:
            self._start_x_server()
            if self.dpi is not None:
                # Where desktops keep their scale for X programs: Xft.dpi in
                # the X resource database, 96 being 100 %.
                subprocess.run(
                    ["xrdb", "-merge"],
                    input=f"Xft.dpi: {self.dpi}\n",
                    text=True,
                    env=self.env,
                    check=True,
                    capture_output=True,
                    timeout=STEP_TIMEOUT,
                )
            if self.window_manager:
                # Our own small configuration, so that no user setting
                # changes the frame or the keys.
                self.start(["openbox", "--sm-disable", "--config-file", str(HERE / "openbox-rc.xml")], "openbox.log")
                wait_for(
                    "the window manager",
                    START_TIMEOUT,
                    lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False),
                )
        except BaseException:
            self.close()
            raise
        return self

    def run(self, *command, timeout=STEP_TIMEOUT, check=True):
        """Runs an X tool against the session's display; returns its output."""
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def _start_x_server(self):
        # Xvfb picks a free display itself and writes its number to a pipe.
        display = self.start_reporting(
            lambda fd: [
                "Xvfb",
                "-displayfd",
                str(fd),
                "-screen",
                "0",
                f"{self.screen[0]}x{self.screen[1]}x24",
                "-nolisten",
                "tcp",
                "-noreset",
            ],
            "xvfb.log",
            "its display",
        )
        self.env["DISPLAY"] = ":" + display


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)


class SessionTest(unittest.TestCase):
    """One X session for the tests of a class, in the Italian locale; the
    class attributes choose the window manager, the screen and the desktop's
    scale."""

    window_manager = True
    screen = (1280, 1024)
    dpi = None

    @classmethod
    def setUpClass(cls):
        if not locale_available():
            raise Failure(f"the locale {LOCALE} is missing: scripts/setup generates it")
        cls.session = XSession(cls.window_manager, cls.screen, cls.dpi).__enter__()
        cls.session_processes = len(cls.session.processes)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def tearDown(self):
        # A failed test leaves no program behind for the next one.
        for process in self.session.processes[self.session_processes :]:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=5)


class Program:
    """One run of the binary in the session, and its main window."""

    def __init__(
        self, session, binary, log_name, locale=LOCALE, extra_env=None, launcher=(), start_timeout=START_TIMEOUT
    ):
        """launcher: the command that runs the binary, if any (wine for the
        Windows program)."""
        self.session = session
        self.log_name = log_name
        self.process = session.start(
            [*launcher, str(binary)], log_name, dict({"LANG": locale, "LC_ALL": locale}, **(extra_env or {}))
        )
        self.id = wait_for(f'a window titled "{TITLE}"', start_timeout, self._find)

    def _find(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended at start with {self.process.returncode}:\n" + self.log())
        found = self.session.run(
            "xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", f"^{TITLE}$", check=False
        ).split()
        return found[0] if found else None

    def log(self):
        return self.session.log(self.log_name)

    def title(self):
        return self.session.run("xdotool", "getwindowname", self.id).rstrip("\n")

    def client_geometry(self):
        """The client area's place on the screen and its size."""
        values = {}
        for line in self.session.run("xwininfo", "-id", self.id).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (
            int(values["Absolute upper-left X"]),
            int(values["Absolute upper-left Y"]),
            int(values["Width"]),
            int(values["Height"]),
        )

    def outer_geometry(self):
        """The frame's place on the screen and its size, as the window
        manager draws it around the client area."""
        x, y, width, height = self.client_geometry()
        extents = self.session.run("xprop", "-id", self.id, "_NET_FRAME_EXTENTS")
        if "=" not in extents:
            return None
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        return (x - left, y - top, width + left + right, height + top + bottom)

    def wait_for_outer_geometry(self, expected=OUTER):
        wait_for(
            f"the outer geometry {expected}",
            STEP_TIMEOUT,
            lambda: self.outer_geometry() == expected,
            self.outer_geometry,
        )

    def wait_for_client_geometry(self, expected):
        wait_for(
            f"the client geometry {expected}",
            STEP_TIMEOUT,
            lambda: self.client_geometry() == expected,
            self.client_geometry,
        )

    def icons(self):
        """The window's icons as the window manager reads them: for each
        (width, height), the pixels as 0xAARRGGBB, row by row."""
        listed = self.session.run(
            "xprop", "-id", self.id, "-notype", "-f", "_NET_WM_ICON", "32c", " = $0+", "_NET_WM_ICON"
        )
        if "=" not in listed:
            return {}
        values = [int(value) for value in listed.split("=", 1)[1].split(",")]
        icons = {}
        while len(values) >= 2:
            width, height = values[:2]
            icons[(width, height)] = values[2 : 2 + width * height]
            values = values[2 + width * height :]
        return icons

    def click(self, rect):
        """A left click in the middle of a control."""
        left, top, width, height = rect
        self.session.run("xdotool", "mousemove", "--window", self.id, str(left + width // 2), str(top + height // 2))
        self.session.run("xdotool", "click", "1")

    def type(self, text):
        self.session.run("xdotool", "type", "--delay", "60", text)

    def area(self, rect, inset=4):
        """The inside of a control on the screen, clear of its border."""
        x, y, _, _ = self.client_geometry()
        left, top, width, height = rect
        return (x + left + inset, y + top + inset, width - 2 * inset, height - 2 * inset)

    def wait_for_exit(self, what, timeout=STEP_TIMEOUT):
        """Waits for the process to end; returns its exit code."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end after {what}") from None


class Screenshot:
    """The whole screen as 8-bit RGB, through ImageMagick's PPM."""

    def __init__(self, session, picture=None):
        """Takes the picture of the session's screen, or reads the given
        picture file."""
        self.path = session.workdir / "screen.ppm"
        if picture is None:
            session.run("import", "-silent", "-window", "root", "-depth", "8", f"ppm:{self.path}")
        else:
            subprocess.run(
                ["convert", str(picture), "-depth", "8", f"ppm:{self.path}"],
                check=True,
                capture_output=True,
                timeout=STEP_TIMEOUT,
            )
        data = self.path.read_bytes()
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position : position + 1].isspace():
                position += 1
            if data[position : position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            end = position
            while not data[end : end + 1].isspace():
                end += 1
            fields.append(data[position:end])
            position = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure(f"unexpected screenshot header {fields}")
        self.width = int(fields[1])
        self.pixels = data[position + 1 :]

    def colours(self, left, top, width, height):
        """How many pixels of each (red, green, blue) the rectangle holds."""
        counts = collections.Counter()
        for y in range(top, top + height):
            row = (y * self.width + left) * 3
            for x in range(width):
                offset = row + 3 * x
                counts[tuple(self.pixels[offset : offset + 3])] += 1
        return counts

    def pixel(self, x, y):
        """The (red, green, blue) of one pixel."""
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset : offset + 3])

    def save(self, target, crop=None):
        """Writes the screen, or the (left, top, width, height) part of it,
        as PNG."""
        command = ["convert", str(self.path)]
        if crop:
            left, top, width, height = crop
            command += ["-crop", f"{width}x{height}+{left}+{top}", "+repage"]
        subprocess.run(command + ["-strip", f"png:{target}"], check=True, capture_output=True, timeout=STEP_TIMEOUT)
        return target


def locale_available():
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True, timeout=STEP_TIMEOUT).stdout
    wanted = LOCALE.lower().replace("-", "")
    return any(line.lower().replace("-", "") == wanted for line in listed.split())


def run_tests(module, whole_run_timeout, what="the end-to-end run"):
    """Runs the tests of a test script against the binary that its first
    argument names, which becomes the script's BINARY; the whole run is
    bounded by whole_run_timeout seconds."""
    if len(sys.argv) < 2:
        sys.exit(module.__doc__)
    module.BINARY = pathlib.Path(sys.argv.pop(1)).resolve()

    def out_of_time(signum, frame):
        raise Failure(f"{what} took longer than {whole_run_timeout} s")

    # Bounded as a whole as well: the alarm fails whatever step is running,
    # and the session still ends its processes on the way out.
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    signal.alarm(whole_run_timeout)
    unittest.main(module=module, verbosity=2)
