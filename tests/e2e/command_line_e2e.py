#!/usr/bin/env python3
"""The real varianza binary started from a terminal with no display at all.

    command_line_e2e.py BUILD/src/ui/varianza

--help, --version and a wrong option answer without a display, as over ssh
or in a script. Without a display, or with one that does not answer, the
program ends with one line that names the variables it looked at and exit
code 1, not with Qt's abort. Qt's offscreen platform, chosen by -platform or
QT_QPA_PLATFORM, still opens the window. Standard library only.
"""

import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None
RUNTIME = None
STEP_TIMEOUT = 20
# The window on the offscreen platform counts as open when the program is
# still running after this long.
STAYS_OPEN = 1.5


def environment(**changes):
    """The caller's environment without any display or Qt setting, in the
    Italian locale, with the given changes."""
    env = {
        key: value
        for key, value in os.environ.items()
        if not key.startswith(("LC_", "QT_", "WAYLAND", "XDG_"))
        and key not in ("LANG", "LANGUAGE", "DISPLAY", "XAUTHORITY")
    }
    env.update(LANG="it_IT.UTF-8", XDG_RUNTIME_DIR=RUNTIME.name)
    env.update(changes)
    return env


def free_display():
    """A display number that no X server answers on."""
    number = 90
    while pathlib.Path(f"/tmp/.X11-unix/X{number}").exists() or pathlib.Path(f"/tmp/.X{number}-lock").exists():
        number += 1
    return f":{number}"


def run(*arguments, **env):
    return subprocess.run(
        [str(BINARY), *arguments], env=environment(**env), capture_output=True, text=True, timeout=STEP_TIMEOUT
    )


class Answers(unittest.TestCase):
    def test_help_in_italian_on_stdout_with_zero(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                done = run(option)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("Uso: ", done.stdout)
                self.assertIn("-h, --help", done.stdout)
                self.assertIn("-v, --version", done.stdout)
                self.assertEqual(done.stderr, "")

    def test_version_is_name_and_version_with_zero(self):
        done = run("--version")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"^varianza \d+\.\d+\.\d+\n$")

    def test_wrong_option_is_refused_with_two_before_any_window(self):
        # Exit code 2, not the 1 of a missing display: the program never
        # tried to open its window.
        for arguments, message in (
            (["--colore"], "Opzione sconosciuta 'colore'."),
            (["-platform", "offscreen", "0,3"], "Argomento inatteso '0,3'."),
        ):
            with self.subTest(arguments=arguments):
                done = run(*arguments)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr, f"varianza: {message}\nPer l'elenco delle opzioni: varianza --help\n")


class NoDisplay(unittest.TestCase):
    def assert_ends_with_one_line(self, looked_at, **env):
        done = run(**env)
        self.assertEqual(done.returncode, 1, f"ended by {-done.returncode}" if done.returncode < 0 else done.stderr)
        self.assertEqual(done.stderr, f"varianza: nessun display grafico raggiungibile ({looked_at})\n")

    def test_neither_variable_set(self):
        self.assert_ends_with_one_line("DISPLAY non impostata, WAYLAND_DISPLAY non impostata")

    def test_display_that_does_not_answer(self):
        display = free_display()
        self.assert_ends_with_one_line(f"DISPLAY={display}, WAYLAND_DISPLAY non impostata", DISPLAY=display)

    def test_wayland_display_that_does_not_answer(self):
        self.assert_ends_with_one_line(
            "DISPLAY non impostata, WAYLAND_DISPLAY=wayland-varianza-none", WAYLAND_DISPLAY="wayland-varianza-none"
        )

    def test_platform_named_in_the_environment(self):
        self.assert_ends_with_one_line(
            "DISPLAY non impostata, WAYLAND_DISPLAY non impostata, QT_QPA_PLATFORM=xcb", QT_QPA_PLATFORM="xcb"
        )


class Offscreen(unittest.TestCase):
    def assert_stays_open(self, arguments, **env):
        process = subprocess.Popen(
            [str(BINARY), *arguments],
            env=environment(**env),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        try:
            time.sleep(STAYS_OPEN)
            self.assertIsNone(process.poll(), process.communicate()[1] if process.poll() is not None else "")
        finally:
            if process.poll() is None:
                process.terminate()
            _, stderr = process.communicate(timeout=STEP_TIMEOUT)
        return stderr

    def test_platform_option_still_opens_the_window(self):
        self.assert_stays_open(["-platform", "offscreen"])

    def test_platform_variable_still_opens_the_window(self):
        # Qt's own warning about the first platform it tried, held back
        # while the display was sought, still reaches stderr.
        stderr = self.assert_stays_open([], QT_QPA_PLATFORM="nosuchplatform;offscreen")
        self.assertIn('Could not find the Qt platform plugin "nosuchplatform"', stderr)
        self.assertNotIn("nessun display", stderr)


def main():
    global BINARY, RUNTIME
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = pathlib.Path(sys.argv.pop(1)).resolve()
    RUNTIME = tempfile.TemporaryDirectory(prefix="varianza-cli-")
    os.chmod(RUNTIME.name, 0o700)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    try:
        unittest.main(verbosity=2)
    finally:
        RUNTIME.cleanup()


if __name__ == "__main__":
    main()
