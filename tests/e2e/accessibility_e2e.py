#!/usr/bin/python3
"""The real varianza binary as a screen reader reads it, through AT-SPI.

    accessibility_e2e.py BUILD/src/ui/varianza

Starts a private X session (Xvfb under openbox) with its own D-Bus session
bus, on which the accessibility bus starts on demand, and runs the program
with Qt's accessibility bridge on. Types and clicks with xdotool as a person
would, and reads the window with pyatspi as a screen reader does: roles,
names, label relations and texts before and after a press, the events a
press sends, the alert of an error box, every text query of every object;
and, in Pashto, the separator the window computes with.

Runs with Debian's own Python: pyatspi comes from python3-pyatspi.
"""

import os
import sys
import time

from xsession import (
    BUTTON1,
    BUTTON2,
    EDIT1,
    RESULT_BOXES,
    Failure,
    LOCALE,
    Program,
    START_TIMEOUT,
    STEP_TIMEOUT,
    SessionTest,
    TITLE,
    run_tests,
    wait_for,
)

WHOLE_RUN_TIMEOUT = 240
BINARY = None

# The box of each quantity by its name in words, and the name in words of
# the label in front of it (whose caption is "p=", "M(X)=", "M(X^2)=" and
# "Varianza=M(X^2)-M(X)^2=").
BOXES = {
    "p": "p",
    "M di X": "M di X",
    "M di X al quadrato": "M di X al quadrato",
    "Varianza": "Varianza uguale a M di X al quadrato meno il quadrato di M di X",
}
RESULT_NAMES = ("M di X", "M di X al quadrato", "Varianza")
RESULTS = {"M di X": "3,33333", "M di X al quadrato": "18,88889", "Varianza": "7,77778"}
ANNOUNCED = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
# What each result box explains of its result, in words, as its description.
EXPLAINED = {
    "M di X": "Somma dei primi 58 termini della serie.\n"
    "Valore esatto 1 fratto p uguale a 3,33333333333333, differenza 0 ai cinque decimali.",
    "M di X al quadrato": "Somma dei primi 71 termini della serie.\n"
    "Valore esatto 2 meno p, fratto p al quadrato uguale a 18,8888888888889, "
    "differenza 0 ai cinque decimali.",
    "Varianza": "Da M di X, 58 termini, e M di X al quadrato, 71 termini.\n"
    "Valore esatto 1 meno p, fratto p al quadrato uguale a 7,77777777777778, "
    "differenza 0 ai cinque decimali.",
}

EVENTS = (
    "object:text-changed:insert",
    "object:property-change:accessible-description",
    "object:state-changed:showing",
    "focus:",
)

pyatspi = None
GLib = None
BOUNDARIES = ()


def start_session_bus(session):
    """A D-Bus session bus for the session's programs; the accessibility bus
    (at-spi2-core) is started on it on demand."""
    address = session.start_reporting(
        lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={fd}"],
        "dbus.log",
        "its address",
    )
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address
    session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"


def connect_to_session(session):
    """Points this process at the session's display and buses, then loads
    pyatspi, which connects on loading."""
    global pyatspi, GLib
    for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        os.environ[key] = session.env[key]
    try:
        import pyatspi as loaded
        from gi.repository import GLib as glib
    except ImportError as error:
        raise Failure(f"{error}: run with /usr/bin/python3; scripts/setup installs python3-pyatspi") from None
    pyatspi, GLib = loaded, glib
    global BOUNDARIES
    BOUNDARIES = (
        pyatspi.TEXT_BOUNDARY_CHAR,
        pyatspi.TEXT_BOUNDARY_WORD_START,
        pyatspi.TEXT_BOUNDARY_WORD_END,
        pyatspi.TEXT_BOUNDARY_SENTENCE_START,
        pyatspi.TEXT_BOUNDARY_SENTENCE_END,
        pyatspi.TEXT_BOUNDARY_LINE_START,
        pyatspi.TEXT_BOUNDARY_LINE_END,
    )


