#!/usr/bin/env python3
"""Figures for the page, printed, never judged: the time of a press in the
browser (the core's press timer built to WebAssembly, in headless Chromium)
beside the native program's, with the x87 arithmetic and with the software
extended type, on the same machine in the same run; and the size of the
page's files. scripts/web bench builds everything and runs this.

    tests/web/bench.py --page FOLDER --programs FOLDER --native TIMER --native-soft TIMER
"""

import argparse
import base64
import pathlib
import subprocess
import sys

from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from page_test import start_chromium, stop_chromium  # noqa: E402
from web_server import serve  # noqa: E402


def parse(output):
    """'0,0001 4440.7' lines -> {'0,0001': 4440.7, ...}"""
    return {p: float(t) for p, t in (line.split() for line in output.splitlines() if line.strip())}


def browser_times(programs):
    server, address = serve(programs)
    driver, profile = start_chromium()
    try:
        driver.get(address + "program.html?press-timer")
        WebDriverWait(driver, 600, poll_frequency=0.2).until(
            lambda d: d.execute_script("return window.programOutput !== undefined || window.programError")
        )
        error = driver.execute_script("return window.programError")
        if error:
            sys.exit(f"the press timer did not run in the browser: {error}")
        output = base64.b64decode(driver.execute_script("return window.programOutput")).decode("ascii")
        version = driver.capabilities.get("browserVersion", "?")
    finally:
        stop_chromium(driver, profile)
        server.shutdown()
        server.server_close()
    return parse(output), version


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--native-soft", required=True)
    args = parser.parse_args()

    native = parse(subprocess.run([args.native], check=True, capture_output=True, text=True).stdout)
    soft = parse(subprocess.run([args.native_soft], check=True, capture_output=True, text=True).stdout)
    browser, version = browser_times(args.programs)

    print(f"A press, fastest of 15 rounds, microseconds (Chromium {version}, headless):")
    print(f"{'p':>10} {'x87':>12} {'software':>12} {'browser':>12} {'/ software':>11} {'/ x87':>8}")
    for p in native:
        print(
            f"{p:>10} {native[p]:>12.1f} {soft[p]:>12.1f} {browser[p]:>12.1f} "
            f"{browser[p] / soft[p]:>10.2f}x {browser[p] / native[p]:>7.1f}x"
        )

    files = sorted(f for f in pathlib.Path(args.page).rglob("*") if f.is_file())
    total = sum(f.stat().st_size for f in files)
    print(f"The page's files: {len(files)}, {total} bytes in all ({total / 1024:.0f} KiB), of which")
    for f in files:
        if f.stat().st_size >= 10000:
            print(f"  {f.relative_to(args.page)}: {f.stat().st_size} bytes")


if __name__ == "__main__":
    main()
