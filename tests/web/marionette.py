"""A W3C WebDriver endpoint in front of Firefox's own Marionette server, so
that selenium's webdriver.Remote drives Firefox as it drives chromedriver.

Debian has no geckodriver (the program that usually stands there), and npm's
package of it downloads a binary. Marionette speaks the same commands under
other names, over a socket: a message is LENGTH:JSON, a command
[0, id, name, parameters], its answer [1, id, error, result]. The endpoint
maps each route selenium uses to its command; the rest is "unknown command".

    endpoint = Endpoint(marionette_port); endpoint.address  # http://127.0.0.1:PORT
    ... webdriver.Remote(command_executor=endpoint.address, options=...) ...
    endpoint.close()

Standard library only.
"""

import http.server
import json
import re
import socket
import threading

# (method, route under /session/ID, Marionette's command, the route's
# parameters as the command's). Routes selenium 4.8 sends for the page's
# tests and figures.
ROUTES = [
    ("DELETE", "", "WebDriver:DeleteSession", ()),
    ("POST", "/url", "WebDriver:Navigate", ()),
    ("GET", "/url", "WebDriver:GetCurrentURL", ()),
    ("POST", "/refresh", "WebDriver:Refresh", ()),
    ("GET", "/title", "WebDriver:GetTitle", ()),
    ("GET", "/window", "WebDriver:GetWindowHandle", ()),
    ("GET", "/window/handles", "WebDriver:GetWindowHandles", ()),
    ("GET", "/window/rect", "WebDriver:GetWindowRect", ()),
    ("POST", "/window/rect", "WebDriver:SetWindowRect", ()),
    ("GET", "/timeouts", "WebDriver:GetTimeouts", ()),
    ("POST", "/timeouts", "WebDriver:SetTimeouts", ()),
    ("POST", "/element", "WebDriver:FindElement", ()),
    ("POST", "/elements", "WebDriver:FindElements", ()),
    ("GET", "/element/active", "WebDriver:GetActiveElement", ()),
    ("POST", "/element/([^/]+)/element", "WebDriver:FindElement", ("element",)),
    ("POST", "/element/([^/]+)/elements", "WebDriver:FindElements", ("element",)),
    ("POST", "/element/([^/]+)/click", "WebDriver:ElementClick", ("id",)),
    ("POST", "/element/([^/]+)/clear", "WebDriver:ElementClear", ("id",)),
    ("POST", "/element/([^/]+)/value", "WebDriver:ElementSendKeys", ("id",)),
    ("GET", "/element/([^/]+)/attribute/([^/]+)", "WebDriver:GetElementAttribute", ("id", "name")),
    ("GET", "/element/([^/]+)/property/([^/]+)", "WebDriver:GetElementProperty", ("id", "name")),
    ("GET", "/element/([^/]+)/css/([^/]+)", "WebDriver:GetElementCSSValue", ("id", "propertyName")),
    ("GET", "/element/([^/]+)/text", "WebDriver:GetElementText", ("id",)),
    ("GET", "/element/([^/]+)/name", "WebDriver:GetElementTagName", ("id",)),
    ("GET", "/element/([^/]+)/rect", "WebDriver:GetElementRect", ("id",)),
    ("GET", "/element/([^/]+)/enabled", "WebDriver:IsElementEnabled", ("id",)),
    ("GET", "/element/([^/]+)/selected", "WebDriver:IsElementSelected", ("id",)),
    ("GET", "/element/([^/]+)/screenshot", "WebDriver:TakeScreenshot", ("id",)),
    ("POST", "/execute/sync", "WebDriver:ExecuteScript", ()),
    ("POST", "/execute/async", "WebDriver:ExecuteAsyncScript", ()),
    ("POST", "/actions", "WebDriver:PerformActions", ()),
    ("DELETE", "/actions", "WebDriver:ReleaseActions", ()),
    ("GET", "/screenshot", "WebDriver:TakeScreenshot", ()),
]
COMPILED = [
    (method, re.compile(r"/session/[^/]+" + route + "$"), command, names) for method, route, command, names in ROUTES
]

