#!/usr/bin/env python3
"""Figures for the page, printed, never judged: the time of a press in each
browser engine (the core's press timer built to WebAssembly, run by
browsers.py) beside the native program's, with the x87 arithmetic and with
the software extended type, on the same machine in the same run; and the
size of the page's files. scripts/web bench builds everything and runs this.

    tests/web/bench.py [--engines ENGINE...] --page FOLDER --programs FOLDER --native TIMER --native-soft TIMER
"""

import argparse
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browsers  # noqa: E402


def parse(output):
    """'0,0001 4440.7' lines -> {'0,0001': 4440.7, ...}"""
    return {p: float(t) for p, t in (line.split() for line in output.splitlines() if line.strip())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engines", nargs="+", choices=browsers.ENGINES, default=list(browsers.ENGINES))
    parser.add_argument("--page", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--native-soft", required=True)
    args = parser.parse_args()

    native = parse(subprocess.run([args.native], check=True, capture_output=True, text=True).stdout)
    soft = parse(subprocess.run([args.native_soft], check=True, capture_output=True, text=True).stdout)
    engines = {}
    for engine in args.engines:
        output, version = browsers.run_program(engine, args.programs, "press-timer")
        engines[engine] = (parse(output.decode("ascii")), version)

    print("A press, fastest of 15 rounds, microseconds; each engine's ratio to the native software type and to x87:")
    for engine, (_, version) in engines.items():
        print(f"  {browsers.NAMES[engine]} {version}" + (" (in Xvfb)" if engine == "webkit" else " (headless)"))
    print(f"{'p':>10} {'x87':>12} {'software':>12}" + "".join(f" {engine:>28}" for engine in engines))
    for p in native:
        print(
            f"{p:>10} {native[p]:>12.1f} {soft[p]:>12.1f}"
            + "".join(
                f" {times[p]:>12.1f} {times[p] / soft[p]:>6.2f}x {times[p] / native[p]:>6.1f}x"
                for times, _ in engines.values()
            )
        )

    files = sorted(f for f in pathlib.Path(args.page).rglob("*") if f.is_file())
    total = sum(f.stat().st_size for f in files)
    print(f"The page's files: {len(files)}, {total} bytes in all ({total / 1024:.0f} KiB), of which")
    for f in files:
        if f.stat().st_size >= 10000:
            print(f"  {f.relative_to(args.page)}: {f.stat().st_size} bytes")


if __name__ == "__main__":
    main()
