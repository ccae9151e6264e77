# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A private Wayland desktop: weston on its headless backend with Xwayland beside it.

WestonDesktop is a Desktop whose X display is weston's Xwayland, so the X11 tools of desktop.py
see the windows of programs that run through XWayland. Its environment is that of a Wayland
session: WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland and DISPLAY all set.

Weston's X window manager offers no _NET_CLOSE_WINDOW, so windows are closed as a frame's close
button does it: a WM_DELETE_WINDOW message sent to the window.
"""

import ctypes
import os
import re
import time

from desktop import Desktop


class WestonDesktop(Desktop):
    SOCKET = "wayland-zelvane"

    def __init__(self, **kwargs):
        super().__init__(window_manager=False, **kwargs)

    def _start_xvfb(self):
        log_path = os.path.join(self.tmp, "weston.log")
        self.weston_log = log_path
        self._start(["weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                     f"--socket={self.SOCKET}", "--idle-time=0", f"--width={self.width}",
                     f"--height={self.height}", f"--log={log_path}"],
                    wait_for=self._xwayland_listening, timeout=20.0)
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, XDG_SESSION_TYPE="wayland",
                        DISPLAY=self._xwayland_display)
        # Weston starts Xwayland at the first X client; wait until it answers.
        deadline = time.monotonic() + 20.0
        while not self._x_ready():
            if time.monotonic() > deadline:
                raise RuntimeError("Xwayland did not answer in 20 s")
            time.sleep(0.1)

    def _xwayland_listening(self):
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], self.SOCKET)
        if not os.path.exists(socket) or not os.path.exists(self.weston_log):
            return False
        with open(self.weston_log, errors="replace") as log:
            match = re.search(r"xserver listening on display (:\d+)", log.read())
        if match:
            self._xwayland_display = match.group(1)
        return match is not None

    def close_window(self, wid):
        send_delete_window(self.env["DISPLAY"], wid)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, wid):
    """Sends the ICCCM close request (WM_PROTOCOLS / WM_DELETE_WINDOW) to a window."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open X display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, wid, False, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
