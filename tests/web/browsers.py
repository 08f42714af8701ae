#!/usr/bin/env python3
"""The page's server and a browser of a named engine, driven by selenium,
for the page's tests, its figures and its Orca test; and the core's
command-line programs built for the browser, run in one.

    server, address = browsers.serve(FOLDER)      ... browsers.stop_server(server)
    browser = browsers.start("firefox", language="it-IT")
    browser.driver.get(address)  ...  browser.stop()
    output, version = browsers.run_program("webkit", PROGRAMS, "press-table")   # standard output, bytes

Engines, each Debian's own:
- "chromium": Chromium through chromedriver, headless;
- "firefox": Firefox ESR, headless, through its own Marionette server with
  a W3C endpoint of ours in front of it (marionette.py): Debian has no
  geckodriver;
- "webkit": WebKitGTK's MiniBrowser through WebKitWebDriver. It has no
  headless mode: it runs in an Xvfb of its own.

Each browser starts with a fresh profile in the given language and the page
at 800 x 600; given an X session's environment (DISPLAY, the session bus),
it runs shown there instead, with its accessibility on, as for Orca.

As a command, prints a program's standard output as the browser gave it:

    tests/web/browsers.py ENGINE PROGRAMS NAME     e.g. firefox build-web/tests/web press-table
"""

import base64
import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import urllib.request
import warnings

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parents[1] / "tools"))
sys.path.insert(0, str(HERE.parents[0] / "e2e"))
import marionette  # noqa: E402
import xsession  # noqa: E402
from web_server import serve  # noqa: E402,F401 - part of this module's interface

ENGINES = ("chromium", "firefox", "webkit")
NAMES = {"chromium": "Chromium", "firefox": "Firefox ESR", "webkit": "WebKitGTK"}

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# Bounds for a browser's start, generous for a loaded machine.
START_TIMEOUT = 90.0
SCRIPT_TIMEOUT = 600

# The page's size in every engine; the window is 510 x 414.
WINDOW = (800, 600)

# Firefox's settings in a fresh profile: Marionette on a free port (written
# to MarionetteActivePort), the language, and nothing reaching the network,
# which this machine refuses. Marionette sets its own such settings too.
FIREFOX_PREFS = {
    "marionette.port": 0,
    "intl.accept_languages": "{language}, {short}",
    "intl.locale.requested": "{language}",
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "app.update.disabledForTesting": True,
}


def stop_server(server):
    server.shutdown()
    server.server_close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def posix_locale(language):
    """ "it-IT" -> "it_IT.UTF-8", as LANG names it."""
    return language.replace("-", "_") + ".UTF-8"


