#!/usr/bin/env python3
"""The page in a real browser of one engine (browsers.py): Debian's Chromium,
Firefox ESR or WebKitGTK, driven by selenium. scripts/web test builds the
page and runs this in each engine.

    tests/web/page_test.py --engine ENGINE --page FOLDER --programs FOLDER --native-table FILE --axe FILE
        [--screenshots FOLDER]

--engine is chromium (the default), firefox or webkit, --page the page's
folder, --programs the core's programs built for the browser (the press
table), --native-table the native press table's output, --axe axe-core's
axe.min.js (npm, pinned by package-lock.json).
"""

import argparse
import contextlib
import difflib
import functools
import json
import pathlib
import re
import sys
import shutil
import tempfile
import threading
import unittest

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browsers  # noqa: E402
from web_server import Handler, Server, content_security_policy  # noqa: E402

ARGS = None

RESULTS_0_3 = ["3,33333", "18,88889", "7,77778"]
ANNOUNCED_0_3 = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
# A press that takes the core seconds in the browser (about ten times the
# press at 0,000001).
LONG_PRESS = "0,0000001"
# The smallest p the window accepts, written out: "2,76E-8" would come after
# "1" and be taken for it.
SMALLEST_P = "0,0000000276"


def window_description():
    """The window's description, which the desktop's window and the page
    are both made from (src/window.json)."""
    return json.loads((pathlib.Path(__file__).resolve().parents[2] / "src" / "window.json").read_text(encoding="utf-8"))


WINDOW = window_description()
# The error box's caption: the program's short name.
TITLE = WINDOW["title"]


def spoken_cases():
    """The window's notation and its words, [notation, words] pairs, as the
    desktop's tests read them."""
    table = json.loads((pathlib.Path(__file__).resolve().parents[1] / "spoken_cases.json").read_text(encoding="utf-8"))
    return [tuple(case) for group in table["groups"] for case in group["cases"]]


def chromium_only(why):
    """For a test that needs what only Chromium offers its driver; why says
    what, and why the other engines have no way to it."""

    def decorate(test):
        @functools.wraps(test)
        def run(self):
            if ARGS.engine != "chromium":
                self.skipTest(f"in Chromium alone: {why}")
            return test(self)

        return run

    return decorate


class PageTestCase(unittest.TestCase):
    """One browser and one server for a class of tests; each test opens the
    page afresh. The server collects the reports of any violation of the
    page's policy."""

    language = "it-IT"

    @classmethod
    def setUpClass(cls):
        cls.policy_reports = []
        cls.server, cls.address = browsers.serve(ARGS.page, reports=cls.policy_reports)
        try:
            cls.browser = browsers.start(ARGS.engine, cls.language)
        except BaseException:
            browsers.stop_server(cls.server)
            raise
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.stop()
        browsers.stop_server(cls.server)

    def setUp(self):
        self.open_page()

    def open_page(self):
        self.driver.get(self.address)
        self.wait(lambda: self.js("return document.activeElement.id") == "Edit1")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, timeout=60, message=""):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(lambda _: condition())
        except TimeoutException:
            self.fail(f"timed out waiting: {message or condition}")

    def control(self, name):
        return self.driver.find_element(By.ID, name)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def focused(self):
        return self.js("return document.activeElement.id")

    def busy(self):
        return self.js("return document.body.classList.contains('busy')")

    def results(self):
        return self.js("return ['Edit2', 'Edit3', 'Edit4'].map(id => document.getElementById(id).value)")

    def results_hidden(self):
        return self.js("return ['Edit2', 'Edit3', 'Edit4'].map(id => document.getElementById(id).hidden)")

    def wait_for_results(self, expected):
        self.wait(
            lambda: not self.busy() and self.results() == expected and self.results_hidden() == [False] * 3,
            message=f"results {expected}, got {self.results()}",
        )

    def error_box(self):
        return self.js(
            "const box = document.getElementById('ErrorBox');"
            "return box.open ? [document.getElementById('ErrorTitle').textContent,"
            " document.getElementById('ErrorText').textContent] : null"
        )

    def type_entry(self, text):
        self.control("Edit1").send_keys(text)

    def click_at(self, x, y):
        """A click at a point of the page's viewport, whatever lies there."""
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y)).click()
        actions.perform()

    def tooltip_text(self):
        tip = "const tip = document.getElementById('Tip');"
        return self.js(tip + "return tip.hidden ? null : tip.querySelector('.tip-words').textContent")


class PressTableTest(unittest.TestCase):
    """The core's press table computed in WebAssembly in the browser is the
    native one, byte for byte."""

    def test_press_table_equals_native(self):
        table, _ = browsers.run_program(ARGS.engine, ARGS.programs, "press-table")
        native = pathlib.Path(ARGS.native_table).read_bytes()
        if table != native:
            diff = difflib.unified_diff(
                native.decode("latin-1").splitlines(),
                table.decode("latin-1").splitlines(),
                "native",
                "browser",
                lineterm="",
                n=0,
            )
            self.fail("the browser's press table differs:\n" + "\n".join(list(diff)[:40]))
        lines = native.count(b"\n")
        print(
            f"\n{browsers.NAMES[ARGS.engine]}'s press table is the native one: {lines} lines, {len(native)} bytes",
            file=sys.stderr,
        )


class PressTest(PageTestCase):
    """A press by Space, Enter and a click, as on the desktop."""

    def test_calcola_by_space_enter_and_click(self):
        for way in ["space", "enter", "click"]:
            with self.subTest(way=way):
                self.open_page()
                self.type_entry("0,3")
                if way == "click":
                    self.control("Button1").click()
                else:
                    # Typing hid the result boxes, so Tab goes straight to "Calcola".
                    self.keys(Keys.TAB)
                    self.assertEqual(self.focused(), "Button1")
                    self.keys(Keys.SPACE if way == "space" else Keys.ENTER)
                self.wait_for_results(RESULTS_0_3)
                self.assertEqual(self.control("Edit1").get_attribute("value"), "0,3")

    def test_enter_in_the_entry_does_nothing(self):
        self.type_entry("0,3")
        self.keys(Keys.ENTER)
        # A press starts at once, on the click's own event: none has.
        self.assertFalse(self.busy())
        self.assertEqual(self.results_hidden(), [True] * 3)
        self.assertEqual(self.focused(), "Edit1")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)

    def test_entry_replaced_and_results_explained_as_on_the_desktop(self):
        # The native table holds the desktop's texts for "0" and "0,01":
        # entry, results and explanations, Latin-1 bytes.
        native = {}
        for line in pathlib.Path(ARGS.native_table).read_bytes().decode("latin-1").splitlines():
            if line.startswith('press "0" ') or line.startswith('press "0,01" '):
                shown = line.split(" -> ")[1]
                native[line.split('"')[1]] = json.loads("[" + shown.replace('" "', '", "') + "]")
        for entry in ["0", "0,01"]:
            with self.subTest(entry=entry):
                self.open_page()
                self.type_entry(entry)
                self.control("Button1").click()
                expected = native[entry]
                self.wait_for_results(expected[1:4])
                self.assertEqual(self.control("Edit1").get_attribute("value"), expected[0])
                for box, explanation in zip(["Edit2", "Edit3", "Edit4"], expected[4:7]):
                    shown = self.control(box).get_attribute("value")
                    self.control(box).click()
                    self.keys(Keys.END)
                    ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F1).key_up(Keys.CONTROL).perform()
                    self.assertEqual(self.tooltip_text(), shown + "\n" + explanation)

    def test_characters_outside_latin1_are_question_marks(self):
        # As the desktop reads its entry: one '?' for each character Latin-1
        # lacks, here the euro sign.
        self.type_entry("0,3\u20ac")
        self.control("Button1").click()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.error_box(), [TITLE, "'0,3?' is not a valid floating point value."])

    def test_long_press_leaves_the_page_answering(self):
        self.js("window.ticks = 0; setInterval(() => ++window.ticks, 10);")
        self.type_entry(LONG_PRESS)
        self.control("Button1").click()
        self.assertTrue(self.busy())
        # The page's own timer goes on firing while the core sums.
        ticks = self.js("return window.ticks")
        self.wait(lambda: self.js("return window.ticks") > ticks + 5, message="the timer firing during the press")
        # A click into the entry and a key typed meanwhile are the browser's
        # to do at once; the press works on the entry as it was when it began ...
        self.control("Edit1").click()
        self.keys(Keys.END, "9")
        self.assertTrue(self.busy(), "the press ended before the test could type during it")
        self.assertEqual(self.control("Edit1").get_attribute("value"), LONG_PRESS + "9")
        self.assertEqual(self.js("return getComputedStyle(document.getElementById('Edit1')).cursor"), "wait")
        # ... and the key counts as typed after it: the results come, then the
        # key hides them.
        self.wait(lambda: not self.busy(), timeout=300)
        self.assertEqual(self.control("Edit1").get_attribute("value"), LONG_PRESS + "9")
        self.assertEqual(self.control("Edit2").get_attribute("value"), "10000000")
        self.assertEqual(self.results_hidden(), [True] * 3)
        self.assertEqual(self.focused(), "Edit1")


