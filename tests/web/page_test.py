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
import sys
import unittest

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browsers  # noqa: E402

ARGS = None

RESULTS_0_3 = ["3,33333", "18,88889", "7,77778"]
ANNOUNCED_0_3 = "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
# A press that takes the core seconds in the browser (about ten times the
# press at 0,000001).
LONG_PRESS = "0,0000001"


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
        self.wait(lambda: not self.busy() and self.results() == expected and self.results_hidden() == [False] * 3,
                  message=f"results {expected}, got {self.results()}")

    def error_box(self):
        return self.js("const box = document.getElementById('ErrorBox');"
                       "return box.open ? [document.getElementById('ErrorTitle').textContent,"
                       " document.getElementById('ErrorText').textContent] : null")

    def type_entry(self, text):
        self.control("Edit1").send_keys(text)


class PressTableTest(unittest.TestCase):
    """The core's press table computed in WebAssembly in the browser is the
    native one, byte for byte."""

    def test_press_table_equals_native(self):
        table, _ = browsers.run_program(ARGS.engine, ARGS.programs, "press-table")
        native = pathlib.Path(ARGS.native_table).read_bytes()
        if table != native:
            diff = difflib.unified_diff(native.decode("latin-1").splitlines(), table.decode("latin-1").splitlines(),
                                        "native", "browser", lineterm="", n=0)
            self.fail("the browser's press table differs:\n" + "\n".join(list(diff)[:40]))
        lines = native.count(b"\n")
        print(f"\n{browsers.NAMES[ARGS.engine]}'s press table is the native one: {lines} lines, {len(native)} bytes",
              file=sys.stderr)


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
                    self.assertEqual(self.control(box).get_attribute("title"), shown + "\n" + explanation)

    def test_characters_outside_latin1_are_question_marks(self):
        # As the desktop reads its entry: one '?' for each character Latin-1
        # lacks, here the euro sign.
        self.type_entry("0,3\u20ac")
        self.control("Button1").click()
        self.wait(lambda: self.error_box() is not None)
        self.assertEqual(self.error_box(), ["Varianza", "'0,3?' is not a valid floating point value."])

    def test_long_press_leaves_the_page_answering(self):
        self.js("window.ticks = 0; setInterval(() => ++window.ticks, 10);")
        self.type_entry(LONG_PRESS)
        self.control("Button1").click()
        self.assertTrue(self.busy())
        # The page's own timer goes on firing while the core sums.
        ticks = self.js("return window.ticks")
        self.wait(lambda: self.js("return window.ticks") > ticks + 5, message="the timer firing during the press")
        # A click into the entry and a key typed meanwhile are held ...
        self.control("Edit1").click()
        self.keys(Keys.END, "9")
        self.assertTrue(self.busy(), "the press ended before the test could type during it")
        self.assertEqual(self.control("Edit1").get_attribute("value"), LONG_PRESS)
        self.assertEqual(self.js("return getComputedStyle(document.getElementById('Edit1')).cursor"), "wait")
        # ... and land after it: the results come, then the key hides them.
        self.wait(lambda: not self.busy(), timeout=300)
        self.assertEqual(self.control("Edit1").get_attribute("value"), LONG_PRESS + "9")
        self.assertEqual(self.control("Edit2").get_attribute("value"), "10000000")
        self.assertEqual(self.results_hidden(), [True] * 3)
        self.assertEqual(self.focused(), "Edit1")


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
        self.assertEqual(self.error_box(), ["Varianza", "'0.5' is not a valid floating point value."])
        # The Enter that raised it has not also closed it.
        self.assertIsNotNone(self.error_box())
        self.assertEqual(self.focused(), "ErrorOk")
        self.assertTrue(self.js("return document.getElementById('ErrorBox').matches(':modal')"))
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
        self.wait(lambda: self.control("results").get_attribute("textContent") == ANNOUNCED_0_3,
                  message="the announcement")
        live = self.control("results")
        self.assertEqual((live.get_attribute("role"), live.get_attribute("aria-live")), ("status", "polite"))
        # "Calcola" is described by the results too, but not while it has
        # the focus, where the new description would be said on top of the
        # announcement: once the focus has left it.
        description = ("return document.getElementById('Button1').getAttribute('aria-describedby').split(' ')"
                       ".map(id => document.getElementById(id).textContent).join(' ')")
        self.js("document.getElementById('Button2').focus()")
        self.assertEqual(self.js(description), ANNOUNCED_0_3)
        # Typing makes the results stale: the announcement is withdrawn.
        self.type_entry("1")
        self.assertEqual(live.get_attribute("textContent"), "")
        self.assertEqual(self.js(description), "")

    def test_calcola_described_by_the_results_once_the_focus_has_left_it(self):
        description = ("return document.getElementById('Button1').getAttribute('aria-describedby').split(' ')"
                       ".map(id => document.getElementById(id).textContent).join(' ')")
        self.type_entry("0,3")
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait_for_results(RESULTS_0_3)
        self.wait(lambda: self.control("results").get_attribute("textContent") == ANNOUNCED_0_3,
                  message="the announcement")
        self.assertEqual(self.focused(), "Button1")
        self.assertEqual(self.js(description), "")
        self.keys(Keys.TAB)
        self.assertEqual(self.js(description), ANNOUNCED_0_3)

    def test_names_in_words(self):
        names = self.js("return ['Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Button2']"
                        ".map(id => document.getElementById(id))"
                        ".map(e => e.getAttribute('aria-label') || e.textContent)")
        self.assertEqual(names, ["p", "M di X", "M di X al quadrato", "Varianza", "Calcola", "Esci"])
        labels = self.js("return ['Edit1', 'Edit2', 'Edit3', 'Edit4']"
                         ".map(id => document.getElementById(id).labels[0].id)")
        self.assertEqual(labels, ["Label1", "Label2", "Label3", "Label4"])

    def test_notation_in_words_as_on_the_desktop(self):
        # The desktop's cases, which its own rules pass (tests/ui/spoken_test.cpp).
        cases = spoken_cases()
        # The page's rules as a module of their own, imported as they are.
        spoken = self.driver.execute_async_script(
            "const [notations, done] = arguments;"
            "import(new URL('spoken.js', document.baseURI).href).then("
            " rules => done(notations.map(notation => rules.spokenForm(notation))), error => done(String(error)));",
            [notation for notation, _ in cases])
        for (notation, words), said in zip(cases, spoken):
            with self.subTest(notation=notation):
                self.assertEqual(said, words)

    def test_captions_and_names_are_the_tables_words(self):
        # The captions' words are written in index.html; each caption with
        # them is a case of the table, and each box's name is its words.
        table = dict(spoken_cases())
        captions = self.js("return [...document.querySelectorAll('#Form1 .label')].map(label =>"
                           " [label.id, label.querySelector('[aria-hidden]').textContent,"
                           " label.querySelector('.spoken').textContent])")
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
        script = ("const done = arguments[arguments.length - 1];"
                  "axe.run(document, arguments[0]).then(r => done(r.violations.map(v => [v.id, v.help,"
                  " v.nodes.map(n => n.target.join(' '))])), e => done([['error', String(e), []]]));")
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
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                        {"features": [{"name": "prefers-contrast", "value": "more"}]})
            try:
                yield
            finally:
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
            return
        rules = "[...document.styleSheets].flatMap(sheet => [...sheet.cssRules])"
        asked = self.js(f"return {rules}.map((rule, index) => [rule, index])"
                        ".filter(([rule]) => rule.media && rule.media.mediaText.includes('prefers-contrast: more'))"
                        ".map(([rule, index]) => { const was = rule.media.mediaText; rule.media.mediaText = 'all';"
                        " return [index, was]; })")
        self.assertTrue(asked, "the page has no rules for more contrast")
        try:
            yield
        finally:
            self.js(f"const rules = {rules};"
                    "for (const [index, was] of arguments[0]) rules[index].media.mediaText = was;", asked)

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
    """The page as a whole: its files, its policy, offline, installable,
    a phone's screen, "Esci"."""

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
        self.assertTrue(self.js("return document.fonts.check('bold 19px \"Liberation Sans\"')"))
        self.assertEqual(self.driver.title, "Speranza matematica e varianza")

    def test_offline(self):
        # The service worker has kept the page's files and took the page over.
        self.driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
        self.wait(lambda: self.js("return navigator.serviceWorker.controller !== null"))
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

    @chromium_only("whether a browser would install the page is Chromium's judgement, asked through DevTools; "
                   "Firefox and WebKitGTK install no pages")
    def test_installable(self):
        self.driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
        self.wait(lambda: self.js("return navigator.serviceWorker.controller !== null"))
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors.get("installabilityErrors"), [])

    def test_phone_shows_the_whole_window(self):
        if ARGS.engine == "chromium":
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 360, "height": 640, "deviceScaleFactor": 3, "mobile": True})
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
                    self.assertTrue(inner[0] < 510 or inner[1] < 414, inner)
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
        seen = self.js("const r = document.getElementById('Form1').getBoundingClientRect();"
                       "const d = document.documentElement;"
                       "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight,"
                       " d.scrollWidth, d.clientWidth]")
        left, top, right, bottom, width, height, scroll_width, client_width = seen
        self.assertGreaterEqual(min(left, top), 0)
        self.assertLessEqual(right, width)
        self.assertLessEqual(bottom, height)
        self.assertLessEqual(scroll_width, client_width, "no sideways scrolling")
        # Every control lies inside the screen.
        outside = self.js("return [...document.querySelectorAll('#Form1 .label, #Form1 input, #Form1 button')]"
                          ".filter(e => { const r = e.getBoundingClientRect();"
                          " return r.right > innerWidth || r.bottom > innerHeight; }).map(e => e.id)")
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
