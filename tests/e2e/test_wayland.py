# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real zelvane binary in a Wayland session (weston, headless, with Xwayland): it runs through
XWayland where an X display is there, natively where it is not, and as the user says where the
user chose a platform."""

import datetime
import os
import re
import time
import unittest

import desktop
from desktop import unused_x_display
from wayland import WestonDesktop

LOCALE = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8", "TZ": "UTC"}
ABOUT_PATTERN = "%m/%d/%Y %I:%M:%S %p"


class WaylandSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = WestonDesktop().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.close()

    def assert_about_status(self, title):
        self.assertTrue(title and title.startswith("Zelvane : "), title)
        shown = datetime.datetime.strptime(title[len("Zelvane : "):], ABOUT_PATTERN)
        self.assertLess(abs((datetime.datetime.utcnow() - shown).total_seconds()), 3, title)

    def test_runs_through_xwayland_with_the_status_as_title(self):
        app = self.desk.launch(desktop.BINARY, env=LOCALE)
        wid = app.wait_window(timeout=15.0)
        title = app.wait_title(wid, lambda t: t.startswith("Zelvane : "), timeout=3.0)
        self.assert_about_status(title)
        app.assert_clean_exit(self)

    def test_native_wayland_where_chosen_or_without_x(self):
        cases = [
            ("the user's QT_QPA_PLATFORM wins", {"QT_QPA_PLATFORM": "wayland"}),
            ("no X display", {"DISPLAY": ""}),
            ("an X display that cannot be opened", {"DISPLAY": unused_x_display()}),
        ]
        for name, env in cases:
            with self.subTest(name):
                # The protocol log is the one place a native Wayland window's title shows.
                # The toolkit's Wayland client leaves allocations of libwayland-client behind at
                # exit; leak checking is left out for these runs, every other report still counts.
                asan = os.environ.get("ASAN_OPTIONS", "")
                no_leaks = {"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0"}
                app = self.desk.launch(desktop.BINARY,
                                       env={**LOCALE, "WAYLAND_DEBUG": "1", **no_leaks, **env})
                try:
                    title = self.wait_wayland_title(app, "Zelvane : ", timeout=15.0)
                    self.assert_about_status(title)
                    self.assertEqual(app.windows(), [], "a window appeared on X")
                finally:
                    app.proc.terminate()
                    app.proc.wait(timeout=10)
                output = app.read_output()
                for marker in ("Sanitizer", "runtime error:"):
                    self.assertNotIn(marker, output)

    @staticmethod
    def wait_wayland_title(app, prefix, timeout):
        deadline = time.monotonic() + timeout
        pattern = re.compile(r'set_title\("(' + re.escape(prefix) + r'[^"]*)"\)')
        while time.monotonic() < deadline:
            if app.proc.poll() is not None:
                raise RuntimeError(f"zelvane ended with {app.proc.returncode}")
            titles = pattern.findall(app.read_output())
            if titles:
                return titles[-1]
            time.sleep(0.1)
        raise RuntimeError(f"no title starting {prefix!r} was set on Wayland")


if __name__ == "__main__":
    desktop.main()