class TooltipTest(PageTestCase):
    """Each result box's tooltip: its words and, under them, the picture of
    how the sum reached the result, brought up by hovering and by Ctrl+F1 in
    the focused box, taken down by Ctrl+F1 again, Escape or the pointer
    leaving; decoration to assistive technology."""

    def ctrl_f1(self):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F1).key_up(Keys.CONTROL).perform()

    def picture(self):
        """The tooltip's and its picture's places, and the picture's lines by
        class, or None while no tooltip is shown."""
        return self.js(
            """
            const tip = document.getElementById('Tip');
            if (tip.hidden) return null;
            const svg = tip.querySelector('svg');
            const box = (element) => {
                const r = element.getBoundingClientRect();
                return [r.left, r.top, r.right, r.bottom];
            };
            return {tip: box(tip), svg: svg && box(svg), hidden: tip.getAttribute('aria-hidden'),
                    lines: svg ? [...svg.querySelectorAll('polyline')].map((line) => line.getAttribute('class')) : [],
                    labels: svg ? [...svg.querySelectorAll('text')].map((text) => text.textContent) : []};"""
        )

    def test_each_result_box_shows_its_picture_from_the_keyboard(self):
        for entry, panels in [("0,3", 2), ("0,01", 2), ("01,5", 1)]:
            with self.subTest(entry=entry):
                self.open_page()
                self.type_entry(entry)
                self.control("Button1").click()
                self.wait(lambda: not self.busy() and self.results_hidden() == [False] * 3)
                for box in ["Edit2", "Edit3", "Edit4"]:
                    self.control(box).click()
                    self.ctrl_f1()
                    shown = self.picture()
                    self.assertIsNotNone(shown, box)
                    self.assertEqual(shown["hidden"], "true")
                    self.assertTrue(self.tooltip_text().startswith(self.control(box).get_attribute("value") + "\n"))
                    self.assertIn("ink-first", shown["lines"])
                    self.assertEqual(shown["labels"].count("termini k"), panels)
                    # The picture lies within the tooltip, and on the screen.
                    tip, svg = shown["tip"], shown["svg"]
                    self.assertTrue(
                        tip[0] <= svg[0] and tip[1] <= svg[1] and svg[2] <= tip[2] and svg[3] <= tip[3],
                        f"{svg} outside {tip}",
                    )
                    self.assertTrue(tip[0] >= 0 and tip[1] >= 0)
                    self.ctrl_f1()
                    self.assertIsNone(self.picture())
                self.ctrl_f1()
                self.assertIsNotNone(self.picture())
                self.keys(Keys.ESCAPE)
                self.assertIsNone(self.picture())

    def test_hovering_shows_the_picture_and_leaving_takes_it_down(self):
        self.type_entry("0,01")
        self.control("Button1").click()
        self.wait_for_results(["100", "19900", "9900,00002"])
        ActionChains(self.driver).move_to_element(self.control("Edit4")).perform()
        self.wait(lambda: self.picture() is not None, message="the tooltip on hovering")
        self.assertTrue(self.tooltip_text().startswith("9900,00002\nDa M(X) (2379 termini)"))
        self.assertIn("manca 2,05E-5", self.picture()["labels"])
        # The picture is drawn: the curve's colour is on the screen.
        if ARGS.screenshots:
            browsers.next_frame(self.driver)
            name = "tooltip.png" if ARGS.engine == "chromium" else f"tooltip-{ARGS.engine}.png"
            self.driver.save_screenshot(str(pathlib.Path(ARGS.screenshots) / name))
        ActionChains(self.driver).move_to_element(self.control("Button2")).perform()
        self.wait(lambda: self.picture() is None, message="the tooltip gone")


