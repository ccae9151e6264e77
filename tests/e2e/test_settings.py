# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The settings file and the compact stopwatch strip on the real binary, under openbox.

The program runs as a copy in the desktop's own folder (Desktop.launch), so the settings file
beside it is this test's alone, and every run on one desktop shares it."""

import os
import subprocess
import unittest

import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, wait_for

# Where the client area starts inside the compact strip, which has no tab row (a page's inside
# the full window: PAGE_X, PAGE_Y).
STRIP_X, STRIP_Y = 2, 2
TIMEOUT = 10.0


def outer_position(desk, wid):
    """Where the window's frame is: its client area's corner less the frame's left and top."""
    x, y, _, _ = desk.geometry(wid)
    left, _right, top, _bottom = desk.frame_extents(wid)
    return x - left, y - top


def wm_state(desk, wid):
    return desk.run(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)


def read_settings(app):
    with open(app.settings_file, newline="") as f:
        return f.read()


def position_keys(app):
    """The "Position" section as a dict of key to integer."""
    keys, section = {}, None
    for line in read_settings(app).splitlines():
        if line.startswith("["):
            section = line.strip("[]")
        elif section == "Position" and "=" in line:
            key, value = line.split("=", 1)
            keys[key] = int(value)
    return keys


def timer_keys(hours):
    return ("[Timer]\nHours=%d\nMinutes=0\nSeconds=0\nRunOnce=1\nRepeat=0\nRunXTimes=0\n"
            "Times=1\nShowAlarm=1\n[Tempo]\nMultiplier=1\nTempo=60\n" % hours)