def pumped(probe):
    """probe, after handing the events that arrived to their listeners."""

    def run():
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return probe()

    return run


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def text_of(node):
    node.clearCache()
    return node.queryText().getText(0, -1)


def description_of(node):
    node.clearCache()
    return node.description


def states(node):
    return set(node.getState().getStates())


def related(node, relation):
    return [
        target.name
        for r in node.getRelationSet()
        if r.getRelationType() == relation
        for target in (r.getTarget(i) for i in range(r.getNTargets()))
    ]


class AccessibleWindowTest(SessionTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            start_session_bus(cls.session)
            connect_to_session(cls.session)
            cls.events = []
            # Listening before the program starts: Qt's bridge sends only
            # the events somebody listens to.
            cls.listener = lambda event: cls.events.append(event)
            for kind in EVENTS:
                pyatspi.Registry.registerEventListener(cls.listener, kind)
        except BaseException:
            cls.session.close()
            raise
        # The bus stays for every test of the class.
        cls.session_processes = len(cls.session.processes)

    @classmethod
    def tearDownClass(cls):
        for kind in EVENTS:
            pyatspi.Registry.deregisterEventListener(cls.listener, kind)
        super().tearDownClass()

    def start(self, log_name, locale=LOCALE):
        """Runs the program; returns it and its frame as AT-SPI shows it."""
        program = Program(self.session, BINARY, log_name, locale=locale)

        def frame():
            return next((window for window in self.windows(program) if window.getRole() == pyatspi.ROLE_FRAME), None)

        found = wait_for(
            "the program's frame on the accessibility bus",
            START_TIMEOUT,
            pumped(frame),
            lambda: [(window.getRoleName(), window.name) for window in self.windows(program)],
        )
        self.events.clear()
        return program, found

    @staticmethod
    def windows(program):
        """The program's top-level windows as AT-SPI shows them."""
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == program.process.pid:
                return [window for window in app if window is not None]
        return []

    def boxes(self, frame):
        """The edit boxes, by accessible name."""
        return {node.name: node for node in descendants(frame) if node.getRole() == pyatspi.ROLE_TEXT}

    def control(self, frame, role, name):
        return next(node for node in descendants(frame) if node.getRole() == role and node.name == name)

    def wait_for_event(self, what, matches):
        return wait_for(
            what,
            STEP_TIMEOUT,
            pumped(lambda: next((e for e in self.events if matches(e)), None)),
            lambda: [(e.type, e.source.name, e.any_data) for e in self.events],
        )

    def press(self, program, entry):
        program.click(EDIT1)
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        program.type(entry)
        program.click(BUTTON1)

    def test_names_roles_relations_and_the_results_of_a_press(self):
        program, frame = self.start("press.log")
        self.assertEqual(frame.name, TITLE)

        boxes = self.boxes(frame)
        self.assertEqual(sorted(boxes), sorted(BOXES))
        for name, label_name in BOXES.items():
            with self.subTest(box=name):
                box = boxes[name]
                self.assertIn(pyatspi.STATE_EDITABLE, states(box))
                # The label says it labels the box; the box is read by its own
                # name, not by the label's whole caption.
                self.assertEqual(related(box, pyatspi.RELATION_LABELLED_BY), [])
                label = self.control(frame, pyatspi.ROLE_LABEL, label_name)
                self.assertEqual(related(label, pyatspi.RELATION_LABEL_FOR), [name])
                self.assertEqual(text_of(box), "")
        calcola = self.control(frame, pyatspi.ROLE_PUSH_BUTTON, "Calcola")
        self.assertEqual(description_of(calcola), "")

        self.press(program, "0,3")
        # "Calcola" has the focus and describes the results, and the screen
        # reader hears of it; each box tells its new text.
        event = self.wait_for_event(
            "the description of the results",
            lambda e: e.type == "object:property-change:accessible-description" and e.source.name == "Calcola",
        )
        self.assertEqual(description_of(event.source), ANNOUNCED)
        self.assertIn(pyatspi.STATE_FOCUSED, states(calcola))
        for name in RESULT_NAMES:
            with self.subTest(result=name):
                self.wait_for_event(
                    f"the text of {name}",
                    lambda e: e.type == "object:text-changed:insert"
                    and e.source.name == name
                    and e.any_data == RESULTS[name],
                )
                self.assertEqual(text_of(boxes[name]), RESULTS[name])
                self.assertIn(pyatspi.STATE_SHOWING, states(boxes[name]))
        self.assertEqual(text_of(boxes["p"]), "0,3")
        # Each result box explains its result to whoever asks for its description.
        for name in RESULT_NAMES:
            with self.subTest(explained=name):
                self.assertEqual(description_of(boxes[name]), EXPLAINED[name])
        # The description comes once the results are written, not before.
        kinds = [(e.type, e.source.name) for e in self.events]
        announced = kinds.index(("object:property-change:accessible-description", "Calcola"))
        written = [kinds.index(("object:text-changed:insert", name)) for name in RESULT_NAMES]
        self.assertGreater(announced, max(written))

        # Editing p hides the results and takes back their description.
        self.events.clear()
        program.click(EDIT1)
        program.type("3")
        self.wait_for_event(
            "the boxes hidden",
            lambda e: e.type == "object:state-changed:showing" and e.source.name == "Varianza" and e.detail1 == 0,
        )
        wait_for("the description cleared", STEP_TIMEOUT, pumped(lambda: description_of(calcola) == ""))
        for name in RESULT_NAMES:
            self.assertNotIn(pyatspi.STATE_SHOWING, states(boxes[name]))
            # Nor do the hidden boxes explain results they no longer show.
            self.assertNotIn("termini", description_of(boxes[name]))

        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    def test_a_results_tooltip_is_a_tooltip_named_by_its_words(self):
        program, frame = self.start("tooltip.log")
        boxes = self.boxes(frame)
        self.press(program, "0,3")
        wait_for("the results", STEP_TIMEOUT, pumped(lambda: text_of(boxes["M di X"]) == RESULTS["M di X"]))
        program.click(RESULT_BOXES["Edit2"])
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+F1")

        def tooltip():
            return next((window for window in self.windows(program) if window.getRole() == pyatspi.ROLE_TOOL_TIP), None)

        tip = wait_for(
            "the tooltip on the accessibility bus",
            STEP_TIMEOUT,
            pumped(tooltip),
            lambda: [(window.getRoleName(), window.name) for window in self.windows(program)],
        )
        self.assertTrue(tip.name.startswith(RESULTS["M di X"] + "\n"), tip.name)
        # No plain window beside the frame: the tooltip is the only other one.
        self.assertEqual(
            sorted(window.getRoleName() for window in self.windows(program) if window.getRole() != pyatspi.ROLE_FRAME),
            ["tool tip"],
        )
        self.session.run("xdotool", "key", "Escape")
        wait_for("the tooltip gone", STEP_TIMEOUT, pumped(lambda: tooltip() is None))
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    def ask_every_text_query(self, node):
        """Asks node every text query at every boundary and at the offsets
        that matter, and checks that each answer is a place in its text. A
        query the program does not answer fails on AT-SPI's own timeout."""
        try:
            text = node.queryText()
        except NotImplementedError:
            return 0
        whole = text.getText(0, -1)
        count = len(whole)
        asked = 0
        for offset in sorted({-1, 0, 1, count // 2, count - 1, count, count + 1}):
            for boundary in BOUNDARIES:
                for query in (text.getTextBeforeOffset, text.getTextAtOffset, text.getTextAfterOffset):
                    with self.subTest(node=node.name, offset=offset, boundary=boundary, query=query.__name__):
                        content, start, end = query(offset, boundary)
                        asked += 1
                        if start == -1:
                            self.assertEqual((content, end), ("", -1))
                            continue
                        self.assertLessEqual(0, start)
                        self.assertLessEqual(start, end)
                        self.assertLessEqual(end, count)
                        self.assertEqual(content, whole[start:end])
            text.getCharacterAtOffset(offset)
        return asked

    def test_every_text_query_of_every_object_is_answered(self):
        # The entry, the results, the labels, the buttons, the notification
        # and the error box: a screen reader may ask any of them for the
        # character, word, sentence or line at an offset.
        program, frame = self.start("queries.log")
        self.press(program, "0x")
        self.wait_for_event("the error box", lambda e: e.type == "focus:" and e.source.name == "OK")
        alert = next(window for window in self.windows(program) if window.getRole() == pyatspi.ROLE_ALERT)
        asked = sum(self.ask_every_text_query(node) for node in descendants(alert))
        self.session.run("xdotool", "key", "Return")

        self.press(program, "0,3")
        boxes = self.boxes(frame)
        wait_for("the results", STEP_TIMEOUT, pumped(lambda: text_of(boxes["Varianza"]) == RESULTS["Varianza"]))
        with_text = [node.name for node in [frame, *descendants(frame)] if self.ask_every_text_query(node)]
        self.assertEqual(sorted(with_text), sorted(BOXES))
        self.assertEqual(asked, 0)

        # And the program still answers: a word, and then a press.
        self.assertEqual(boxes["p"].queryText().getTextAtOffset(-1, pyatspi.TEXT_BOUNDARY_WORD_START), ("0,3", 0, 3))
        self.press(program, "0,5")
        wait_for(
            "the new results",
            STEP_TIMEOUT,
            pumped(lambda: text_of(boxes["M di X"]) == "2"),
            lambda: text_of(boxes["M di X"]),
        )
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    def test_error_box_is_an_alert_with_the_message(self):
        program, frame = self.start("alert.log")
        self.press(program, "0x")

        def alert():
            return next((window for window in self.windows(program) if window.getRole() == pyatspi.ROLE_ALERT), None)

        box = wait_for("the error box", STEP_TIMEOUT, pumped(alert))
        self.assertEqual(box.name, "Varianza")
        texts = [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL]
        self.assertIn("'0x' is not a valid floating point value.", texts)
        ok = self.control(box, pyatspi.ROLE_PUSH_BUTTON, "OK")
        wait_for("the focus on OK", STEP_TIMEOUT, pumped(lambda: pyatspi.STATE_FOCUSED in states(ok)))
        # No results to announce.
        self.assertEqual(description_of(self.control(frame, pyatspi.ROLE_PUSH_BUTTON, "Calcola")), "")

        self.session.run("xdotool", "key", "Return")
        wait_for("the error box gone", STEP_TIMEOUT, pumped(lambda: alert() is None))
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())

    def test_pashto_computes_with_the_point(self):
        # The C library's Pashto separator, U+066B, has no Latin-1 byte.
        program, frame = self.start("pashto.log", locale="ps_AF.UTF-8")
        self.press(program, "0.3")
        boxes = self.boxes(frame)
        expected = {"M di X": "3.33333", "M di X al quadrato": "18.88889", "Varianza": "7.77778"}
        wait_for(
            "the results",
            STEP_TIMEOUT,
            pumped(lambda: {name: text_of(boxes[name]) for name in RESULT_NAMES} == expected),
            lambda: {name: text_of(boxes[name]) for name in RESULT_NAMES},
        )
        self.assertEqual(
            description_of(self.control(frame, pyatspi.ROLE_PUSH_BUTTON, "Calcola")),
            "M di X 3.33333, M di X al quadrato 18.88889, Varianza 7.77778",
        )
        self.assertIn("uguale a 7.77777777777778, differenza", description_of(boxes["Varianza"]))
        program.click(BUTTON2)
        self.assertEqual(program.wait_for_exit('a click on "Esci"'), 0, program.log())


if __name__ == "__main__":
    run_tests(sys.modules[__name__], WHOLE_RUN_TIMEOUT, "the accessibility run")
