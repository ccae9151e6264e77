"""The real zelvane binary on a real X server: the main window as the desktop sees it."""

import datetime
import time
import unittest

import desktop
from desktop import Desktop



class MainWindow(unittest.TestCase):
    def start(self, desk, lang="en_US.UTF-8"):
        app = desk.launch(desktop.BINARY, env={"LANG": lang, "LC_ALL": lang, "TZ": "UTC"})
        return app, app.wait_window()

    def test_title_is_the_about_status_within_two_seconds(self):
        cases = [("en_US.UTF-8", "%m/%d/%Y %I:%M:%S %p"), ("de_DE.UTF-8", "%d.%m.%Y %H:%M:%S")]
        with Desktop() as desk:
            for lang, pattern in cases:
                with self.subTest(lang=lang):
                    started = time.monotonic()
                    app, wid = self.start(desk, lang)
                    title = app.wait_title(wid, lambda t: t.startswith("Zelvane : "), timeout=2.0)
                    self.assertLess(time.monotonic() - started, 2.5)
                    self.assertTrue(title.startswith("Zelvane : "), title)
                    shown = datetime.datetime.strptime(title[len("Zelvane : "):], pattern)
                    now = datetime.datetime.utcnow()
                    self.assertLess(abs((now - shown).total_seconds()), 3, title)
                    # Nothing is appended: the title is exactly the status text.
                    self.assertEqual(title, "Zelvane : " + title[len("Zelvane : "):])
                    app.assert_clean_exit(self)

    def test_fixed_client_area_at_the_default_position(self):
        with Desktop() as desk:
            app, wid = self.start(desk)
            time.sleep(0.3)
            x, y, width, height = desk.geometry(wid)
            self.assertEqual((width, height), (303, 193))
            left, _right, top, _bottom = desk.frame_extents(wid)
            self.assertEqual((x - left, y - top), (186, 114))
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
