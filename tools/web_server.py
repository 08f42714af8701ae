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


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
    }

    def end_headers(self):
        self.send_header("Content-Security-Policy", CONTENT_SECURITY_POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass


def serve(folder, port=0):
    """Starts serving folder on a thread; returns the server and its address."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: tools/web_server.py FOLDER [PORT]")
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", int(sys.argv[2]) if len(sys.argv) == 3 else 0),
        functools.partial(Handler, directory=sys.argv[1]))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