# The HTTP status of each WebDriver error, as the W3C standard lists them;
# selenium reads the error's name from the body, and wants a status that is
# not a success.
STATUS = {
    "no such element": 404,
    "no such frame": 404,
    "no such window": 404,
    "stale element reference": 404,
    "invalid session id": 404,
    "unknown command": 404,
    "invalid argument": 400,
    "element not interactable": 400,
    "element click intercepted": 400,
    "invalid selector": 400,
    "script timeout": 500,
    "timeout": 500,
    "javascript error": 500,
    "unexpected alert open": 500,
}


class Marionette:
    """One connection to Marionette: commands in order, one at a time."""

    def __init__(self, port, timeout):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.lock = threading.Lock()
        self.next_id = 0
        self.buffer = b""
        self.hello = self._receive()

    def _receive(self):
        while b":" not in self.buffer:
            self._read()
        length, _, rest = self.buffer.partition(b":")
        self.buffer = rest
        while len(self.buffer) < int(length):
            self._read()
        message, self.buffer = self.buffer[: int(length)], self.buffer[int(length) :]
        return json.loads(message)

    def _read(self):
        chunk = self.socket.recv(65536)
        if not chunk:
            raise ConnectionError("Marionette closed the connection")
        self.buffer += chunk

    def command(self, name, parameters):
        """Returns (error, result): error is None or Marionette's error
        object ({"error", "message", "stacktrace"})."""
        with self.lock:
            self.next_id += 1
            data = json.dumps([0, self.next_id, name, parameters]).encode()
            self.socket.sendall(str(len(data)).encode() + b":" + data)
            while True:
                kind, answer_id, error, result = self._receive()
                if kind == 1 and answer_id == self.next_id:
                    return error, result

    def close(self):
        self.socket.close()


class Endpoint:
    """The HTTP endpoint on a free port of 127.0.0.1, on a thread."""

    def __init__(self, marionette_port, timeout=900):
        self.marionette = Marionette(marionette_port, timeout)
        endpoint = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the base class's names
                endpoint.handle(self, "GET")

            def do_POST(self):  # noqa: N802
                endpoint.handle(self, "POST")

            def do_DELETE(self):  # noqa: N802
                endpoint.handle(self, "DELETE")

            def log_message(self, format, *args):  # noqa: A002
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}"

    def handle(self, request, method):
        length = int(request.headers.get("Content-Length") or 0)
        body = json.loads(request.rfile.read(length) or b"{}") if length else {}
        path = request.path.rstrip("/")
        if method == "POST" and path == "/session":
            # Marionette takes the standard capabilities; selenium's
            # "moz:firefoxOptions" are geckodriver's, for starting Firefox,
            # which is running already.
            always = body.get("capabilities", {}).get("alwaysMatch", {})
            wanted = {key: value for key, value in always.items() if ":" not in key}
            error, result = self.marionette.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": wanted}})
        else:
            for route_method, route, command, names in COMPILED:
                match = route.match(path)
                if route_method == method and match:
                    parameters = dict(body, **dict(zip(names, match.groups())))
                    if command == "WebDriver:ElementSendKeys" and "text" not in parameters:
                        parameters["text"] = "".join(parameters.get("value", []))
                    error, result = self.marionette.command(command, parameters)
                    break
            else:
                error, result = {"error": "unknown command", "message": f"{method} {path}", "stacktrace": ""}, None
        if error:
            self.reply(request, STATUS.get(error.get("error"), 500), {"value": error})
        else:
            # Marionette wraps what is not an object in {"value": ...};
            # an object it sends as it is.
            if not (isinstance(result, dict) and set(result) == {"value"}):
                result = {"value": result}
            self.reply(request, 200, result)

    @staticmethod
    def reply(request, status, value):
        data = json.dumps(value).encode()
        request.send_response(status)
        request.send_header("Content-Type", "application/json; charset=utf-8")
        request.send_header("Content-Length", str(len(data)))
        request.end_headers()
        request.wfile.write(data)

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.marionette.close()
