"""The window seen from the rest of the desktop, through python-xlib
(Debian's python3-xlib): pinged as a window manager pings it, covered by
another window, and read from the clipboard it fills.

Pinger sends _NET_WM_PING to the program's window, one ping at a time, and
records how long each reply takes; a window whose thread is busy answers
only when it is free again. cover puts a magenta window over part of the
screen for a moment: what it covered must be drawn again by its owner.
clipboard_text reads the CLIPBOARD selection as another program would paste
it.
"""

import select
import threading
import time

try:
    from Xlib import X, display, protocol
except ImportError as missing:
    raise ImportError(
        f"{missing}: python-xlib is missing (Debian package python3-xlib, scripts/setup installs "
        "it; it serves the system's /usr/bin/python3)"
    ) from None


def _wait_for_event(connection, accept, timeout):
    """Returns the first event for which accept(event) is true, or None after
    timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        while connection.pending_events():
            event = connection.next_event()
            if accept(event):
                return event
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        select.select([connection.fileno()], [], [], min(remaining, 0.05))


class Pinger(threading.Thread):
    """Pings a window every `interval` seconds until stopped, on a connection
    of its own. latencies holds the seconds each reply took, or None for a
    ping left unanswered for `patience` seconds; answered_at, when each reply
    came (time.monotonic()), or None."""

    # Far from the server timestamps the window manager's own pings carry.
    FIRST_STAMP = 0x5A000000

    def __init__(self, display_name, window_id, interval=0.1, patience=30.0):
        super().__init__(daemon=True)
        self.connection = display.Display(display_name)
        self.interval = interval
        self.patience = patience
        # The reply is sent to the root window, for those who listen there
        # for its changes (Qt's choice) or its children's (the usual one).
        root = self.connection.screen().root
        root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.protocols = self.connection.intern_atom("WM_PROTOCOLS")
        self.ping = self.connection.intern_atom("_NET_WM_PING")
        self.window = self.connection.create_resource_object("window", window_id)
        self.latencies = []
        self.answered_at = []
        self.error = None
        self._stopped = threading.Event()
        self._stamp = self.FIRST_STAMP

    def ping_once(self, patience):
        self._stamp += 1
        stamp = self._stamp
        self.window.send_event(
            protocol.event.ClientMessage(
                window=self.window, client_type=self.protocols, data=(32, [self.ping, stamp, self.window.id, 0, 0])
            ),
            event_mask=X.NoEventMask,
        )
        self.connection.flush()
        sent = time.monotonic()
        reply = _wait_for_event(
            self.connection,
            lambda event: (
                event.type == X.ClientMessage
                and event.client_type == self.protocols
                and event.data[1][0] == self.ping
                and event.data[1][1] == stamp
            ),
            patience,
        )
        return None if reply is None else time.monotonic() - sent

    def run(self):
        try:
            while not self._stopped.is_set():
                latency = self.ping_once(self.patience)
                self.latencies.append(latency)
                self.answered_at.append(None if latency is None else time.monotonic())
                self._stopped.wait(self.interval)
        except Exception as error:  # reported by stop()
            self.error = error

    def stop(self):
        self._stopped.set()
        self.join(timeout=self.patience + 5)
        self.connection.close()
        if self.error:
            raise self.error
        return self.latencies


MAGENTA = (255, 0, 255)


def cover(display_name, rect, seconds):
    """Covers the (left, top, width, height) part of the screen with a
    magenta window for `seconds`, then takes it away."""
    connection = display.Display(display_name)
    try:
        screen = connection.screen()
        left, top, width, height = rect
        # Override-redirect: no window manager frames it or moves it.
        window = screen.root.create_window(
            left,
            top,
            width,
            height,
            0,
            screen.root_depth,
            X.InputOutput,
            X.CopyFromParent,
            background_pixel=screen.default_colormap.alloc_color(0xFFFF, 0, 0xFFFF).pixel,
            override_redirect=True,
        )
        window.map()
        connection.sync()
        time.sleep(seconds)
        window.destroy()
        connection.sync()
    finally:
        connection.close()


def clipboard_text(display_name, timeout=5.0):
    """The CLIPBOARD selection as text, or None while nobody holds it."""
    connection = display.Display(display_name)
    try:
        clipboard = connection.intern_atom("CLIPBOARD")
        owner = connection.get_selection_owner(clipboard)
        if owner == X.NONE or getattr(owner, "id", owner) == X.NONE:
            return None
        utf8 = connection.intern_atom("UTF8_STRING")
        target = connection.intern_atom("VARIANZA_PASTE")
        window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        window.convert_selection(clipboard, utf8, target, X.CurrentTime)
        connection.flush()
        notified = _wait_for_event(connection, lambda event: event.type == X.SelectionNotify, timeout)
        if notified is None or notified.property == X.NONE:
            return None
        value = window.get_full_property(target, X.AnyPropertyType).value
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)
    finally:
        connection.close()


def clipboard_owned(display_name):
    """True once some program holds the CLIPBOARD selection."""
    connection = display.Display(display_name)
    try:
        owner = connection.get_selection_owner(connection.intern_atom("CLIPBOARD"))
        return not (owner == X.NONE or getattr(owner, "id", owner) == X.NONE)
    finally:
        connection.close()
