# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real zelvane binary on a real X server: the main window as the desktop sees it."""

import datetime
import os
import subprocess
import time
import unittest

import numpy as np

import desktop
from desktop import Desktop

ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                    "org.example.zelvane.svg")


def window_icons(desk, wid):
    """The images of a window's _NET_WM_ICON: {(width, height): RGBA array}."""
    raw = desk.run(["xprop", "-id", str(wid), "-notype", "32c", "_NET_WM_ICON"])
    if "=" not in raw:
        return {}
    values = np.array([int(v) for v in raw.split("=", 1)[1].split(",")], dtype=np.uint64)
    images, at = {}, 0
    while at + 2 <= len(values):
        width, height = int(values[at]), int(values[at + 1])
        argb = values[at + 2:at + 2 + width * height].astype(np.uint32)
        at += 2 + width * height
        channels = [(argb >> shift) & 0xFF for shift in (16, 8, 0, 24)]
        images[(width, height)] = np.stack(channels, axis=-1).reshape(height, width, 4)
    return images


def drawn(size):
    """The desktop entry's icon drawn at size, as RGBA."""
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), ICON],
                         capture_output=True, check=True).stdout
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png,
                         capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(size, size, 4)


class MainWindow(unittest.TestCase):
    def start(self, desk, lang="en_US.UTF-8"):
        app = desk.launch(desktop.BINARY, env={"LANG": lang, "LC_ALL": lang, "TZ": "UTC"})
        return app, app.wait_window()

    def test_title_is_the_about_status_within_two_seconds(self):
        cases = [("en_US.UTF-8", "%m/%d/%Y %I:%M:%S %p"), ("de_DE.UTF-8", "%d.%m.%Y %H:%M:%S")]
        with Desktop() as desk:
            for lang, pattern in cases:
                with self.subTest(lang=lang):
                    # The ticker replaces the caption within the first second after creation;
                    # timed from the window's appearance, so that a slow start on a busy
                    # machine does not count.
                    app, wid = self.start(desk, lang)
                    started = time.monotonic()
                    title = app.wait_title(wid, lambda t: t.startswith("Zelvane : "), timeout=2.5)
                    self.assertLess(time.monotonic() - started, 2.5)
                    self.assertTrue(title.startswith("Zelvane : "), title)
                    shown = datetime.datetime.strptime(title[len("Zelvane : "):], pattern)
                    # Parsed whole, so nothing is appended: the title is exactly the status text.
                    now = datetime.datetime.utcnow()
                    self.assertLess(abs((now - shown).total_seconds()), 3, title)
                    app.assert_clean_exit(self)

    def test_fixed_client_area_at_the_default_position(self):
        with Desktop() as desk:
            app, wid = self.start(desk)

            def placed():
                x, y, width, height = desk.geometry(wid)
                left, _right, top, _bottom = desk.frame_extents(wid)
                return (width, height), (x - left, y - top)

            # The window manager frames and places the window a moment after it is mapped.
            expected = ((303, 193), (186, 114))
            deadline = time.monotonic() + 5.0
            seen = placed()
            while seen != expected and time.monotonic() < deadline:
                time.sleep(0.05)
                seen = placed()
            self.assertEqual(seen, expected)
            app.assert_clean_exit(self)

    def test_window_icon_is_the_hourglass(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            icons = window_icons(desk, wid)
            self.assertTrue({(16, 16), (32, 32), (48, 48)} <= set(icons), sorted(icons))
            for size in (16, 32, 48):
                difference = np.abs(icons[(size, size)].astype(int) - drawn(size).astype(int))
                # The same picture, give or take the rounding of premultiplied colour.
                self.assertLess(np.percentile(difference, 99), 8, size)
            app.assert_clean_exit(self)

    def test_stopwatch_title_follows_real_presses(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            x, y, _, _ = desk.geometry(wid)
            # The Stopwatch tab, then a right-button press on Start (mouse-down acts at once).
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)
            title = app.wait_title(wid, lambda t: t.startswith("Stopwatch: "), timeout=2.5)
            self.assertEqual(title, "Stopwatch: 00:00:00:00")
            desk.xdotool("mousemove", "--sync", x + 250, y + 170, "mousedown", 3)
            desk.xdotool("mouseup", 3)
            title = app.wait_title(wid, lambda t: t not in ("Stopwatch: 00:00:00:00",), 2.5)
            self.assertRegex(title, r"^Stopwatch: 00:00:0[0-3]:\d\d$")
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
