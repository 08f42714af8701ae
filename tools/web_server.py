#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1, as any static web server would,
with the page's Content-Security-Policy also sent as a header (the worker
and the service worker get theirs from it), and prints the address. The
policy is the one the page's index.html (src/web) carries, with
frame-ancestors 'none', which only a header can give.

    tools/web_server.py FOLDER [PORT]       PORT 0 (the default) picks a free one

The tests import serve() to run it on a thread of their own.
"""

import functools
import html
import http.server
import pathlib
import re
import sys
import threading

# The policy's element in the page: <meta http-equiv="Content-Security-Policy" content="...">.
POLICY_ELEMENT = re.compile(r'<meta http-equiv="Content-Security-Policy" content="([^"]+)">')


# The page's source, whose policy every folder served gets: the page's own
# and the test programs' beside it.
PAGE = pathlib.Path(__file__).resolve().parents[1] / "src" / "web" / "index.html"


def content_security_policy():
    """The page's own policy, from its index.html, and no framing."""
    found = POLICY_ELEMENT.search(PAGE.read_text(encoding="utf-8"))
    if not found:
        sys.exit(f"{PAGE} carries no Content-Security-Policy")
    return f"{html.unescape(found.group(1))}; frame-ancestors 'none'"


# Where the browser sends a report of each violation of the policy, when the
# server collects them (the tests').
REPORTS_PATH = "/policy-violation"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
    }

    def __init__(self, *args, policy, reports=None, **kwargs):
        # reports: the list each report of a violation is appended to, or
        # None where no reports are asked for.
        self.policy = policy
        self.reports = reports
        super().__init__(*args, **kwargs)

    def end_headers(self):
        policy = self.policy
        if self.reports is not None:
            policy += f"; report-uri {REPORTS_PATH}"
        self.send_header("Content-Security-Policy", policy)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_POST(self):  # noqa: N802 - the base class's name
        if self.reports is None or self.path != REPORTS_PATH:
            self.send_error(405)
            return
        self.reports.append(self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode(errors="replace"))
        self.send_response(204)
        self.end_headers()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that leaves a page while a file of it is still coming
        # closes the connection: nothing to report.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def make_server(folder, port, reports=None):
    handler = functools.partial(Handler, directory=folder, policy=content_security_policy(), reports=reports)
    return Server(("127.0.0.1", port), handler)


def serve(folder, port=0, reports=None):
    """Starts serving folder on a thread; returns the server and its address.
    reports: a list to which each report of a violation of the policy is
    appended as the browser sent it, or None."""
    server = make_server(folder, port, reports)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: tools/web_server.py FOLDER [PORT]")
    server = make_server(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 0)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