class PictureTest(PageTestCase):
    """The picture under a result's explanation as the browser sets it: for a
    table of p and each result box, every number in the window's format, and
    every text inside the picture and clear of every other."""

    NUMBER = re.compile(r"-?[0-9]")
    SCIENTIFIC = re.compile(r"-?[1-9](,[0-9]*[1-9])?E-?[0-9]+")
    PLAIN = re.compile(r"-?[0-9]+(,[0-9]*[1-9])?")

    def texts(self):
        """The picture's texts with their boxes, in the picture's units, and
        the picture's own size."""
        return self.js(
            """
            const svg = document.querySelector('#Tip svg');
            if (!svg) return null;
            const view = svg.viewBox.baseVal;
            return {width: view.width, height: view.height,
                    texts: [...svg.querySelectorAll('text')].map((text) => {
                        const box = text.getBBox();
                        return [text.textContent, box.x, box.y, box.x + box.width, box.y + box.height];
                    })};"""
        )

    def in_window_format(self, number):
        """A number as the window writes it: short ones in full (no
        trailing zeros after the separator), and on an axis of large numbers
        one digit before the separator and the power of ten."""
        return bool(self.PLAIN.fullmatch(number) or self.SCIENTIFIC.fullmatch(number))

    def test_texts_are_in_the_windows_format_inside_and_apart(self):
        entries = ["0,3", "0,001", "0,0001", "0,99999", "1", "01,23456789012345", SMALLEST_P]
        for entry in entries:
            with self.subTest(entry=entry):
                self.open_page()
                self.type_entry(entry)
                self.control("Button1").click()
                self.wait(lambda: not self.busy() and self.results_hidden() == [False] * 3, timeout=600)
                for box in ["Edit2", "Edit3", "Edit4"]:
                    self.control(box).click()
                    ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F1).key_up(Keys.CONTROL).perform()
                    shown = self.texts()
                    self.assertIsNotNone(shown, box)
                    placed = []
                    for text, left, top, right, bottom in shown["texts"]:
                        for word in text.split(" "):
                            if self.NUMBER.match(word):
                                self.assertTrue(self.in_window_format(word), f"{box}: {text}")
                        self.assertTrue(
                            left >= 0 and top >= 0 and right <= shown["width"] and bottom <= shown["height"],
                            f"{box}: {text} {[left, top, right, bottom]} outside {shown['width']} x {shown['height']}",
                        )
                        for other, o_left, o_top, o_right, o_bottom in placed:
                            self.assertTrue(
                                right <= o_left or o_right <= left or bottom <= o_top or o_bottom <= top,
                                f"{box}: {text} over {other}",
                            )
                        placed.append((text, left, top, right, bottom))
                    self.keys(Keys.ESCAPE)

    def test_forced_colours_give_the_inks_the_systems_colours(self):
        if ARGS.engine != "chromium":
            self.skipTest("forced colours are emulated through Chromium's DevTools protocol alone")
        self.type_entry("0,01")
        self.control("Button1").click()
        self.wait_for_results(["100", "19900", "9900,00002"])
        self.control("Edit4").click()
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.F1).key_up(Keys.CONTROL).perform()
        inks = """
            const svg = document.querySelector('#Tip svg');
            const probe = document.createElement('span');
            document.body.append(probe);
            const system = (name) => { probe.style.color = name; return getComputedStyle(probe).color; };
            const stroke = (ink) => getComputedStyle(svg.querySelector('polyline.' + ink)).stroke;
            const fill = (ink) => getComputedStyle(svg.querySelector('text.' + ink)).fill;
            const found = {first: stroke('ink-first'), second: stroke('ink-second'), firstText: fill('ink-first'),
                           exact: stroke('ink-exact'), link: system('LinkText'), highlight: system('Highlight'),
                           grey: system('GrayText')};
            probe.remove();
            return found;"""
        plain = self.js(inks)
        self.assertEqual(plain["first"], "rgb(11, 79, 158)")
        self.assertEqual(plain["second"], "rgb(179, 71, 0)")
        self.driver.execute_cdp_cmd(
            "Emulation.setEmulatedMedia", {"features": [{"name": "forced-colors", "value": "active"}]}
        )
        try:
            forced = self.js(inks)
            self.assertEqual(forced["first"], forced["link"])
            self.assertEqual(forced["firstText"], forced["link"])
            self.assertEqual(forced["second"], forced["highlight"])
            self.assertEqual(forced["exact"], forced["grey"])
            self.assertNotEqual(forced["first"], plain["first"])
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


class KeyboardTest(PageTestCase):
    """Tab order, the selection on Tab, the arrow keys on buttons."""

    def tab_walk(self, key, steps, shift=False):
        visited = []
        for _ in range(steps):
            if shift:
                ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(key).key_up(Keys.SHIFT).perform()
            else:
                self.keys(key)
            visited.append(self.focused())
        return visited

    def test_tab_order_skips_hidden_boxes(self):
        # At start the empty result boxes are shown.
        self.assertEqual(self.tab_walk(Keys.TAB, 6), ["Edit2", "Edit3", "Edit4", "Button1", "Button2", "Edit1"])
        self.type_entry("0,3")
        self.assertEqual(self.tab_walk(Keys.TAB, 3), ["Button1", "Button2", "Edit1"])
        self.assertEqual(self.tab_walk(Keys.TAB, 3, shift=True), ["Button2", "Button1", "Edit1"])

    def test_tab_selects_the_text_a_click_does_not(self):
        self.type_entry("0,3")
        self.keys(Keys.TAB, Keys.TAB, Keys.TAB)
        self.assertEqual(self.focused(), "Edit1")
        self.assertEqual(self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]"), [0, 3])
        self.keys(Keys.TAB)
        ActionChains(self.driver).move_to_element_with_offset(self.control("Edit1"), 40, 0).click().perform()
        self.assertEqual(self.focused(), "Edit1")
        selection = self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]")
        self.assertEqual(selection[0], selection[1])

    def test_arrow_keys_move_the_focus_from_a_button(self):
        self.type_entry("0,3")
        self.keys(Keys.TAB)
        self.assertEqual(self.tab_walk(Keys.ARROW_RIGHT, 2), ["Button2", "Edit1"])
        self.keys(Keys.TAB)
        self.assertEqual(self.tab_walk(Keys.ARROW_UP, 1), ["Edit1"])
        self.keys(Keys.TAB, Keys.TAB)
        self.assertEqual(self.tab_walk(Keys.ARROW_LEFT, 1), ["Button1"])
        self.assertEqual(self.tab_walk(Keys.ARROW_DOWN, 1), ["Button2"])


class ErrorBoxTest(PageTestCase):
    """The error box: modal, the desktop's title and text, closed by Enter,
    the focus back where it was."""

    def test_error_box_for_0_point_5(self):
        self.type_entry("0.5")
        self.keys(Keys.TAB)
        self.keys(Keys.ENTER)
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.error_box(), [TITLE, "'0.5' is not a valid floating point value."])
        # The Enter that raised it has not also closed it: the box is still
        # open once every task queued when it opened has run, a frame drawn.
        self.driver.execute_async_script(
            "const done = arguments[0]; setTimeout(() => requestAnimationFrame(() => setTimeout(done, 0)), 0);"
        )
        self.assertIsNotNone(self.error_box())
        self.assertEqual(self.focused(), "ErrorOk")
        # Modal to assistive technology, and to the hand: every point of the
        # view beside the box is the box's shade, none the window's.
        self.assertEqual(self.control("ErrorBox").get_attribute("aria-modal"), "true")
        covered = self.js(
            "const box = document.getElementById('ErrorBox');"
            "const w = innerWidth - 1, h = innerHeight - 1;"
            "const points = [[0, 0], [w, 0], [0, h], [w, h]];"
            "for (const id of ['Edit1', 'Button2', 'Edit4', 'Label7']) {"
            "  const r = document.getElementById(id).getBoundingClientRect();"
            "  points.push([r.left + 2, r.top + 2]);"
            "}"
            "return points.filter(([x, y]) => !box.contains(document.elementFromPoint(x, y)));"
        )
        self.assertEqual(covered, [])
        self.keys(Keys.ENTER)
        self.wait(lambda: self.error_box() is None)
        self.assertEqual(self.focused(), "Button1")
        self.assertEqual(self.control("Edit1").get_attribute("value"), "0.5")
        # The window works as before.
        self.control("Edit1").clear()
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)


