#!/usr/bin/python3
"""The page as a blind user hears it: Orca, in Italian, with the page in a
browser of one engine (Chromium or Firefox ESR), shown in an X session.

    tests/web/screen_reader_test.py --engine ENGINE --page FOLDER

The same session and speech capture as the desktop's Orca test
(tests/e2e/screen_reader_e2e.py): Xvfb under openbox with a session bus of
its own, Orca with its default settings speaking to a file. The browser runs
there, not headless, with its accessibility on (browsers.py); the keys are
real X keys from xdotool, and each step waits for Orca's words.

Runs with Debian's own Python, like the desktop's.
"""

import argparse
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import browsers  # noqa: E402
from screen_reader_e2e import start_orca  # noqa: E402
from xsession import SessionTest  # noqa: E402

ARGS = None

ANNOUNCED = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
LOCALE = "it_IT.UTF-8"


class PageScreenReaderTest(SessionTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        session = cls.session
        try:
            cls.speech = start_orca(session)
            cls.server, cls.address = browsers.serve(ARGS.page)
            # GNOME_ACCESSIBILITY: the browser's accessibility on from its
            # start, as on a desktop with a screen reader.
            env = dict(session.env, GNOME_ACCESSIBILITY="1", LANG=LOCALE, LC_ALL=LOCALE)
            cls.browser = browsers.start(ARGS.engine, "it-IT", session_env=env)
        except BaseException:
            if hasattr(cls, "server"):
                browsers.stop_server(cls.server)
            session.close()
            raise
        cls.session_processes = len(session.processes)

    @classmethod
    def tearDownClass(cls):
        cls.browser.stop()
        browsers.stop_server(cls.server)
        super().tearDownClass()

    def open_page(self):
        """Loads the page afresh and waits for Orca to take it up: it reads
        the entry, which has the focus, or, in Firefox now and then, says
        only that it has gone into focus mode for it; either way what is
        typed next goes to the entry and is echoed."""
        self.speech.start = len(self.speech.lines())
        self.browser.driver.get(self.address)
        self.speech.wait_for(
            "the entry or its focus mode",
            lambda line: line == "p campo inserimento." or line.startswith("Modalità focus"),
        )
        self.assertEqual(self.browser.driver.execute_script("return document.activeElement.id"), "Edit1")

    def key(self, *keys):
        self.session.run("xdotool", "key", "--delay", "150", *keys)

    def enter_and_reach_calcola(self, entry):
        self.session.run("xdotool", "type", "--delay", "150", entry)
        self.speech.wait_for_line(entry[-1])
        self.key("Tab")
        self.speech.wait_for_line("Calcola pulsante.")

    def test_results_said_once_after_a_press(self):
        self.open_page()
        self.enter_and_reach_calcola("0,3")
        self.key("space")
        pressed = self.speech.wait_for_line("spazio")
        self.speech.wait_for_line(ANNOUNCED)
        # Then Tab on to "Esci": what came between is the press's.
        self.key("Tab")
        esci = self.speech.wait_for_line("Esci pulsante.")
        between = self.speech.lines()[pressed:esci]
        self.assertEqual([line for line in between if "3,33333" in line], [ANNOUNCED], between)

    def test_error_box_said_with_its_caption_and_message_then_ok(self):
        self.open_page()
        self.enter_and_reach_calcola("0.5")
        self.key("space")
        pressed = self.speech.wait_for_line("spazio")
        self.speech.wait_for_line("OK pulsante.")
        self.key("Return")
        closed = self.speech.wait_for_line("Calcola pulsante.")
        # The box's caption, its role and message as one line, then OK; and
        # nothing of it again before Enter takes the focus back to "Calcola".
        said = self.speech.lines()[pressed:closed]
        self.assertEqual(
            [line for line in said if "Varianza" in line or "valid" in line or "OK" in line],
            ["Varianza dialogo  0 .5' is not a valid floating point value.", "OK pulsante."],
            said,
        )


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", choices=("chromium", "firefox"), required=True)
    parser.add_argument("--page", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
