#!/usr/bin/python3
"""The Windows installer and the installed program, under wine, used as a
person on Windows would use them.

    installed_e2e.py varianza-<version>-win64.exe

Makes a fresh wine prefix (a new Windows user's profile) in a private X
session (Xvfb under openbox), installs silently (/S) for the current user,
and drives the installed program with xdotool: the title, a press by Space,
Enter and a click, each result read back through the clipboard as a user
copies it, the error box and its text, a long press that leaves the window
answering, Esci and Alt+F4 with exit code 0, the decimal separator of the
regional settings (Italian's comma in the other tests, English's point), the
window whole at 200 %; then the installer run again over itself, the
uninstaller refusing while the program runs, and a silent uninstall that
leaves no file, shortcut or registry key behind.

What a Windows screen reader is handed, through UI Automation: a small
client (uia_client.exe) reads the windows' elements from another process as
a screen reader does, and a stand-in for the system's uiautomationcore.dll,
loaded by the program alone, records the notifications it raises. Both are
cross-built in build-windows/ (the preset "windows"); UIA_TOOLS names their
directory.

Runs with Debian's own Python (python3-xlib reads the clipboard).
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from xping import Pinger, clipboard_text  # noqa: E402
from xsession import (
    BUTTON1,
    BUTTON2,
    DESCRIPTION,
    EDIT1,
    RESULT_BOXES,
    STEP_TIMEOUT,
    TITLE,
    Failure,
    Program,  # noqa: E402
    SessionTest,
    run_tests,
    wait_for,
)

# The program's short name, the error box's caption.
SHORT_NAME = DESCRIPTION["title"]

WHOLE_RUN_TIMEOUT = 900
# The installer; run_tests sets it from the command line.
BINARY = None

WINE_DIR = pathlib.Path("/usr/lib/wine")
# Bounds for wine: making a prefix and starting a program take seconds more
# than on Linux, more on a loaded machine.
WINE_TIMEOUT = 180.0
START_TIMEOUT = 60.0
LONG_PRESS_TIMEOUT = 120.0

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\varianza"
RESULTS = ("3,33333", "18,88889", "7,77778")
# What a screen reader says after a press at p = 0,3, as on Linux.
ANNOUNCEMENT = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
# What the window is for, in words, as on Linux.
PURPOSE = (
    "Valor medio M di X delle prove da effettuare perché si verifichi un evento di probabilità p. "
    "Attenzione, 0 minore di p minore di 1"
)

# UI Automation's numbers, as the Windows SDK's UI Automation headers name
# them: UIA_WindowControlTypeId, NotificationKind_Other and
# NotificationProcessing_ImportantMostRecent (uia_ids.h has the property
# numbers the UI Automation tools read).
UIA_WINDOW = 50032
NOTIFICATION_KIND_OTHER = 4
NOTIFICATION_PROCESSING_IMPORTANT_MOST_RECENT = 1
# The stand-in for the system's library, preferred to wine's own by the
# program's process alone.
STANDIN_OVERRIDES = "mscoree,mshtml=;uiautomationcore=n"


def unescaped(field):
    r"""A field of the UI Automation tools' lines, where \\ \n \r \t stand
    for a backslash, a line feed, a carriage return and a tab."""
    out, chars = [], iter(field)
    for char in chars:
        if char == "\\":
            char = {"n": "\n", "r": "\r", "t": "\t"}.get(next(chars, ""), "\\")
        out.append(char)
    return "".join(out)


class Element:
    """A window's UI Automation element, as a client reads it."""

    def __init__(self, line):
        control_type, focused, self.name, self.description = (unescaped(f) for f in line.split("\t"))
        self.control_type, self.focused = int(control_type), focused == "1"