class AccessibilityTest(PageTestCase):
    """Names, descriptions, the announcement, and axe-core's audit."""

    def test_announcement_after_a_press(self):
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        self.wait(
            lambda: self.control("results").get_attribute("textContent") == ANNOUNCED_0_3, message="the announcement"
        )
        live = self.control("results")
        self.assertEqual((live.get_attribute("role"), live.get_attribute("aria-live")), ("status", "polite"))
        # "Calcola" is described by the results too, but not while it has
        # the focus, where the new description would be said on top of the
        # announcement: once the focus has left it.
        description = (
            "return document.getElementById('Button1').getAttribute('aria-describedby').split(' ')"
            ".map(id => document.getElementById(id).textContent).join(' ')"
        )
        self.js("document.getElementById('Button2').focus()")
        self.assertEqual(self.js(description), ANNOUNCED_0_3)
        # Typing makes the results stale: the announcement is withdrawn.
        self.type_entry("1")
        self.assertEqual(live.get_attribute("textContent"), "")
        self.assertEqual(self.js(description), "")

    def test_calcola_described_by_the_results_once_the_focus_has_left_it(self):
        description = (
            "return document.getElementById('Button1').getAttribute('aria-describedby').split(' ')"
            ".map(id => document.getElementById(id).textContent).join(' ')"
        )
        self.type_entry("0,3")
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait_for_results(RESULTS_0_3)
        self.wait(
            lambda: self.control("results").get_attribute("textContent") == ANNOUNCED_0_3, message="the announcement"
        )
        self.assertEqual(self.focused(), "Button1")
        self.assertEqual(self.js(description), "")
        self.keys(Keys.TAB)
        self.assertEqual(self.js(description), ANNOUNCED_0_3)

    def test_names_in_words(self):
        names = self.js(
            "return ['Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Button2']"
            ".map(id => document.getElementById(id))"
            ".map(e => e.getAttribute('aria-label') || e.textContent)"
        )
        self.assertEqual(names, ["p", "M di X", "M di X al quadrato", "Varianza", "Calcola", "Esci"])
        labels = self.js(
            "return ['Edit1', 'Edit2', 'Edit3', 'Edit4']" ".map(id => document.getElementById(id).labels[0].id)"
        )
        self.assertEqual(labels, ["Label1", "Label2", "Label3", "Label4"])

    def test_notation_in_words_as_on_the_desktop(self):
        # The desktop's cases, which its own rules pass (tests/ui/spoken_test.cpp).
        cases = spoken_cases()
        # The page's rules as a module of their own, imported as they are.
        spoken = self.driver.execute_async_script(
            "const [notations, done] = arguments;"
            "import(new URL('spoken.js', document.baseURI).href).then("
            " rules => done(notations.map(notation => rules.spokenForm(notation))), error => done(String(error)));",
            [notation for notation, _ in cases],
        )
        for (notation, words), said in zip(cases, spoken):
            with self.subTest(notation=notation):
                self.assertEqual(said, words)

    def test_captions_and_names_are_the_tables_words(self):
        # The captions' words are written in index.html; each caption with
        # them is a case of the table, and each box's name is its words.
        table = dict(spoken_cases())
        captions = self.js(
            "return [...document.querySelectorAll('#Form1 .label')].map(label =>"
            " [label.id, label.querySelector('[aria-hidden]').textContent,"
            " label.querySelector('.spoken').textContent])"
        )
        self.assertEqual(len(captions), 10)
        for label, notation, words in captions:
            with self.subTest(label=label):
                self.assertIn(notation, table)
                self.assertEqual(words, table[notation])
        for box, name in [("Edit1", "p"), ("Edit2", "M(X)"), ("Edit3", "M(X^2)"), ("Edit4", "Varianza")]:
            self.assertEqual(self.control(box).get_attribute("aria-label"), table[name])

    def audit(self):
        """axe-core's violations, every rule of it, in the page as it stands.
        The window's own red on silver has a contrast of 2.2 to 1, below the
        3 to 1 that large text needs; the page keeps the window's colours
        unless the reader asks for more contrast, so the colours' contrast
        is audited with that asked for, everything else as shown."""
        axe = pathlib.Path(ARGS.axe).read_text(encoding="utf-8")
        self.js(axe)
        script = (
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, arguments[0]).then(r => done(r.violations.map(v => [v.id, v.help,"
            " v.nodes.map(n => n.target.join(' '))])), e => done([['error', String(e), []]]));"
        )
        violations = self.driver.execute_async_script(script, {"rules": {"color-contrast": {"enabled": False}}})
        with self.more_contrast_asked():
            violations += self.driver.execute_async_script(script, {"runOnly": ["color-contrast"]})
        return violations

    @contextlib.contextmanager
    def more_contrast_asked(self):
        """Chromium's driver emulates the reader's asking for more contrast.
        Firefox and WebKit let no driver ask it (each takes it from the
        desktop's high-contrast theme only): there the page's own rules for
        it, read from its style sheet, are made to apply to all media for
        the while."""
        if ARGS.engine == "chromium":
            self.driver.execute_cdp_cmd(
                "Emulation.setEmulatedMedia", {"features": [{"name": "prefers-contrast", "value": "more"}]}
            )
            try:
                yield
            finally:
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
            return
        rules = "[...document.styleSheets].flatMap(sheet => [...sheet.cssRules])"
        asked = self.js(
            f"return {rules}.map((rule, index) => [rule, index])"
            ".filter(([rule]) => rule.media && rule.media.mediaText.includes('prefers-contrast: more'))"
            ".map(([rule, index]) => { const was = rule.media.mediaText; rule.media.mediaText = 'all';"
            " return [index, was]; })"
        )
        self.assertTrue(asked, "the page has no rules for more contrast")
        try:
            yield
        finally:
            self.js(
                f"const rules = {rules};"
                "for (const [index, was] of arguments[0]) rules[index].media.mediaText = was;",
                asked,
            )

    def test_axe_finds_no_violation(self):
        self.assertEqual(self.audit(), [], "at start")
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        self.assertEqual(self.audit(), [], "with results")
        # Without the reader's asking, the window's own red.
        self.assertEqual(self.js("return getComputedStyle(document.getElementById('Edit2')).color"), "rgb(255, 0, 0)")
        self.control("Edit1").clear()
        self.type_entry("0.5")
        self.control("Button1").click()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.audit(), [], "with the error box")


class PageTest(PageTestCase):
    """The page as a whole: its files, its policy, a phone's screen, "Esci"."""

    def test_only_its_own_files_and_no_policy_violation(self):
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        origins = self.js("return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
        self.assertEqual(set(origins), {self.address.rstrip("/")})
        # Every engine reports a violation to the server; Chromium's log
        # also says what it refused.
        self.assertEqual(self.policy_reports, [])
        if ARGS.engine == "chromium":
            messages = [entry["message"] for entry in self.driver.get_log("browser")]
            self.assertEqual([m for m in messages if "Content Security Policy" in m or "Refused" in m], [])
        self.assertTrue(self.js("return document.fonts.check(arguments[0])", f'bold 19px "{WINDOW["font"]}"'))
        self.assertEqual(self.driver.title, WINDOW["caption"])

    def test_offline(self):
        # The service worker has kept the page's files and took the page over.
        self.driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
        self.wait(lambda: self.js("return navigator.serviceWorker.controller !== null"))
        # It keeps every file of the page's folder, each file the build adds
        # included, but itself.
        folder = pathlib.Path(ARGS.page)
        worker = (folder / "service-worker.js").read_text(encoding="utf-8")
        kept = re.findall(r"^    '([^']+)',$", worker[worker.index("const kFiles = [") :], re.MULTILINE)
        files = {str(path.relative_to(folder)) for path in folder.rglob("*") if path.is_file()}
        self.assertEqual(sorted(kept), sorted(files - {"service-worker.js"} | {"./"}))
        # The server gone, the page loads again from the service worker and
        # computes; then the server comes back at the same address.
        port = self.server.server_address[1]
        browsers.stop_server(self.server)
        try:
            self.open_page()
            self.type_entry("0,3")
            self.control("Button1").click()
            self.wait_for_results(RESULTS_0_3)
        finally:
            type(self).server, _ = browsers.serve(ARGS.page, port, reports=self.policy_reports)

    @chromium_only(
        "whether a browser would install the page is Chromium's judgement, asked through DevTools; "
        "Firefox and WebKitGTK install no pages"
    )
    def test_installable(self):
        self.driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
        self.wait(lambda: self.js("return navigator.serviceWorker.controller !== null"))
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors.get("installabilityErrors"), [])

    def test_every_control_as_the_window_describes_it(self):
        # Each control as the browser draws it, at start (the empty result
        # boxes shown): its rectangle in the window, its caption, its font
        # and its colours (the window's own: no more contrast asked for).
        description = window_description()
        drawn = self.js(
            """
            const form = document.getElementById('Form1').getBoundingClientRect();
            return arguments[0].map(name => {
                const control = document.getElementById(name);
                const box = control.getBoundingClientRect();
                const style = getComputedStyle(control);
                const shown = control.querySelector('[aria-hidden]') || control;
                return {rect: [box.left - form.left, box.top - form.top, box.width, box.height],
                        caption: control instanceof HTMLInputElement ? '' : shown.textContent,
                        size: style.fontSize, weight: style.fontWeight, style: style.fontStyle,
                        decoration: style.textDecorationLine, text: style.color, background: style.backgroundColor};
            });""",
            [control["name"] for control in description["controls"]],
        )

        def rgb(colour):
            return "rgb({}, {}, {})".format(*description["palette"][colour])

        for control, seen in zip(description["controls"], drawn):
            with self.subTest(control=control["name"]):
                size, *styles = control["font"]
                self.assertEqual(seen["rect"], control["rect"])
                self.assertEqual(seen["caption"], control.get("caption", ""))
                self.assertEqual(seen["size"], f"{size}px")
                self.assertEqual(seen["weight"], "700" if "bold" in styles else "400")
                self.assertEqual(seen["style"], "italic" if "italic" in styles else "normal")
                self.assertEqual(seen["decoration"], "underline" if "underline" in styles else "none")
                self.assertEqual(seen["text"], rgb(control["text"]))
                if "background" in control:
                    self.assertEqual(seen["background"], rgb(control["background"]))
        self.assertEqual(
            self.js(
                "const r = document.getElementById('Form1').getBoundingClientRect();" " return [r.width, r.height]"
            ),
            description["clientSize"],
        )
        self.assertEqual(self.driver.title, description["caption"])

    def test_phone_shows_the_whole_window(self):
        if ARGS.engine == "chromium":
            self.driver.execute_cdp_cmd(
                "Emulation.setDeviceMetricsOverride",
                {"width": 360, "height": 640, "deviceScaleFactor": 3, "mobile": True},
            )
            try:
                self.assert_whole_window_shown()
                if ARGS.screenshots:
                    browsers.next_frame(self.driver)
                    self.driver.save_screenshot(str(pathlib.Path(ARGS.screenshots) / "phone.png"))
            finally:
                self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            return
        # Firefox's and WebKitGTK's drivers emulate no device, and their
        # windows are at least 500 and 447 pixels wide: a phone's screen
        # upright is there the narrowest window they allow, still narrower
        # than the window's 510 pixels, and on its side one lower than its
        # 414.
        try:
            for size in [(360, 640), (640, 360)]:
                with self.subTest(size=size):
                    self.driver.set_window_size(*size)
                    inner = self.js("return [innerWidth, innerHeight]")
                    width, height = WINDOW["clientSize"]
                    self.assertTrue(inner[0] < width or inner[1] < height, inner)
                    self.assert_whole_window_shown()
        finally:
            self.driver.set_window_size(*browsers.WINDOW)

    def assert_whole_window_shown(self):
        """After a press, the window and every control of it lie inside the
        page's view, with no sideways scrolling."""
        self.open_page()
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        seen = self.js(
            "const r = document.getElementById('Form1').getBoundingClientRect();"
            "const d = document.documentElement;"
            "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight,"
            " d.scrollWidth, d.clientWidth]"
        )
        left, top, right, bottom, width, height, scroll_width, client_width = seen
        self.assertGreaterEqual(min(left, top), 0)
        self.assertLessEqual(right, width)
        self.assertLessEqual(bottom, height)
        self.assertLessEqual(scroll_width, client_width, "no sideways scrolling")
        # Every control lies inside the screen.
        outside = self.js(
            "return [...document.querySelectorAll('#Form1 .label, #Form1 input, #Form1 button')]"
            ".filter(e => { const r = e.getBoundingClientRect();"
            " return r.right > innerWidth || r.bottom > innerHeight; }).map(e => e.id)"
        )
        self.assertEqual(outside, [])

    def test_esci_ends_the_program_with_a_way_back(self):
        self.control("Button2").click()
        # A tab the user opened stays: the program says it has ended.
        self.assertTrue(self.control("Ended").is_displayed())
        self.assertFalse(self.control("Form1").is_displayed())
        self.assertEqual(self.focused(), "Restart")
        self.control("Restart").click()
        self.wait(lambda: self.js("return document.readyState") == "complete" and self.focused() == "Edit1")
        self.assertTrue(self.control("Form1").is_displayed())

    def test_screenshot(self):
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        if ARGS.screenshots:
            self.js("document.activeElement.blur()")
            self.driver.set_window_size(*browsers.WINDOW)
            browsers.next_frame(self.driver)
            name = "page.png" if ARGS.engine == "chromium" else f"page-{ARGS.engine}.png"
            self.driver.save_screenshot(str(pathlib.Path(ARGS.screenshots) / name))


class SeparatorTest(PageTestCase):
    """The separator of the browser's language: '.' in English."""

    language = "en-US"

    def test_english_reads_and_writes_a_point(self):
        self.type_entry("0.3")
        self.control("Button1").click()
        self.wait_for_results(["3.33333", "18.88889", "7.77778"])
        self.open_page()
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.error_box()[1], "'0,3' is not a valid floating point value.")


# Key sequences typed during a press and the same typed after it: the entry's
# text and selection, the focus and the result boxes must come out the same.
# Each starts with the focus on "Calcola", where the press's click left it;
# ("click", x) and ("double", x) hit the entry x pixels from its left edge,
# ("with", MODIFIER, keys...) holds the modifier over the keys, ("press",)
# clicks "Calcola". How far Ctrl+arrows move differs between engines: the
# table compares each engine with itself.
HELD_SEQUENCES = [
    ("End, Shift+Home, 0,3", [("click", 100), ("keys", Keys.END), ("with", Keys.SHIFT, Keys.HOME), ("keys", "0,3")]),
    (
        "End, Shift+Left x3, Backspace",
        [
            ("click", 100),
            ("keys", Keys.END),
            ("with", Keys.SHIFT, Keys.LEFT, Keys.LEFT, Keys.LEFT),
            ("keys", Keys.BACKSPACE),
        ],
    ),
    (
        "Shift+Right, Shift+End, Delete",
        [
            ("click", 100),
            ("keys", Keys.HOME, Keys.RIGHT),
            ("with", Keys.SHIFT, Keys.RIGHT, Keys.END),
            ("keys", Keys.DELETE),
        ],
    ),
    ("a click at the left edge, 5", [("click", 2), ("keys", "5")]),
    ("a double click", [("double", 60)]),
    ("a double click, 7", [("double", 60), ("keys", "7")]),
    (
        "Ctrl+Left, Ctrl+Shift+Left, 4",
        [
            ("click", 100),
            ("keys", Keys.END),
            ("with", Keys.CONTROL, Keys.LEFT),
            ("with", Keys.CONTROL, Keys.SHIFT + Keys.LEFT),
            ("keys", "4"),
        ],
    ),
    (
        "Ctrl+Right from the start, 6",
        [("click", 2), ("keys", Keys.HOME), ("with", Keys.CONTROL, Keys.RIGHT), ("keys", "6")],
    ),
    (
        "Ctrl+A, Ctrl+C, End, Ctrl+V",
        [("click", 100), ("with", Keys.CONTROL, "a", "c"), ("keys", Keys.END), ("with", Keys.CONTROL, "v")],
    ),
    (
        "Ctrl+A, Ctrl+X, 1, Ctrl+V",
        [("click", 100), ("with", Keys.CONTROL, "a", "x"), ("keys", "1"), ("with", Keys.CONTROL, "v")],
    ),
    ("Shift+Tab, 7", [("with", Keys.SHIFT, Keys.TAB), ("keys", "7")]),
    (
        "Ctrl+A, Shift+End, 5, Calcola",
        [("click", 100), ("with", Keys.CONTROL, "a"), ("with", Keys.SHIFT, Keys.END), ("keys", "5"), ("press",)],
    ),
]


class HeldInputTest(PageTestCase):
    """Input during a press has the effect it has after the press."""

    def perform(self, steps):
        chain = ActionChains(self.driver)
        entry = self.control("Edit1")
        half = entry.size["width"] // 2
        for step in steps:
            if step[0] == "click":
                chain.move_to_element_with_offset(entry, step[1] - half, 0).click()
            elif step[0] == "double":
                chain.move_to_element_with_offset(entry, step[1] - half, 0).double_click()
            elif step[0] == "keys":
                chain.send_keys(*step[1:])
            elif step[0] == "with":
                chain.key_down(step[1])
                chain.send_keys(*step[2:])
                chain.key_up(step[1])
            elif step[0] == "press":
                chain.click(self.control("Button1"))
        chain.perform()

    def state(self):
        return self.js(
            "const e = document.getElementById('Edit1'); const a = document.activeElement;"
            "return {focus: a.id, entry: [e.value, e.selectionStart, e.selectionEnd],"
            " focused: a instanceof HTMLInputElement ? [a.value, a.selectionStart, a.selectionEnd] : null,"
            " hidden: ['Edit2', 'Edit3', 'Edit4'].map(id => document.getElementById(id).hidden)}"
        )

    def start_long_press(self):
        self.open_page()
        self.type_entry(LONG_PRESS)
        self.control("Button1").click()
        self.assertTrue(self.busy())

    def test_keys_held_during_a_press_do_what_they_do_after_it(self):
        # After: one press, then each sequence from the state it left.
        self.start_long_press()
        self.wait(lambda: not self.busy(), timeout=300)
        after = {}
        sequences = HELD_SEQUENCES
        if ARGS.engine == "webkit":
            # WebKitGTK's driver sends Tab with Shift held as the key
            # "Unidentified", which the page cannot tell from any other key;
            # and it makes a double click of two clicks by the clock, so that
            # on a busy machine it comes as two single clicks, during a press
            # or after it alike.
            left_out = {"Shift+Tab, 7", "a double click", "a double click, 7"}
            sequences = [(name, steps) for name, steps in sequences if name not in left_out]
        for name, steps in sequences:
            self.js(
                "const e = document.getElementById('Edit1'); e.value = arguments[0];"
                " e.setSelectionRange(e.value.length, e.value.length);"
                " ['Edit2', 'Edit3', 'Edit4'].forEach(id => document.getElementById(id).hidden = false);"
                " document.getElementById('Button1').focus()",
                LONG_PRESS,
            )
            self.perform(steps)
            self.wait(lambda: not self.busy(), timeout=300)
            after[name] = self.state()
        for name, steps in sequences:
            with self.subTest(sequence=name):
                self.start_long_press()
                self.perform(steps)
                self.assertTrue(self.busy(), "the press ended before the sequence was typed")
                self.wait(lambda: not self.busy(), timeout=300)
                self.assertEqual(self.state(), after[name])

    def test_input_held_before_an_error_box_is_dropped(self):
        self.start_long_press()
        # Typed into the entry during the first press; the held click on
        # "Calcola" presses it again, and what follows waits for that press,
        # which fails: the desktop's window under the box never takes it.
        ActionChains(self.driver).click(self.control("Edit1")).send_keys(Keys.END, "x").click(
            self.control("Button1")
        ).click(self.control("Edit1")).send_keys(Keys.END, "9").perform()
        self.assertTrue(self.busy(), "the press ended before the test could type during it")
        self.wait(lambda: self.error_box() is not None, timeout=300)
        self.assertEqual(self.error_box()[1], f"'{LONG_PRESS}x' is not a valid floating point value.")
        self.keys(Keys.ENTER)
        self.wait(lambda: self.error_box() is None)
        self.assertEqual(self.focused(), "Button1")
        self.assertEqual(self.control("Edit1").get_attribute("value"), LONG_PRESS + "x")


class ErrorBoxFocusTest(PageTestCase):
    """The error box keeps its keyboard, as the desktop's: one button, which
    keeps the focus; the window under it takes nothing."""

    def raise_box(self):
        self.control("Button1").click()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.focused(), "ErrorOk")

    def test_focus_stays_on_ok_and_the_window_under_it_takes_nothing(self):
        self.type_entry("0.5")
        self.raise_box()
        ActionChains(self.driver).send_keys(Keys.TAB).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT
        ).send_keys(Keys.TAB, Keys.TAB).perform()
        self.assertEqual(self.focused(), "ErrorOk")
        # A click beside OK, on the box's text and on its caption.
        for beside in ["ErrorText", "ErrorTitle"]:
            self.control(beside).click()
            self.assertEqual(self.focused(), "ErrorOk", beside)
        # A click on "Esci", under the box, ends nothing; on the entry, takes no focus.
        for under in ["Button2", "Edit1"]:
            self.click_at(
                *self.js(
                    "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2]",
                    under,
                )
            )
            self.assertIsNotNone(self.error_box(), under)
            self.assertEqual(self.focused(), "ErrorOk", under)
        self.assertFalse(self.control("Ended").is_displayed())
        self.keys(Keys.ENTER)
        self.wait(lambda: self.error_box() is None)
        self.assertEqual(self.focused(), "Button1")

    def test_enter_space_and_escape_close_it(self):
        self.type_entry("0.5")
        for key in [Keys.ENTER, Keys.SPACE, Keys.ESCAPE]:
            with self.subTest(key=repr(key)):
                self.raise_box()
                self.keys(Keys.TAB, key)
                self.wait(lambda: self.error_box() is None)
                # Back on the control that had the focus, and nothing else done.
                self.assertEqual(self.focused(), "Button1")
                self.assertFalse(self.busy())


