# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real zelvane binary on a real X server: the lap log window over the main window, and the
About page's link label copying its caption to the desktop's clipboard."""

import unittest

import accessibility
import desktop
from desktop import Desktop, wait_for

LOG_TITLE = "Zelvane Stopwatch Lap Log"


def frame(desk, wid):
    """A window's outer frame: (left, top) in root coordinates."""
    x, y, _, _ = desk.geometry(wid)
    left, _right, top, _bottom = desk.frame_extents(wid)
    return x - left, y - top


class LapLogAndAbout(unittest.TestCase):
    def start(self, desk):
        app = desk.launch(desktop.BINARY, env={"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"})
        wid = app.wait_window()
        # Placed and framed by the window manager before anything is measured.
        self.assertTrue(wait_for(lambda: desk.frame_extents(wid) != (0, 0, 0, 0), 5))
        return app, wid

    def open_log(self, desk, app, wid):
        x, y, _, _ = desk.geometry(wid)
        desk.xdotool("mousemove", "--sync", x + 220, y + 45, "click", 1)     # "Log"
        log = app.wait_window(title_prefix=LOG_TITLE)
        self.assertTrue(wait_for(lambda: desk.frame_extents(log) != (0, 0, 0, 0), 5))
        return log

    def test_lap_log_opens_over_the_main_window_and_closes_with_ok(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)  # "Stopwatch"
            desk.xdotool("mousemove", "--sync", x + 250, y + 170, "mousedown", 1)  # "Start"
            desk.xdotool("mouseup", 1)
            for main_at in (None, (420, 300)):
                with self.subTest(main_at=main_at):
                    if main_at:
                        desk.run(["wmctrl", "-i", "-r", str(wid), "-e",
                                  f"0,{main_at[0]},{main_at[1]},-1,-1"])
                        self.assertTrue(wait_for(lambda: frame(desk, wid) == main_at, 5))
                    main_left, main_top = frame(desk, wid)
                    log = self.open_log(desk, app, wid)
                    self.assertEqual(desk.title(log), LOG_TITLE)
                    self.assertEqual(frame(desk, log), (main_left + 8, main_top + 2))
                    self.assertEqual(desk.geometry(log)[2:], (283, 186))
                    # The stopwatch goes on behind it: the title keeps moving.
                    first = desk.title(wid)
                    later = app.wait_title(wid, lambda t: t != first, timeout=3.0)
                    self.assertRegex(later, r"^Stopwatch: 00:00:\d\d:\d\d$")
                    self.assertNotEqual(later, first)
                    # Moved away, it still closes with OK.
                    opened_at = frame(desk, log)
                    desk.run(["wmctrl", "-i", "-r", str(log), "-e", "0,700,600,-1,-1"])
                    self.assertTrue(wait_for(lambda: frame(desk, log) != opened_at, 5))
                    lx, ly, _, _ = desk.geometry(log)
                    desk.xdotool("mousemove", "--sync", lx + 140, ly + 172, "click", 1)  # "OK"
                    self.assertTrue(wait_for(lambda: log not in app.windows(), 5))
                    self.assertIn(wid, app.windows())
            app.assert_clean_exit(self)

    def test_copy_from_the_about_menu_puts_the_caption_on_the_clipboard(self):
        # The About page is in front at start; the links sit in the lower panel.
        links = [("Zelvane Home Page", 40, 150), ("E-mail us", 68, 170)]
        with Desktop() as desk:
            app, wid = self.start(desk)
            x, y, _, _ = desk.geometry(wid)
            for caption, dx, dy in links:
                with self.subTest(caption=caption):
                    before = desk.run(["xclip", "-o", "-selection", "clipboard"], check=False)
                    self.assertNotEqual(before, caption)
                    desk.xdotool("mousemove", "--sync", x + dx, y + dy, "click", 3)
                    popups = []
                    self.assertTrue(wait_for(
                        lambda: popups.extend(w for w in app.windows() if w != wid) or popups,
                        5), "the link's menu did not open")
                    px, py, pw, ph = desk.geometry(popups[0])
                    desk.xdotool("mousemove", "--sync", px + pw // 2, py + ph // 2, "click", 1)
                    self.assertTrue(wait_for(lambda: app.windows() == [wid], 5))
                    copied = desk.run(["xclip", "-o", "-selection", "clipboard"], check=False)
                    self.assertEqual(copied, caption)
            app.assert_clean_exit(self)

    def test_a_screen_reader_finds_the_links_and_reads_the_log(self):
        with Desktop(accessibility=True) as desk:
            app, wid = self.start(desk)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)  # "Stopwatch"
            desk.xdotool("mousemove", "--sync", x + 250, y + 170, "mousedown", 1)  # "Start"
            desk.xdotool("mouseup", 1)
            desk.xdotool("mousemove", "--sync", x + 245, y + 130, "mousedown", 1)  # "Lap"
            desk.xdotool("mouseup", 1)
            self.open_log(desk, app, wid)
            wanted = [["label", "Zelvane Home Page"], ["label", "E-mail us"],
                      ["dialog", LOG_TITLE], ["table", "Lap log"],
                      ["table column header", "Laptime"], ["table cell", "1"],
                      ["push button", "OK"]]
            rows = accessibility.wait_tree(
                desk, lambda rows: all(w in rows for w in wanted),
                view=lambda rows: [[row.role, row.name] for row in rows], timeout=20)
            for row in wanted:
                self.assertIn(row, rows)
            desk.xdotool("key", "Escape")
            self.assertTrue(wait_for(lambda: app.windows() == [wid], 5))
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