def end_group(process):
    """Ends a process started in a session of its own, and its children."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=15)
        except (subprocess.TimeoutExpired, ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout=5)
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Browser:
    """A browser of one engine and its selenium driver; stop() ends it and
    everything started for it."""

    def __init__(self, engine, language="it-IT", session_env=None):
        """session_env: an X session's environment to show the browser in,
        with its accessibility on; None for a headless browser (WebKit's in
        an Xvfb of its own)."""
        self.engine = engine
        self.language = language
        self.profile = pathlib.Path(tempfile.mkdtemp(prefix=f"varianza-{engine}-"))
        self.processes = []
        self.closers = []
        try:
            self.driver = getattr(self, "_start_" + engine)(session_env)
            self.driver.set_script_timeout(SCRIPT_TIMEOUT)
            if engine != "chromium":
                self.driver.set_window_size(*WINDOW)
        except BaseException:
            self.stop()
            raise
        self.version = self.driver.capabilities.get("browserVersion", "?")

    def _start_chromium(self, session_env):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = [
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-default-apps",
            "--disable-extensions",
            f"--user-data-dir={self.profile}",
            f"--lang={self.language}",
            f"--window-size={WINDOW[0]},{WINDOW[1]}",
            "--force-device-scale-factor=1",
        ]
        if session_env is None:
            flags.append("--headless")
        else:
            # Chromium builds its accessibility tree only when asked; and
            # shown, it takes the page's language from the profile's
            # preferences (--lang alone left the page with ".").
            flags.append("--force-renderer-accessibility")
            (self.profile / "Default").mkdir()
            (self.profile / "Default" / "Preferences").write_text(
                '{"intl": {"accept_languages": "%s"}}' % self.language
            )
        for flag in flags:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"intl.accept_languages": self.language})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        return webdriver.Chrome(service=Service(CHROMEDRIVER, env=session_env), options=options)

    def _start_firefox(self, session_env):
        short = self.language.split("-")[0]
        prefs = "".join(
            f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
            for name, value in (
                (name, value.format(language=self.language, short=short) if isinstance(value, str) else value)
                for name, value in FIREFOX_PREFS.items()
            )
        )
        (self.profile / "user.js").write_text(prefs)
        env = dict(session_env or os.environ, MOZ_CRASHREPORTER_DISABLE="1")
        command = [FIREFOX, "--marionette", "--no-remote", "--profile", str(self.profile), "about:blank"]
        if session_env is None:
            command.insert(1, "--headless")
        log = open(self.profile.parent / f"{self.profile.name}.log", "wb")
        self.closers.append(lambda: pathlib.Path(log.name).unlink(missing_ok=True))
        with log:
            process = subprocess.Popen(
                command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True
            )
        self.processes.append(process)
        port_file = self.profile / "MarionetteActivePort"

        def port_written():
            if process.poll() is not None:
                raise RuntimeError(f"Firefox ended at start: {pathlib.Path(log.name).read_text(errors='replace')}")
            return port_file.exists() and port_file.read_text().strip()

        xsession.wait_for("Firefox's Marionette port", START_TIMEOUT, port_written)
        endpoint = marionette.Endpoint(int(port_file.read_text()))
        self.closers.append(endpoint.close)
        return webdriver.Remote(command_executor=endpoint.address, options=webdriver.FirefoxOptions())

    def _start_webkit(self, session_env):
        if session_env is None:
            session = xsession.XSession(window_manager=False, screen=(1024, 768), tools=("Xvfb",)).__enter__()
            self.closers.append(session.close)
            session_env = session.env
        locale = posix_locale(self.language)
        env = dict(session_env, LANG=locale, LC_ALL=locale)
        port = free_port()
        process = subprocess.Popen(
            [WEBKIT_DRIVER, f"--port={port}"],
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        self.processes.append(process)
        address = f"http://127.0.0.1:{port}"

        def answering():
            if process.poll() is not None:
                raise RuntimeError("WebKitWebDriver ended at start")
            try:
                with urllib.request.urlopen(address + "/status", timeout=5):
                    return True
            except OSError:
                return False

        xsession.wait_for("WebKitWebDriver", START_TIMEOUT, answering)
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        # Without it MiniBrowser refuses the session or hangs.
        options.add_argument("--automation")
        # Selenium 4.8 fills in the old capabilities "platform" and "version"
        # for WebKitGTK itself, and then warns of them.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return webdriver.Remote(command_executor=address, options=options)

    def stop(self):
        driver = getattr(self, "driver", None)
        if driver is not None:
            try:
                driver.quit()
            except Exception:  # noqa: BLE001 - ending it whatever state it is in
                pass
            self.driver = None
        while self.processes:
            end_group(self.processes.pop())
        while self.closers:
            self.closers.pop()()
        shutil.rmtree(self.profile, ignore_errors=True)


def start(engine, language="it-IT", session_env=None):
    if engine not in ENGINES:
        raise ValueError(f"no engine {engine!r}: one of {', '.join(ENGINES)}")
    return Browser(engine, language, session_env)


def next_frame(driver):
    """Waits until the browser has drawn what the page now shows: a
    screenshot taken at once may show the page before its last change."""
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));"
    )


def run_program(engine, programs, name, timeout=SCRIPT_TIMEOUT):
    """Runs one of the core's programs built for the browser (program.html)
    in a fresh browser of the engine; returns its standard output, the bytes
    it wrote, and the browser's version."""
    server, address = serve(str(programs))
    browser = start(engine)
    try:
        driver = browser.driver
        # The program runs on the page's own thread: chromedriver waits for
        # a busy page only as long as its page-load timeout.
        driver.set_page_load_timeout(timeout)
        driver.get(address + "program.html?" + name)
        WebDriverWait(driver, timeout, poll_frequency=0.2).until(
            lambda d: d.execute_script("return window.programOutput !== undefined || window.programError")
        )
        error = driver.execute_script("return window.programError")
        if error:
            raise RuntimeError(f"{name} did not run in {NAMES[engine]}: {error}")
        return base64.b64decode(driver.execute_script("return window.programOutput")), browser.version
    finally:
        browser.stop()
        stop_server(server)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ENGINES:
        sys.exit(__doc__.rsplit("\n\n", 1)[-1].strip() + f"\nENGINE: one of {', '.join(ENGINES)}")
    sys.stdout.buffer.write(run_program(*sys.argv[1:])[0])


if __name__ == "__main__":
    main()