class CaptionTest(PageTestCase):
    """Captions and the window's background take no focus."""

    def test_a_click_on_a_caption_or_the_background_leaves_focus_and_caret(self):
        self.type_entry("0,3")
        self.keys(Keys.LEFT, Keys.LEFT)
        # Captions, the window's background, and the page beside the window.
        places = [
            ("Label7", 20, 10),
            ("Label1", 10, 10),
            ("Label2", 10, 10),
            ("Label6", 20, 10),
            ("Form1", 5, 5),
            ("Form1", 500, 400),
            (None, 700, 300),
        ]
        for name, x, y in places:
            with self.subTest(place=name, x=x, y=y):
                if name:
                    x += self.js("return document.getElementById(arguments[0]).getBoundingClientRect().left", name)
                    y += self.js("return document.getElementById(arguments[0]).getBoundingClientRect().top", name)
                self.click_at(x, y)
                self.assertEqual(self.focused(), "Edit1")
                self.assertEqual(
                    self.js("const e = document.activeElement; return [e.selectionStart, e.selectionEnd]"), [1, 1]
                )
        self.keys("5")
        self.assertEqual(self.control("Edit1").get_attribute("value"), "05,3")
        # A caption's click does not bring the focus to its box either.
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "Button1")
        for name in ["Label1", "Label2"]:
            self.control(name).click()
            self.assertEqual(self.focused(), "Button1", name)
        self.assertEqual(self.control("Label1").tag_name, "label")


