#!/usr/bin/python3
"""The real varianza binary as a blind user hears it: Orca, in Italian.

    screen_reader_e2e.py BUILD/src/ui/varianza

Starts a private X session (Xvfb under openbox) with its own D-Bus session
bus, and in it Debian's screen reader Orca with its default settings and
LANG=it_IT.UTF-8. Orca speaks through a speech-dispatcher of the session's
own, whose only output module is the generic one with a command that appends
each text it is given to a file: that file is what Orca says, utterance by
utterance, and nothing sounds. Then runs the program, drives it from the
keyboard with xdotool as a blind user does, and waits for Orca's words after
each key: the window and its explanation, the empty boxes, the results after
a press, each result whole, the words of the entry read by Ctrl and the
arrows, the error box, the keys of a long press, and the window's notation
in words, not symbol by symbol, up to a review of the window line by line.

Runs with Debian's own Python, like accessibility_e2e.py.
"""

import os
import re
import sys
import time

from accessibility_e2e import start_session_bus
from xsession import BUTTON1, TITLE, Failure, Program, SessionTest, run_tests, wait_for

WHOLE_RUN_TIMEOUT = 400
BINARY = None

# Bounds for Orca's first words and for the words that follow a key, generous
# for a loaded machine.
ORCA_START_TIMEOUT = 90.0
SPEECH_TIMEOUT = 20.0
LONG_PRESS_TIMEOUT = 120.0
# More than the window has lines, for a review that misses a caption.
REVIEW_LINES = 16

# How long a person listens after a key before the next one, where Orca
# still has moves of the cursor to present.
LISTENING_PAUSE = 1.5

ANNOUNCED = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"

# Orca refuses to start while another Orca of the same user runs anywhere on
# the machine (it looks with pgrep), so two runs of this test, or a user's own
# screen reader, would stop it. It runs in a process namespace of its own,
# where it sees only its own processes; a user who is not root maps itself to
# root in a user namespace to make one.
OWN_PROCESS_VIEW = (
    "unshare",
    "--pid",
    "--fork",
    "--mount-proc",
    "--kill-child",
    *(() if os.getuid() == 0 else ("--user", "--map-root-user")),
)

# No sound, and the generic output module as the only one. Symbols are put
# into words by speech-dispatcher's own rules, as Debian configures it ("("
# is "aperta parentesi" where Orca asks for most punctuation to be read):
# the module gets what a user would hear.
SPEECHD_CONF = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
LogLevel 3
LogDir "{workdir}"
AddModule "textlog" "sd_generic" "textlog.conf"
DefaultModule textlog
DefaultLanguage "it"
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
"""
# The generic output module runs this for each text; $DATA is the text,
# quoted by speech-dispatcher.
TEXTLOG_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {spoken}"
GenericStripPunctChars ""
GenericLanguage "it" "it" "utf-8"
AddVoice "it" "MALE1" "it"
"""


class Speech:
    """What Orca has said, one utterance a line, and a place in it from which
    the next words are looked for."""

    def __init__(self, path):
        self.path = path
        self.start = 0

    def lines(self):
        if not self.path.exists():
            return []
        return [line.strip() for line in self.path.read_text(errors="replace").splitlines()]

    def since(self, start):
        return self.lines()[start:]

    def recent(self):
        return self.since(self.start)

    def wait_for(self, what, matches, timeout=SPEECH_TIMEOUT):
        """Waits for an utterance after the place for which matches(text) is
        true; moves the place past it and returns its index."""

        def found():
            lines = self.lines()
            for index in range(self.start, len(lines)):
                if matches(lines[index]):
                    return index + 1
            return None

        index = wait_for(f"Orca to say {what}", timeout, found, self.recent) - 1
        self.start = index + 1
        return index

    def wait_for_line(self, text):
        return self.wait_for(repr(text), lambda line: line == text)


