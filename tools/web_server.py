#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1, as any static web server would,
with the page's Content-Security-Policy also sent as a header (the worker
and the service worker get theirs from it), and prints the address.

    tools/web_server.py FOLDER [PORT]       PORT 0 (the default) picks a free one

The tests import serve() to run it on a thread of their own.
"""

import functools
import http.server
import sys
import threading

# What the page may load: its own files, nothing from any other origin, and
# no script but its own files (WebAssembly compiled from them).
CONTENT_SECURITY_POLICY = (
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
    "font-src 'self'; connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'")
REPORTS_PATH = "/policy-violation"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
    }

    # Where the browser sends a report of each violation of the policy, when
    # the server collects them (the tests'); None: no reports asked for.
    reports = None

    def end_headers(self):
        policy = CONTENT_SECURITY_POLICY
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
        # A browser that leaves a page while a file of it is on its way
        # closes the connection: nothing went wrong.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(folder, port=0, reports=None):
    """Starts serving folder on a thread; returns the server and its address.
    reports: a list to which each report of a violation of the policy is
    appended as the browser sent it, or None."""
    handler = type("ReportingHandler", (Handler,), {"reports": reports}) if reports is not None else Handler
    server = Server(("127.0.0.1", port), functools.partial(handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: tools/web_server.py FOLDER [PORT]")
    server = Server(
        ("127.0.0.1", int(sys.argv[2]) if len(sys.argv) == 3 else 0),
        functools.partial(Handler, directory=sys.argv[1]))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