# The box a page that cannot load its core shows.
LOAD_FAULT = WINDOW["words"]["loadFault"] + "."


class LoadFaultTest(PageTestCase):
    """A page with one of its script or WebAssembly files missing or broken
    says so in an error box, waits for nothing, and "Esci" ends it."""

    def setUp(self):
        pass

    def serve_copy(self, change):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="varianza-page-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copytree(ARGS.page, folder, dirs_exist_ok=True)
        change(folder)
        server, address = browsers.serve(str(folder))
        self.addCleanup(browsers.stop_server, server)
        return address

    def files(self):
        # Every script of the page and its WebAssembly; the service worker
        # only keeps the page for offline use, the page runs without it.
        names = sorted(p.name for p in pathlib.Path(ARGS.page).iterdir() if p.suffix in (".js", ".wasm"))
        return [name for name in names if name != "service-worker.js"]

    def test_each_file_missing_or_broken(self):
        files = self.files()
        self.assertIn("varianza-core.wasm", files)
        self.assertIn("worker.js", files)
        for name in files:
            for fault in ["missing", "broken"]:
                with self.subTest(file=name, fault=fault):

                    def change(folder, name=name, fault=fault):
                        if fault == "missing":
                            (folder / name).unlink()
                        else:
                            (folder / name).write_bytes(b"\x00\x61\x73\x6d broken (")

                    self.driver.get(self.serve_copy(change))
                    if name == "loadfault.js":
                        # It speaks only for modules that did not start:
                        # without it the window works.
                        self.wait(lambda: self.focused() == "Edit1")
                        self.type_entry("0,3")
                        self.control("Button1").click()
                        self.wait_for_results(RESULTS_0_3)
                        continue
                    self.wait(lambda: self.error_box() is not None, message="the error box")
                    self.assertEqual(self.error_box(), [TITLE, LOAD_FAULT])
                    self.assertEqual(self.focused(), "ErrorOk")
                    self.keys(Keys.ENTER)
                    self.wait(lambda: self.error_box() is None)
                    # A press says it again at once, and waits for nothing.
                    self.type_entry("0,3")
                    self.control("Button1").click()
                    self.wait(lambda: self.error_box() is not None, message="the error box after a press")
                    self.assertFalse(self.busy())
                    self.keys(Keys.ENTER)
                    self.wait(lambda: self.error_box() is None)
                    self.control("Button2").click()
                    self.wait(lambda: self.control("Ended").is_displayed())

    def test_input_during_a_press_that_fails_is_undone(self):
        # The core comes slowly and then not at all; the press waits for it
        # and fails, and what was typed meanwhile goes with the window under
        # the box, as held input does.
        release = threading.Event()

        class SlowCore(Handler):
            def do_GET(self):
                if self.path.endswith("varianza-core.wasm"):
                    release.wait(120)
                    self.send_error(404)
                    return
                super().do_GET()

        server = Server(
            ("127.0.0.1", 0), functools.partial(SlowCore, directory=ARGS.page, policy=content_security_policy())
        )
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(browsers.stop_server, server)
        self.addCleanup(release.set)
        self.driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
        self.wait(lambda: self.focused() == "Edit1")
        self.type_entry("0,3")
        self.control("Button1").click()
        self.assertTrue(self.busy())
        ActionChains(self.driver).click(self.control("Edit1")).send_keys(Keys.END, "9").perform()
        self.assertTrue(self.busy())
        release.set()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.error_box(), [TITLE, LOAD_FAULT])
        self.assertFalse(self.busy())
        self.keys(Keys.ENTER)
        self.wait(lambda: self.error_box() is None)
        self.assertEqual(self.focused(), "Button1")
        self.assertEqual(self.control("Edit1").get_attribute("value"), "0,3")

    def test_keys_typed_while_the_first_press_waits_for_the_core_come_after_its_replacement(self):
        # The core comes late: the first press waits for it, and the entry's
        # replacement ("0" becomes "0,0001") comes only once it is there.
        # What is typed into the entry meanwhile is typed after the press,
        # as on the desktop, onto the replaced entry.
        release = threading.Event()

        class LateCore(Handler):
            def do_GET(self):
                if self.path.endswith("varianza-core.wasm"):
                    release.wait(120)
                super().do_GET()

        server = Server(
            ("127.0.0.1", 0), functools.partial(LateCore, directory=ARGS.page, policy=content_security_policy())
        )
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(browsers.stop_server, server)
        self.addCleanup(release.set)
        self.driver.get(f"http://127.0.0.1:{server.server_address[1]}/")
        self.wait(lambda: self.focused() == "Edit1")
        self.type_entry("0")
        self.control("Button1").click()
        self.assertTrue(self.busy())
        ActionChains(self.driver).click(self.control("Edit1")).send_keys(Keys.END, "9").perform()
        self.assertTrue(self.busy(), "the core came before the test could type")
        release.set()
        self.wait(lambda: not self.busy(), timeout=300)
        self.assertEqual(self.control("Edit1").get_attribute("value"), "0,00019")
        self.assertEqual(self.focused(), "Edit1")
        # An entry edited after the press: its results are hidden.
        self.assertEqual(self.results_hidden(), [True] * 3)