def start_orca(session):
    """Starts a session bus and Orca in the session, speaking to a file;
    returns its Speech once Orca has said its first words."""
    start_session_bus(session)
    workdir = session.workdir
    spoken = workdir / "spoken.txt"
    config = workdir / ".config" / "speech-dispatcher"
    (config / "modules").mkdir(parents=True)
    (config / "speechd.conf").write_text(SPEECHD_CONF.format(workdir=workdir))
    (config / "modules" / "textlog.conf").write_text(TEXTLOG_CONF.format(spoken=spoken))
    speech = Speech(spoken)
    # Default settings, kept in memory: nothing of the caller's, and
    # nothing written.
    session.start(
        [*OWN_PROCESS_VIEW, "orca"],
        "orca.log",
        {"LANG": "it_IT.UTF-8", "LC_ALL": "it_IT.UTF-8", "GSETTINGS_BACKEND": "memory"},
    )
    wait_for(
        "Orca's first words",
        ORCA_START_TIMEOUT,
        lambda: "Lettore schermo attivo." in speech.lines(),
        lambda: session.log("orca.log")[-2000:],
    )
    return speech


class ScreenReaderTest(SessionTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.speech = start_orca(cls.session)
        except BaseException:
            cls.session.close()
            raise
        cls.session_processes = len(cls.session.processes)

    def start(self, log_name):
        """Runs the program and waits for Orca to name its window."""
        self.speech.start = len(self.speech.lines())
        self.program = Program(self.session, BINARY, log_name, extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.speech.wait_for_line(f"{TITLE} cornice.")
        return self.program

    def key(self, *keys):
        self.session.run("xdotool", "key", "--delay", "150", *keys)

    def type(self, text):
        self.session.run("xdotool", "type", "--delay", "150", text)

    def tab(self, expected, key="Tab"):
        self.key(key)
        return self.speech.wait_for_line(expected)

    def to_the_start_of_the_entry(self):
        """Home, as a person does who has heard the last key: a pause to
        listen first, then Home and Orca's word for the first character.
        Orca presents the moves of the cursor after the keys, each where the
        cursor is when its turn comes, and passes over a move to where it has
        just read: a move left over from typing, presented after the next
        key, would take that key's place and silence it."""
        time.sleep(LISTENING_PAUSE)
        self.key("Home")
        self.speech.wait_for_line("0")
        time.sleep(LISTENING_PAUSE)

    def move_by_word(self, arrow, says):
        """Ctrl with an arrow, as a person gives it: Ctrl held until Orca has
        said the word where the cursor lands. Orca takes a move of the cursor
        for a move by word only while Ctrl is down when it comes to present
        it; a Ctrl let go at once, as xdotool's own combination does, leaves
        Orca to read the move as one by character."""
        self.session.run("xdotool", "keydown", "Control_L")
        try:
            self.key(arrow)
            self.speech.wait_for(repr(says), lambda line: line == says)
        finally:
            self.session.run("xdotool", "keyup", "Control_L")

    def enter_and_reach_calcola(self, entry):
        """Types p once the entry is read, hears its last character, and tabs
        on to "Calcola"."""
        self.speech.wait_for_line("p testo.")
        self.type(entry)
        self.speech.wait_for_line(entry[-1])
        self.tab("Calcola pulsante.")

    def next_words(self):
        """Waits for whatever Orca says next."""
        return self.speech.lines()[self.speech.wait_for("anything", lambda line: True)]

    def quit(self):
        self.key("alt+F4")
        self.assertEqual(self.program.wait_for_exit("Alt+F4"), 0, self.program.log())

    def test_window_explained_and_empty_boxes_named(self):
        self.start("window.log")
        # The window's explanation and the valid range of p, with the window;
        # then the entry, which has the focus.
        # (speech-dispatcher hands it on sentence by sentence).
        self.speech.wait_for_line(
            "Valor medio M di X delle prove da effettuare perché si verifichi un evento di probabilità p."
        )
        self.speech.wait_for_line("Attenzione, 0 minore di p minore di 1.")
        self.speech.wait_for_line("p testo.")
        # The empty result boxes on the first round, each by its quantity's
        # name.
        for box in ("M di X", "M di X al quadrato", "Varianza"):
            self.tab(f"{box} testo.")
        self.tab("Calcola pulsante.")
        self.tab("Esci pulsante.")
        self.tab("p testo.")
        self.quit()

    def test_press_speaks_the_results_and_each_box_reads_its_value_whole(self):
        self.start("press.log")
        self.enter_and_reach_calcola("0,3")
        # Space, Enter and a click press the button; the results follow at
        # once, without asking, and again for the same results.
        for key, echo in (("space", "spazio"), ("Return", "invio"), ("click", None)):
            with self.subTest(key=key):
                if echo is None:
                    self.program.click(BUTTON1)
                else:
                    self.key(key)
                    self.speech.wait_for_line(echo)
                self.speech.wait_for_line(f"notifica {ANNOUNCED}.")
        self.tab("Esci pulsante.")
        self.tab("0,3 selezionato.")
        # Each result box by its quantity's name, its value whole, and no
        # value more than twice: the selection Tab makes, then the box.
        walk = self.speech.start
        for label, value in (("M di X", "3,33333"), ("M di X al quadrato", "18,88889"), ("Varianza", "7,77778")):
            self.tab(f"{label} testo.")
            self.speech.wait_for_line(f"{value} selezionato.")
        # "Calcola" describes the results too.
        calcola = self.tab("Calcola pulsante.")
        self.speech.wait_for_line(f"{ANNOUNCED}.")
        walked = self.speech.lines()[walk:calcola]
        for value in ("3,33333", "18,88889", "7,77778"):
            with self.subTest(value=value):
                # The value itself, not the longer exact value a result's
                # explanation gives.
                value_alone = re.compile(r"(?<![\d,])" + re.escape(value) + r"(?![\d])")
                self.assertLessEqual(len([line for line in walked if value_alone.search(line)]), 2, walked)
        self.quit()

    def test_moving_by_word_reads_each_word_and_the_program_answers(self):
        self.start("words.log")
        self.speech.wait_for_line("p testo.")
        self.type("0,3 0,5")
        self.speech.wait_for_line("5")
        self.to_the_start_of_the_entry()
        # From the start to the end of the entry, word by word, and back:
        # each move asks the program for the word at the cursor, and Orca
        # says the number there whole.
        for arrow, word in (("Right", "0,3"), ("Right", "0,5"), ("Left", "0,5"), ("Left", "0,3")):
            with self.subTest(arrow=arrow, word=word):
                self.move_by_word(arrow, word)
        # Then a press, and back to the entry: to its end and back, and Tab
        # on to the first result, which Orca reads by its name: the program
        # still answers.
        self.key("ctrl+a")
        self.type("0,3")
        self.speech.wait_for_line("3")
        self.tab("Calcola pulsante.")
        self.key("space")
        self.speech.wait_for_line(f"notifica {ANNOUNCED}.")
        self.tab("Esci pulsante.")
        self.tab("0,3 selezionato.")
        self.to_the_start_of_the_entry()
        for arrow in ("Right", "Left"):
            with self.subTest(arrow=arrow, word="0,3"):
                self.move_by_word(arrow, "0,3")
        self.tab("M di X testo.")
        self.speech.wait_for_line("3,33333 selezionato.")
        self.quit()

    def test_error_box_is_read(self):
        self.start("error.log")
        self.enter_and_reach_calcola("0.5")
        self.key("space")
        # The error box is an alert, read with its message and its button
        # (the quotes are not read, and the point is a pause).
        self.speech.wait_for_line("allerta Varianza.")
        self.speech.wait_for_line("0 .5' is not a valid floating point value.")
        self.speech.wait_for_line("OK pulsante.")
        self.key("Return")
        self.speech.wait_for_line("Calcola pulsante.")
        self.quit()

    def test_keys_heard_during_a_long_press_and_delivered_after_it(self):
        self.start("long.log")
        self.enter_and_reach_calcola("0,00000003")
        self.key("space")
        self.speech.wait_for_line("spazio")
        # The press sums its series for seconds. Meanwhile Orca hears the
        # keys: "where am I" finds "Calcola" without results to describe
        # yet, and Tab is echoed; the window takes the Tab after the press.
        self.key("KP_Enter")
        asked = self.speech.wait_for_line("Calcola pulsante.")
        self.key("Tab")
        self.speech.wait_for_line("tabulazione")
        # The press itself takes seconds, more on a loaded machine.
        results = self.speech.wait_for(
            "the results", lambda line: line.startswith("notifica M di X "), LONG_PRESS_TIMEOUT
        )
        self.speech.wait_for_line("Esci pulsante.")
        meanwhile = self.speech.lines()[asked:results]
        self.assertIn("tabulazione", meanwhile)
        self.assertFalse([line for line in meanwhile if line.startswith("M di X ")], meanwhile)
        self.quit()

    def review_window(self, captions):
        """Reviews the window line by line from its top, as a blind user
        reads what is on screen (Orca's flat review: Insert+KP_7 to the
        first line, KP_9 to the next), until the captions have been read in
        their order; returns the lines read."""
        start = self.speech.start
        self.key("Insert+KP_Home")
        self.speech.wait_for_line(captions[0])
        for caption in captions[1:]:

            def read(line, caption=caption):
                return line == caption or line.startswith(caption + " ") or line.endswith(" " + caption)

            try:
                for _ in range(REVIEW_LINES):
                    self.key("KP_Page_Up")
                    if read(self.next_words()):
                        break
                else:
                    raise Failure(f"no line of {REVIEW_LINES}")
            except Failure as failure:
                # Past the last line Orca says nothing.
                self.fail(f"the review did not read {caption!r} ({failure}): {self.speech.since(start)}")
        return self.speech.since(start)

    def test_notation_heard_in_words(self):
        heard = len(self.speech.lines())
        self.start("notation.log")
        self.speech.wait_for_line(
            "Valor medio M di X delle prove da effettuare perché si verifichi un evento di probabilità p."
        )
        self.enter_and_reach_calcola("0,3")
        self.key("space")
        self.speech.wait_for_line(f"notifica {ANNOUNCED}.")
        # A Tab round over every box, each result with its explanation.
        self.tab("Esci pulsante.")
        self.tab("p testo.")
        for label, explained in (
            ("M di X", "Valore esatto 1 fratto p uguale a 3,33333333333333"),
            ("M di X al quadrato", "Valore esatto 2 meno p, fratto p al quadrato uguale a"),
            ("Varianza", "Da M di X, 58 termini, e M di X al quadrato, 71 termini."),
        ):
            self.tab(f"{label} testo.")
            self.speech.wait_for(repr(explained), lambda line, explained=explained: line.startswith(explained))
        self.tab("Calcola pulsante.")
        self.speech.wait_for_line(f"{ANNOUNCED}.")
        # The captions, where the window shows "M(X)=" and
        # "Varianza=M(X^2)-M(X)^2=".
        reviewed = self.review_window(
            [
                "VARTELQUIN",
                "Speranza matematica M di X e Varianza",
                "Valor medio M di X delle prove da effettuare",
                "perché si verifichi un evento di probabilità p.",
                "Attenzione, 0 minore di p minore di 1",
                "p",
                "M di X",
                "M di X al quadrato",
                "Varianza uguale a M di X al quadrato meno il quadrato di M di X",
                "Brusvallo, 18 aprile 2011",
            ]
        )
        self.quit()
        spoken = self.speech.since(heard)
        for symbol in ("parentesi", "accento circonflesso", "barra", "trattino", "esponente", "punto e virgola"):
            with self.subTest(symbol=symbol):
                self.assertFalse([line for line in spoken if symbol in line.lower()], spoken)
        self.assertTrue([line for line in reviewed if "M di X" in line], reviewed)


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT, "the screen-reader run")