class WineProgram(Program):
    """One run of the installed program under wine, and its main window."""

    def __init__(self, test, log_name, locale="it_IT.UTF-8", extra_env=None):
        super().__init__(
            test.session,
            test.executable,
            log_name,
            locale,
            dict(test.wine_env, **(extra_env or {})),
            launcher=(str(WINE_DIR / "wine64"),),
            start_timeout=START_TIMEOUT,
        )
        # The desktop's scale: controls stand at their places times it.
        self.scale = 1

    def key(self, *keys):
        """Keys as a person gives them, to the window that has the focus:
        a click in the entry gives it to the program's window first."""
        self.click(EDIT1)
        self.session.run("xdotool", "key", "--delay", "100", *keys)

    def click(self, rect):
        super().click(tuple(value * self.scale for value in rect))

    def client_size(self):
        return self.client_geometry()[2:]

    def wait_for_exit(self, what):
        # wine ends a program's process a moment after its window.
        return super().wait_for_exit(what, timeout=3 * STEP_TIMEOUT)

    def copied(self, rect):
        """What a user copies from a box: a click in it, Ctrl+A, Ctrl+C."""
        before = clipboard_text(self.session.env["DISPLAY"])
        self.click(rect)
        self.session.run("xdotool", "key", "--delay", "100", "ctrl+a", "ctrl+c")
        return wait_for(
            "the copied text",
            STEP_TIMEOUT,
            lambda: (lambda text: text if text and text != before else None)(
                clipboard_text(self.session.env["DISPLAY"])
            ),
        )

    def enter(self, entry):
        """Types p afresh into the entry."""
        self.click(EDIT1)
        self.session.run("xdotool", "key", "--delay", "100", "ctrl+a", "BackSpace")
        self.type(entry)

    def results(self):
        return tuple(self.copied(RESULT_BOXES[box]) for box in ("Edit2", "Edit3", "Edit4"))