class WindowTest(PageTestCase):
    """The window's pixels and its announcements."""

    def test_a_long_result_widens_its_box(self):
        # "0" becomes "0,0001", whose variance "99990000,00207" is wider than
        # the box's 73 pixels: the box grows to show it whole, within the window.
        self.type_entry("0")
        self.control("Button1").click()
        self.wait(lambda: not self.busy() and self.control("Edit4").get_attribute("value") == "99990000,00207")
        width, scroll, client, right = self.js(
            "const e = document.getElementById('Edit4'); const f = document.getElementById('Form1');"
            "return [e.offsetWidth, e.scrollWidth, e.clientWidth, e.offsetLeft + e.offsetWidth]"
        )
        self.assertGreater(width, 73)
        self.assertLessEqual(scroll, client, "the text is clipped")
        self.assertLessEqual(right, 498)
        self.assertEqual(self.js("return document.getElementById('Edit2').offsetWidth"), 73)

    def test_never_scaled_up_on_a_wide_screen(self):
        self.driver.set_window_size(1600, 1200)
        try:
            self.open_page()
            size = self.js(
                "const r = document.getElementById('Form1').getBoundingClientRect(); return [r.width, r.height]"
            )
            self.assertEqual(size, WINDOW["clientSize"])
        finally:
            self.driver.set_window_size(800, 600)

    def test_a_second_press_is_announced_again(self):
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait(lambda: self.control("results").get_attribute("textContent") == ANNOUNCED_0_3)
        # Record what the live region says from now on.
        self.js(
            "window.said = []; new MutationObserver(() => window.said.push("
            "document.getElementById('results').textContent)).observe(document.getElementById('results'),"
            " {childList: true, characterData: true, subtree: true});"
        )
        self.control("Button1").click()
        self.wait(lambda: ANNOUNCED_0_3 in self.js("return window.said"), message="the second announcement")
        # Emptied first: a region whose words stay the same says nothing.
        said = self.js("return window.said")
        self.assertEqual(said[said.index(ANNOUNCED_0_3) - 1 :], ["", ANNOUNCED_0_3])


