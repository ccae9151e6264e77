# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Every control of the real binary can be found and read through AT-SPI, as a screen reader
finds it: by its role and the name it speaks."""

import unittest

import accessibility
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, wait_for


CONTROL_ROLES = {"push button", "spin button", "text", "check box", "radio button", "page tab"}

STRIP_X, STRIP_Y = 2, 2
"""Where the page starts inside the compact strip, which has no tab row."""

TIMEOUT = 60.0
"""For a machine with every core busy; each wait ends as soon as what it waits for holds."""

PAGE_TABS = [("page tab", tab) for tab in ("Timer", "Alarm", "Stopwatch", "Tempo", "About")]


def showing_controls(rows):
    """The push buttons and page tabs that show on the screen, as sorted (role, name) pairs."""
    return sorted((row.role, row.name) for row in rows
                  if row.role in ("push button", "page tab") and row.showing)


def window_of_size(desk, app, size):
    """The program's visible window whose client area has size, once there is one; None if none
    comes. Leaving or entering compact mode makes the window anew, so a window may go while it
    is looked at."""
    def find():
        for wid in app.windows():
            try:
                if desk.geometry(wid)[2:] == size:
                    return wid
            except RuntimeError:
                pass
        return None
    return wait_for(find, TIMEOUT)


class Accessibility(unittest.TestCase):
    def test_every_control_has_a_name_and_can_be_read(self):
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY)
            app.wait_window()
            rows = accessibility.wait_tree(desk)
            app.assert_clean_exit(self)

        found = {(row.role, row.name): row.text for row in rows}
        unnamed = [row for row in rows if row.role in CONTROL_ROLES and not row.name]
        self.assertEqual(unnamed, [])
        for tab in ("Timer", "Alarm", "Stopwatch", "Tempo", "About"):
            self.assertIn(("page tab", tab), found)
        expected = {
            ("spin button", "Hours"): "0", ("spin button", "Minutes"): "0",
            ("spin button", "Seconds"): "0", ("spin button", "Run times"): "1",
            ("text", "Time left"): "00 : 00 : 00",
            ("text", "Stopwatch Time"): "00:00:00:00", ("text", "Completed laps"): "0",
            ("text", "Average lap time"): "00:00:00:00",
            ("spin button", "Multiplier"): "1", ("spin button", "Tempo"): "60",
            ("text", "Total Count"): "0", ("text", "Tempo"): "0",
        }
        for key, text in expected.items():
            self.assertIn(key, found)
            self.assertEqual(found[key], text, key)
        for control in [("radio button", "Run only once"), ("radio button", "Repeat continuously"),
                        ("radio button", "Run"), ("check box", "Show Alarm"),
                        ("push button", "Start"), ("push button", "Reset"),
                        ("push button", "Lap"), ("push button", "Log"),
                        ("push button", "Small"), ("push button", "Beat"),
                        ("label", "Zelvane 1.02")]:
            self.assertIn(control, found)

    def test_compact_strip_leads_to_no_other_page(self):
        full_page = sorted(PAGE_TABS + [("push button", name)
                                        for name in ("Start", "Reset", "Lap", "Log", "Small")])
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
            wid = app.wait_window(timeout=TIMEOUT)
            accessibility.wait_tree(desk, timeout=TIMEOUT)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)  # the Stopwatch tab
            self.assertEqual(app.wait_title(wid, lambda t: t.startswith("Stopwatch"), TIMEOUT),
                             "Stopwatch: 00:00:00:00")
            self.assertEqual(accessibility.wait_tree(desk, lambda v: v == full_page,
                                                     showing_controls, TIMEOUT), full_page)

            # "Small" (left 248, top 10, 41 x 35): the strip shows its three buttons and no tab.
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 268, y + PAGE_Y + 27, "click", 1)
            strip = window_of_size(desk, app, (246, 32))
            self.assertIsNotNone(strip)
            strip_controls = [("push button", "Big"), ("push button", "Lap"),
                              ("push button", "Start")]
            self.assertEqual(accessibility.wait_tree(desk, lambda v: v == strip_controls,
                                                     showing_controls, TIMEOUT), strip_controls)
            rows = accessibility.tree(desk)
            self.assertEqual(sorted((row.role, row.name) for row in rows
                                    if row.role == "page tab"), sorted(PAGE_TABS))
            self.assertEqual([row.showing for row in rows if row.role == "page tab"], [False] * 5)

            # Keys that turn pages (each would leave another page in front), then "Start" (left
            # 174, top 1, 65 x 21): the stopwatch runs in the title once the keys are behind it,
            # on the Stopwatch page still.
            place = desk.geometry(strip)
            desk.xdotool("key", "--delay", 100, "ctrl+Next", "ctrl+Tab")
            desk.xdotool("mousemove", "--sync", place[0] + STRIP_X + 206, place[1] + STRIP_Y + 11,
                         "click", 1)
            title = app.wait_title(strip, lambda t: t != "Stopwatch: 00:00:00:00", TIMEOUT)
            self.assertRegex(title, r"^Stopwatch: \d\d:\d\d:\d\d:\d\d$")
            self.assertEqual(desk.geometry(strip), place)
            running = [("push button", "Big"), ("push button", "Lap"), ("push button", "Stop")]
            self.assertEqual(accessibility.wait_tree(desk, lambda v: v == running,
                                                     showing_controls, TIMEOUT), running)

            # "Big" (left 71, top 1, 28 x 21): the tabs show and turn the page again.
            desk.xdotool("mousemove", "--sync", place[0] + STRIP_X + 85, place[1] + STRIP_Y + 11,
                         "click", 1)
            full = window_of_size(desk, app, (303, 193))
            self.assertIsNotNone(full)
            full_running = sorted(PAGE_TABS + [
                ("push button", name) for name in ("Stop", "Reset", "Lap", "Log", "Small")])
            self.assertEqual(accessibility.wait_tree(desk, lambda v: v == full_running,
                                                     showing_controls, TIMEOUT), full_running)
            desk.xdotool("key", "ctrl+Tab")
            self.assertEqual(app.wait_title(full, lambda t: t.startswith("Tempo"), TIMEOUT),
                             "Tempo: 0 beats per minute")
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