class InstalledProgramTest(SessionTest):
    def tearDown(self):
        # A program left running by a failed test ends, with every wine
        # process of the prefix, before the next test starts.
        super().tearDown()
        env = dict(self.session.env, **self.wine_env)
        subprocess.run([str(WINE_DIR / "wineserver"), "-k"], env=env, timeout=WINE_TIMEOUT)
        subprocess.run([str(WINE_DIR / "wineserver"), "-w"], env=env, timeout=WINE_TIMEOUT)
        self.session.run("xdotool", "keyup", "Alt_L", "keyup", "Control_L", check=False)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        session = cls.session
        try:
            prefix = session.workdir / "wine"
            cls.wine_env = {"WINEPREFIX": str(prefix), "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
            cls.wine("wineboot", "--init")
            # Windows 10, where UI Automation has its notifications.
            cls.wine("winecfg", "-v", "win10")
            tools = pathlib.Path(os.environ.get("UIA_TOOLS", "/nonexistent"))
            cls.uia_client = tools / "uia_client.exe"
            cls.standin = tools / "uiautomationcore.dll"
            cls.system_uia = prefix / "drive_c" / "windows" / "system32" / "uiautomationcore.dll"
            cls.profile = next((prefix / "drive_c" / "users").glob("*/AppData"), None)
            if cls.profile is None:
                user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
                cls.profile = prefix / "drive_c" / "users" / user / "AppData"
            cls.install_dir = cls.profile / "Local" / "Programs" / "varianza"
            cls.executable = cls.install_dir / "varianza.exe"
            cls.shortcut = (
                cls.profile / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / f"{TITLE}.lnk"
            )
            code = cls.wine(str(BINARY), "/S")
            if code != 0:
                raise Failure(f"the silent install ended with {code}")
        except BaseException:
            session.close()
            raise
        cls.session_processes = len(session.processes)

    @classmethod
    def wine(cls, *command, locale="it_IT.UTF-8"):
        """Runs a Windows program to its end, and every process it started;
        returns its exit code."""
        env = dict(cls.session.env, **cls.wine_env, LANG=locale, LC_ALL=locale)
        done = subprocess.run([str(WINE_DIR / "wine64"), *command], env=env, capture_output=True, timeout=WINE_TIMEOUT)
        subprocess.run([str(WINE_DIR / "wineserver"), "-w"], env=env, timeout=WINE_TIMEOUT)
        return done.returncode

    def require_uia_tools(self):
        for tool in (self.uia_client, self.standin):
            if not tool.is_file():
                raise Failure(f"no {tool}: UIA_TOOLS names the directory of the UI Automation tools")

    def uia(self, command, title):
        """Runs the UI Automation client against the window with that title:
        "root" asks it for its root, "element" returns its element."""
        self.require_uia_tools()
        env = dict(self.session.env, **self.wine_env)
        try:
            done = subprocess.run(
                [str(WINE_DIR / "wine64"), str(self.uia_client), command, title],
                env=env,
                capture_output=True,
                timeout=WINE_TIMEOUT,
            )
        except subprocess.TimeoutExpired as expired:
            raise Failure(f"uia_client {command} did not end: " + (expired.stdout or b"").decode(errors="replace"))
        if done.returncode != 0:
            raise Failure(
                f"uia_client {command} ended with {done.returncode}: "
                + done.stderr.decode(errors="replace")
                + "\n"
                + done.stdout.decode(errors="replace")
            )
        return Element(done.stdout.decode().rstrip("\n")) if command == "element" else None

    def error_boxes(self):
        """The shown windows captioned with the program's title: its error
        boxes."""
        return self.session.run("xdotool", "search", "--onlyvisible", "--name", "^Varianza$", check=False).split()

    def wait_for_error_box(self):
        """The error box's window, once it shows."""
        return wait_for("the error box", STEP_TIMEOUT, self.error_boxes)

    def close_error_box(self):
        """Return, as a person closes the box, and the box gone."""
        self.session.run("xdotool", "key", "Return")
        wait_for("the error box gone", STEP_TIMEOUT, lambda: not self.error_boxes())

    @classmethod
    def registry(cls, key):
        env = dict(cls.session.env, **cls.wine_env)
        done = subprocess.run(
            [str(WINE_DIR / "wine64"), "reg", "query", key],
            env=env,
            capture_output=True,
            text=True,
            errors="replace",
            timeout=WINE_TIMEOUT,
        )
        return done.stdout if done.returncode == 0 else None

    def test_1_installed_for_the_user(self):
        self.assertTrue(self.executable.is_file())
        self.assertTrue((self.install_dir / "Uninstall.exe").is_file())
        self.assertTrue((self.install_dir / "LICENSE.txt").is_file())
        self.assertTrue(self.shortcut.is_file(), sorted(p.name for p in self.shortcut.parent.iterdir()))
        entry = self.registry(UNINSTALL_KEY)
        self.assertIsNotNone(entry)
        for value in (TITLE, "DisplayVersion", "Uninstall.exe", "varianza.exe,0"):
            self.assertIn(value, entry)

    def test_1_version_and_a_wrong_option_answer_where_asked(self):
        # From a console or with its output taken, the answer goes there; a
        # wrong option is refused with exit code 2.
        env = dict(self.session.env, **self.wine_env)
        # The installer's name carries the version: varianza-<version>-win64.exe.
        version = BINARY.name.removeprefix("varianza-").removesuffix("-win64.exe")
        for argument, code, stdout, stderr in (
            ("--version", 0, f"varianza {version}\n", ""),
            ("--colore", 2, "", "varianza: Opzione sconosciuta 'colore'."),
        ):
            with self.subTest(argument=argument):
                done = subprocess.run(
                    [str(WINE_DIR / "wine64"), str(self.executable), argument],
                    env=env,
                    capture_output=True,
                    text=True,
                    timeout=WINE_TIMEOUT,
                )
                self.assertEqual(done.returncode, code)
                self.assertEqual(done.stdout, stdout)
                self.assertTrue(done.stderr.startswith(stderr), done.stderr)

    def press_0_3(self, program, how):
        # Types 0,3 and presses "Calcola" by a click, or by a key on it after
        # a Tab from the entry.
        program.enter("0,3")
        if how == "click":
            program.click(BUTTON1)
        else:
            self.session.run("xdotool", "key", "--delay", "100", "Tab", how)

    def test_2_press_by_space_enter_and_click(self):
        program = WineProgram(self, "press.log")
        self.assertEqual(program.title(), TITLE)
        for how in ("space", "Return", "click"):
            with self.subTest(how=how):
                self.press_0_3(program, how)
                self.assertEqual(program.results(), RESULTS)
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0)

    def test_2_screen_reader_hears_each_press_once(self):
        # The only proof here that the program raises the notification:
        # under wine's own UI Automation no client listens and Qt raises
        # nothing. The stand-in says a client listens and writes down what
        # Qt raises, in the program's process alone. It lies where the
        # system's library is, where Qt looks for it, during this test only:
        # wine's own cross-process UI Automation reads its type library from
        # that file.
        record = self.session.workdir / "uia-record.txt"
        self.require_uia_tools()
        wine_own = self.session.workdir / "uiautomationcore.dll"
        shutil.copyfile(self.system_uia, wine_own)
        self.addCleanup(shutil.copyfile, wine_own, self.system_uia)
        shutil.copyfile(self.standin, self.system_uia)
        program = WineProgram(
            self,
            "heard.log",
            extra_env={
                "WINEDLLOVERRIDES": STANDIN_OVERRIDES,
                "UIA_STANDIN_RECORD": "Z:" + str(record).replace("/", "\\"),
            },
        )

        def notifications():
            if not record.exists():
                return []
            # Lines end in "\n" alone: any other line end in a text is escaped.
            lines = [line.split("\t") for line in record.read_bytes().decode("utf-8").split("\n") if line]
            return [tuple(unescaped(f) for f in line[1:]) for line in lines if line[0] == "notification"]

        # Qt raises nothing until a client has asked the window for its
        # root, as a screen reader does when it starts.
        self.uia("root", TITLE)
        heard = (
            str(NOTIFICATION_KIND_OTHER),
            str(NOTIFICATION_PROCESSING_IMPORTANT_MOST_RECENT),
            str(UIA_WINDOW),
            TITLE,
            ANNOUNCEMENT,
        )
        for count, how in enumerate(("space", "Return", "click"), start=1):
            with self.subTest(how=how):
                self.press_0_3(program, how)
                # Once the results can be copied from their boxes, the
                # announcement has been raised: both come from the same step
                # of the press. One more after it would show at the next.
                self.assertEqual(program.results(), RESULTS)
                self.assertEqual(notifications(), [heard] * count)

        # A press that ends in the error box announces nothing.
        program.enter("0.5")
        program.click(BUTTON1)
        self.wait_for_error_box()
        self.close_error_box()
        self.assertEqual(len(notifications()), 3)
        program.key("alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0)
        self.assertEqual(len(notifications()), 3)

    def test_3_error_box_and_its_text(self):
        program = WineProgram(self, "error.log")
        program.enter("0.5")
        program.click(BUTTON1)
        box = self.wait_for_error_box()
        # Qt's message box copies its caption and text with Ctrl+C.
        self.session.run("xdotool", "windowactivate", "--sync", box[0], "key", "ctrl+c")
        copied = wait_for("the error box's text", STEP_TIMEOUT, lambda: clipboard_text(self.session.env["DISPLAY"]))
        self.assertIn("'0.5' is not a valid floating point value.", copied)
        self.close_error_box()
        program.key("alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0)

    def test_3_a_client_reads_each_window_in_words(self):
        # What wine 8.0 lets another process read of a Qt window: its own
        # element (uia_client.cpp says why not the elements inside it). The
        # window is named by its caption and described in words, with the
        # range of p; the error box is a window of its own, named by the
        # program's title, with the focus when it opens.
        program = WineProgram(self, "client.log")
        window = self.uia("element", TITLE)
        self.assertEqual((window.control_type, window.focused, window.name), (UIA_WINDOW, True, TITLE))
        self.assertEqual(window.description, PURPOSE)
        program.enter("0.5")
        program.click(BUTTON1)
        self.wait_for_error_box()
        box = self.uia("element", SHORT_NAME)
        self.assertEqual((box.control_type, box.focused, box.name), (UIA_WINDOW, True, SHORT_NAME))
        self.assertFalse(self.uia("element", TITLE).focused)
        self.close_error_box()
        program.key("alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0)

    def test_4_long_press_keeps_the_window_answering(self):
        program = WineProgram(self, "long.log")
        program.enter("0,00000003")
        pinger = Pinger(self.session.env["DISPLAY"], int(program.id, 0), interval=0.2, patience=10.0)
        pinger.start()
        try:
            program.click(BUTTON1)
            text = wait_for(
                "the long press's result",
                LONG_PRESS_TIMEOUT,
                lambda: (lambda t: t if t and t.startswith("3333") else None)(program.copied(RESULT_BOXES["Edit2"])),
            )
        finally:
            pinger.stop()
            pinger.join(timeout=STEP_TIMEOUT)
        self.assertTrue(text.startswith("33333"), text)
        answered = [latency for latency in pinger.latencies if latency is not None]
        self.assertTrue(answered, "no ping was answered")
        self.assertNotIn(None, pinger.latencies)
        program.key("alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0)

    def test_5_separator_of_the_regional_settings(self):
        program = WineProgram(self, "english.log", locale="en_US.UTF-8")
        program.enter("0.3")
        program.click(BUTTON1)
        self.assertEqual(program.copied(RESULT_BOXES["Edit2"]), "3.33333")
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0)

    def test_6_whole_at_200_percent(self):
        program = WineProgram(self, "dpi100.log")
        width, height = program.client_size()
        program.key("alt+F4")
        self.assertEqual(program.wait_for_exit("Alt+F4"), 0)
        # The desktop's scale, as Windows keeps it: 192 dots per inch.
        self.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "192", "/f")
        try:
            program = WineProgram(self, "dpi200.log")
            # Twice as wide; as high as twice the page, less what the frame
            # Windows counts inside the outer size takes at each scale.
            wait_for(
                "the window at twice its width",
                STEP_TIMEOUT,
                lambda: program.client_size()[0] == 2 * width,
                program.client_size,
            )
            self.assertGreaterEqual(program.client_size()[1], 2 * height - 4)
            # Every control where twice its place puts it, and working.
            program.scale = 2
            program.enter("0,3")
            program.click(BUTTON1)
            self.assertEqual(program.results(), RESULTS)
            program.key("alt+F4")
            self.assertEqual(program.wait_for_exit("Alt+F4"), 0)
        finally:
            self.wine("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f")

    def test_7_installed_again_and_not_removed_while_running(self):
        self.assertEqual(self.wine(str(BINARY), "/S"), 0)
        self.assertTrue(self.executable.is_file())
        program = WineProgram(self, "running.log")
        env = dict(self.session.env, **self.wine_env)
        uninstall = subprocess.run(
            [str(WINE_DIR / "wine64"), str(self.install_dir / "Uninstall.exe"), "/S", f"_?={self.install_dir}"],
            env=env,
            capture_output=True,
            timeout=WINE_TIMEOUT,
        )
        self.assertEqual(uninstall.returncode, 2)
        self.assertTrue(self.executable.is_file())
        self.assertIsNotNone(self.registry(UNINSTALL_KEY))
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0)

    def test_8_uninstalled_silently_leaving_nothing(self):
        self.assertEqual(self.wine(str(self.install_dir / "Uninstall.exe"), "/S"), 0)
        wait_for(
            "the uninstaller done",
            WINE_TIMEOUT,
            lambda: not self.install_dir.exists(),
            lambda: sorted(p.name for p in self.install_dir.iterdir()),
        )
        self.assertFalse(self.shortcut.exists())
        self.assertIsNone(self.registry(UNINSTALL_KEY))
        left = [str(path) for path in self.profile.parent.rglob("*") if "varianza" in path.name.lower()]
        self.assertEqual(left, [])


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT, "the Windows run")