TOUCH_ONLY_IN_CHROMIUM = (
    "a touch screen with no hover pointer is Chromium's emulation, asked through DevTools; "
    "Firefox's and WebKitGTK's drivers offer none"
)


class TouchTest(PageTestCase):
    """A phone: touch events and no hover pointer (Chromium's touch
    emulation), on a 360 x 640 screen."""

    def setUp(self):
        if ARGS.engine != "chromium":
            self.skipTest(f"in Chromium alone: {TOUCH_ONLY_IN_CHROMIUM}")
        self.emulate_phone(True)
        self.addCleanup(self.emulate_phone, False)
        self.open_page()

    def emulate_phone(self, on):
        if on:
            self.driver.execute_cdp_cmd(
                "Emulation.setDeviceMetricsOverride",
                {"width": 360, "height": 640, "deviceScaleFactor": 3, "mobile": True},
            )
        else:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": on, "maxTouchPoints": 5})

    def centre(self, name):
        return self.js(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]",
            name,
        )

    def touch(self, kind, point=None):
        points = [{"x": point[0], "y": point[1]}] if point else []
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, name):
        self.touch("touchStart", self.centre(name))
        self.touch("touchEnd")

    def screenshot(self, name):
        if ARGS.screenshots:
            self.driver.save_screenshot(str(pathlib.Path(ARGS.screenshots) / name))

    def tooltip(self):
        """The open tooltip's words and whether it holds the sum's picture, or None."""
        return self.js(
            "const tip = document.getElementById('Tip');"
            "return tip.hidden ? null : [tip.querySelector('.tip-words').textContent,"
            " tip.querySelector('svg') !== null]"
        )

    def test_touch_and_hold_shows_a_result_tooltip(self):
        self.assertTrue(self.js("return matchMedia('(hover: none)').matches"))
        self.type_entry("0,3")
        self.control("Button1").click()
        self.wait_for_results(RESULTS_0_3)
        self.js("document.activeElement.blur()")
        for box in ["Edit2", "Edit3", "Edit4"]:
            with self.subTest(box=box):
                self.touch("touchStart", self.centre(box))
                self.wait(lambda: self.tooltip() is not None, message="the tooltip while the finger holds")
                # The box's text, what it means, and the picture of its sum.
                words, picture = self.tooltip()
                self.assertTrue(words.startswith(self.control(box).get_attribute("value") + "\n"), words)
                self.assertTrue(picture)
                # Lifted on the box, it stays to be read ...
                self.touch("touchEnd")
                self.assertEqual(self.tooltip(), [words, picture])
                if box == "Edit3":
                    self.screenshot("phone-tooltip.png")
                # ... and goes when the finger comes down elsewhere.
                self.tap("Label7")
                self.wait(lambda: self.tooltip() is None, message="the tooltip gone")

    def controls_seen(self):
        return self.js(
            "return [...document.querySelectorAll('#Form1 .label, #Form1 input, #Form1 button')]"
            ".map(e => { const r = e.getBoundingClientRect(); return [e.id, r.left, r.top, r.width, r.height]; })"
        )

    def test_a_long_press_shows_that_it_runs_and_how_far(self):
        self.type_entry(LONG_PRESS)
        before = self.controls_seen()
        self.assertTrue(self.js("return document.getElementById('Progress').hidden"))
        self.tap("Button1")
        self.assertTrue(self.busy())
        self.wait(lambda: not self.js("return document.getElementById('Progress').hidden"), message="the progress")
        self.wait(
            lambda: self.js("return Number(document.getElementById('Progress').getAttribute('aria-valuenow'))") > 0,
            timeout=300,
            message="progress beyond 0",
        )
        self.assertTrue(self.busy())
        # Over the window: no control has moved.
        self.assertEqual(self.controls_seen(), before)
        self.js("document.activeElement.blur()")
        self.screenshot("phone-press.png")
        self.wait(lambda: not self.busy(), timeout=300)
        self.assertTrue(self.js("return document.getElementById('Progress').hidden"))

    def test_the_keyboard_offers_every_character_of_a_number(self):
        # "2,5E-3": digits, the separator, E and a sign; a decimal keypad has
        # no E, the text keyboard has them all.
        self.assertNotIn(self.control("Edit1").get_attribute("inputmode"), ["decimal", "numeric", "tel"])
        self.tap("Edit1")
        self.assertEqual(self.focused(), "Edit1")
        self.keys("2,5E-3")
        self.assertEqual(self.control("Edit1").get_attribute("value"), "2,5E-3")

    def test_larger_hit_areas_move_no_pixel(self):
        self.js("document.activeElement.blur()")
        coarse = self.driver.get_screenshot_as_base64()
        # Just beside each control, in the gap around it, a finger still hits it.
        for name in ["Edit1", "Edit2", "Edit3", "Edit4", "Button1", "Button2"]:
            for side in ["above", "below"]:
                with self.subTest(control=name, side=side):
                    self.js("document.activeElement.blur()")
                    x, y = self.centre(name)
                    half = self.js(
                        "return document.getElementById(arguments[0]).getBoundingClientRect().height / 2", name
                    )
                    y += (half + 1.5) * (-1 if side == "above" else 1)
                    hit = self.js(
                        "const e = document.elementFromPoint(arguments[0], arguments[1]);"
                        "return e.dataset.box || e.closest('input, button')?.id || e.id",
                        x,
                        y,
                    )
                    self.assertEqual(hit, name)
        # Without a coarse pointer the same pixels.
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.wait(lambda: not self.js("return matchMedia('(pointer: coarse)').matches"))
        self.js("document.activeElement.blur()")
        self.assertEqual(self.driver.get_screenshot_as_base64(), coarse)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", choices=browsers.ENGINES, default="chromium")
    parser.add_argument("--page", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--native-table", required=True)
    parser.add_argument("--axe", required=True)
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    if ARGS.screenshots:
        pathlib.Path(ARGS.screenshots).mkdir(parents=True, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