class Settings(unittest.TestCase):
    def start(self, desk):
        app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
        wid = app.wait_window(timeout=TIMEOUT)
        # The frame is drawn once openbox has managed the window.
        self.assertTrue(wait_for(lambda: desk.frame_extents(wid) != (0, 0, 0, 0)))
        return app, wid

    def window_of_size(self, desk, app, size):
        """The program's visible window whose client area has size, once there is one."""
        def find():
            for wid in app.windows():
                if desk.geometry(wid)[2:] == size:
                    return wid
            return None
        wid = wait_for(find)
        self.assertIsNotNone(wid, f"no window with a {size[0]} x {size[1]} client area")
        return wid

    def move(self, desk, wid, x, y):
        """Moves the window's frame to x, y as the window manager's move does (gravity
        north-west, whatever gravity the window asks for)."""
        desk.run(["wmctrl", "-i", "-r", str(wid), "-e", f"1,{x},{y},-1,-1"])
        self.assertTrue(wait_for(lambda: outer_position(desk, wid) == (x, y)),
                        outer_position(desk, wid))

    def test_first_close_and_the_next_run(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            self.assertFalse(os.path.exists(app.settings_file))
            self.assertEqual(desk.geometry(wid)[2:], (303, 193))
            self.assertEqual(outer_position(desk, wid), (186, 114))
            # A first close writes what the controls hold and where the window is.
            app.assert_clean_exit(self)
            self.assertEqual(read_settings(app),
                             "[Position]\nTop=114\nLeft=186\n" + timer_keys(0))
            # ... and three empty alarm files in the alarm folder: the user's data folder, since
            # the program ran in the home folder.
            data = os.path.join(desk.env["HOME"], ".local", "share", "zelvane")
            for name in ("ZVAlarms.txt", "ZVAlarmTimes.txt", "ZVAlarmSet.txt"):
                with self.subTest(name):
                    self.assertEqual(os.path.getsize(os.path.join(data, name)), 0)
                    self.assertFalse(os.path.exists(os.path.join(desk.tmp, name)))

            # The next run: moved, one hour on the Timer page, closed.
            app, wid = self.start(desk)
            self.assertEqual(outer_position(desk, wid), (186, 114))
            self.move(desk, wid, 420, 333)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            self.assertEqual(app.wait_title(wid, lambda t: t.startswith("Timer"), 2.5),
                             "Timer: 00 : 00 : 00 left")
            # The up arrow of the hours field (left 8, top 8, 41 x 22).
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 8 + 41 - 6, y + PAGE_Y + 8 + 5,
                         "click", 1)
            app.assert_clean_exit(self)
            self.assertEqual(read_settings(app),
                             "[Position]\nTop=333\nLeft=420\n" + timer_keys(1))

            # A third run opens where the second was closed, and saves the hour it read.
            app, wid = self.start(desk)
            self.assertEqual(outer_position(desk, wid), (420, 333))
            app.assert_clean_exit(self)
            self.assertEqual(read_settings(app),
                             "[Position]\nTop=333\nLeft=420\n" + timer_keys(1))

    def test_compact_strip_stays_above_and_comes_back(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            self.move(desk, wid, 400, 300)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)  # the Stopwatch tab
            self.assertEqual(app.wait_title(wid, lambda t: t.startswith("Stopwatch"), 2.5),
                             "Stopwatch: 00:00:00:00")
            # "Small" (left 248, top 10, 41 x 35).
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 268, y + PAGE_Y + 27, "click", 1)
            strip = self.window_of_size(desk, app, (246, 32))
            self.assertIn("_NET_WM_STATE_ABOVE", wm_state(desk, strip))
            self.assertTrue(wait_for(lambda: outer_position(desk, strip) == (186, 114)),
                            outer_position(desk, strip))
            self.assertEqual(position_keys(app), {"Top": 300, "Left": 400})
            self.assertEqual(desk.title(strip), "Stopwatch: 00:00:00:00")

            # Another window, activated over it, stays below the strip.
            other = subprocess.Popen(["xmessage", "-geometry", "+150+100", "over the strip"],
                                     env=desk.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                # xmessage names no process id; its class finds it.
                found = wait_for(lambda: desk.run(["xdotool", "search", "--onlyvisible",
                                                   "--class", "Xmessage"], check=False).split())
                self.assertTrue(found)
                desk.xdotool("windowactivate", "--sync", found[-1])
                stacking = desk.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
                ids = [int(w, 16) for w in stacking.split("#")[-1].replace(",", " ").split()]
                self.assertIn(strip, ids)
                self.assertGreater(ids.index(strip), ids.index(int(found[-1])), stacking)
            finally:
                other.terminate()
                other.wait(timeout=5)

            # Moved, then "Big" (left 71, top 1, 28 x 21): the full window where it was.
            self.move(desk, strip, 600, 500)
            x, y, _, _ = desk.geometry(strip)
            desk.xdotool("mousemove", "--sync", x + STRIP_X + 85, y + STRIP_Y + 11, "click", 1)
            full = self.window_of_size(desk, app, (303, 193))
            self.assertTrue(wait_for(lambda: outer_position(desk, full) == (400, 300)),
                            outer_position(desk, full))
            self.assertNotIn("_NET_WM_STATE_ABOVE", wm_state(desk, full))
            self.assertEqual(position_keys(app),
                             {"Top": 300, "Left": 400, "SmallTop": 500, "SmallLeft": 600})

            # Into the strip again, where it was left, and closed there: the strip's place is
            # stored, the full window's stays as stored on the way in.
            x, y, _, _ = desk.geometry(full)
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 268, y + PAGE_Y + 27, "click", 1)
            strip = self.window_of_size(desk, app, (246, 32))
            self.assertTrue(wait_for(lambda: outer_position(desk, strip) == (600, 500)),
                            outer_position(desk, strip))
            self.move(desk, strip, 610, 520)
            app.assert_clean_exit(self)
            self.assertEqual(position_keys(app),
                             {"Top": 300, "Left": 400, "SmallTop": 520, "SmallLeft": 610})

            app, wid = self.start(desk)
            self.assertEqual(desk.geometry(wid)[2:], (303, 193))
            self.assertEqual(outer_position(desk, wid), (400, 300))
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
