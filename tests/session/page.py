"""The page's front end of a random session: the page in headless Chromium
(tests/web/browsers.py), driven through WebDriver's input actions (the
browser's own key and pointer events) and read from its document."""

import pathlib
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "web"))
import browsers  # noqa: E402

KEYS = {
    "BackSpace": Keys.BACKSPACE,
    "Delete": Keys.DELETE,
    "Home": Keys.HOME,
    "End": Keys.END,
    "Left": Keys.ARROW_LEFT,
    "Right": Keys.ARROW_RIGHT,
    "Up": Keys.ARROW_UP,
    "Down": Keys.ARROW_DOWN,
    "Tab": Keys.TAB,
    "Return": Keys.ENTER,
    "space": Keys.SPACE,
    "Escape": Keys.ESCAPE,
    "F1": Keys.F1,
}
MODIFIERS = {"ctrl": Keys.CONTROL, "shift": Keys.SHIFT}

# The page's window, error box and tooltip as session_test.py compares
# them; the tooltip's pictures are counted whatever draws them.
STATE = """
const $ = (id) => document.getElementById(id);
if (!$('Ended').hidden) return {ended: true};
const active = document.activeElement;
const entry = $('Edit1');
const box = $('ErrorBox');
const tip = $('Tip');
const pictures = tip && !tip.hidden
    ? [...tip.querySelectorAll('svg, canvas, img')].filter((e) => !e.parentElement.closest('svg')).length : 0;
return {
    ended: false,
    busy: document.body.classList.contains('busy'),
    focus: active && active.id ? active.id : null,
    entry: entry.value,
    selection: active === entry ? [entry.selectionStart, entry.selectionEnd,
        entry.selectionDirection === 'backward' ? entry.selectionStart : entry.selectionEnd] : null,
    results: ['Edit2', 'Edit3', 'Edit4'].map((id) => [$(id).value, !$(id).hidden]),
    error: box.open ? [$('ErrorTitle').textContent, $('ErrorText').textContent] : null,
    tooltip: tip && !tip.hidden ? [tip.querySelector('.tip-words').textContent, pictures] : null,
};
"""


class Page:
    """The page in one browser; start() loads it afresh."""

    name = "page"

    def __init__(self, folder, engine="chromium"):
        self.server, self.address = browsers.serve(str(folder))
        try:
            self.browser = browsers.start(engine)
        except BaseException:
            browsers.stop_server(self.server)
            raise
        self.driver = self.browser.driver

    def close(self):
        self.browser.stop()
        browsers.stop_server(self.server)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def start(self):
        """Loads the page afresh, with an empty clipboard, as the desktop's
        program starts with none."""
        self.driver.get(self.address)
        WebDriverWait(self.driver, 60, poll_frequency=0.05).until(
            lambda _: self.js("return document.activeElement.id") == "Edit1"
        )
        if self.browser.engine == "chromium":
            self.driver.execute_cdp_cmd(
                "Browser.grantPermissions",
                {"origin": self.address.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]},
            )
            self.driver.execute_async_script(
                "const done = arguments[0]; navigator.clipboard.writeText('').then(() => done(), () => done());"
            )
        self.origin = self.js(
            "const r = document.getElementById('Form1').getBoundingClientRect(); return [r.left, r.top]"
        )
        self.park()

    def stop(self):
        pass

    def ended(self):
        return self.js("return !document.getElementById('Ended').hidden")

    # Input.

    def key(self, key):
        *modifiers, name = key.split("+")
        actions = ActionChains(self.driver)
        for modifier in modifiers:
            actions.key_down(MODIFIERS[modifier])
        actions.send_keys(KEYS.get(name, name))
        for modifier in reversed(modifiers):
            actions.key_up(MODIFIERS[modifier])
        actions.perform()

    def type(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def click_at(self, x, y):
        left, top = self.origin
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(left + x), int(top + y)).click()
        actions.pointer_action.move_to_location(int(left + 8), int(top + 60))
        actions.perform()

    def park(self):
        left, top = self.origin
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(left + 8), int(top + 60))
        actions.perform()

    def error_box_rect(self):
        return self.js(
            """
            const box = document.getElementById('ErrorBox');
            if (!box.open) return null;
            const form = document.getElementById('Form1').getBoundingClientRect();
            const rect = (e) => { const r = e.getBoundingClientRect();
                return [r.left - form.left, r.top - form.top, r.width, r.height]; };
            return [rect(box), rect(document.getElementById('ErrorOk'))];"""
        )

    def state(self):
        return self.js(STATE)
